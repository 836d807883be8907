// Dates through the embedded gate: a date is a date in every expression and
// every parameter, as the server types them, and the names and operators the
// server refuses beside them are refused.
#include "embeddedgatetest.h"
#include "timezonescope.h"

#include <QDate>
#include <QDateTime>

using namespace gatetest;

namespace {

// What one of the three calls answered: its first packet loaded, or its error.
struct Opened
{
    bool ok = false;
    QString error;
    qv::ClientDataSet ds;
};

const char *const kWays[] = {"Execute", "ExecuteMulti", "ExecuteParams"};

// The statement through Execute (way 0), ExecuteMulti (1) or ExecuteParams
// (2). ExecuteParams takes the names and values given, or, with none, a
// condition ":p = :p" more on the statement's own (which ends with its where).
void open(IDbGate *gate, const QByteArray &sql, int way, Opened &out, const char *names = nullptr,
          const QVariantList &values = {})
{
    const char *data = nullptr, *err = nullptr;
    QByteArray packet;
    if (way == 0) {
        out.ok = gate->Execute(sql.constData(), data, err, gateModeOpen, true);
        packet = data ? QByteArray(data) : QByteArray();
    } else if (way == 1) {
        const char *const *packets = nullptr;
        int32_t count = 0;
        out.ok = gate->ExecuteMulti(sql.constData(), packets, count, err, true);
        packet = out.ok && count > 0 ? QByteArray(packets[0]) : QByteArray();
    } else {
        const QByteArray text = names ? sql : sql + " and :p = :p";
        out.ok = gate->ExecuteParams(text.constData(), names ? names : "p",
                                     names ? QVariant(values) : QVariant(QVariantList{1}), data, err, gateModeOpen,
                                     true);
        packet = data ? QByteArray(data) : QByteArray();
    }
    out.error = QString::fromUtf8(err ? err : "");
    if (out.ok && !out.ds.loadPacket(packet)) {
        out.ok = false;
        out.error = QStringLiteral("packet does not load");
    }
}

} // namespace

