/*
 * Tests the literal writer through real datasets, where each case stores one value and reads back
 * its literal. The cases cover every field kind, locale independence, and the refusals of
 * non-finite numbers and of texts holding NUL, both in the writer and in the dataset itself.
 * Further tests check the "@name=value" parameters, the date pattern conversion, the identifier
 * check, and MoveRecord into a closed destination.
 */
#include "db_utils.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <clocale>
#include <cmath>
#include <limits>

using qv::ClientDataSet;
using qv::Field;
using qv::FieldType;

namespace {

// One row of the literal table; the field carries its name, kind and size.
struct LiteralCase
{
    const char *what;
    Field field;
    QVariant value; // invalid: the field is left without a value
    const char *literal;
};

// Each call uses a fresh dataset whose only field is at index 0. It reads the literal through the
// plain form with the default kSqlDateFormat.
QString literalOf(const Field &field, const QVariant &value)
{
    ClientDataSet ds;
    EXPECT_TRUE(ds.createDataSet({field}));
    EXPECT_TRUE(ds.append());
    // A row without any value given would not be stored at all.
    EXPECT_TRUE(ds.setValue(0, value.isValid() ? value : qv::nullVariant())) << ds.errorText().toStdString();
    EXPECT_TRUE(ds.post());
    // One stored record proves the row was really kept before its literal is read.
    EXPECT_EQ(ds.recordCount(), 1);
    return FieldValueToSQL(ds, 0);
}

// Passes scale and precision straight to Field as its third and fourth arguments. The first of
// them sets the digits after the point: bcd(2, 10) writes 7 as "7.00".
Field bcd(int scale, int precision)
{
    return Field(QStringLiteral("f"), FieldType::BCD, scale, precision);
}

} // namespace

TEST(FieldValueToSQL, LiteralOfEachKind)
{
    const QString f = QStringLiteral("f");
    // A few cases guard edge values. An empty text is null, and "byte keeps its value" guards the
    // one-byte kind. BCD pads to its scale, so "12.5" at scale 3 gives "12.500". A Date gains
    // "00:00", and a DateTime loses its seconds because the pattern has none.
    const LiteralCase cases[] = {
        {"quote doubled", Field(f, FieldType::String, 20), QStringLiteral("O'Brien"), "'O''Brien'"},
        {"empty text is null", Field(f, FieldType::String, 20), QString(""), "null"},
        {"null text", Field(f, FieldType::String, 20), QVariant(), "null"},
        {"fixed char", Field(f, FieldType::FixedChar, 1), QStringLiteral("N"), "'N'"},
        {"wide text", Field(f, FieldType::WideString, 30), QStringLiteral("Груз"), "'Груз'"},
        {"memo", Field(f, FieldType::Memo), QStringLiteral("a'b"), "'a''b'"},
        {"integer", Field(f, FieldType::Integer), 5, "5"},
        {"negative small", Field(f, FieldType::SmallInt), -12, "-12"},
        {"word", Field(f, FieldType::Word), 65535, "65535"},
        {"large", Field(f, FieldType::LargeInt), qlonglong(9000000000LL), "9000000000"},
        {"byte keeps its value", Field(f, FieldType::Byte), 7, "7"},
        {"null integer", Field(f, FieldType::Integer), QVariant(), "null"},
        {"boolean false", Field(f, FieldType::Boolean), false, "0"},
        {"boolean true", Field(f, FieldType::Boolean), true, "1"},
        {"null boolean", Field(f, FieldType::Boolean), QVariant(), "null"},
        {"float", Field(f, FieldType::Float), 1234.5, "1234.5"},
        {"float whole", Field(f, FieldType::Float), 3.0, "3"},
        {"currency", Field(f, FieldType::Currency), 1234.5, "1234.5"},
        {"bcd keeps its scale", bcd(2, 10), 7, "7.00"},
        {"bcd fraction", bcd(3, 12), QStringLiteral("12.5"), "12.500"},
        {"date", Field(f, FieldType::Date), QDate(2026, 3, 7), "'20260307 00:00'"},
        {"date and time", Field(f, FieldType::DateTime), QDateTime(QDate(2026, 12, 14), QTime(9, 5, 33)),
         "'20261214 09:05'"},
        {"guid has no literal", Field(f, FieldType::Guid), QStringLiteral("{6A1F0C2E-3B4D-4E5F-8A9B-0C1D2E3F4A5B}"),
         "null"},
        {"bytes have no literal", Field(f, FieldType::Bytes, 4), QByteArray("\x01\x02", 2), "null"},
    };
    for (const LiteralCase &c : cases)
        EXPECT_EQ(literalOf(c.field, c.value).toStdString(), c.literal) << c.what;
}

