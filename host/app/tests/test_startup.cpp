/*
 * Runs the service's start-up against a fake gate and scripted dialogs, and checks how it ends.
 * Each test writes a configuration file into a temporary directory and registers a factory under
 * one GUID text. The factory hands back the fixture's fake gate. Metadata procedures are answered
 * with packets built by a client dataset. Tests check which dialogs appeared, which statements
 * reached the gate, and the service's error text or loaded metadata.
 */
#include "datasetrows.h"
#include "dmservice.h"
#include "fakegate.h"
#include "ferrormessage.h"
#include "flogin.h"
#include "scripteddialogs.h"

#include "qv/clientdataset.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// The only GUID the fake factory accepts, and only in this exact spelling. The registry finds it
// in any letter case, so a lower-case spelling gets past the lookup but is refused by the factory.
const char *const kGuid = "{AAAAAAAA-2222-3333-4444-555555555555}";
// allocFake is a plain function pointer with no context, so it reaches the current fixture's gate
// through this pointer, which SetUp sets.
FakeGate *g_gate = nullptr;

// Gives the fake gate only for an exact byte match of kGuid, otherwise null, which the loader
// reports as a bad gate identifier.
void allocFake(IDbGate **gate, const char *guidText)
{
    *gate = std::strcmp(guidText, kGuid) == 0 ? g_gate : nullptr;
}

// Builds one configuration with the data model and gate GUID filled in. The empty libName makes
// the loader take the gate from the registry rather than a library. The service database "svc" is
// why statements read "exec svc.dbo.<procedure>".
QString config(const char *dataModel = "sql", const char *guid = kGuid)
{
    return QStringLiteral("<config><applicationSetting title=\"Порт\"/><users names=\"oper#admin\"/>"
                          "<dataModel source=\"%1\"/><dataSourses><src default=\"true\" gate=\"g\" serviceDb=\"svc\"/>"
                          "</dataSourses><dbGates><gate gateName=\"g\" gateGuid=\"%2\" libName=\"\"/></dbGates></config>")
        .arg(QLatin1String(dataModel), QLatin1String(guid));
}

// A packet of the given columns (integers where the name is listed in ints).
QString packet(const QStringList &names, const QList<QVariantList> &rows, const QStringList &ints = {})
{
    // Names listed in ints become integer fields; every other name becomes a string field of width
    // 255.
    QList<qv::Field> fields;
    for (const QString &n : names)
        fields.append(ints.contains(n) ? qv::Field(n, qv::FieldType::Integer) : qv::Field(n, qv::FieldType::String, 255));
    qv::ClientDataSet ds;
    EXPECT_TRUE(ds.createDataSet(fields));
    for (const QVariantList &row : rows) {
        ds.append();
        // A null value in a row is never set, so the field stays null; the DataSetRows test reads
        // such a field back as null.
        for (int i = 0; i < row.size(); ++i)
            if (!row[i].isNull())
                ds.setValue(i, row[i]);
        // Each appended row must post, otherwise the test fails with the dataset's reason.
        EXPECT_TRUE(ds.post()) << ds.errorText().toStdString();
    }
    // The packet bytes are returned as UTF-8 text, the form the fake gate hands back as a reply.
    return QString::fromUtf8(ds.packet());
}