// A date plus or minus a number is that many days later or earlier, as
// dateadd counts, and a date minus a date the span after 1900-01-01: in the
// select list, in conditions beside getdate() and dateadd, and in every zone,
// a day the clocks change included.
TEST_F(EmbeddedGateTest, ADatePlusOrMinusANumberCountsDays)
{
    for (const char *zone : {"UTC", "Europe/Riga", "America/New_York"}) {
        SCOPED_TRACE(zone);
        qv::test::TimeZoneScope scope(zone);
        const char *error = nullptr;
        IDbGate *gate = connect("operator", "operator-pw", &error);
        ASSERT_NE(gate, nullptr) << (error ? error : "");
        // The demo's act 1201 is dated 2 December 2026, midnight.
        const struct
        {
            const char *expression;
            const char *value;
        } values[] = {
            {"recAct_date + 1", "2026-12-03 00:00:00"},
            {"dateadd(day, 1, recAct_date)", "2026-12-03 00:00:00"},
            {"1 + recAct_date", "2026-12-03 00:00:00"},
            {"recAct_date - 1", "2026-12-01 00:00:00"},
            {"recAct_date - 1 - 1", "2026-11-30 00:00:00"},
            {"(recAct_date + 2) - (1 + 1)", "2026-12-02 00:00:00"},
            {"recAct_date + 0.5", "2026-12-02 12:00:00"},
            {"recAct_date + 31", "2027-01-02 00:00:00"},
            {"recAct_date - (2 * 3)", "2026-11-26 00:00:00"},
            {"recAct_date - recAct_date", "1900-01-01 00:00:00"},
            {"recAct_date - convert(datetime, '20261201 12:00')", "1900-01-01 12:00:00"},
            {"convert(datetime, '20260328 03:30') + 1", "2026-03-29 03:30:00"},
            {"cast('20260307 02:30' as datetime) + 1", "2026-03-08 02:30:00"},
            {"max(recAct_date) + 1", "2026-12-03 00:00:00"},
            {"datediff(day, recAct_date - 7, recAct_date)", "7"},
            {"datediff(day, getdate() - 1, getdate())", "1"},
            {"datediff(hour, getdate(), getdate() + 1)", "24"},
            {"datediff(second, dateadd(day, 2, getdate()), getdate() + 2)", "0"},
            {"year(recAct_date + 30)", "2027"},
        };
        for (const auto &v : values) {
            SCOPED_TRACE(v.expression);
            qv::ClientDataSet ds;
            QString why;
            ASSERT_TRUE(openPacket(gate,
                                   QByteArray("select v = ") + v.expression
                                       + " from frwd..expRecAct where recAct_number = '1201'",
                                   ds, &why))
                << why.toStdString();
            ASSERT_EQ(ds.recordCount(), 1);
            EXPECT_EQ(ds.value(0).toString(), QString::fromUtf8(v.value));
        }
        // The same acts are found by a date moved by days however it is written.
        const struct
        {
            const char *condition;
            int count;
        } conditions[] = {
            {"recAct_date < getdate() + 1", -1},
            {"recAct_date < dateadd(day, 1, getdate())", -1},
            {"recAct_date > getdate() - 400", -2},
            {"recAct_date > dateadd(dd, -400, getdate())", -2},
            {"recAct_date < convert(datetime, '20261202') + 1", 1},
            {"recAct_date <= convert(datetime, '20261203') - 1", 1},
            {"recAct_date < convert(datetime, '20261203') - 1", 0},
            {"recAct_date between convert(datetime, '20261201') + 1 and convert(datetime, '20261201') + 1", 1},
            {"recAct_date - 1 = convert(datetime, '01.12.2026')", 1},
        };
        int now = -1, past = -1;
        for (const auto &c : conditions) {
            SCOPED_TRACE(c.condition);
            qv::ClientDataSet ds;
            QString why;
            ASSERT_TRUE(openPacket(gate,
                                   QByteArray("select n = count(*) from frwd..expRecAct where recAct_number = '1201' "
                                              "and ")
                                       + c.condition,
                                   ds, &why))
                << why.toStdString();
            const int n = ds.value(0).toInt();
            if (c.count == -1) { // beside getdate(): whatever today is, both forms agree
                EXPECT_EQ(n, now < 0 ? (now = n) : now);
            } else if (c.count == -2) {
                EXPECT_EQ(n, past < 0 ? (past = n) : past);
            } else {
                EXPECT_EQ(n, c.count);
            }
        }
        // Today is after the demo's act.
        EXPECT_EQ(now, 1);
        EXPECT_EQ(past, 1);
        // Refused as the server refuses them.
        expectAnswers(gate, QStringLiteral("select v = convert(datetime, '99991231') + 1"), 517);
        expectAnswers(gate, QStringLiteral("select v = convert(datetime, '17530101') - 1"), 517);
        expectAnswers(gate, QStringLiteral("select v = recAct_date + recAct_number from frwd..expRecAct "
                                           "where recAct_number = '1201'"),
                      241);
        gate->Disconnect();
    }
}

