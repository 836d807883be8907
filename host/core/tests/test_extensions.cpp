/*
 * Tests how the extension-library manager opens plug-in modules, and how extension entries load
 * from rows and run. Each test copies prebuilt fixture modules into a fresh temporary folder and
 * builds a TQvExtLibrarysManager over it with the address of appObject. The tests check each
 * library's state and reason. HostDir::symbol then reaches into already-loaded fixtures to read
 * values they export, such as how often they were initialised. The last test fills TQvReports and
 * TQvSrvCmds from VectorRowSource rows and clicks entries through the manager.
 */
#include "qvextension.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

using qv::VectorRowSource;

namespace {

const QString kFixtures = QStringLiteral(QV_FIXTURE_DIR);
const char *const kExtGuid = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

// Each test copies the fixtures it loads into a directory of its own, so that
// every test starts with modules nobody has loaded yet.
struct HostDir {
    QTemporaryDir dir;
    explicit HostDir(std::initializer_list<const char *> libs)
    {
        for (const char *lib : libs)
            QFile::copy(kFixtures + '/' + lib, dir.filePath(lib));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    template <class F>
    F symbol(const char *lib, const char *name) const
    {
        // RTLD_NOLOAD gives a handle only if the module is already loaded, so a null result means
        // the manager never opened it; the test itself loads nothing here.
        void *h = dlopen(QFile::encodeName(path(lib)).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!h)
            return nullptr;
        auto f = reinterpret_cast<F>(dlsym(h, name));
        dlclose(h); // only the reference taken here
        return f;
    }
};

// Only its address matters: it goes to the manager, and the fixture reports back the pointer it
// was initialised with.
int appObject;

// The column names of an extension entry, in the order the row values in the tests follow.
VectorRowSource entryRows(QList<QVariantList> rows)
{
    return VectorRowSource({"qvExt_id", "img_code", "entity_code", "qvExtName", "qvExtDll", "qvExtGUID", "qvExtHint",
                            "qvExtParam1", "qvExtParam2", "addSpliter"},
                           std::move(rows));
}

} // namespace

TEST(ExtLibraries, OneFileLoadsOnceWhateverTheSpelling)
{
    HostDir host({"fixture_plugin_ok.so"});
    TQvExtLibrarysManager mgr(host.dir.path(), &appObject);
    QString error;
    TQvExtLibrary *a = mgr.GetLibrary(host.path("fixture_plugin_ok.so"), &error);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetState(), TQvExtLibrary::Loaded) << a->Reason().toStdString();
    EXPECT_TRUE(error.isEmpty());
    // Other spellings of the same file must map to the library already loaded: a dot segment, a
    // doubled slash, upper case and a .dll ending.
    for (const QString &spelling : {host.dir.path() + "/./fixture_plugin_ok.so", host.dir.path() + "//FIXTURE_PLUGIN_OK.DLL",
                                    mgr.LibraryPath("Fixture_Plugin_Ok.dll")})
        EXPECT_EQ(mgr.GetLibrary(spelling), a) << spelling.toStdString();
    EXPECT_EQ(mgr.Count(), 1);
    // A blank name yields no library object at all.
    EXPECT_EQ(mgr.GetLibrary("   "), nullptr);

    auto initCount = host.symbol<int (*)()>("fixture_plugin_ok.so", "FixtureInitCount");
    auto initApp = host.symbol<void *(*)()>("fixture_plugin_ok.so", "FixtureInitApp");
    ASSERT_NE(initCount, nullptr);
    // The fixture counts its initialisations: one, despite four lookups.
    EXPECT_EQ(initCount(), 1);
    EXPECT_EQ(initApp(), &appObject);
    EXPECT_NE(a->GetQvExtention, nullptr);
    EXPECT_NE(a->GetSupportedQvExtention, nullptr);
    EXPECT_NE(a->GetSupportedQvExtentionCount, nullptr);
    EXPECT_NE(a->DeInitAppScreen, nullptr);
}

