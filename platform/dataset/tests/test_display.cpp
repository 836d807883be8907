/*
 * Checks how ClientDataSet turns stored values into text. text() gives the plain form, with a
 * comma as the decimal separator. displayText() applies the field's displayFormat, grouping digits
 * with spaces and localising booleans, and gives the same result while a row is being edited as
 * after post. The other tests check that a null shows as empty text and that plainTextView matches
 * text() on every row and on an edit buffer. They also check that plainTextCharacters offers a
 * character set only for integer, date and time columns, never for calculated ones.
 */
#include "qv/clientdataset.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace qv;

TEST(DisplayText, RussianConventionsAndFormats)
{
    // size is the field's size (string length or BCD scale); text is the expected text() and
    // display the expected displayText().
    struct Case { FieldType type; int size; QString format; QVariant value; QString text; QString display; };
    // Example: "### ### ##0.00" on 1234567.456 rounds to two places and groups by thousands,
    // giving "1 234 567,46", while text() keeps every digit. "###.###" adds no padding, so 2.25
    // stays "2,25". Currency with no format still shows two places and groups. A "Y;N" format
    // shows its second part for false. A DateTime with no format drops seconds in displayText()
    // but keeps them in text(), and a midnight value shows only the date.
    const QList<Case> cases = {
        {FieldType::Float, 0, "", 1234.5, "1234,5", "1234,5"},
        {FieldType::Float, 0, "### ### ##0.00", 1234567.456, "1234567,456", "1 234 567,46"},
        {FieldType::Float, 0, "### ### ##0.00", 0.5, "0,5", "0,50"},
        {FieldType::Float, 0, "### ### ##0.00", -1234.5, "-1234,5", "-1 234,50"},
        {FieldType::Integer, 0, "### ### ###", 1234567, "1234567", "1 234 567"},
        {FieldType::Integer, 0, "### ### ###", 12, "12", "12"},
        {FieldType::Integer, 0, "### ### ###", 0, "0", "0"},
        {FieldType::LargeInt, 0, "###.###", 1234, "1234", "1234"},
        {FieldType::Float, 0, "###.###", 2.25, "2,25", "2,25"},
        {FieldType::Currency, 0, "", 1234.5, "1234,5", "1 234,50"},
        {FieldType::BCD, 2, "", 7, "7", "7"},
        {FieldType::BCD, 3, "### ##0.000", "12345.5", "12345,5", "12 345,500"},
        {FieldType::Date, 0, "", QDate(2026, 12, 4), "04.12.2026", "04.12.2026"},
        {FieldType::Date, 0, "dd.mm.yyyy", QDate(2026, 12, 4), "04.12.2026", "04.12.2026"},
        {FieldType::DateTime, 0, "dd.mm.yyyy hh:nn", QDateTime(QDate(2026, 1, 2), QTime(9, 5)), "02.01.2026 09:05:00",
         "02.01.2026 09:05"},
        {FieldType::DateTime, 0, "", QDateTime(QDate(2026, 1, 2), QTime(0, 0)), "02.01.2026", "02.01.2026"},
        // a user reads hours and minutes; the plain text keeps the seconds
        {FieldType::DateTime, 0, "", QDateTime(QDate(2026, 1, 2), QTime(9, 5, 7)), "02.01.2026 09:05:07",
         "02.01.2026 09:05"},
        {FieldType::Time, 0, "hh:mm", QTime(13, 7, 9), "13:07:09", "13:07"},
        {FieldType::Boolean, 0, "", true, "True", "Да"},
        {FieldType::Boolean, 0, "Y;N", false, "False", "N"},
        {FieldType::String, 10, "", "текст", "текст", "текст"},
    };
    for (const Case &c : cases) {
        // BCD cases get precision 12; other types pass 0.
        Field f{"f", c.type, c.size, c.type == FieldType::BCD ? 12 : 0};
        f.displayFormat = c.format;
        // A fresh dataset per case keeps one case's format from reaching the next.
        ClientDataSet ds;
        ASSERT_TRUE(ds.createDataSet({f}));
        ds.append();
        ASSERT_TRUE(ds.setValue(0, c.value)) << ds.errorText().toStdString();
        // Checked first while the value sits in the edit buffer, then again after post: both must
        // give the same display.
        EXPECT_EQ(ds.displayText(0), c.display) << "while editing, " << c.format.toStdString();
        ds.post();
        // text() ignores displayFormat.
        EXPECT_EQ(ds.text(0), c.text) << c.format.toStdString();
        EXPECT_EQ(ds.displayText(0), c.display) << c.format.toStdString();
    }
}

