#include "cmdfolder.h"
#include "printtest.h"
#include "fakehost.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::cmd;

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

    QFile f(dir.filePath(QStringLiteral("setup.INI")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[Files]"));
    EXPECT_TRUE(text.contains("DirXML=/data/out"));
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
        EXPECT_EQ(folder.refs, 1);
        EXPECT_EQ(f.catalog(), QStringLiteral("frwd"));
        qv::ClientDataSet sel, reply;
        ASSERT_TRUE(f.loadSelected(sel));
        EXPECT_EQ(sel.value(u"id").toInt(), 7);
        ASSERT_TRUE(f.open(procCall(f.catalog(), QStringLiteral("p_get"), QStringLiteral("@p_id =7")), reply));
        EXPECT_TRUE(f.execute(QStringLiteral("commit")));
    }
    EXPECT_EQ(folder.refs, 0);
    EXPECT_EQ(nav.statements, QStringList({QStringLiteral("exec frwd.dbo.p_get @p_id =7"), QStringLiteral("commit")}));
    EXPECT_EQ(nav.modes, QList<int>({1, 0}));

    CommandFolder none(nullptr);
    EXPECT_FALSE(none.isValid());
}
