/*
 * Checks MetadataSequence, which runs a fixed list of service procedures through three callbacks
 * and fills a ServiceMetadata. The first callback executes a statement and returns a packet, the
 * second turns a packet into rows, and the third reports progress. FakeService plays the database:
 * the packet it returns is just the procedure name, and the reader maps that name back to prepared
 * rows. The tests check the statements sent and their order, the progress reported and the loaded
 * contents. They also check that the first failed call or unreadable reply stops the run and is
 * reported with its statement.
 */
#include "metadatasequence.h"

#include <QMap>

#include <gtest/gtest.h>

using qv::VectorRowSource;

namespace {

// A service database answering each procedure with fixed rows. The "packet"
// is the procedure name, which the packet reader turns back into the rows.
struct FakeService {
    // Keyed by procedure name. Each read copies the entry into a new source, so a test may replace
    // or remove an entry before running.
    QMap<QString, VectorRowSource> replies;
    // Every statement executed, in order, including a failing one.
    QStringList sent;
    QString failOn; // a procedure whose call fails

    // A minimal valid reply for each procedure, with the replies tied together by ids. The
    // folder's img_code 4.0 matches image 4, entity 10 has parameter 100, the relation 10→10 pairs
    // 100 with 100, and the folder column uses parameter 100.
    FakeService()
    {
        replies["qvImages_list"] = VectorRowSource({"img_id", "img16x16"}, {{4, QByteArray("bmp")}});
        replies["qvVarTypes_list"] = VectorRowSource({"varType_id", "varType_name", "varOrigin_type",
                                                      "varType_descr", "varEditorDLL", "varEditorGUID", "varType_rem"},
                                                     {{1, "int", 0, "", "", "", ""}});
        replies["getUserVariables"] =
            VectorRowSource({"variable_id", "ucode", "varGUID", "varName", "varDescr", "varType_code",
                             "varOrigin_type", "varType_name", "varPrecision", "uVarValue", "varScale", "uVarPerm"},
                            {{1, 5, "", "lastPort", "", 1, 0, "", 0, "Туапсе", 0, 0}});
        replies["getUserInfo"] = VectorRowSource({"uid", "gid", "srvName", "engDescr", "rusDescr", "prnLabel",
                                                  "grpEngDescr", "grpRusDescr", "grpPrnLabel"},
                                                 {{5, 2, "oper", "Operator", "Оператор", "", "", "", ""}});
        replies["getUserFolders"] =
            VectorRowSource({"folder_id", "folder_pid", "entity_code", "img_code", "specialSign", "folderQuery",
                             "folderFilter", "folderGrouppFilter", "folderUserFilter", "folderText", "folderTitle",
                             "folderDescr"},
                            {{1.0, QVariant(), 10.0, 4.0, 0.0, "", "", "", "", "Акты", "", ""}});
        replies["getUserFolderColumns"] =
            VectorRowSource({"folder_code", "parm_code", "colWidth", "specialSign", "colWrder", "titleText",
                             "displayFormat", "titleAlign", "dataAlign", "titleOrientation"},
                            {{1.0, 100.0, 20.0, 4.0, 1.0, "Номер", "", "", "", ""}});
        const QStringList extFields{"qvExt_id", "img_code", "entity_code", "qvExtName", "qvExtDll", "qvExtGUID",
                                    "qvExtHint", "qvExtParam1", "qvExtParam2", "addSpliter"};
        // Reports and commands share one column layout. The report with addSpliter "Y" is later
        // checked as a separator, and the command list is left empty.
        replies["getUserReports"] = VectorRowSource(extFields, {{1, 0, 0, "Отчёт", "r.dll", "{R}", "", "", "", "Y"}});
        replies["getUserCommands"] = VectorRowSource(extFields, {});
        replies["dmEntity_list"] =
            VectorRowSource({"entity_id", "ecName", "dataDescr", "defaultFilter", "owner", "entType", "entName",
                             "entDescr", "entTitle", "entDLL", "entGUID", "browseDLL", "browseGUID"},
                            {{10, "port", "", 0, "dbo", "VIEW", "vAct", "", "", "", "{E}", "", ""}});
        replies["dmEntityParm_list"] =
            VectorRowSource({"entity_code", "parm_id", "parmName", "parmDescr", "parmType", "dataWidth", "dataScale",
                             "specialSign", "displayFormat", "colWidth", "colOrder", "titleAlign", "dataAlign",
                             "titleOrientation", "titleText"},
                            {{10, 100, "actNo", "", "", 0, 0, 5, "", 0, 0, "", "", "", ""}});
        replies["dmRelation_list"] =
            VectorRowSource({"masterEntity_code", "detailEntity_code", "relationType"}, {{10, 10, "S"}});
        replies["dmRelationParm_list"] = VectorRowSource(
            {"masterEntity_code", "detailEntity_code", "masterParm_code", "detailParm_code"}, {{10, 10, 100, 100}});
    }

