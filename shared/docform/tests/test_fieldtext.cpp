// Typed texts against the field they are meant for: what converts, what is
// refused with a message naming the field, and how values are shown again.
#include "fieldtext.h"

#include "qv/clientdataset.h"

#include <gtest/gtest.h>

#include <QDateTime>

using qv::Field;
using qv::FieldType;

namespace {
// Source literals hold Cyrillic labels, so they are read as UTF-8.
QString u(const char *t) { return QString::fromUtf8(t); }
} // namespace

TEST(FieldText, TypedTextsConvertOrAreRefused)
{
    // BCD with 3 decimals in 12 digits leaves 9 before the point: 999999999.999 fits, 1000000000
    // does not; a comma or a point both mark decimals and spaces are dropped, so " 1 000,25 "
    // reads as 1000.25.
    const Field weight(u("weight"), FieldType::BCD, 3, 12);
    // Integer holds the signed 32-bit range and returns a qlonglong: -2147483648 fits, while
    // 3000000000 and 1.5 are refused; SmallInt refuses 40000 in the same way at 16 bits.
    const Field wagons(u("wagons"), FieldType::Integer);
    const Field places(u("places"), FieldType::SmallInt);
    // Only dd.MM.yyyy with an optional hh:mm is read; a date alone gives midnight whether or not
    // withTime is set, while ISO text, a partial date and 25:00 are refused.
    const Field stamp(u("stamp"), FieldType::DateTime);
    const Field day(u("day"), FieldType::Date);
    // Length is counted in characters: "ДТ" is two, within the 3 allowed, though it takes four
    // bytes in UTF-8.
    const Field code(u("code"), FieldType::String, 3);
    const struct
    {
        const Field &field;
        const char *text;
        bool withTime;
        QVariant value; // invalid: refused
    } cases[] = {
        {weight, "12.5", false, u("12.5")},
        {weight, "12,5", false, u("12.5")},
        {weight, " 1 000,25 ", false, u("1000.25")},
        {weight, "abc", false, {}},
        {weight, "12x", false, {}},
        {weight, "1e400", false, {}},
        {weight, "nan", false, {}},
        {weight, "1000000000", false, {}}, // ten digits before the point, nine fit
        {weight, "999999999.999", false, u("999999999.999")},
        {weight, "", false, qv::nullVariant()},
        {wagons, "12", false, qlonglong(12)},
        {wagons, "12x", false, {}},
        {wagons, "3000000000", false, {}},
        {wagons, "-2147483648", false, qlonglong(-2147483648LL)},
        {wagons, "1.5", false, {}},
        {places, "40000", false, {}},
        {stamp, "31.12.2026 23:59", true, QDateTime(QDate(2026, 12, 31), QTime(23, 59))},
        {stamp, "31.12.2026", true, QDateTime(QDate(2026, 12, 31), QTime(0, 0))},
        {stamp, "01.12.2026", false, QDateTime(QDate(2026, 12, 1), QTime(0, 0))},
        {stamp, "31.02.2026", false, {}},
        {stamp, "7/12/2026", false, {}},
        {stamp, "2026-12-01T00:00:00.000", false, {}},
        {stamp, "05.03.2026 25:00", true, {}},
        {stamp, "05.03", false, {}},
        {stamp, "   ", true, qv::nullVariant()},
        {day, "29.02.2024", false, QDate(2024, 2, 29)},
        {day, "29.02.2026", false, {}},
        // The database's date range: 01.01.1753 to 31.12.9999.
        {day, "01.01.0001", false, {}},
        {day, "31.12.1752", false, {}},
        {day, "01.01.1753", false, QDate(1753, 1, 1)},
        {day, "31.12.9999", false, QDate(9999, 12, 31)},
        {stamp, "31.12.1752 23:59", true, {}},
        {stamp, "31.12.9999 23:59", true, QDateTime(QDate(9999, 12, 31), QTime(23, 59))},
        {code, "ДТ", false, u("ДТ")},
        {code, "ДТXX", false, {}},
        {code, "Д\nТ", false, {}},       // a pasted line break would be stored unseen
        {weight, "0.0004", false, {}},  // decimals the field would round away
        {weight, "1,0005", false, {}},
        {weight, "1,5000", false, u("1.5000")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " -> " + c.field.name.toStdString());
        QString error;
        // The label passed here, not the field's name, is what the message quotes.
        const QVariant v = qv::parseFieldText(c.field, u(c.text), c.withTime, u("поле формы"), &error);
        // Every refusal gives no value and an error that begins by naming the label.
        if (!c.value.isValid()) {
            EXPECT_FALSE(v.isValid());
            EXPECT_TRUE(error.startsWith(u("Поле «поле формы»: "))) << error.toStdString();
            continue;
        }
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // Empty and blank texts give no value; they are checked with hasNoValue rather than
        // compared, so any no-value result passes.
        if (qv::hasNoValue(c.value))
            EXPECT_TRUE(qv::hasNoValue(v));
        else if (c.value.typeId() == QMetaType::QDateTime) // a wall-clock value, whatever its zone tag
            EXPECT_EQ(v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"), c.value.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"));
        else
            EXPECT_EQ(v, c.value);
    }
}

TEST(FieldText, DatesAreShownDayFirstWithTheTimeWhereTheFieldKeepsOne)
{
    const Field stamp(u("stamp"), FieldType::DateTime);
    const QDateTime when(QDate(2026, 12, 10), QTime(7, 5));
    // A DateTime shows its time when asked, or when the time is not midnight; midnight without
    // withTime shows the day alone.
    EXPECT_EQ(qv::fieldText(stamp, when, true), u("10.12.2026 07:05"));
    EXPECT_EQ(qv::fieldText(stamp, when, false), u("10.12.2026 07:05")); // the value has a time
    EXPECT_EQ(qv::fieldText(stamp, QDateTime(QDate(2026, 12, 10), QTime(0, 0)), false), u("10.12.2026"));
    EXPECT_EQ(qv::fieldText(stamp, QDateTime(QDate(2026, 12, 10), QTime(0, 0)), true), u("10.12.2026 00:00"));
    // No value shows as an empty text.
    EXPECT_EQ(qv::fieldText(stamp, qv::nullVariant(), true), QString());
    EXPECT_EQ(qv::fieldText(Field(u("d"), FieldType::Date), QDate(2026, 1, 2), false), u("02.01.2026"));
    // What is shown converts back to the same value.
    QString error;
    // Parsing the shown text with withTime gives back the same moment, compared as wall-clock
    // text.
    EXPECT_EQ(qv::parseFieldText(stamp, qv::fieldText(stamp, when, true), true, u("x"), &error)
                  .toDateTime()
                  .toString(u"yyyy-MM-dd hh:mm:ss.zzz"),
              when.toString(u"yyyy-MM-dd hh:mm:ss.zzz"));
}
