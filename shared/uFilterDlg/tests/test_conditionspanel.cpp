// The conditions panel over a small dataset of ports, offscreen.
#include "conditionspanel.h"
#include "filterpacket.h"
#include "qv/datagrid.h"

#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Builds a condition on the port column with the given value, operator and reverse flag. The
// second and list values keep their defaults.
FilterCondition portIs(const QString &port, int oper = foEqual, bool reverse = false)
{
    FilterCondition c;
    c.fldName = QStringLiteral("port");
    c.colTitle = QStringLiteral("порт");
    c.filterOper = oper;
    c.reverse = reverse;
    c.firstValue = port;
    return c;
}

class ConditionsPanelTest : public ::testing::Test
{
protected:
    // Four ports with Riga twice, so an equality on Riga leaves 2 rows and one on Kotka leaves 1.
    // The panel filters the ports through the grid that shows them.
    void SetUp() override
    {
        ASSERT_TRUE(ports.createDataSet({Field("port", FieldType::String, 20)}));
        for (const char *p : {"Riga", "Tallinn", "Riga", "Kotka"}) {
            ports.append();
            ports.setValue(0, QString::fromLatin1(p));
            ports.post();
        }
        grid.setColumns({[] {
            GridColumn c;
            c.fieldName = QStringLiteral("port");
            c.title = QStringLiteral("порт");
            return c;
        }()});
        grid.setDataSet(&ports);
        panel.setTarget(&ports, &grid);
        // Records the record number the panel asks about (-1 when adding) and answers with the
        // packet of next. An empty next makes the panel see a cancelled dialog.
        panel.editCondition = [this](QString &packet, int recNo) {
            asked << recNo;
            if (next.empty())
                return false;
            packet = conditionsToPacket(next);
            return true;
        };
    }
    // The rows the target grid currently shows, that is, the ports left after the panel's filter.
    int shown() { return grid.model()->rowCount(); }

    ClientDataSet ports, conditions;
    DataGrid grid;
    ConditionsPanel panel{conditions};
    std::vector<FilterCondition> next;
    QList<int> asked;
};

// Counts traced: Riga alone leaves 2 of 4, and Riga plus Tallinn leave none. Switching off the
// last condition brings back 2. Changing record 1 to Kotka plus an unused Tallinn leaves 1, and
// deleting the first condition leaves only the unused one, so all 4 show.
TEST_F(ConditionsPanelTest, EachChangeFiltersTheTargetAtOnce)
{
    QSignalSpy applied(&panel, &ConditionsPanel::filterApplied);
    next = {portIs("Riga")};
    panel.addCondition();
    EXPECT_EQ(asked, QList<int>{-1});
    EXPECT_EQ(shown(), 2);
    // The panel's own grid lists the one condition row.
    EXPECT_EQ(panel.grid()->model()->rowCount(), 1);

    next = {portIs("Riga"), portIs("Tallinn")}; // both at once: nothing left
    panel.addCondition();
    EXPECT_EQ(shown(), 0);
    conditions.last();
    panel.toggleUsed();
    EXPECT_FALSE(conditions.value(u"used").toBool());
    EXPECT_EQ(shown(), 2);

    conditions.first();
    next = {portIs("Kotka"), portIs("Tallinn")};
    next[1].used = false;
    panel.changeCondition();
    EXPECT_EQ(asked.last(), 1);
    EXPECT_EQ(shown(), 1);

    conditions.first();
    panel.deleteCondition();
    EXPECT_EQ(shown(), 4);
    // One filterApplied per change: two adds, a toggle, a change and a delete.
    EXPECT_EQ(applied.count(), 5);
}

// With no conditions dataset open, change, delete and toggle do nothing, and only the add consults
// the dialog.
TEST_F(ConditionsPanelTest, CancelledOrMissingConditionsChangeNothing)
{
    panel.addCondition(); // the dialog is cancelled
    EXPECT_FALSE(conditions.isActive());
    EXPECT_EQ(shown(), 4);
    panel.changeCondition(); // nothing to change: no dialog
    panel.deleteCondition();
    panel.toggleUsed();
    EXPECT_EQ(asked, QList<int>{-1});
    EXPECT_EQ(panel.menu()->actions().size(), 4);
}

// Each case's operator word and shown value come from the calculated columns of
// loadConditionsForGrid. The list value with \r\n and a trailing break shows as "Riga, Kotka", and
// the range shows as "A .. K".
TEST(ConditionsForGrid, OperatorAndValueWords)
{
    FilterCondition range = portIs("A");
    range.filterOper = foBetween;
    range.secondValue = QStringLiteral("K");
    FilterCondition list = portIs(QString());
    list.filterOper = foInList;
    list.listOfValue = QStringLiteral("Riga\r\nKotka\r\n");
    struct Case
    {
        FilterCondition c;
        const char *oper;
        const char *value;
    };
    const Case cases[] = {
        {portIs("Riga"), "равно", "Riga"},
        {portIs("Ri", foBeginsWith, true), "не начинается с", "Ri"},
        {portIs("x", foEqual, true), "равно", "x"},
        {portIs("x", foEmpty), "пустое", ""},
        {range, "между", "A .. K"},
        {list, "в списке", "Riga, Kotka"},
    };
    std::vector<FilterCondition> all;
    for (const Case &c : cases)
        all.push_back(c.c);
    ClientDataSet ds;
    ASSERT_TRUE(loadConditionsForGrid(conditionsToPacket(all), ds));
    ds.first();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.oper);
        EXPECT_EQ(ds.value(u"operWord").toString(), QString::fromUtf8(c.oper));
        EXPECT_EQ(ds.value(u"valueText").toString(), QString::fromUtf8(c.value));
        ds.next();
    }
    // A malformed packet leaves ds closed, and a closed dataset gives an empty expression.
    EXPECT_FALSE(loadConditionsForGrid(QStringLiteral("<not a packet"), ds));
    EXPECT_FALSE(ds.isActive());
    EXPECT_TRUE(conditionsFilterExpr(ds).isEmpty());
}

} // namespace
