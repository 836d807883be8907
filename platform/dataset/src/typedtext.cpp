/*
 * Checks text typed into a one-line edit against a dataset field and returns a refusal message, or
 * an empty string when the text is accepted. typedTextRefusal chooses its check by field type.
 * Integers are parsed and held to their type's range. Other numeric types accept a comma or a
 * point as the decimal sign, and BCD is also held to the field's precision and scale. Text types
 * are held to the field's size. Every message leads with the field's caption, and refusalNaming
 * rewrites a dataset's own error text into that same form.
 */
#include "qv/typedtext.h"

#include "qv/clientdataset.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace qv {

namespace {

// The message quotes the text as the user typed it, untrimmed, even though the checks run on the
// trimmed copy.
QString refusal(const QString &caption, const QString &text, const QString &what)
{
    return QStringLiteral("Поле «%1»: значение «%2» %3.").arg(caption, text, what);
}

struct Range
{
    qlonglong low, high;
};

// Any integer type not listed falls back to the full qlonglong range, so only the parse in
// typedTextRefusal bounds it.
Range rangeOf(FieldType t)
{
    switch (t) {
    case FieldType::ShortInt: return {-128, 127};
    case FieldType::Byte: return {0, 255};
    case FieldType::SmallInt: return {-32768, 32767};
    case FieldType::Word: return {0, 65535};
    case FieldType::Integer:
    case FieldType::AutoInc: return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    case FieldType::LongWord: return {0, std::numeric_limits<quint32>::max()};
    default: return {std::numeric_limits<qlonglong>::min(), std::numeric_limits<qlonglong>::max()};
    }
}

// "1,5000" has one decimal: zeros at the end lose nothing.
int decimalsOf(const QString &number)
{
    // Trailing zeros after the point are dropped before counting. For "1.2500", point is 1 and end
    // stops at 4, giving 4 - 1 - 1 = 2. Text without a point, or "12.", gives 0.
    const qsizetype point = number.indexOf(u'.');
    if (point < 0)
        return 0;
    qsizetype end = number.size();
    while (end > point + 1 && number[end - 1] == u'0')
        --end;
    return int(end - point - 1);
}

// "знака" after 1, 21, 31 ...; "знаков" after the others.
QString signsAfter(int n)
{
    // With 11, last is 1 but lastTwo is 11, so the result is "знаков"; with 21 it is "знака".
    const int last = n % 10, lastTwo = n % 100;
    if (last == 1 && lastTwo != 11)
        return QStringLiteral("знака");
    return QStringLiteral("знаков");
}

} // namespace

QString typedTextRefusal(const Field &field, const QString &text, const QString &caption)
{
    // Blank or whitespace-only text is accepted here whatever the field type.
    if (text.trimmed().isEmpty())
        return {};
    // A one-line edit shows a pasted line break as nothing at all, yet it
    // would be stored (in a memo too: the memo's own edit is not this one).
    if (text.contains(u'\n') || text.contains(u'\r'))
        return QStringLiteral("Поле «%1»: текст в одну строку не может содержать перевод строки.").arg(caption);
    const QString typed = text.trimmed();
    if (isIntegerType(field.type)) {
        bool ok = false;
        // A value beyond qlonglong makes ok false, so it is refused as not an integer rather than
        // as out of range.
        const qlonglong v = typed.toLongLong(&ok);
        if (!ok)
            return refusal(caption, text, QStringLiteral("не является целым числом"));
        // For example, a Byte field given "300" parses, but 300 > 255, so it is refused with the
        // range 0 to 255.
        const Range r = rangeOf(field.type);
        if (v < r.low || v > r.high)
            return refusal(caption, text, QStringLiteral("вне допустимого диапазона (от %1 до %2)").arg(r.low).arg(r.high));
        return {};
    }
    if (isNumericType(field.type)) {
        QString number = typed;
        // Regular and non-breaking spaces are stripped and a comma becomes the point, so grouped
        // "1 234,5" reaches the C locale as "1234.5".
        number.replace(u',', u'.').remove(u' ').remove(QChar(0x00A0));
        bool ok = false;
        const double v = QLocale::c().toDouble(number, &ok);
        // isfinite also refuses infinities and NaN that the parse itself accepts.
        if (!ok || !std::isfinite(v))
            return refusal(caption, text, QStringLiteral("не является числом"));
        if (field.type == FieldType::BCD) {
            const int scale = field.scale();
            // The digits before the point the field can hold.
            const int whole = field.precision > scale ? field.precision - scale : 0;
            if (field.precision > 0 && std::fabs(v) >= std::pow(10.0, whole))
                return refusal(caption, text, QStringLiteral("слишком велико для поля"));
            // An exact decimal is written out: "1e-4" is no text the dataset reads.
            if (number.contains(u'e', Qt::CaseInsensitive))
                return refusal(caption, text, QStringLiteral("не является числом"));
            // With scale 2, "0.125" has 3 decimals and is refused, while "7.50" counts as 1 and
            // passes. Scale 0 gets the message that the value must be whole.
            if (decimalsOf(number) > scale)
                return scale == 0 ? refusal(caption, text, QStringLiteral("должно быть целым"))
                                  : refusal(caption, text,
                                            QStringLiteral("содержит больше %1 %2 после запятой")
                                                .arg(scale)
                                                .arg(signsAfter(scale)));
        }
        return {};
    }
    // Memo and Guid fields are not length-checked, and size 0 means no limit. The length is
    // counted in UTF-16 units of the untrimmed text.
    if (isTextType(field.type) && field.type != FieldType::Memo && field.type != FieldType::Guid && field.size > 0
        && text.size() > field.size)
        return textLongerRefusal(caption, field.size);
    return {};
}

QString textLongerRefusal(const QString &caption, int size)
{
    return QStringLiteral("Поле «%1»: текст длиннее %2 %3.").arg(caption).arg(size).arg(signsAfter(size));
}

// Three forms are handled. A trailing suffix naming the field is cut off and the caption put in
// front. A guillemet-quoted field name elsewhere in the text is swapped for the caption. Any other
// text simply gets the caption prefixed. Only the first form adds a final period.
QString refusalNaming(const QString &datasetError, const QString &fieldName, const QString &caption)
{
    // "«x» не является датой (поле «name»)" reads as the other refusals do.
    const QString suffix = QStringLiteral(" (поле «%1»)").arg(fieldName);
    if (datasetError.endsWith(suffix))
        return QStringLiteral("Поле «%1»: %2.").arg(caption, datasetError.chopped(suffix.size()));
    const QString named = u'«' + fieldName + u'»';
    if (datasetError.contains(named))
        return QString(datasetError).replace(named, u'«' + caption + u'»');
    return QStringLiteral("Поле «%1»: %2").arg(caption, datasetError);
}

} // namespace qv