// Every kind of expression the translator reads gives a date where the
// server has one: a column, a derived table's column, isnull, coalesce,
// nullif, case, a scalar subquery, min and max, convert and cast, brackets,
// arithmetic and parameters. Each is answered as dateadd and datediff answer
// the same values, through each of the gate's three calls, in UTC and in a
// zone with summer time.
TEST_F(EmbeddedGateTest, ADateIsADateInEveryExpression)
{
    // The demo's act 1201 is dated 2 December 2026 and its waybill 27 November.
    const char *act = " from frwd..expRecAct where recAct_number = '1201'";
    const struct
    {
        const char *expression;
        const char *reference; // the same value by dateadd / datediff
        const char *value;     // what a real server answers; null: whatever the reference answers today
    } values[] = {
        {"isnull(recAct_date, getdate()) + 1", "dateadd(day, 1, recAct_date)", "2026-12-03 00:00:00"},
        {"coalesce(waybillDate, recAct_date) + 1", "dateadd(day, 1, waybillDate)", "2026-11-28 00:00:00"},
        {"coalesce(null, recAct_date, getdate()) + 1", "dateadd(day, 1, recAct_date)", "2026-12-03 00:00:00"},
        {"nullif(recAct_date, waybillDate) + 1", "dateadd(day, 1, recAct_date)", "2026-12-03 00:00:00"},
        {"case when recAct_number = '1201' then recAct_date else waybillDate end + 1", "dateadd(day, 1, recAct_date)",
         "2026-12-03 00:00:00"},
        {"case recAct_number when '1' then null else waybillDate end - 2", "dateadd(day, -2, waybillDate)",
         "2026-11-25 00:00:00"},
        {"1 + case when 1 = 0 then getdate() else recAct_date end", "dateadd(day, 1, recAct_date)",
         "2026-12-03 00:00:00"},
        {"(select max(recAct_date) from frwd.dbo.expRecAct where recAct_number = '1201') + 1",
         "dateadd(day, 1, recAct_date)", "2026-12-03 00:00:00"},
        {"(select d = max(waybillDate) from frwd..expRecAct where recAct_number = '1201') + 1",
         "dateadd(day, 1, waybillDate)", "2026-11-28 00:00:00"},
        {"min(recAct_date) - 1", "dateadd(day, -1, min(recAct_date))", "2026-12-01 00:00:00"},
        {"((recAct_date)) + 1", "dateadd(day, 1, recAct_date)", "2026-12-03 00:00:00"},
        {"(recAct_date + 1) + (1)", "dateadd(day, 2, recAct_date)", "2026-12-04 00:00:00"},
        {"convert(datetime, recAct_date) + 1", "dateadd(day, 1, recAct_date)", "2026-12-03 00:00:00"},
        {"cast(recAct_date as datetime) - 1", "dateadd(day, -1, recAct_date)", "2026-12-01 00:00:00"},
        {"isnull(recAct_date, getdate()) - waybillDate", "dateadd(day, 5, '19000101')", "1900-01-06 00:00:00"},
        // Beside a date the other arguments and results become dates: an
        // empty text is 1900-01-01, a number that many days after it.
        {"isnull(nullif(recAct_date, recAct_date), '')", "dateadd(day, 0, '19000101')", "1900-01-01 00:00:00"},
        {"coalesce(nullif(recAct_date, recAct_date), 1)", "dateadd(day, 1, '19000101')", "1900-01-02 00:00:00"},
        {"case when 1 = 1 then '' else recAct_date end", "dateadd(day, 0, '19000101')", "1900-01-01 00:00:00"},
        {"case when 1 = 1 then '20261203' else recAct_date end - 1", "dateadd(day, -1, '20261203')",
         "2026-12-02 00:00:00"},
        // A span converted to a number is its days, rounded to a whole day by
        // an integer type (half a day up), as the server converts it.
        {"convert(int, convert(datetime, '20261215') - recAct_date)",
         "datediff(day, recAct_date, '20261215')", "13"},
        {"cast(recAct_date - waybillDate as int)", "datediff(day, waybillDate, recAct_date)", "5"},
        {"convert(int, recAct_date)", "datediff(day, '19000101', recAct_date)", "46356"},
        {"convert(int, recAct_date + 0.5)", "datediff(day, '19000101', recAct_date) + 1", "46357"},
        {"convert(int, recAct_date + 0.49)", "datediff(day, '19000101', recAct_date)", "46356"},
        {"convert(bigint, dateadd(hour, 12, recAct_date) - recAct_date)", "1", "1"},
        {"convert(float, dateadd(hour, 6, recAct_date) - recAct_date)", "0.25", "0.25"},
        // The act's age in days, rounded as the server rounds (half a day up).
        {"convert(int, getdate() - recAct_date)", "datediff(day, recAct_date, dateadd(hour, 12, getdate()))",
         nullptr},
    };
    // Counts of the act by conditions that compare dates, spans and numbers:
    // a number beside a date is that many days after 1900-01-01.
    const struct
    {
        const char *condition;
        const char *reference;
        int count; // a real server's; -1: whatever the reference finds today
    } conditions[] = {
        {"isnull(recAct_date, getdate()) + 30 > getdate() - 3650",
         "dateadd(day, 30, recAct_date) > dateadd(day, -3650, getdate())", 1},
        {"convert(datetime, '20261215') - recAct_date > 30", "datediff(day, recAct_date, '20261215') > 30", 0},
        {"convert(datetime, '20261215') - recAct_date < 30", "datediff(day, recAct_date, '20261215') < 30", 1},
        {"convert(datetime, '20261215') - recAct_date = 13", "datediff(day, recAct_date, '20261215') = 13", 1},
        {"convert(datetime, '20261215') - recAct_date between 13 and 14",
         "datediff(day, recAct_date, '20261215') between 13 and 14", 1},
        {"convert(datetime, '20261215') - recAct_date not between 10 and 12",
         "datediff(day, recAct_date, '20261215') not between 10 and 12", 1},
        {"30 < convert(datetime, '20261215') - recAct_date", "datediff(day, recAct_date, '20261215') > 30", 0},
        {"getdate() - recAct_date > 30", "dateadd(day, 30, recAct_date) < getdate()", -1},
        {"getdate() - recAct_date > 3650", "dateadd(day, 3650, recAct_date) < getdate()", 0},
        {"recAct_date > 46355", "recAct_date > dateadd(day, 46355, '19000101')", 1},
        {"recAct_date >= 46356.5", "recAct_date >= dateadd(hour, 12, dateadd(day, 46356, '19000101'))", 0},
        {"coalesce(waybillDate, recAct_date) < '20261128'", "waybillDate < dateadd(day, 1, '20261127')", 1},
        {"x.d + 1 = '20261203'", "x.d = dateadd(day, -1, '20261203')", 1},
        {"isnull(nullif(recAct_date, recAct_date), '') = ''", "1 = 1", 1},
        {"isnull(recAct_date, '') <> ''", "recAct_date is not null", 1},
    };
    for (const char *zone : {"UTC", "Europe/Riga"}) {
        qv::test::TimeZoneScope scope(zone);
        const char *error = nullptr;
        IDbGate *gate = connect("operator", "operator-pw", &error);
        ASSERT_NE(gate, nullptr) << (error ? error : "");
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(std::string(zone) + " / " + kWays[way]);
            for (const auto &v : values) {
                SCOPED_TRACE(v.expression);
                Opened o;
                open(gate, QByteArray("select v = ") + v.expression + ", r = " + v.reference + act, way, o);
                ASSERT_TRUE(o.ok) << o.error.toStdString();
                ASSERT_EQ(o.ds.recordCount(), 1);
                if (v.value) {
                    EXPECT_EQ(o.ds.value(0).toString(), QString::fromUtf8(v.value));
                }
                EXPECT_EQ(o.ds.value(0).toString(), o.ds.value(1).toString());
            }
            // A derived table's columns are what it selects.
            Opened derived;
            open(gate,
                 "select v = x.d + 1, w = d - 1, n = x.n + 1 from (select recAct_date as d, recAct_id n" +
                     QByteArray(act) + ") x where x.d is not null",
                 way, derived);
            ASSERT_TRUE(derived.ok) << derived.error.toStdString();
            EXPECT_EQ(derived.ds.value(0).toString(), QStringLiteral("2026-12-03 00:00:00"));
            EXPECT_EQ(derived.ds.value(1).toString(), QStringLiteral("2026-12-01 00:00:00"));
            EXPECT_EQ(derived.ds.value(2).toInt(), 2);
            for (const auto &c : conditions) {
                SCOPED_TRACE(c.condition);
                const QByteArray from = "select n = count(*) from (select recAct_date d from frwd..expRecAct where "
                                        "recAct_number = '1201') x join frwd..expRecAct on recAct_date = x.d "
                                        "where recAct_number = '1201' and ";
                Opened found, reference;
                open(gate, from + c.condition, way, found);
                open(gate, from + c.reference, way, reference);
                ASSERT_TRUE(found.ok) << found.error.toStdString();
                ASSERT_TRUE(reference.ok) << reference.error.toStdString();
                EXPECT_EQ(found.ds.value(0).toInt(), reference.ds.value(0).toInt());
                if (c.count >= 0) {
                    EXPECT_EQ(found.ds.value(0).toInt(), c.count);
                }
            }
        }
        gate->Disconnect();
    }
}

