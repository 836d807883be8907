/*
 * Tests the gate registry, the gate loader and the log-in loop, using a compiled-in RecordingGate
 * and prebuilt fixture modules. The registry maps GUID text to factory functions.
 * GateLoader::Choose takes a StartupConfig, a registry, a folder and a login record. It returns
 * either a gate or a null gate with a message and a detail. LoginLoop::Run drives a LoginPrompt
 * against a gate; ScriptedPrompt replays fixed answers and records every prompt and error it was
 * given.
 */
#include "gateregistry.h"
#include "loginloop.h"
#include "startupconfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

const char *const kFixtureGateGuid = "{11111111-2222-3333-4444-555555555555}";

// A compiled-in gate: refuses every spelling but its own exact GUID text.
class RecordingGate final : public IDbGate
{
public:
    QByteArray xml;
    const TLoginInfo *login = nullptr;
    // AddRef and Release return 1 and free nothing, since each RecordingGate lives on the stack or
    // as a global.
    int32_t QueryInterface(const TGUID &, void **obj) override { *obj = nullptr; return QV_E_NOINTERFACE; }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    // Only the pointer is kept, so Connect reads whatever the login loop has written into the
    // record at the time of the call.
    void SetLoginInfo(const TLoginInfo *Info) override { login = Info; }
    void SetConnectionXml(const char *Xml) override { xml = Xml; }
    bool IsConnected() override { return false; }
    bool SupportsMultiRecordset() override { return true; }
    // Connect fails until failuresLeft runs out, and notes what the record held.
    int failuresLeft = 0;
    QStringList connects;
    bool Connect(const char *&ErrorText) override
    {
        // Entries look like "oper/x1/0"; the integrated flag prints as 0 or 1.
        connects.append(QStringLiteral("%1/%2/%3").arg(QString::fromUtf8(login->UserName),
                                                       QString::fromUtf8(login->Password))
                            .arg(login->Integrated));
        if (failuresLeft > 0) {
            --failuresLeft;
            ErrorText = "Неверное имя пользователя или пароль";
            return false;
        }
        return true;
    }
    bool Disconnect() override { return true; }
    bool Execute(const char *, const char *&, const char *&, uint8_t, bool) override { return false; }
    bool ExecuteMulti(const char *, const char *const *&, int32_t &, const char *&, bool) override { return false; }
    bool ExecuteParams(const char *, const char *, const QVariant &, const char *&, const char *&, uint8_t,
                       bool) override
    {
        return false;
    }
};

// A global, so a plain factory function can hand out its address.
RecordingGate adoGate;

void CreateFakeAdoGate(IDbGate **Gate, const char *GuidText)
{
    *Gate = nullptr;
    // Only the exact text of GateID_Ado yields the gate; any other spelling gets null, even one
    // the registry matched while ignoring case.
    if (qvGuidToText(GateID_Ado) == GuidText)
        *Gate = &adoGate;
}

void OtherFactory(IDbGate **Gate, const char *) { *Gate = nullptr; }

// The least Choose needs: the gate GUID, the library name, and the source XML to pass on to the
// gate.
qv::StartupConfig config(const QString &guid, const QString &lib)
{
    qv::StartupConfig c;
    c.gateGuid = guid;
    c.libName = lib;
    c.sourceXml = QStringLiteral("<source gate=\"x\" default=\"true\"/>");
    return c;
}

const QString kFixtures = QStringLiteral(QV_FIXTURE_DIR);

} // namespace

TEST(GateRegistry, LookupIgnoresCaseAndTakesTheFirstMatch)
{
    qv::GateRegistry reg;
    // The same GUID registered twice in different case: lookup ignores case and returns the first
    // factory.
    reg.Register("{29EF15E8-0C3B-40EB-8349-D35FAB4E3438}", CreateFakeAdoGate);
    reg.Register("{29ef15e8-0c3b-40eb-8349-d35fab4e3438}", OtherFactory);
    EXPECT_EQ(reg.Find("{29ef15e8-0C3B-40EB-8349-D35FAB4E3438}"), &CreateFakeAdoGate);
    EXPECT_EQ(reg.Find("{25C0AA72-5F0F-4287-9DDE-3AF0C7D8CAB9}"), nullptr);
}