TEST(DisplayText, NoValueShowsNothing)
{
    ClientDataSet ds;
    // A single Integer column is enough to check the empty case.
    ASSERT_TRUE(ds.createDataSet({Field{"n", FieldType::Integer}}));
    ds.append();
    // The row is posted holding an explicit null, so both text forms must come out empty rather
    // than "0".
    ds.setValue(0, nullVariant());
    ds.post();
    EXPECT_EQ(ds.text(0), "");
    EXPECT_EQ(ds.displayText(0), "");
}

// The plain text a search reads: the same as text() for every kind of field,
// whether it is written over the scratch text or left to text().
TEST(DisplayText, PlainTextViewReadsAsText)
{
    // Each type gets values at its edges: INT_MIN, -0.0, 0.1 + 0.2, very large and very small
    // floats, years around 999 and 9999, millisecond times, and datetimes on days a local clock
    // may change.
    struct Case { FieldType type; int size; QVariantList values; };
    const QList<Case> cases = {
        {FieldType::Integer, 0, {0, 7, -12, 2147483647, -2147483647 - 1}},
        {FieldType::SmallInt, 0, {-32768, 5}},
        {FieldType::LargeInt, 0, {qlonglong(0), qlonglong(-9223372036854775807LL), qlonglong(1234567890123LL)}},
        {FieldType::Float, 0, {0.0, -0.0, 1234.5, -0.25, 1e-05, 1e21, 123456789012.25, 0.1 + 0.2}},
        {FieldType::Currency, 0, {1234.5, -7.0}},
        {FieldType::BCD, 2, {"12345.50", "-0.01"}},
        {FieldType::Date, 0, {QDate(2026, 12, 4), QDate(1000, 1, 1), QDate(999, 12, 31), QDate(9999, 12, 31)}},
        {FieldType::Time, 0, {QTime(0, 0), QTime(13, 7, 9), QTime(23, 59, 59, 999)}},
        // midnight, a time, milliseconds, days long past and far off, and the
        // spring and autumn days a local clock may change on
        {FieldType::DateTime, 0,
         {QDateTime(QDate(2026, 1, 2), QTime(0, 0)), QDateTime(QDate(2026, 1, 2), QTime(9, 5, 7)),
          QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0, 1)), QDateTime(QDate(1850, 6, 1), QTime(12, 0)),
          QDateTime(QDate(2300, 6, 1), QTime(12, 0)), QDateTime(QDate(2010, 3, 28), QTime(2, 30)),
          QDateTime(QDate(2010, 10, 31), QTime(2, 30)), QDateTime(QDate(2024, 3, 31), QTime(2, 30))}},
        {FieldType::Boolean, 0, {true, false}},
        {FieldType::String, 10, {"текст", ""}},
    };
    for (const Case &c : cases) {
        ClientDataSet ds;
        // Same arguments as in the test above: BCD gets precision 12, the others 0.
        ds.createDataSet({Field("f", c.type, c.size, c.type == FieldType::BCD ? 12 : 0)});
        for (const QVariant &v : c.values) {
            ds.append();
            ds.setValue(0, v);
            ds.post();
        }
        // An extra row with no value, so the null text is compared too.
        ds.append(); // and a row with no value
        ds.post();
        // One scratch buffer serves every row; each view is turned into a QString at once, before
        // the next call may write over the buffer.
        QString scratch;
        // recNo in the message names the failing row.
        for (ds.first(); !ds.eof(); ds.next())
            EXPECT_EQ(ds.plainTextView(0, scratch).toString(), ds.text(0)) << int(c.type) << " row " << ds.recNo();
        // While a row is edited its buffer is read, as text() reads it.
        ds.first();
        // Editing the first row and setting the last sample value makes plainTextView read the
        // edit buffer, not the posted row.
        ds.edit();
        ds.setValue(0, c.values.last());
        EXPECT_EQ(ds.plainTextView(0, scratch).toString(), ds.text(0)) << int(c.type) << " edited";
        // cancel drops the edit so the next case starts clean.
        ds.cancel();
    }
}