// A parameter arrives as its value: a date (QDate or QDateTime, the wall-clock
// time it shows) as a date, a number as a number, a text as a text.
TEST_F(EmbeddedGateTest, AParameterArrivesAsItsValue)
{
    const char *act = " from frwd..expRecAct where recAct_number = '1201'";
    for (const char *zone : {"UTC", "Europe/Riga"}) {
        qv::test::TimeZoneScope scope(zone);
        const char *error = nullptr;
        IDbGate *gate = connect("operator", "operator-pw", &error);
        ASSERT_NE(gate, nullptr) << (error ? error : "");
        const QVariant dates[] = {QDate(2026, 12, 2), QDateTime(QDate(2026, 12, 2), QTime(0, 0)),
                                  QDateTime(QDate(2026, 12, 2), QTime(0, 0), Qt::UTC)};
        for (const QVariant &d : dates) {
            SCOPED_TRACE(std::string(zone) + " / " + d.typeName());
            const struct
            {
                const char *condition;
                int count;
            } conditions[] = {
                {"recAct_date = :d", 1},
                {"recAct_date >= :d", 1},
                {"recAct_date > :d", 0},
                {"recAct_date between :d and :d", 1},
                {":d - 5 = waybillDate", 1},
                {"recAct_date < :d + 1", 1},
                {"recAct_date = dateadd(day, 0, :d)", 1},
            };
            for (const auto &c : conditions) {
                SCOPED_TRACE(c.condition);
                Opened o;
                open(gate, QByteArray("select n = count(*)") + act + " and " + c.condition, 2, o, "d",
                     QVariantList{d});
                ASSERT_TRUE(o.ok) << o.error.toStdString();
                EXPECT_EQ(o.ds.value(0).toInt(), c.count);
            }
            const struct
            {
                const char *expression;
                const char *value;
            } values[] = {
                {":d + 1", "2026-12-03 00:00:00"},
                {"1 + :d", "2026-12-03 00:00:00"},
                {"dateadd(day, 1, :d)", "2026-12-03 00:00:00"},
                {"isnull(:d, getdate()) + 1", "2026-12-03 00:00:00"},
                {"convert(int, :d - waybillDate)", "5"},
                {"datediff(day, waybillDate, :d)", "5"},
            };
            for (const auto &v : values) {
                SCOPED_TRACE(v.expression);
                Opened o;
                open(gate, QByteArray("select v = ") + v.expression + act, 2, o, "d", QVariantList{d});
                ASSERT_TRUE(o.ok) << o.error.toStdString();
                EXPECT_EQ(o.ds.value(0).toString(), QString::fromUtf8(v.value));
            }
        }
        // A number as a number, a text as a text, a time of day kept.
        const struct
        {
            const char *sql;
            QVariant value;
            const char *answer;
        } others[] = {
            {"select v = recAct_date + :x from frwd..expRecAct where recAct_number = '1201'", 2,
             "2026-12-04 00:00:00"},
            {"select v = recAct_date + :x from frwd..expRecAct where recAct_number = '1201'", 0.5,
             "2026-12-02 12:00:00"},
            {"select v = :x + 1", 41, "42"},
            {"select v = convert(datetime, :x)", QStringLiteral("20261202 10:30"), "2026-12-02 10:30:00"},
            {"select v = convert(datetime, :x) + 1", QStringLiteral("02.12.2026"), "2026-12-03 00:00:00"},
            {"select v = len(:x)", QStringLiteral("Номер"), "5"},
            {"select v = :x", QDateTime(QDate(2026, 7, 1), QTime(10, 30, 15)), "2026-07-01 10:30:15"},
            {"select v = count(*) from frwd..expRecAct where recAct_number = :x", QStringLiteral("1201"), "1"},
            {"select v = count(*) from frwd..expRecAct where recAct_date > :x", 46355, "1"},
        };
        for (const auto &o : others) {
            SCOPED_TRACE(o.sql);
            Opened got;
            open(gate, o.sql, 2, got, "x", QVariantList{o.value});
            ASSERT_TRUE(got.ok) << got.error.toStdString();
            EXPECT_EQ(got.ds.value(0).toString(), QString::fromUtf8(o.answer));
        }
        // A date the server cannot hold is refused, not taken for a text.
        Opened outside;
        open(gate, "select v = :x", 2, outside, "x", QVariantList{QDate(1700, 1, 1)});
        EXPECT_FALSE(outside.ok);
        EXPECT_TRUE(outside.error.contains(QStringLiteral("<td>242</td>"))) << outside.error.toStdString();
        gate->Disconnect();
    }
}