TEST(GateLoader, BuiltInGateGetsTheSourceAndTheLoginRecord)
{
    qv::GateRegistry reg;
    reg.Register(QString::fromStdString(qvGuidToText(GateID_Ado)), CreateFakeAdoGate);
    TLoginInfo login{};
    qv::GateLoader loader;
    // A library name of spaces only counts as blank, so the gate comes from the registry and no
    // module is loaded.
    const qv::GateChoice r = loader.Choose(config("{29EF15E8-0C3B-40EB-8349-D35FAB4E3438}", "  "), reg, "/nowhere",
                                           &login);
    ASSERT_EQ(r.gate, &adoGate) << r.error.toStdString();
    EXPECT_EQ(adoGate.xml, "<source gate=\"x\" default=\"true\"/>");
    EXPECT_EQ(adoGate.login, &login);
    EXPECT_FALSE(loader.LibraryLoaded());
}

TEST(GateLoader, RefusalsGiveTheirMessages)
{
    qv::GateRegistry reg;
    reg.Register(QString::fromStdString(qvGuidToText(GateID_Ado)), CreateFakeAdoGate);
    TLoginInfo login{};
    // Every case must yield no gate, exactly the given message, and a non-empty detail.
    struct Case {
        QString guid;
        QString lib;
        const char *error;
    } cases[] = {
        // found by the registry, refused by the factory
        {"{29ef15e8-0c3b-40eb-8349-d35fab4e3438}", "", "Bad database gate identifier"},
        {"{25C0AA72-5F0F-4287-9DDE-3AF0C7D8CAB9}", "", "Ошибка инициализации модуль доступа к информации"},
        {kFixtureGateGuid, "no_such_gate.dll", "Ошибка при загрузке библиотеки доступа к данным"},
        // loads, but has no AllocGate
        {kFixtureGateGuid, kFixtures + "/fixture_plugin_ok.so", "Ошибка при загрузке библиотеки доступа к данным"},
        {"{11111111-2222-3333-4444-55555555555A}", kFixtures + "/fixture_gate.so", "Bad database gate identifier"},
    };
    for (const Case &c : cases) {
        // A fresh loader per case, so a library opened in one case cannot affect the next.
        qv::GateLoader loader;
        const qv::GateChoice r = loader.Choose(config(c.guid, c.lib), reg, kFixtures, &login);
        EXPECT_EQ(r.gate, nullptr) << c.guid.toStdString();
        EXPECT_EQ(r.error, QString::fromUtf8(c.error)) << c.lib.toStdString();
        EXPECT_FALSE(r.detail.isEmpty());
    }
}