// The characters a search may rule out a column by: every plain text of an
// integer, date or time column is made of them alone, the years before the
// first and the days a local clock changes on included; texts, fractions and
// calculated fields may hold any.
TEST(DisplayText, PlainTextsHoldOnlyTheirColumnsCharacters)
{
    // listed tells whether plainTextCharacters is expected to give a non-null set for the column.
    struct Case { FieldType type; QVariantList values; bool listed; };
    // Listed types include Word and AutoInc and dates in year 1 and in negative years. Float,
    // Currency, Boolean and String are not listed, even when a string looks like a date.
    const QList<Case> cases = {
        {FieldType::Integer, {0, -12, 2147483647, -2147483647 - 1}, true},
        {FieldType::SmallInt, {-32768, 5}, true},
        {FieldType::Word, {65535}, true},
        {FieldType::AutoInc, {17}, true},
        {FieldType::LargeInt, {qlonglong(-9223372036854775807LL), qlonglong(1234567890123LL)}, true},
        {FieldType::Date, {QDate(2026, 12, 4), QDate(999, 12, 31), QDate(1, 1, 1), QDate(-44, 3, 15)}, true},
        {FieldType::Time, {QTime(0, 0), QTime(23, 59, 59, 999)}, true},
        {FieldType::DateTime,
         {QDateTime(QDate(2026, 1, 2), QTime(0, 0)), QDateTime(QDate(2026, 1, 2), QTime(9, 5, 7)),
          QDateTime(QDate(1850, 6, 1), QTime(12, 0)), QDateTime(QDate(999, 6, 1), QTime(12, 0)),
          QDateTime(QDate(2010, 3, 28), QTime(2, 30)), QDateTime(QDate(2024, 10, 27), QTime(2, 30))},
         true},
        {FieldType::Float, {1e21, -0.25}, false},
        {FieldType::Currency, {1234.5}, false},
        {FieldType::Boolean, {true}, false},
        {FieldType::String, {"12.05.2024"}, false},
    };
    for (const Case &c : cases) {
        ClientDataSet ds;
        // Only the String column needs a size (20); the others pass 0.
        ds.createDataSet({Field("f", c.type, c.type == FieldType::String ? 20 : 0)});
        for (const QVariant &v : c.values) {
            ds.append();
            ds.setValue(0, v);
            ds.post();
        }
        // A null view means the column offers no character set.
        const QStringView characters = ds.plainTextCharacters(0);
        EXPECT_EQ(!characters.isNull(), c.listed) << int(c.type);
        // Unlisted columns have no set to check the rows against.
        if (characters.isNull())
            continue;
        QString scratch;
        for (ds.first(); !ds.eof(); ds.next()) {
            const QString text = ds.text(0);
            // Every row here holds a value, and an empty text would pass the character loop
            // without checking anything.
            EXPECT_FALSE(text.isEmpty()) << int(c.type) << " row " << ds.recNo();
            // Each character of each row's text must appear in the column's set.
            for (QChar ch : text)
                EXPECT_TRUE(characters.contains(ch)) << int(c.type) << " " << text.toStdString();
        }
    }
    // A calculated field's text is whatever its owner makes it.
    ClientDataSet ds;
    // The field is declared Integer but its calculate function returns a string, so its text
    // cannot be bounded by the Integer set.
    Field calc("c", FieldType::Integer);
    calc.calculate = [](const ClientDataSet &) { return QVariant(QStringLiteral("итого")); };
    ds.createDataSet({Field("n", FieldType::Integer), calc});
    // A calculated column gets no set, whatever its declared type.
    EXPECT_TRUE(ds.plainTextCharacters(1).isNull());
    // Index 5 is past the two fields and also gives a null view.
    EXPECT_TRUE(ds.plainTextCharacters(5).isNull());
}