// Column names as the server gives them, and what it refuses: a quoted text
// before "=" names a column, a derived table's column of no name is refused
// (8155), a name longer than 128 characters is refused wherever it stands
// (103), and a date multiplied or divided is refused (8117); through each of
// the three calls.
TEST_F(EmbeddedGateTest, NamesAndOperatorsAsTheServerTakesThem)
{
    const char *error = nullptr;
    IDbGate *gate = connect("operator", "operator-pw", &error);
    ASSERT_NE(gate, nullptr) << (error ? error : "");
    const QByteArray name128 = QString(128, QChar(u'Ж')).toUtf8();
    const QByteArray name129 = QString(129, QChar(u'Ж')).toUtf8();
    const char *act = " from frwd..expRecAct where recAct_number = '1201'";
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(kWays[way]);
        // Answered, under these names.
        const struct
        {
            QByteArray sql;
            QString name;
            QString value;
        } named[] = {
            {QByteArray("select 'Номер' = recAct_number") + act, QStringLiteral("Номер"), QStringLiteral("1201")},
            {QByteArray("select N'Дата' = recAct_date + 1") + act, QStringLiteral("Дата"),
             QStringLiteral("2026-12-03 00:00:00")},
            {QByteArray("select recAct_id, 'Номер' = recAct_number") + act, QStringLiteral("Номер"),
             QStringLiteral("1201")},
            {QByteArray("select distinct 'Номер' = recAct_number") + act, QStringLiteral("Номер"),
             QStringLiteral("1201")},
            {QByteArray("select * from (select 1 + 1 as n) x where n = 2"), QStringLiteral("n"), QStringLiteral("2")},
            {QByteArray("select * from (select 'Номер' = recAct_number") + act + ") x where 1 = 1",
             QStringLiteral("Номер"), QStringLiteral("1201")},
            {"select [" + name128 + "] = 1" + act, QString::fromUtf8(name128), QStringLiteral("1")},
            {"select 1 as '" + name128 + "'" + act, QString::fromUtf8(name128), QStringLiteral("1")},
        };
        for (const auto &n : named) {
            SCOPED_TRACE(n.sql.left(100).toStdString());
            Opened o;
            open(gate, n.sql, way, o);
            ASSERT_TRUE(o.ok) << o.error.toStdString();
            const int field = o.ds.fieldIndex(n.name);
            ASSERT_GE(field, 0);
            EXPECT_EQ(o.ds.value(field).toString(), n.value);
        }
        // Refused with the server's number.
        const struct
        {
            QByteArray sql;
            int number;
            const char *text;
        } refused[] = {
            {"select * from (select 1 + 1) x where 1 = 1", 8155, "Не указано имя столбца 1 производной таблицы \"x\""},
            {QByteArray("select * from (select recAct_id, count(*)") + act + " group by recAct_id) y where 1 = 1",
             8155, "столбца 2 производной таблицы \"y\""},
            {"select * from frwd..expRecAct a join (select max(recAct_date)" + QByteArray(act)
                 + ") m on 1 = 1 where 1 = 1",
             8155, "\"m\""},
            {"select 1 as [" + name129 + "]" + act, 103, "Максимальная длина — 128"},
            {"select 1 as \"" + name129 + "\"" + act, 103, "Максимальная длина — 128"},
            {"select 1 as '" + name129 + "'" + act, 103, "Максимальная длина — 128"},
            {"select 1 [" + name129 + "]" + act, 103, "Максимальная длина — 128"},
            {"select '" + name129 + "' = 1" + act, 103, "Максимальная длина — 128"},
            {"select [" + name129 + "] = 1" + act, 103, "Максимальная длина — 128"},
            {"select * from (select 1 as [" + name129 + "]) x where 1 = 1", 103, "Максимальная длина — 128"},
            {"select x.[" + name129 + "] from (select 1 as n) x where 1 = 1", 103, "Максимальная длина — 128"},
            {"select * from frwd..[" + name129 + "] where 1 = 1", 103, "Максимальная длина — 128"},
            {QByteArray("select v = recAct_date * 2") + act, 8117,
             "Тип данных операнда datetime недопустим для оператора multiply."},
            {QByteArray("select v = 2 * recAct_date") + act, 8117, "оператора multiply"},
            {QByteArray("select v = recAct_date / 2") + act, 8117, "оператора divide"},
            {QByteArray("select v = recAct_date % 2") + act, 8117, "оператора modulo"},
            {QByteArray("select v = isnull(recAct_date, getdate()) * 2") + act, 8117, "оператора multiply"},
            {QByteArray("select v = (recAct_date - waybillDate) / 2") + act, 8117, "оператора divide"},
            {QByteArray("select v = 1") + act + " and recAct_date * 1 > 0", 8117, "оператора multiply"},
            {QByteArray("select v = -recAct_date") + act, 8117, "оператора minus"},
        };
        for (const auto &r : refused) {
            SCOPED_TRACE(r.sql.left(100).toStdString());
            Opened o;
            open(gate, r.sql, way, o);
            EXPECT_FALSE(o.ok);
            EXPECT_TRUE(o.error.contains(QStringLiteral("<td>%1</td>").arg(r.number))) << o.error.toStdString();
            EXPECT_TRUE(o.error.contains(QString::fromUtf8(r.text))) << o.error.toStdString();
        }
    }
    // Forty columns of the longest names the server allows, and their row, load.
    QByteArray wide = "select ";
    for (int c = 0; c < 40; ++c)
        wide += (c ? ", [" : "[") + QString(125, QChar(u'Ж')).toUtf8() + QByteArray::number(100 + c) + "] = N'"
                + QString(100, QChar(u'Щ')).toUtf8() + "'";
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(kWays[way]);
        Opened o;
        open(gate, wide + act, way, o);
        ASSERT_TRUE(o.ok) << o.error.toStdString();
        EXPECT_EQ(o.ds.fieldCount(), 40);
        EXPECT_EQ(o.ds.value(39).toString(), QString(100, QChar(u'Щ')));
    }
    // A date parameter multiplied is refused as a date column is.
    Opened o;
    open(gate, QByteArray("select v = :d * 2") + act, 2, o, "d", QVariantList{QDate(2026, 12, 2)});
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.error.contains(QStringLiteral("<td>8117</td>"))) << o.error.toStdString();
    gate->Disconnect();
}