TEST(FieldValueToSQL, FloatIgnoresTheUserLocale)
{
    // Both Qt's default locale and the C runtime's numeric locale are set to Russian, whose
    // decimal separator is a comma, and the literals must still use ".". If that C locale is not
    // installed, setlocale fails and only the Qt half is tested.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    EXPECT_EQ(literalOf(Field(QStringLiteral("f"), FieldType::Float), 1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(literalOf(bcd(2, 10), 7), QStringLiteral("7.00"));
    // Both locales are reset even after a failed expectation, since EXPECT_EQ does not return
    // early.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

TEST(FieldToSQLParam, NameEqualsLiteralWithoutBlanks)
{
    ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet({Field(QStringLiteral("bll_id"), FieldType::Integer),
                                  Field(QStringLiteral("bll_name"), FieldType::String, 20)}));
    ASSERT_TRUE(ds.append());
    ASSERT_TRUE(ds.setValue(0, 5));
    ASSERT_TRUE(ds.post());
    // Only bll_id gets a value, so bll_name stays null. The name form and the index form are both
    // used.
    EXPECT_EQ(FieldToSQLParam(ds, u"bll_id"), QStringLiteral("@bll_id=5"));
    EXPECT_EQ(FieldToSQLParam(ds, 1), QStringLiteral("@bll_name=null"));
}

TEST(DateFormat, MinutesAreNn)
{
    // The first pattern is kSqlDateFormat. In "dd.mm.yyyy" the "mm" follows no hour, so it is the
    // month.
    EXPECT_EQ(qv::qtDateFormat(QStringLiteral("yyyymmdd hh:nn")), QStringLiteral("yyyyMMdd hh:mm"));
    EXPECT_EQ(qv::qtDateFormat(QStringLiteral("dd.mm.yyyy")), QStringLiteral("dd.MM.yyyy"));
}

TEST(SqlIdentifier, OnlyPlainNames)
{
    EXPECT_TRUE(qv::isSqlIdentifier(QStringLiteral("frwd")));
    EXPECT_TRUE(qv::isSqlIdentifier(QStringLiteral("_db2")));
    // The bad names cover the empty name, a leading digit, statement punctuation, a blank, dots,
    // brackets and non-ASCII letters.
    for (const char *bad : {"", "2db", "frwd;drop", "a b", "frwd..x", "[frwd]", "база"})
        EXPECT_FALSE(qv::isSqlIdentifier(QString::fromUtf8(bad))) << bad;
}

TEST(MoveRecord, IntoClosedDestinationCopiesCommonFieldsAndDeletesSource)
{
    ClientDataSet src, dst;
    ASSERT_TRUE(src.createDataSet({Field(QStringLiteral("id"), FieldType::Integer),
                                   Field(QStringLiteral("only_src"), FieldType::String, 10)}));
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(src.append());
        ASSERT_TRUE(src.setValue(0, i));
        ASSERT_TRUE(src.setValue(1, QStringLiteral("x")));
        ASSERT_TRUE(src.post());
    }
    // Makes the record with id 1 current; that is the one moved.
    src.first();
    ASSERT_TRUE(dst.createDataSet({Field(QStringLiteral("id"), FieldType::Integer),
                                   Field(QStringLiteral("only_dst"), FieldType::String, 10)}));
    // Closing dst makes MoveRecord reopen it from its field definitions. Only "id" is common to
    // both datasets, so only_dst stays null.
    dst.close();
    ASSERT_TRUE(MoveRecord(src, dst));
    EXPECT_TRUE(dst.isActive());
    ASSERT_EQ(dst.recordCount(), 1);
    EXPECT_EQ(dst.value(u"id").toInt(), 1);
    EXPECT_TRUE(dst.isNull(1));
    ASSERT_EQ(src.recordCount(), 1);
    src.first();
    EXPECT_EQ(src.value(u"id").toInt(), 2);
}