// The reply of each metadata procedure: empty packets but for the folders
// and the user's record.
QString metadataReply(const QString &sql)
{
    // Two folders: folder 1 has a null parent, so it hangs under the root, and folder 2 has parent
    // 1, giving the tree "Документы" > "Акты" that LoginThenMetadataFromPackets checks.
    if (sql.endsWith("getUserFolders"))
        return packet({"folder_id", "folder_pid", "entity_code", "img_code", "specialSign", "folderQuery", "folderFilter",
                       "folderGrouppFilter", "folderUserFilter", "folderText", "folderTitle", "folderDescr"},
                      {{1, QVariant(), 0, 0, 0, "", "", "", "", "Документы", "", ""},
                       {2, 1, 0, 0, 0, "", "", "", "", "Акты", "", ""}},
                      {"folder_id", "folder_pid", "entity_code", "img_code", "specialSign"});
    // One user row: uid 5, gid 1, server name "oper".
    if (sql.endsWith("getUserInfo"))
        return packet({"uid", "gid", "srvName", "engDescr", "rusDescr", "prnLabel", "grpEngDescr", "grpRusDescr",
                       "grpPrnLabel"},
                      {{5, 1, "oper", "Operator", "Оператор", "", "", "", ""}}, {"uid", "gid"});
    // Every other procedure gets a packet with no rows but with the column names its loader
    // resolves, so the name lookup succeeds and nothing is loaded.
    const QHash<QString, QStringList> columns = {
        {"qvImages_list", {"img_id", "img16x16"}},
        {"qvVarTypes_list", {"varType_id", "varType_name", "varOrigin_type", "varType_descr", "varEditorDLL", "varEditorGUID", "varType_rem"}},
        {"getUserVariables", {"variable_id", "ucode", "varGUID", "varName", "varDescr", "varType_code", "varOrigin_type", "varType_name", "varPrecision", "uVarValue", "varScale", "uVarPerm"}},
        {"getUserFolderColumns", {"folder_code", "parm_code", "colWidth", "specialSign", "colWrder", "titleText", "displayFormat", "titleAlign", "dataAlign", "titleOrientation"}},
        {"getUserReports", {"qvExt_id", "img_code", "entity_code", "qvExtName", "qvExtDll", "qvExtGUID", "qvExtHint", "qvExtParam1", "qvExtParam2", "addSpliter"}},
        {"getUserCommands", {"qvExt_id", "img_code", "entity_code", "qvExtName", "qvExtDll", "qvExtGUID", "qvExtHint", "qvExtParam1", "qvExtParam2", "addSpliter"}},
        {"dmEntity_list", {"entity_id", "ecName", "dataDescr", "defaultFilter", "owner", "entType", "entName", "entDescr", "entTitle", "entDLL", "entGUID", "browseDLL", "browseGUID"}},
        {"dmEntityParm_list", {"entity_code", "parm_id", "parmName", "parmDescr", "parmType", "dataWidth", "dataScale", "specialSign", "displayFormat", "colWidth", "colOrder", "titleAlign", "dataAlign", "titleOrientation", "titleText"}},
        {"dmRelation_list", {"masterEntity_code", "detailEntity_code", "relationType"}},
        {"dmRelationParm_list", {"masterEntity_code", "detailEntity_code", "masterParm_code", "detailParm_code"}},
    };
    // The procedure is the text after the last dot, e.g. "exec svc.dbo.qvImages_list" gives
    // "qvImages_list".
    const QString proc = sql.section(QLatin1Char('.'), -1);
    return packet(columns.value(proc), {});
}

