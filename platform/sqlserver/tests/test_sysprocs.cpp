// The catalog browsing procedures: what a client reads to pick a view or a
// procedure and to import their columns and arguments.
#include "qvSqlServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qv::sql;

namespace {

// Fixture that gives each test a fresh temporary directory holding the demo databases, a server
// with the service and frwd catalogs registered, and a session already logged in as operator.
class SysProcs : public ::testing::Test
{
protected:
    // The steps run in order because each needs the previous one: catalogs are added from files
    // the demo creation wrote, and the login happens only once both catalogs exist. Any failure
    // stops the test with the reported error text.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(createDemoDatabases(dir.path(), QStringLiteral("a"), QStringLiteral("o"), &error))
            << error.toStdString();
        ASSERT_TRUE(server.addCatalog(QStringLiteral("service"),
                                      demoCatalogFile(dir.path(), QStringLiteral("service")), QString(), &error));
        ASSERT_TRUE(server.addCatalog(QStringLiteral("frwd"), demoCatalogFile(dir.path(), QStringLiteral("frwd")),
                                      QString(), &error));
        ASSERT_TRUE(session.login(QStringLiteral("operator"), QStringLiteral("o")).ok);
    }
    // A failing statement is recorded without stopping the test, with the SQL and its first error
    // message. The outcome is still returned so callers can ASSERT on it.
    Outcome run(const char *sql)
    {
        Outcome o = session.execute(QString::fromUtf8(sql));
        EXPECT_TRUE(o.ok) << sql << ": " << (o.errors.empty() ? "" : o.errors[0].message.toStdString());
        return o;
    }
    // Column names are matched ignoring case, so "table_name" finds TABLE_NAME. Returns -1 when no
    // column matches.
    static int col(const ResultSet &set, const char *name)
    {
        for (size_t i = 0; i < set.columns.size(); ++i)
            if (set.columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    // Collects one string per row from the named column, in row order.
    static QStringList values(const ResultSet &set, const char *name)
    {
        QStringList out;
        const int c = col(set, name);
        for (const auto &row : set.rows)
            out << row[size_t(c)].toString();
        return out;
    }

    // Members are built in declaration order, so the session is constructed after the server it is
    // given.
    QTemporaryDir dir;
    Server server;
    Session session{server};
};

TEST_F(SysProcs, TablesListsTheCurrentCatalogsViewsByKindAndOwner)
{
    ASSERT_TRUE(run("use service").ok);
    // The table type is passed as a double-quoted string that itself holds a list of single-quoted
    // kinds.
    Outcome o = run("exec dbo.sp_tables @table_type = \"'VIEW'\"");
    ASSERT_EQ(o.sets.size(), 1u);
    const ResultSet &views = o.sets[0];
    // removeDuplicates returns how many entries it dropped. Size minus one means every row has the
    // same value and at least one row exists. For example, three VIEW rows drop two, and 3 - 1 =
    // 2.
    EXPECT_EQ(values(views, "TABLE_TYPE").removeDuplicates(), values(views, "TABLE_TYPE").size() - 1);
    EXPECT_TRUE(values(views, "table_name").contains(QStringLiteral("vqvUsers")));
    EXPECT_FALSE(values(views, "table_name").contains(QStringLiteral("qvUsers")));
    EXPECT_EQ(values(views, "table_owner").removeDuplicates(), values(views, "table_owner").size() - 1);
    EXPECT_EQ(views.columns.size(), 5u);

    // An owner other than dbo has no objects; the tables of another catalog are not listed.
    EXPECT_TRUE(run("exec dbo.sp_tables @table_type = \"'VIEW'\", @table_owner = 'sales'").sets[0].rows.empty());
    // Switching catalog changes which objects sp_tables lists.
    ASSERT_TRUE(run("use frwd").ok);
    const QStringList frwd = values(run("exec dbo.sp_tables @table_type = \"'TABLE','VIEW'\"").sets[0], "TABLE_NAME");
    EXPECT_FALSE(frwd.contains(QStringLiteral("qvUsers")));
    EXPECT_TRUE(frwd.contains(QStringLiteral("vrefCargo")));
}

TEST_F(SysProcs, StoredProceduresCarryTheGroupNumber)
{
    ASSERT_TRUE(run("use service").ok);
    const Outcome o = run("exec dbo.sp_stored_procedures  @sp_owner = 'dbo'");
    const QStringList names = values(o.sets[0], "procedure_name");
    // Procedure names carry a ";1" group-number suffix.
    EXPECT_TRUE(names.contains(QStringLiteral("qvUser_read;1")));
    EXPECT_EQ(values(o.sets[0], "PROCEDURE_OWNER").first(), QStringLiteral("dbo"));
    // The first positional argument is a name pattern where % matches any run of characters.
    EXPECT_EQ(values(run("exec sp_stored_procedures 'qvUser_r%'").sets[0], "procedure_name"),
              QStringList{QStringLiteral("qvUser_read;1")});
}

TEST_F(SysProcs, ColumnsDescribeEachColumnWithTheServersTypes)
{
    ASSERT_TRUE(run("use service").ok);
    const ResultSet set = run("exec dbo.sp_columns qvImages").sets[0];
    ASSERT_EQ(values(set, "COLUMN_NAME"), (QStringList{"img_id", "img16x16", "img24x24", "img32x32", "imgGroupp",
                                                        "imgDescr"}));
    const auto &id = set.rows[0];
    const auto &group = set.rows[4];
    // The identity column is reported as "int identity" and as not nullable.
    EXPECT_EQ(id[size_t(col(set, "TYPE_NAME"))].toString(), QStringLiteral("int identity"));
    EXPECT_EQ(id[size_t(col(set, "NULLABLE"))].toInt(), 0);
    EXPECT_EQ(group[size_t(col(set, "TYPE_NAME"))].toString(), QStringLiteral("nvarchar"));
    // For nvarchar(32), PRECISION counts characters (32) while LENGTH counts bytes at two per
    // character (64). SCALE is null for a character type.
    EXPECT_EQ(group[size_t(col(set, "PRECISION"))].toInt(), 32);
    EXPECT_EQ(group[size_t(col(set, "LENGTH"))].toInt(), 64);
    EXPECT_TRUE(group[size_t(col(set, "SCALE"))].isNull());
    // Positions are 1-based: imgGroupp is the fifth column.
    EXPECT_EQ(group[size_t(col(set, "ORDINAL_POSITION"))].toInt(), 5);
    EXPECT_EQ(set.columns.size(), 19u);
    // A view's columns, the names matched ignoring case; an unknown name gives no rows.
    EXPECT_EQ(values(run("exec dbo.sp_columns VQVGROUPS").sets[0], "COLUMN_NAME").first(), QStringLiteral("gid"));
    EXPECT_TRUE(run("exec dbo.sp_columns nothing_here").sets[0].rows.empty());
}

TEST_F(SysProcs, SprocColumnsListTheReturnValueThenTheArguments)
{
    ASSERT_TRUE(run("use service").ok);
    const ResultSet set = run("exec dbo.sp_sproc_columns qvUser_read").sets[0];
    EXPECT_EQ(values(set, "COLUMN_NAME"), (QStringList{"@RETURN_VALUE", "@uid"}));
    // In ODBC terms, 5 marks the return value and 1 marks an input parameter.
    EXPECT_EQ(values(set, "COLUMN_TYPE"), (QStringList{"5", "1"}));
    EXPECT_EQ(values(set, "TYPE_NAME"), (QStringList{"int", "int"}));
    EXPECT_EQ(values(set, "PROCEDURE_NAME").first(), QStringLiteral("qvUser_read;1"));
}

TEST_F(SysProcs, ForeignQualifierAndBadArgumentsAreRefused)
{
    ASSERT_TRUE(run("use service").ok);
    // session.execute is called directly because run would record this expected failure as a test
    // error.
    const Outcome o = session.execute(QStringLiteral("exec sp_tables @table_qualifier = 'frwd'"));
    ASSERT_FALSE(o.ok);
    EXPECT_EQ(o.errors[0].nativeError, 15250);
    EXPECT_EQ(session.execute(QStringLiteral("exec sp_columns @nope = 1")).errors[0].nativeError, 8145);
}

} // namespace