// Values no statement may carry are refused with a message, never written as
// "nan" or cut at a NUL. A dataset does not take them in the first place; a
// calculated field or a binary can still give them.
TEST(FieldValueToSQL, RefusesWhatNoStatementCanCarry)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *what;
        FieldType type;
        QVariant value;
        const char *message; // a part of the Russian message
    };
    const Case cases[] = {
        {"nan", FieldType::Float, nan, "конечным числом"},
        {"inf", FieldType::Float, inf, "конечным числом"},
        {"minus inf currency", FieldType::Currency, -inf, "конечным числом"},
        {"text with NUL", FieldType::String, QString(QStringLiteral("ab") + QChar(0) + QStringLiteral("; drop")),
         "кодом 0"},
        {"memo with NUL", FieldType::Memo, QString(QChar(0)), "кодом 0"},
        {"binary with NUL", FieldType::Blob, QByteArray("a\0b", 3), "кодом 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet ds;
        // The values come from a calculate function because the dataset refuses them when they are
        // set. A Blob is set directly, since a binary field takes a NUL. Only the String field
        // gets a size, 20.
        Field calc(QStringLiteral("val"), c.type, c.type == FieldType::String ? 20 : 0);
        const QVariant value = c.value;
        if (c.type != FieldType::Blob)
            calc.calculate = [value](const ClientDataSet &) { return value; };
        ASSERT_TRUE(ds.createDataSet({Field(QStringLiteral("id"), FieldType::Integer), calc}));
        ASSERT_TRUE(ds.append());
        // The id gets a value so that the row is stored.
        ASSERT_TRUE(ds.setValue(0, 1));
        if (c.type == FieldType::Blob)
            ASSERT_TRUE(ds.setValue(1, c.value));
        ASSERT_TRUE(ds.post());

        // Both outputs start non-empty, so that the test can see a refusal clear them.
        QString literal = QStringLiteral("untouched"), error;
        EXPECT_FALSE(FieldValueToSQL(ds, 1, kSqlDateFormat, &literal, &error));
        EXPECT_TRUE(literal.isEmpty());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        // The message must name the field in guillemets.
        EXPECT_TRUE(error.contains(QStringLiteral("«val»"))) << error.toStdString();
        QString param = QStringLiteral("untouched");
        error.clear();
        // The name overload must refuse in the same way.
        EXPECT_FALSE(FieldToSQLParam(ds, u"val", kSqlDateFormat, &param, &error));
        EXPECT_TRUE(param.isEmpty());
        EXPECT_FALSE(error.isEmpty());
        // The plain form gives no literal at all rather than a wrong one.
        EXPECT_EQ(FieldValueToSQL(ds, 1), QString());
        // The plain form must never write the text "nan".
        EXPECT_FALSE(FieldValueToSQL(ds, 1).contains(QStringLiteral("nan")));
    }
}

// The dataset refuses the same values when they are set, so that the user
// hears of them where they are typed.
TEST(FieldValueToSQL, DatasetRefusesTheSameValuesWhenSet)
{
    struct Case
    {
        const char *what;
        FieldType type;
        QVariant value;
    };
    // Both typed text and computed doubles are covered for the number kinds, and NUL at either end
    // for the text kinds.
    const Case cases[] = {
        {"typed inf", FieldType::Float, QStringLiteral("inf")},
        {"typed nan", FieldType::Float, QStringLiteral("nan")},
        {"computed inf", FieldType::Float, std::numeric_limits<double>::infinity()},
        {"computed nan currency", FieldType::Currency, std::numeric_limits<double>::quiet_NaN()},
        {"text with NUL", FieldType::String, QString(QStringLiteral("a") + QChar(0))},
        {"wide text with NUL", FieldType::WideString, QString(QChar(0) + QStringLiteral("b"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClientDataSet ds;
        // Every kind gets size 20, so that the text fields can hold the short values.
        ASSERT_TRUE(ds.createDataSet({Field(QStringLiteral("f"), c.type, 20)}));
        ASSERT_TRUE(ds.append());
        EXPECT_FALSE(ds.setValue(0, c.value));
        EXPECT_FALSE(ds.errorText().isEmpty());
        // A refused set leaves the field null rather than holding any part of the value.
        EXPECT_TRUE(ds.isNull(0));
    }
}

// The checked form gives the same text as the plain one, quotes doubled included. An unknown name
// gives true with "@nosuch=null" rather than a failure.
TEST(FieldToSQLParam, CheckedFormGivesTheSameText)
{
    ClientDataSet ds;
    ASSERT_TRUE(ds.createDataSet({Field(QStringLiteral("bll_id"), FieldType::Integer),
                                  Field(QStringLiteral("bll_name"), FieldType::String, 20)}));
    ASSERT_TRUE(ds.append());
    ASSERT_TRUE(ds.setValue(0, 5));
    ASSERT_TRUE(ds.setValue(1, QStringLiteral("O'Brien")));
    ASSERT_TRUE(ds.post());
    QString param, error;
    ASSERT_TRUE(FieldToSQLParam(ds, u"bll_id", kSqlDateFormat, &param, &error));
    EXPECT_EQ(param, QStringLiteral("@bll_id=5"));
    ASSERT_TRUE(FieldToSQLParam(ds, 1, kSqlDateFormat, &param, &error));
    EXPECT_EQ(param, QStringLiteral("@bll_name='O''Brien'"));
    ASSERT_TRUE(FieldToSQLParam(ds, u"nosuch", kSqlDateFormat, &param, &error));
    EXPECT_EQ(param, QStringLiteral("@nosuch=null"));
}
