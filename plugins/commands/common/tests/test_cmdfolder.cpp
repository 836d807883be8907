/*
 * Checks the shared command helpers against files in temporary folders and against fake host
 * objects. It covers three things: safeFileName removes folder steps, OutputFolder falls back to a
 * default and writes its choice back, and a write rewrites only its own line of an existing setup
 * file. It also checks that CommandFolder sends statements through the navigator and releases the
 * folder it took.
 */
#include "cmdfolder.h"
#include "printtest.h"
#include "fakehost.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::cmd;

// "../../etc/x" first has its slashes turned into dashes, giving "..-..-etc-x", and then each ".."
// becomes one "-". "..." loses its leftmost ".." and keeps the last dot, giving "-.".
TEST(SafeFileName, DataCannotNameAnotherFolder)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"MSKU1234567", "MSKU1234567"}, {"12/1", "12-1"}, {"../../etc/x", "----etc-x"},
        {"a\\b", "a-b"},                {"...", "-."},   {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(safeFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(OutputFolder, KeptFolderDefaultsAndIsWrittenBackEvenWhenCancelled)
{
    QTemporaryDir dir;
    OutputFolder ini(dir.filePath(QStringLiteral("setup.INI")));
    // No setup file exists in the new folder yet, so the first read gives the default, and that
    // default is what the chooser is offered below.
    EXPECT_EQ(ini.read(), OutputFolder::defaultFolder());

    QString offered;
    EXPECT_EQ(ini.choose([&](const QString &start) {
                  offered = start;
                  return QStringLiteral("/data/out");
              }),
              QStringLiteral("/data/out"));
    EXPECT_EQ(offered, OutputFolder::defaultFolder());
    EXPECT_EQ(ini.read(), QStringLiteral("/data/out"));

    // Cancelled: the kept folder is used and stays.
    EXPECT_EQ(ini.choose([](const QString &) { return QString(); }), QStringLiteral("/data/out"));
    EXPECT_EQ(ini.read(), QStringLiteral("/data/out"));

    // The file did not exist before, so write() created it with a new [Files] section and an
    // unquoted value.
    QFile f(dir.filePath(QStringLiteral("setup.INI")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[Files]"));
    EXPECT_TRUE(text.contains("DirXML=/data/out"));
}

// Each case starts from a file of its own. A lowercase section and key still match, CR LF line
// ends and the blanks after "=" stay, and a missing key goes after the section's last non-blank
// line. A missing section is appended after one blank line, a line starting with ";" never counts
// as the key, and a file without a final line end stays without one.
TEST(OutputFolder, WritingChangesOnlyItsOwnLine)
{
    const struct
    {
        const char *name;
        QByteArray before, after;
        const char *read; // the folder read before the choice
    } cases[] = {
        {"comments, other keys and quoting stay",
         "; kept by the administrator\r\n[Main]\r\nb=\"2\"\r\n\r\n[files]\r\n# out\r\ndirxml = D:\\out\r\nLast=1\r\n",
         "; kept by the administrator\r\n[Main]\r\nb=\"2\"\r\n\r\n[files]\r\n# out\r\ndirxml = /data/out\r\nLast=1\r\n",
         "D:\\out"},
        {"a quoted value is read without its quotes", "[Files]\nDirXML=\"/a b\"\n", "[Files]\nDirXML=/data/out\n", "/a b"},
        {"key missing: added at the end of its section", "[Files]\nOther=1\n\n[Next]\nx=1", "[Files]\nOther=1\nDirXML=/data/out\n\n[Next]\nx=1", nullptr},
        {"section missing: added at the end", "[Main]\na=1\n", "[Main]\na=1\n\n[Files]\nDirXML=/data/out\n", nullptr},
        {"a commented-out key is no key", "[Files]\n;DirXML=/old\n", "[Files]\n;DirXML=/old\nDirXML=/data/out\n", nullptr},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("setup.INI"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.before);
        f.close();
        OutputFolder ini(path);
        // Cases without a key expect the default folder before the write.
        EXPECT_EQ(ini.read(), c.read ? QString::fromUtf8(c.read) : OutputFolder::defaultFolder()) << c.name;
        ASSERT_TRUE(ini.write(QStringLiteral("/data/out"))) << c.name;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.after) << c.name;
        f.close();
        EXPECT_EQ(ini.read(), QStringLiteral("/data/out")) << c.name;
    }
    // Blanks at the ends of a folder name survive the round trip.
    QTemporaryDir dir;
    OutputFolder ini(dir.filePath(QStringLiteral("setup.INI")));
    // The blanks make write() quote the value, and read() takes the quotes off again.
    ASSERT_TRUE(ini.write(QStringLiteral(" /x ")));
    EXPECT_EQ(ini.read(), QStringLiteral(" /x "));
    // A line break is refused before the file is opened, so the earlier value still reads back.
    EXPECT_FALSE(ini.write(QStringLiteral("/x\n[Other]")));
    EXPECT_EQ(ini.read(), QStringLiteral(" /x "));
}

TEST(CommandFolder, ReadsThroughTheFolderAndReleasesIt)
{
    qvtest::RecordingNavigator nav;
    qvtest::FakeFolder folder(&nav);
    folder.catalog = "frwd";
    folder.select(qvtest::packet({qvtest::intField("id")}, {{7}}));
    nav.answer = [](const QString &) { return qvtest::Answer{true, qvtest::packet({qvtest::intField("x")}, {{1}})}; };
    {
        CommandFolder f(&folder);
        ASSERT_TRUE(f.isValid());
        // The constructor's QueryInterface is expected to leave exactly one reference, which the
        // destructor gives back at the end of the block.
        EXPECT_EQ(folder.refs, 1);
        EXPECT_EQ(f.catalog(), QStringLiteral("frwd"));
        qv::ClientDataSet sel, reply;
        ASSERT_TRUE(f.loadSelected(sel));
        EXPECT_EQ(sel.value(u"id").toInt(), 7);
        ASSERT_TRUE(f.open(procCall(f.catalog(), QStringLiteral("p_get"), QStringLiteral("@p_id =7")), reply));
        EXPECT_TRUE(f.execute(QStringLiteral("commit")));
    }
    EXPECT_EQ(folder.refs, 0);
    // procCall builds "exec frwd.dbo.p_get @p_id =7" from the folder's catalog, and the navigator
    // records each statement in call order.
    EXPECT_EQ(nav.statements, QStringList({QStringLiteral("exec frwd.dbo.p_get @p_id =7"), QStringLiteral("commit")}));
    // open() passes mode 1 and execute() passes mode 0 to OpenQuery.
    EXPECT_EQ(nav.modes, QList<int>({1, 0}));

    // A null object yields neither a folder nor a navigator.
    CommandFolder none(nullptr);
    EXPECT_FALSE(none.isValid());
}
