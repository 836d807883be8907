/*
 * Builds the pieces that the printed forms share. These are fonts, text objects whose text is
 * either fixed when the form is built or computed by a callback when the band prints, and the
 * current row's field values as text or as a number. Each of them gives a blank or zero when data
 * is missing.
 */
#include "printkit.h"

namespace qv::cmd {

QFont printFont(const QString &family, double pt, bool bold, bool italic)
{
    QFont f(family);
    f.setPointSizeF(pt);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// The text goes into a lambda instead of into addText's own text, so brackets or other markup in
// document data print as they stand.
report::TextObject &addFixed(report::Band &band, const QRectF &rect, const QString &text, const QFont &font,
                             Qt::Alignment align)
{
    report::TextObject &t = band.addText(rect, QString(), font, align);
    t.expr = [text](const report::Context &) { return text; };
    return t;
}

report::TextObject &addExpr(report::Band &band, const QRectF &rect,
                            std::function<QString(const report::Context &)> expr, const QFont &font,
                            Qt::Alignment align)
{
    // The callback runs at print time with the band's context, so it sees the current row and the
    // report variables.
    report::TextObject &t = band.addText(rect, QString(), font, align);
    t.expr = std::move(expr);
    return t;
}

// Float, Currency and BCD values go through the report's number formatting with an empty format,
// and every other type uses the dataset's own text. An inactive or empty dataset, an unknown field
// or a null value each give "".
QString fieldText(const ClientDataSet &ds, const QString &field)
{
    if (!ds.isActive() || ds.isEmpty())
        return QString();
    const int i = ds.fieldIndex(field);
    if (i < 0 || ds.isNull(i))
        return QString();
    const QVariant v = ds.value(i);
    switch (ds.field(i).type) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return report::formatValue(v, QString());
    default:
        return ds.text(i);
    }
}

// Gives 0 for an inactive or empty dataset and for any value that hasNoValue rejects.
double fieldNumber(const ClientDataSet &ds, const QString &field)
{
    if (!ds.isActive() || ds.isEmpty())
        return 0;
    const QVariant v = ds.value(field);
    return hasNoValue(v) ? 0 : v.toDouble();
}

QString oneLine(const QString &text)
{
    QString s = text;
    // CR LF is replaced first, so that it becomes one blank and not two: "a\r\nb" gives "a b".
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

} // namespace qv::cmd