// Each test gets a fresh fixture, so a new temporary directory, fake gate, registry and dialog
// script.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApp();
        // Set before any service is built, since the factory is only called while a service
        // chooses its gate.
        g_gate = &gate;
        registry.Register(QString::fromLatin1(kGuid), &allocFake);
    }

    QString writeConfig(const QString &text)
    {
        // Files are numbered qv1.xml, qv2.xml and so on, so several configurations written in one
        // test do not overwrite each other.
        const QString path = dir.filePath(QStringLiteral("qv%1.xml").arg(++m_files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }

    // The user types a password and presses OK at every log-in.
    void typePassword(const char *password)
    {
        // Log-in windows get the password and are accepted. Error windows have their statement
        // text recorded and are closed as rejected. Any other dialog is rejected. The pointer
        // captured is a string literal, which outlives the script.
        dialogs.onExec = [this, password](QDialog &d) {
            if (auto *login = qobject_cast<TfLogin *>(&d)) {
                login->edPassword->setText(QString::fromUtf8(password));
                return int(QDialog::Accepted);
            }
            if (auto *error = qobject_cast<TfErrorMessage *>(&d))
                errorStatements << error->mmSQL->toPlainText();
            return int(QDialog::Rejected);
        };
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    FakeGate gate;
    qv::GateRegistry registry;
    ScriptedDialogs dialogs;
    FakeKeyboard keyboard;
    QStringList errorStatements;

private:
    // Only ever increases, feeding the file number in writeConfig.
    int m_files = 0;
};

} // namespace

// Three ways start-up can fail before any log-in, each with a fresh service. With no arguments
// there is no configuration file. An unknown GUID is not found in the registry. A lower-case GUID
// is found but refused by the factory. Only the start of the error text is compared, since a
// detail may follow it.
TEST_F(StartupTest, ConfigurationAndGateFailuresEndWithAReason)
{
    struct Case {
        QStringList args;
        QString error;
    };
    const Case cases[] = {
        {{}, QStringLiteral("Файл конфигурации не указан")},
        {{writeConfig(config("sql", "{29EF15E8-0C3B-40EB-8349-D35FAB4E3438}"))},
         QStringLiteral("Ошибка инициализации модуль доступа к информации")},
        // Found in the registry whatever the case, refused by the gate itself.
        {{writeConfig(config("sql", "{aaaaaaaa-2222-3333-4444-555555555555}"))}, QStringLiteral("Bad database gate identifier")},
    };
    for (const Case &c : cases) {
        TdmService service(registry, dialogs, keyboard, dir.path());
        EXPECT_FALSE(service.Run(c.args));
        EXPECT_TRUE(service.StartupFailed());
        EXPECT_TRUE(service.Error().startsWith(c.error)) << service.Error().toStdString();
    }
    // None of these failures may show a dialog.
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(StartupTest, DataModelOtherThanSqlOpensWithoutData)
{
    TdmService service(registry, dialogs, keyboard, dir.path());
    // The data model "SQL" differs from "sql" only in case. The service still runs, but without a
    // gate or metadata, and without a log-in window.
    EXPECT_TRUE(service.Run({writeConfig(config("SQL"))}));
    EXPECT_FALSE(service.StartupFailed());
    EXPECT_EQ(service.Gate(), nullptr);
    EXPECT_EQ(service.Metadata(), nullptr);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(StartupTest, ThreeFailedLoginsEndTheProgram)
{
    // Every connect fails, so all three attempts are used. Each failed attempt is followed by an
    // error window carrying no statement, hence the three empty statement texts.
    gate.connectFailures = 3;
    typePassword("wrong");
    TdmService service(registry, dialogs, keyboard, dir.path());
    EXPECT_FALSE(service.Run({writeConfig(config())}));
    EXPECT_EQ(service.Error(), QStringLiteral("В доступе отказано."));
    EXPECT_EQ(dialogs.shown,
              (QStringList{"fLogin", "fErrorMessage", "fLogin", "fErrorMessage", "fLogin", "fErrorMessage"}));
    EXPECT_EQ(errorStatements, (QStringList{"", "", ""}));
    // No statement reaches the gate when no log-in succeeds.
    EXPECT_TRUE(gate.sent.isEmpty());
}

TEST_F(StartupTest, FailedMetadataCallShowsItsStatement)
{
    typePassword("secret");
    // Only getUserInfo fails. Its statement is what the error window shows.
    gate.errorFor = [](const QString &sql) { return sql.endsWith("getUserInfo") ? QStringLiteral("нет прав") : QString(); };
    gate.replyFor = metadataReply;
    TdmService service(registry, dialogs, keyboard, dir.path());
    EXPECT_FALSE(service.Run({writeConfig(config())}));
    EXPECT_TRUE(service.StartupFailed());
    EXPECT_EQ(errorStatements, QStringList{QStringLiteral("exec svc.dbo.getUserInfo")});
    // Four statements are sent against twelve in a full start-up, so loading ends soon after the
    // failing call.
    EXPECT_EQ(gate.sent.size(), 4);
}

TEST_F(StartupTest, LoginThenMetadataFromPackets)
{
    // The first connect fails and the second succeeds, so the gate sees the password twice and two
    // log-in windows open.
    gate.connectFailures = 1;
    typePassword("secret");
    gate.replyFor = metadataReply;
    TdmService service(registry, dialogs, keyboard, dir.path());
    ASSERT_TRUE(service.Run({writeConfig(config())})) << service.Error().toStdString();
    EXPECT_EQ(gate.passwordsSeen, (QStringList{"secret", "secret"}));
    // Twelve statements, one per procedure that metadataReply answers, with the image list asked
    // for first.
    EXPECT_EQ(gate.sent.size(), 12);
    EXPECT_EQ(gate.sent.first(), QStringLiteral("exec svc.dbo.qvImages_list"));
    ASSERT_NE(service.Metadata(), nullptr);
    const qv::ServiceMetadata &meta = *service.Metadata();
    EXPECT_EQ(meta.UserInfo.srvName, QStringLiteral("oper"));
    EXPECT_EQ(meta.UserInfo.uid, 5);
    // Only folder 1 has a null parent, so the root has exactly one child.
    ASSERT_EQ(meta.Root->Children.Count(), 1);
    EXPECT_EQ(meta.Root->Children.Items(0)->folderText, QStringLiteral("Документы"));
    EXPECT_EQ(meta.Root->Children.Items(0)->Children.Items(0)->folderText, QStringLiteral("Акты"));
    EXPECT_EQ(service.TreeImages().size(), 1);
}

TEST(DataSetRows, ReadsNullsAndRefusesNonPackets)
{
    QString error;
    // Text that is not a packet gives null rows and a non-empty error.
    EXPECT_EQ(qv::readPacketRows(QStringLiteral("not a packet"), error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    const auto rows = qv::readPacketRows(packet({"a", "b"}, {{1, "x"}, {QVariant(), "y"}}, {"a"}), error);
    ASSERT_NE(rows, nullptr) << error.toStdString();
    ASSERT_EQ(rows->rowCount(), 2);
    // The field is asked for as "A" although it was created as "a", so the lookup is expected to
    // ignore letter case.
    const int a = rows->fieldIndex(u"A");
    EXPECT_EQ(rows->value(0, a).toInt(), 1);
    EXPECT_TRUE(rows->value(1, a).isNull());
    EXPECT_EQ(rows->value(1, rows->fieldIndex(u"b")).toString(), QStringLiteral("y"));
    EXPECT_EQ(rows->value(0, rows->fieldIndex(u"b")).toString(), QStringLiteral("x"));
}
