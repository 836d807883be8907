/*
 * Tests TNavigator over a FakeGate and a RecordingUi. The fixture loads two user variables, fills
 * a user info and builds the navigator from a NavigatorContext that points at all of them. The
 * tests check the query log, error windows shown only when asked, masking of password statements
 * in the log and the windows, the fallback when the gate has no multiple recordsets, user info
 * texts, the save statements for user variables, a navigator with an empty context, and how
 * interface requests are forwarded to the gate.
 */
#include "fakegate.h"
#include "metadata.h"
#include "navigator.h"
#include "uservariables.h"

#include <gtest/gtest.h>

namespace {

// Records what the navigator would show: errorWindows keeps each html text with its statement,
// messages keeps each ShowError text, and the two handles are fixed at 1 and 2.
struct RecordingUi : qv::NavigatorUi {
    QList<QPair<QString, QString>> errorWindows; // html, sql
    QStringList messages;
    QvHandle AppHandle() override { return 1; }
    QvHandle MainWindow() override { return 2; }
    void ShowErrorMessage(const QString &html, const QString &sql) override { errorWindows.append({html, sql}); }
    void ShowError(const QString &text) override { messages << text; }
};

class NavigatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port has a value and Year a null one; both have ucode 10 and ids 1 and 2, which the save
        // statements in the UserVariables test expect.
        qv::VectorRowSource rows(
            {"variable_id", "ucode", "varGUID", "varName", "varDescr", "varType_code", "varOrigin_type",
             "varType_name", "varPrecision", "uVarValue", "varScale", "uVarPerm"},
            {{1, 10, "", "Port", "", 1, 0, "", 0, "Ильичевск", 0, 0},
             {2, 10, "", "Year", "", 1, 0, "", 0, QVariant(), 0, 0}});
        QString error;
        ASSERT_TRUE(vars.Load(rows, error)) << error.toStdString();
        info.uid = 7;
        info.srvName = QStringLiteral("oper");
        // Each QChar 0x0416 takes two bytes in UTF-8, so this text is 300 characters and 600
        // bytes; the user info test checks that all 300 characters come back.
        info.rusDescr = QString(300, QChar(0x0416)); // longer than the old 255-byte buffer
        // Created last: the context holds pointers to the gate, info, variables and ui, which must
        // already be filled.
        nav = std::make_unique<TNavigator>(qv::NavigatorContext{&gate, &info, &vars, QStringLiteral("svc"), &ui});
    }

    FakeGate gate;
    TUserInfo info;
    qv::UserVariables vars;
    RecordingUi ui;
    std::unique_ptr<TNavigator> nav;
};

} // namespace

TEST_F(NavigatorTest, OpenQueryLogsAndShowsErrorsOnlyWhenAsked)
{
    // Only statements containing "bad" fail, with the same html error text.
    gate.errorFor = [](const QString &sql) { return sql.contains("bad") ? QStringLiteral("<b>нет</b>") : QString(); };
    const char *data = nullptr;
    const char *error = nullptr;
    // The fifth argument decides whether a failure opens an error window: the call with false adds
    // none, the one with true adds one.
    EXPECT_TRUE(nav->OpenQuery("select 1", data, error, gateModeOpen, true, false));
    EXPECT_STREQ(data, "<DATAPACKET/>");
    EXPECT_FALSE(nav->OpenQuery("bad 1", data, error, gateModeOpen, false, false));
    EXPECT_STREQ(error, "<b>нет</b>");
    EXPECT_TRUE(ui.errorWindows.isEmpty());
    EXPECT_FALSE(nav->OpenQuery("bad 2", data, error, gateModeExecute, true, false));
    ASSERT_EQ(ui.errorWindows.size(), 1);
    EXPECT_EQ(ui.errorWindows[0].second, QStringLiteral("bad 2"));

    // Every statement is logged, the successful one too, whose error text is null.
    const TQueryLog &log = nav->QueryLog();
    ASSERT_EQ(log.Count(), 3);
    EXPECT_TRUE(log.ErrorText(0).isNull());
    EXPECT_EQ(log.ErrorText(1), QStringLiteral("<b>нет</b>"));
    EXPECT_EQ(log.Query(2), QStringLiteral("bad 2"));
}

TEST_F(NavigatorTest, PasswordStatementSentClearButShownMasked)
{
    // Every statement fails here, so the error window shows the statement text.
    gate.errorFor = [](const QString &) { return QStringLiteral("denied"); };
    const char *data = nullptr;
    const char *error = nullptr;
    nav->OpenQuery("sp_password 'old1', 'new123'", data, error, gateModeExecute, true, false);
    // The gate receives the statement unmasked; only the log and the error window show the masked
    // form.
    EXPECT_EQ(gate.sent.last(), QStringLiteral("sp_password 'old1', 'new123'"));
    EXPECT_EQ(nav->QueryLog().Query(0), QStringLiteral("sp_password '***', '***'"));
    ASSERT_EQ(ui.errorWindows.size(), 1);
    EXPECT_EQ(ui.errorWindows[0].second, QStringLiteral("sp_password '***', '***'"));
}

TEST_F(NavigatorTest, MultiQueryWarnsWithoutMultiRecordsetsAndGoesOn)
{
    const char *const *packets = nullptr;
    int32_t count = 0;
    const char *error = nullptr;
    EXPECT_TRUE(nav->OpenMultiQuery("select 1 select 2", packets, count, error, true, false));
    EXPECT_TRUE(ui.messages.isEmpty());
    gate.multi = false;
    // With multi cleared the statement still runs and yields one packet, and the
    // NoMultiRecordsetMessage is shown once.
    EXPECT_TRUE(nav->OpenMultiQuery("select 3", packets, count, error, true, false));
    EXPECT_EQ(ui.messages, QStringList{TNavigator::NoMultiRecordsetMessage()});
    EXPECT_EQ(count, 1);
    // Two statements sent and two logged, one per call, with no retry.
    EXPECT_EQ(gate.sent.size(), 2);
    EXPECT_EQ(nav->QueryLog().Count(), 2);
}