TEST(GateLoader, GateLibraryNamedForWindowsIsFoundBesideTheHost)
{
    QTemporaryDir host;
    ASSERT_TRUE(QFile::copy(kFixtures + "/fixture_gate.so", host.filePath("fixture_gate.so")));
    TLoginInfo login{};
    qv::GateLoader loader;
    // An empty registry and a library named in other case with a .dll ending: the loader must
    // still find fixture_gate.so in the host folder.
    const qv::GateChoice r = loader.Choose(config(kFixtureGateGuid, "Fixture_Gate.dll"), {}, host.path(), &login);
    ASSERT_NE(r.gate, nullptr) << r.error.toStdString() << r.detail.toStdString();
    EXPECT_TRUE(loader.LibraryLoaded());

    // NOLOAD shows that the loader really opened this file; the fixture's exports report the XML
    // and the login record it was handed.
    void *handle = dlopen(QFile::encodeName(host.filePath("fixture_gate.so")).constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto xml = reinterpret_cast<const char *(*)()>(dlsym(handle, "FixtureGateXml"));
    auto loginOf = reinterpret_cast<const void *(*)()>(dlsym(handle, "FixtureGateLogin"));
    EXPECT_STREQ(xml(), "<source gate=\"x\" default=\"true\"/>");
    EXPECT_EQ(loginOf(), &login);
    dlclose(handle); // only the reference taken above
}

namespace {

struct ScriptedPrompt : qv::LoginPrompt {
    QList<qv::LoginEntry> answers; // one per attempt; past the end: Cancel
    QStringList asked;
    QStringList errors;
    bool Ask(const QStringList &names, bool integrated, qv::LoginEntry &entry) override
    {
        asked.append(names.join('#') + (integrated ? "+" : "-"));
        // asked already counts this call, so attempt n takes answers[n-1], and any attempt past
        // the end cancels.
        if (asked.size() > answers.size())
            return false;
        entry = answers[asked.size() - 1];
        return true;
    }
    void ShowError(const QString &errorHtml) override { errors.append(errorHtml); }
};

} // namespace

TEST(LoginLoop, ThreeFailuresDenyAccess)
{
    RecordingGate gate;
    TLoginInfo info{};
    gate.SetLoginInfo(&info);
    // More failures than the loop allows, so every attempt fails.
    gate.failuresLeft = 5;
    qv::StartupConfig c;
    c.userNames = {"oper", "admin"};
    c.integratedSecurity = true;
    ScriptedPrompt prompt;
    // The fourth answer is never asked for, because the loop stops after three failed attempts.
    prompt.answers = {{"oper", "x1", false}, {"admin", "пароль", false}, {"", "", true}, {"late", "", false}};
    const qv::LoginResult r = qv::LoginLoop::Run(gate, info, c, prompt);
    EXPECT_EQ(r.outcome, qv::LoginResult::Denied);
    EXPECT_EQ(r.error, QStringLiteral("В доступе отказано."));
    // Every prompt shows the configured names joined with "#", and "+" for integrated security.
    EXPECT_EQ(prompt.asked, (QStringList{"oper#admin+", "oper#admin+", "oper#admin+"}));
    // The third answer asks for integrated log-in with an empty name and password, recorded as
    // "//1".
    EXPECT_EQ(gate.connects, (QStringList{"oper/x1/0", QStringLiteral("admin/пароль/0"), "//1"}));
    EXPECT_EQ(prompt.errors.size(), 3);
    EXPECT_EQ(prompt.errors[0], QStringLiteral("Неверное имя пользователя или пароль"));
}

TEST(LoginLoop, ConnectsOrCancelsAndWipesThePassword)
{
    RecordingGate gate;
    TLoginInfo info{};
    gate.SetLoginInfo(&info);
    // One failed attempt, then success on the second answer.
    gate.failuresLeft = 1;
    ScriptedPrompt prompt;
    prompt.answers = {{"oper", "bad", false}, {"oper", "secret", false}};
    const qv::LoginResult ok = qv::LoginLoop::Run(gate, info, {}, prompt);
    EXPECT_EQ(ok.outcome, qv::LoginResult::Connected);
    EXPECT_TRUE(ok.error.isEmpty());
    EXPECT_EQ(gate.connects.last(), "oper/secret/0");
    EXPECT_EQ(prompt.errors.size(), 1);
    // After connecting, the user name stays in the record while the password's first byte is
    // zeroed.
    EXPECT_STREQ(info.UserName, "oper");
    EXPECT_EQ(info.Password[0], 0);

    ScriptedPrompt cancel;
    // With no answers the first Ask cancels, so the outcome is Cancelled with the denial text and
    // Connect is not called again.
    const qv::LoginResult r = qv::LoginLoop::Run(gate, info, {}, cancel);
    EXPECT_EQ(r.outcome, qv::LoginResult::Cancelled);
    EXPECT_EQ(r.error, QStringLiteral("В доступе отказано."));
    EXPECT_EQ(gate.connects.size(), 2);
}
