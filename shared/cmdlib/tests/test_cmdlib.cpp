// Loading a command library by its bare name and binding its entry once.
#include "fixture_cmdlib.h"
#include "qvCommandLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Opens the fixture by its full path with the system loader and returns the call record that its
// FixtureCalls export hands out. It returns nullptr when either the file or the export is missing.
// The handle is never closed, so the record stays valid for the rest of the test.
FixtureCommandCalls *callsOf(const char *path)
{
    void *h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return nullptr;
    auto calls = reinterpret_cast<TFixtureCalls>(dlsym(h, "FixtureCalls"));
    return calls ? calls() : nullptr;
}

// Only a trailing ".dll" is swapped for ".so", and it matches in any letter case while the stem
// keeps its case: "QV_PrnBll.DLL" becomes "QV_PrnBll.so". A name already ending in ".so", or one
// with no extension, passes through unchanged.
TEST(CommandLibrary, NamesWrittenForWindowsAreLookedForAsSharedObjects)
{
    const struct
    {
        const char *written, *native;
    } cases[] = {
        {"qv_arrivalcmd.dll", "qv_arrivalcmd.so"},
        {"QV_PrnBll.DLL", "QV_PrnBll.so"},
        {"fixture_cmdlib.so", "fixture_cmdlib.so"},
        {"noext", "noext"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qv::CommandLibrary::nativeName(QString::fromUtf8(c.written)), QString::fromUtf8(c.native)) << c.written;
}

TEST(CommandLibrary, BindsTheEntryByBareNameAndKeepsIt)
{
    // The name is written with ".dll" and no folder part. Construction does not load anything, as
    // isBound() shows; the first entry() call loads and binds.
    qv::CommandLibrary lib(QStringLiteral("fixture_cmdlib.dll"), "VslArrivalExtExecute");
    EXPECT_FALSE(lib.isBound());
    TExtExecute entry = lib.entry();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(lib.isBound());
    // A second entry() returns the very same pointer, so the binding is kept rather than looked up
    // again.
    EXPECT_EQ(lib.entry(), entry);

    // The fixture is opened again by its path, and the test relies on the loader handing back the
    // copy already loaded. That way the record read here is the one the bound entry writes into.
    FixtureCommandCalls *calls = callsOf(QV_FIXTURE_CMDLIB);
    ASSERT_NE(calls, nullptr);
    const int before = calls->count;
    const char *res = nullptr;
    // 0x4000, 7 and 9 are distinct, so each argument can be matched to its own recorded field.
    entry(0x4000, 7, 9, nullptr, &res);
    EXPECT_EQ(calls->count, before + 1);
    EXPECT_EQ(calls->cmd, 0x4000);
    EXPECT_EQ(calls->param1, 7);
    EXPECT_EQ(calls->param2, 9);
    // The entry records the pointer it was given, so the check compares addresses rather than
    // contents.
    EXPECT_EQ(calls->res, &res);
}

TEST(CommandLibrary, MissingLibraryOrEntryGivesNothingAndIsAskedAgain)
{
    const struct
    {
        const char *file, *entry;
    } cases[] = {
        {"no_such_library.dll", "VslArrivalExtExecute"},
        {"fixture_cmdlib_noentry.so", "VslArrivalExtExecute"},
        {"fixture_cmdlib.so", "NoSuchEntry"},
        {"", "VslArrivalExtExecute"},
        // A path is not a bare name: only files of the caller's folder are opened.
        {QV_FIXTURE_CMDLIB, "VslArrivalExtExecute"},
        {"../tests/fixture_cmdlib.so", "VslArrivalExtExecute"},
        {"..", "VslArrivalExtExecute"},
        {"..\\fixture_cmdlib.so", "VslArrivalExtExecute"},
    };
    for (const auto &c : cases) {
        qv::CommandLibrary lib(QString::fromUtf8(c.file), c.entry);
        // The second entry() call shows that a failed lookup is tried again and fails again; no
        // pointer is left over from the first attempt.
        EXPECT_EQ(lib.entry(), nullptr) << c.file;
        EXPECT_EQ(lib.entry(), nullptr) << c.file;
        EXPECT_FALSE(lib.isBound()) << c.file;
    }
}

TEST(CommandLibrary, OpensTheFileOfTheCallersFolderByItsPath)
{
    qv::CommandLibrary lib(QStringLiteral("fixture_cmdlib.dll"), "VslArrivalExtExecute");
    // For a bare name, filePath() is the absolute path of the file of that name that sits beside
    // the running test.
    EXPECT_EQ(lib.filePath(), QFileInfo(QStringLiteral(QV_FIXTURE_CMDLIB)).absoluteFilePath());
    // A name with a folder part gets an empty path, so nothing is opened for it.
    EXPECT_TRUE(qv::CommandLibrary(QStringLiteral("../x.dll"), "E").filePath().isEmpty());

    // Another file of the same name earlier on the loader's search path is not
    // taken: the same binding runs in a child whose LD_LIBRARY_PATH offers a
    // copy without the entry.
    QTemporaryDir decoy;
    // The decoy is the build without the entry, copied under the bound library's name. If the
    // binding took it from the loader's search path, the child's test would find no entry and
    // fail.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_FIXTURE_CMDLIB_NOENTRY), decoy.filePath(QStringLiteral("fixture_cmdlib.so"))));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), decoy.path());
    child.setProcessEnvironment(env);
    // The child reruns this same binary, reached through /proc/self/exe and narrowed by the filter
    // to the binding test. The binding therefore happens in a fresh process whose LD_LIBRARY_PATH
    // is set from its start.
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                {QStringLiteral("--gtest_filter=CommandLibrary.BindsTheEntryByBareNameAndKeepsIt")});
    // The child has 30000 ms to finish; a timeout fails the assertion.
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

} // namespace