TEST(ExtLibraries, RefusedLibrariesKeepTheirReason)
{
    HostDir host({"fixture_plugin_noexport.so", "fixture_plugin_broken.so"});
    TQvExtLibrarysManager mgr(host.dir.path(), &appObject);

    QString error;
    TQvExtLibrary *noexport = mgr.GetLibrary(mgr.LibraryPath("fixture_plugin_noexport.dll"), &error);
    ASSERT_NE(noexport, nullptr);
    // The expected text has CR LF breaks and ends with the name of the missing export.
    const QString expected = QStringLiteral("Исключительная ситуация при загрузке библиотеки \r\nрасширений ")
                             + noexport->Path() + QStringLiteral("\r\n функция GetSupportedQvExtention");
    EXPECT_EQ(error, expected);
    EXPECT_EQ(noexport->GetState(), TQvExtLibrary::Refused);
    EXPECT_EQ(noexport->Reason(), expected);
    EXPECT_EQ(noexport->GetQvExtention, nullptr);
    // Asked again: the same refused library, no second initialisation, no second message.
    EXPECT_EQ(mgr.GetLibrary(host.path("fixture_plugin_noexport.so"), &error), noexport);
    EXPECT_TRUE(error.isEmpty());
    // Still one initialisation after the second request.
    EXPECT_EQ(host.symbol<int (*)()>("fixture_plugin_noexport.so", "FixtureInitCount")(), 1);

    TQvExtLibrary *broken = mgr.GetLibrary(host.path("fixture_plugin_broken.so"), &error);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetState(), TQvExtLibrary::Refused);
    EXPECT_TRUE(error.isEmpty()); // a module that does not load is not explained to the user
    // The reason keeps the system loader's text, which names the undefined symbol the broken
    // fixture depends on.
    EXPECT_TRUE(broken->Reason().contains("qvFixtureSymbolNobodyDefines")) << broken->Reason().toStdString();

    // A file that does not exist still yields a refused library object, so the count reaches 3.
    TQvExtLibrary *missing = mgr.GetLibrary(host.path("absent.so"), &error);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetState(), TQvExtLibrary::Refused);
    EXPECT_EQ(mgr.Count(), 3);
}

// Names the metadata could hold that point outside the plug-in folder.
TEST(ExtLibraries, OnlyFilesOfThePluginFolderAreOpened)
{
    HostDir host({"fixture_plugin_ok.so"});
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::copy(kFixtures + "/fixture_plugin_marker.so", elsewhere.filePath("x.so")));
    ASSERT_TRUE(QDir().mkpath(host.path("sub")));
    ASSERT_TRUE(QFile::copy(kFixtures + "/fixture_plugin_marker.so", host.path("sub/y.so")));
    // A link inside the folder that points outside it: the loader would follow it.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("x.so"), host.path("link.so")));
    const QString marker = elsewhere.filePath("constructed");
    // The marker fixture creates the file named here when it is loaded, so the file's presence
    // shows whether a module was opened.
    qputenv("QV_FIXTURE_MARKER", QFile::encodeName(marker));
    TQvExtLibrarysManager mgr(host.dir.path(), &appObject);

    QString up;
    // Enough "../" steps to climb to the root, so the absolute path of x.dll can be written
    // relative to the plug-in folder once its leading slash is dropped.
    for (int i = 0; i < 12; ++i)
        up += QStringLiteral("../");
    // Every name must be refused even though sub/y.so and link.so exist; that includes
    // sub/../fixture_plugin_ok.dll, which names a file inside the folder.
    const QString names[] = {
        elsewhere.filePath("x.dll"),
        up + elsewhere.filePath("x.dll").mid(1),
        QStringLiteral("sub/y.dll"),
        QStringLiteral("sub/../fixture_plugin_ok.dll"),
        QStringLiteral("..\\x.dll"),
        QStringLiteral("link.dll"),
        QStringLiteral("LINK.DLL"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QString error;
        TQvExtLibrary *lib = mgr.GetLibrary(mgr.LibraryPath(name), &error);
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(lib->GetState(), TQvExtLibrary::Refused);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Исключительная ситуация при загрузке библиотеки"))) << error.toStdString();
        EXPECT_EQ(lib->Reason(), error);
        EXPECT_EQ(lib->GetQvExtention, nullptr);
        EXPECT_FALSE(QFile::exists(marker)) << "the library was opened";
        // Asked again: refused quietly.
        EXPECT_EQ(mgr.GetLibrary(mgr.LibraryPath(name), &error), lib);
        EXPECT_TRUE(error.isEmpty());
    }
    // The same file inside the folder is opened: the marker shows the fixture works.
    ASSERT_TRUE(QFile::copy(kFixtures + "/fixture_plugin_marker.so", host.path("z.so")));
    TQvExtLibrary *inside = mgr.GetLibrary(mgr.LibraryPath("z.dll"));
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(QFile::exists(marker));
    // The earlier refusal of the sub/.. spelling does not block the plain name of the same file.
    EXPECT_EQ(mgr.GetLibrary(mgr.LibraryPath("fixture_plugin_ok.dll"))->GetState(), TQvExtLibrary::Loaded);
    // Cleared so later tests do not create the marker.
    qunsetenv("QV_FIXTURE_MARKER");
}