TEST_F(NavigatorTest, UserInfoTextsAndUnknownIndexKeepsLastText)
{
    // Index 0 gives the uid as text and 2 the server name; index 9 is unknown and returns the text
    // of the previous call, "oper".
    EXPECT_STREQ(nav->GetUserInfo(0), "7");
    EXPECT_STREQ(nav->GetUserInfo(2), "oper");
    EXPECT_STREQ(nav->GetUserInfo(9), "oper");
    EXPECT_EQ(QString::fromUtf8(nav->GetUserInfo(4)).size(), 300);
}

TEST_F(NavigatorTest, UserVariables)
{
    // Names are looked up case-sensitively: "port" is not found.
    EXPECT_EQ(nav->GetUserVariable("Port").toString(), QStringLiteral("Ильичевск"));
    const QVariant year = nav->GetUserVariable("Year");
    // A variable stored without a value is found, so valid, but null.
    EXPECT_TRUE(year.isValid());
    EXPECT_TRUE(year.isNull());
    EXPECT_FALSE(nav->GetUserVariable("port").isValid());

    // The fourth argument, NoSave, changes the value without sending a statement; an unknown name
    // sends nothing either.
    nav->SetUserVariable("Year", QVariant(2026), false, true); // NoSave
    EXPECT_TRUE(gate.sent.isEmpty());
    nav->SetUserVariable("Nothing", QVariant(1), false, false);
    EXPECT_TRUE(gate.sent.isEmpty());
    nav->SetUserVariable("Port", QVariant(QStringLiteral("О'дес")), false, false);
    // Saving Port also sends the pending Year change, Port's id 1 first and Year's id 2 second.
    ASSERT_EQ(gate.sent.size(), 2); // both changed variables go out
    // The database name comes from the context's "svc", and the single quote in the value is
    // doubled.
    EXPECT_EQ(gate.sent[0], QStringLiteral("exec svc..qvUVariable_save @variable_id=1, @ucode=10, @varValue = 'О''дес'"));
    EXPECT_TRUE(gate.sent[1].contains("@variable_id=2"));
    EXPECT_EQ(nav->GetUserVariable("Port").toString(), QStringLiteral("О'дес"));

    // A blank name is refused with a message and no statement.
    nav->SetUserVariable("  ", QVariant(1), false, false);
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Не указана имя переменной пользователя")});
}

TEST(Navigator, WithoutGateOrMetadataNothingFails)
{
    // An empty context has no gate, user info, variables or ui: each call must return a failure or
    // an empty value instead of failing.
    TNavigator nav(qv::NavigatorContext{});
    const char *data = nullptr;
    const char *error = nullptr;
    EXPECT_FALSE(nav.OpenQuery("select 1", data, error, gateModeOpen, true, false));
    EXPECT_NE(error, nullptr);
    EXPECT_STREQ(nav.GetUserInfo(3), "");
    EXPECT_FALSE(nav.GetUserVariable("x").isValid());
    nav.SetUserVariable("x", 1, false, false);
    nav.SaveUserVariables();
    TGUID guid{};
    EXPECT_EQ(nav.SelectFromFolder(guid, nullptr, 0, nullptr, data), resUnsupported);
    EXPECT_EQ(nav.ExecFolderCommand(guid, 32, nullptr, 0, nullptr, data), resUnsupported);
    EXPECT_EQ(nav.GetMainWindow(), QvHandle(0));
}

// The navigator's statements run through the gate, whose texts they are: the
// way to take them over is the gate's, and there is none without a gate.
TEST_F(NavigatorTest, TakingDataTextsOverIsTheGatesToOffer)
{
    // A minimal IDbGateData that answers no further interfaces and takes nothing.
    struct Taker final : IDbGateData {
        int32_t QueryInterface(const TGUID &, void **obj) override
        {
            *obj = nullptr;
            return QV_E_NOINTERFACE;
        }
        int32_t AddRef() override { return 1; }
        int32_t Release() override { return 1; }
        bool TakeData(const char *, QByteArray &) override { return false; }
    } taker;
    // obj starts non-null so the test proves a refused request clears it.
    void *obj = &gate;
    // Without a taker on the gate, the navigator offers no IDbGateData of its own.
    EXPECT_EQ(nav->QueryInterface(IID_IDbGateData, &obj), QV_E_NOINTERFACE);
    EXPECT_EQ(obj, nullptr);
    gate.dataTaker = &taker;
    // With a taker set, the navigator passes on the gate's answer and the taker's pointer.
    ASSERT_EQ(nav->QueryInterface(IID_IDbGateData, &obj), QV_S_OK);
    EXPECT_EQ(obj, static_cast<IDbGateData *>(&taker));
    // The navigator's own interfaces stay its own.
    ASSERT_EQ(nav->QueryInterface(IID_INavigator, &obj), QV_S_OK);
    EXPECT_EQ(obj, static_cast<INavigator *>(nav.get()));
    // The gate itself is not reachable through the navigator.
    EXPECT_EQ(nav->QueryInterface(IID_IDbGate, &obj), QV_E_NOINTERFACE);

    // A navigator without a gate refuses IID_IDbGateData and clears obj.
    TNavigator without(qv::NavigatorContext{});
    obj = &gate;
    EXPECT_EQ(without.QueryInterface(IID_IDbGateData, &obj), QV_E_NOINTERFACE);
    EXPECT_EQ(obj, nullptr);
}
