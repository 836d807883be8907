// The search statement, the link columns, the document command and the words of
// the conditions grid, without a window.
#include "commandnavigator.h"
#include "tracinglogic.h"

#include <gtest/gtest.h>

using namespace qv::tracing;
using namespace qvtest;

// The number goes into a quoted literal with each quote doubled, followed by the kind as an
// integer. A blank number, or a kind of 0 or -1, yields no statement.
TEST(TracingStatement, NumberAndKindAsSent)
{
    struct Case
    {
        QString number;
        int mode;
        const char *expected; // nullptr: nothing is sent
    };
    const Case cases[] = {
        {"12345678", 1, "exec frwd..qsCargo_history @qParam = '12345678', @qMode = 1"},
        {"ЭЯ 123", 2, "exec frwd..qsCargo_history @qParam = 'ЭЯ 123', @qMode = 2"},
        {"TKRU4471976", 3, "exec frwd..qsCargo_history @qParam = 'TKRU4471976', @qMode = 3"},
        {"15", 4, "exec frwd..qsCargo_history @qParam = '15', @qMode = 4"},
        // the quote is doubled inside the literal, so it cannot end the text
        {"O'Neil", 2, "exec frwd..qsCargo_history @qParam = 'O''Neil', @qMode = 2"},
        {"1'; delete from expRecAct --", 4,
         "exec frwd..qsCargo_history @qParam = '1''; delete from expRecAct --', @qMode = 4"},
        // only the blank check trims
        {"  42 ", 1, "exec frwd..qsCargo_history @qParam = '  42 ', @qMode = 1"},
        {"", 1, nullptr},
        {"   ", 3, nullptr},
        {"42", 0, nullptr},
        {"42", -1, nullptr},
    };
    for (const Case &c : cases) {
        const auto sql = historyStatement(c.number, c.mode);
        // Cases with no expected text must produce an empty optional.
        if (!c.expected)
            EXPECT_FALSE(sql.has_value()) << c.number.toStdString() << " " << c.mode;
        else {
            ASSERT_TRUE(sql.has_value()) << c.number.toStdString();
            EXPECT_EQ(*sql, QString::fromUtf8(c.expected));
        }
    }
}

// missingSearchInput names what is missing and returns empty text when the input is complete. The
// kind is checked before the number, so an empty number with a bad kind names only the kind.
TEST(TracingStatement, WhatIsMissingIsNamed)
{
    struct Case
    {
        QString number;
        int mode;
        const char *mentioned; // nullptr: nothing is missing
    };
    const Case cases[] = {
        {"42", 1, nullptr},
        {"  42 ", 4, nullptr},
        {"42", 0, "вид документа"},
        {"", -1, "вид документа"}, // the kind is asked for first
        {"", 2, "номер"},
        {"   ", 3, "номер"},
    };
    for (const Case &c : cases) {
        const QString text = missingSearchInput(c.number, c.mode);
        if (!c.mentioned)
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        else
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.mentioned))) << c.number.toStdString() << " " << c.mode;
        // a search is sent exactly when nothing is missing
        EXPECT_EQ(text.isEmpty(), historyStatement(c.number, c.mode).has_value());
    }
}

TEST(TracingStatement, KindsInTheirOrder)
{
    // The keys run from 1 to 4 in order, so combo index i selects kind i + 1; the window tests
    // rely on this mapping.
    ASSERT_EQ(std::size(kNumberKinds), 4u);
    const char *captions[] = {"1 - вагон", "2 - накладная", "3 - контейнер", "4 - приемного акта"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(kNumberKinds[i].key, i + 1);
        EXPECT_STREQ(kNumberKinds[i].caption, captions[i]);
    }
}

// Only two column names map to a link target, and each target gives the document entity and the
// row field that holds its key. Any other name, including empty, maps to nothing.
TEST(TracingLinks, OnlyActAndLoadOrderNumbersOpenDocuments)
{
    const auto act = linkTargetOf("recAct_number");
    ASSERT_TRUE(act);
    EXPECT_EQ(act->entity, DocID_ReceivingActs.guid);
    EXPECT_STREQ(act->keyField, "recAct_id");
    const auto order = linkTargetOf("loadOrder_number");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->entity, DocID_LoadOrders.guid);
    EXPECT_STREQ(order->keyField, "loadOrder_id");
    for (const char *other : {"recAct_id", "recAct_date", "waybillNumber", "loadOrder_date", "containerN", ""})
        EXPECT_FALSE(linkTargetOf(QString::fromLatin1(other))) << other;
}

TEST(TracingLinks, DocumentOpenedByTheRowKey)
{
    qv::ClientDataSet rows;
    // One row: the act key is 7 and the load order key is null.
    rows.createDataSet({intField("recAct_id"), intField("loadOrder_id")});
    rows.append();
    rows.setValue(0, 7);
    rows.setValue(1, qv::nullVariant());
    rows.post();
    CommandNavigator nav;
    int callerTag = 0;
    // The caller is an opaque address that is only passed through and compared; it is never
    // dereferenced here.
    auto *caller = reinterpret_cast<IQvUnknown *>(&callerTag);

    // Each openDocument call records one command on the navigator, taking the key from the
    // target's key field of the current row.
    openDocument(nav, *linkTargetOf("recAct_number"), rows, caller);
    openDocument(nav, *linkTargetOf("loadOrder_number"), rows, caller);

    ASSERT_EQ(nav.commands.size(), 2);
    const auto &a = nav.commands[0];
    EXPECT_EQ(a.entity, DocID_ReceivingActs.guid);
    EXPECT_EQ(a.cmd, cmdDocEdit);
    EXPECT_EQ(a.texts, QStringList(5, QString()));
    EXPECT_EQ(a.keyValue.toInt(), 7);
    // The command mask is compared with the value the navigator recorded.
    EXPECT_EQ(a.commands, 0x7FFFFFFD);
    EXPECT_EQ(a.caller, caller);
    // a row without a load order sends a null key, which the host refuses
    const auto &o = nav.commands[1];
    EXPECT_EQ(o.entity, DocID_LoadOrders.guid);
    EXPECT_TRUE(o.keyValue.isValid());
    EXPECT_TRUE(qv::isNullVariant(o.keyValue));
    // Opening documents sends no statement to the database.
    EXPECT_TRUE(nav.statements.isEmpty());
}