    // The executor records the statement and keeps the text after its last '.' as the packet, so
    // "exec svc.dbo.getUserInfo" gives "getUserInfo". When that name equals failOn the call fails.
    // progress is captured by reference and must stay alive while Run runs.
    qv::MetadataSequence sequence(QList<int> &progress)
    {
        return qv::MetadataSequence(
            [this](const QString &sql, QString &packet, QString &error) {
                sent.append(sql);
                packet = sql.section('.', -1);
                if (packet == failOn) {
                    error = "<html>отказ</html>";
                    return false;
                }
                return true;
            },
            [this](const QString &packet, QString &error) -> std::unique_ptr<qv::RowSource> {
                if (!replies.contains(packet)) {
                    error = "not a packet";
                    return nullptr;
                }
                return std::make_unique<VectorRowSource>(replies[packet]);
            },
            [&progress](int value) { progress.append(value); });
    }
};

} // namespace

TEST(MetadataSequence, TwelveCallsInOrderWithTheirProgress)
{
    FakeService svc;
    QList<int> progress;
    qv::ServiceMetadata md;
    const qv::MetadataResult r = svc.sequence(progress).Run("svc", md);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << " " << r.sql.toStdString();

    QStringList expected;
    // Each statement has the form "exec <service>.dbo.<procedure>", in the order of Procedures.
    for (const char *p : qv::MetadataSequence::Procedures)
        expected.append(QStringLiteral("exec svc.dbo.") + QLatin1String(p));
    EXPECT_EQ(svc.sent, expected);
    // There are more progress values than calls, and they are compared exactly, repeats included.
    EXPECT_EQ(progress, (QList<int>{10, 15, 25, 30, 35, 50, 55, 57, 80, 74, 74, 79, 85, 100}));

    EXPECT_EQ(md.Images.ImageIndex(4), 1);
    EXPECT_EQ(md.VarTypes->Count(), 1);
    EXPECT_EQ(md.Variables.Get("lastPort").toString(), QStringLiteral("Туапсе"));
    EXPECT_EQ(md.UserInfo.srvName, "oper");
    ASSERT_EQ(md.Root->Children.Count(), 1);
    // The folder's img_code 4.0 resolves to index 1 through the images loaded earlier in the run.
    EXPECT_EQ(md.Root->Children.Items(0)->ImageIndex, 1);
    EXPECT_EQ(md.Root->Children.Items(0)->Columns.Count(), 1);
    ASSERT_EQ(md.Reports.Count(), 1);
    EXPECT_TRUE(md.Reports.Items(0)->Separator());
    EXPECT_EQ(md.Commands.Count(), 0);
    EXPECT_EQ(md.Entities->FindByGUID("{E}")->Parms.Count(), 1);
    EXPECT_EQ(md.Relations->Find(10, 10)->Parms, QStringList{"100=100"});
}

TEST(MetadataSequence, FailedCallStopsWithItsStatement)
{
    FakeService svc;
    // getUserFolders is the fifth call, so five statements are sent and the last of them fails.
    svc.failOn = "getUserFolders";
    QList<int> progress;
    qv::ServiceMetadata md;
    const qv::MetadataResult r = svc.sequence(progress).Run("service", md);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.sql, "exec service.dbo.getUserFolders");
    EXPECT_EQ(r.error, QStringLiteral("<html>отказ</html>"));
    EXPECT_EQ(svc.sent.size(), 5);
    // The failed call and everything after it report no progress.
    EXPECT_EQ(progress, (QList<int>{10, 15, 25, 30}));
    // Entities are loaded after folders, so they stay unset.
    EXPECT_FALSE(md.Entities);
}

TEST(MetadataSequence, UnreadableReplyStopsWithItsStatement)
{
    struct Case {
        const char *procedure;
        VectorRowSource reply;
        const char *error;
    };
    // A reply missing a column fails in the reader's load, and the run reports the message that
    // names the missing column.
    const Case cases[] = {
        {"dmEntityParm_list", VectorRowSource({"entity_code"}), "Поле 'parm_id' не найдено"},
        {"getUserInfo", VectorRowSource({"uid", "gid"}), "Поле 'srvName' не найдено"},
    };
    for (const Case &c : cases) {
        FakeService svc;
        svc.replies[c.procedure] = c.reply;
        QList<int> progress;
        qv::ServiceMetadata md;
        const qv::MetadataResult r = svc.sequence(progress).Run("svc", md);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.sql, QStringLiteral("exec svc.dbo.") + QLatin1String(c.procedure));
        EXPECT_EQ(r.error, QString::fromUtf8(c.error));
        // The failing statement is the last one sent, so nothing after it ran.
        EXPECT_EQ(svc.sent.last(), r.sql);
    }

    FakeService svc;
    // The first procedure's reply is gone, so the reader fails at once and no progress has been
    // reported.
    svc.replies.remove("qvImages_list");
    QList<int> progress;
    qv::ServiceMetadata md;
    const qv::MetadataResult r = svc.sequence(progress).Run("svc", md);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "not a packet");
    EXPECT_TRUE(progress.isEmpty());
}