// A link that stays inside the folder, and a folder reached through a link, load.
TEST(ExtLibraries, LinksThatStayInsideThePluginFolderLoad)
{
    HostDir host({"fixture_plugin_ok.so"});
    ASSERT_TRUE(QFile::link(host.path("fixture_plugin_ok.so"), host.path("alias.so")));
    QTemporaryDir other;
    const QString linkedFolder = other.filePath("plugins");
    ASSERT_TRUE(QFile::link(host.dir.path(), linkedFolder));
    // The manager's folder is itself a link, so files resolve under the link's target; alias.so
    // must still count as inside and load.
    TQvExtLibrarysManager mgr(linkedFolder, &appObject);
    QString error;
    TQvExtLibrary *lib = mgr.GetLibrary(mgr.LibraryPath("alias.dll"), &error);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->GetState(), TQvExtLibrary::Loaded) << lib->Reason().toStdString();
}

TEST(Extensions, LoadFromRowsAndRunAnEntry)
{
    HostDir host({"fixture_plugin_ok.so", "fixture_plugin_noexport.so"});
    TQvExtLibrarysManager mgr(host.dir.path(), &appObject);
    TQvReports reports;
    QString error;
    // Row 1 is complete, row 2 lacks a library, row 3 lacks a GUID and has a null addSpliter, and
    // row 4 names the module without GetSupportedQvExtention.
    ASSERT_TRUE(reports.LoadFrom(entryRows({
                                     {1, 0, 0, "Акт", "fixture_plugin_ok.dll", kExtGuid, "подсказка", "p1", "п2", "Y"},
                                     {2, 0, 0, "Пусто", "", kExtGuid, "", "", "", "y"},
                                     {3, 0, 0, "Без GUID", "fixture_plugin_ok.dll", "", "", "", "", QVariant()},
                                     {4, 0, 0, "Сломан", "fixture_plugin_noexport.dll", kExtGuid, "", "", "", "N"},
                                 }),
                                 error));
    ASSERT_EQ(reports.Count(), 4);
    EXPECT_TRUE(dynamic_cast<TQvReport *>(reports.Items(0)));
    EXPECT_EQ(reports.Items(0)->qvExtHint, QStringLiteral("подсказка"));
    // Only the exact "Y" stays "Y"; lower-case "y" and null both read as "N".
    EXPECT_EQ(reports.Items(0)->addSpliter, "Y");
    EXPECT_EQ(reports.Items(1)->addSpliter, "N");
    EXPECT_EQ(reports.Items(2)->addSpliter, "N");

    // The fixture extension returns 7 and records its call as "0|p1|п2", with both entry
    // parameters passed through.
    EXPECT_EQ(reports.Click(0, mgr, nullptr, &error), 7);
    EXPECT_STREQ(host.symbol<const char *(*)()>("fixture_plugin_ok.so", "FixtureLastCall")(), "0|p1|п2");
    EXPECT_EQ(reports.Click(0, mgr, nullptr), 7);
    // The entry keeps its extension: asked of the library once.
    EXPECT_EQ(host.symbol<int (*)()>("fixture_plugin_ok.so", "FixtureExtCount")(), 1);

    // Entries without a library or GUID do nothing.
    EXPECT_EQ(reports.Click(1, mgr, nullptr), resUnsupported);
    EXPECT_EQ(reports.Click(2, mgr, nullptr), resUnsupported);
    // Neither entry without a library or GUID opened a module, so the manager knows only
    // fixture_plugin_ok.
    EXPECT_EQ(mgr.Count(), 1);

    // The first use of the noexport entry passes the library's refusal message back through error.
    EXPECT_EQ(reports.Click(3, mgr, nullptr, &error), resUnsupported);
    EXPECT_TRUE(error.endsWith(QStringLiteral("функция GetSupportedQvExtention"))) << error.toStdString();

    TQvSrvCmds cmds;
    ASSERT_TRUE(cmds.LoadFrom(entryRows({{9, 1, 2, "Команда", "", "", "", "", "", "N"}}), error));
    EXPECT_TRUE(dynamic_cast<TQvSrvCmd *>(cmds.Items(0)));
    EXPECT_EQ(cmds.Items(0)->entity_code, 2);
    // The source lacks the second column, so resolve stops at img_code, the first name not found.
    EXPECT_FALSE(cmds.LoadFrom(VectorRowSource({"qvExt_id"}), error));
    EXPECT_EQ(error, QStringLiteral("Поле 'img_code' не найдено"));
}
