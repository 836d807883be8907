#pragma once
// A test suite over the embedded database (each test process makes fresh demo
// databases), with a navigator and a folder per test and small readers of
// query answers. Tests that use it link qv_sqlserver and the dl library and
// define QV_SQLITEGATE as the gate library's file.

#include "embeddedhost.h"

#include <gtest/gtest.h>

namespace qvtest {

class EmbeddedDbTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        db = std::make_unique<EmbeddedDatabase>();
        QString error;
        ASSERT_TRUE(db->start(QV_SQLITEGATE, &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        db.reset();
        snapshotTaken = false;
    }

    // Every test starts from the databases as the suite set them up, so the
    // tests pass in any order.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(snapshotTaken ? db->restore(&error) : db->snapshot(&error)) << error.toStdString();
        snapshotTaken = true;
        nav = std::make_unique<GateNavigator>(db->gate());
        folder = std::make_unique<FakeFolder>(nav.get());
    }
    // The rows of a query, on the first.
    qv::ClientDataSet &rows(const QString &sql)
    {
        result.close();
        EXPECT_TRUE(result.loadPacket(nav->list(sql))) << sql.toStdString();
        result.first();
        return result;
    }
    // The one value of a query that answers one row.
    QVariant scalar(const QString &sql) { return rows(sql).value(0); }
    QString errors() const { return nav->errors.join(QStringLiteral("; ")); }

    static inline std::unique_ptr<EmbeddedDatabase> db;
    static inline bool snapshotTaken = false;
    std::unique_ptr<GateNavigator> nav;
    std::unique_ptr<FakeFolder> folder;
    qv::ClientDataSet result;
};

} // namespace qvtest
