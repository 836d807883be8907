#include "qv/report.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <cmath>

namespace qv::report {

// ---------------------------------------------------------------- rows

int Rows::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Rows::value(int row, const QString &field) const
{
    const int f = fieldIndex(field);
    if (f < 0 || row < 0 || row >= count())
        return {};
    return rows[size_t(row)].value(f);
}

Rows rowsOf(ClientDataSet &ds)
{
    Rows out;
    if (!ds.isActive())
        return out;
    for (const Field &f : ds.fieldDefs())
        out.fields << f.name;
    const Bookmark keep = ds.bookmark();
    for (ds.first(); !ds.eof(); ds.next()) {
        QVariantList row;
        row.reserve(out.fields.size());
        for (int i = 0; i < out.fields.size(); ++i)
            row << ds.value(i);
        out.rows.push_back(row);
    }
    if (keep.isValid())
        ds.gotoBookmark(keep);
    return out;
}

TextObject &Band::addText(const QRectF &rect, const QString &text, const QFont &font, Qt::Alignment align)
{
    TextObject t;
    t.rect = rect;
    t.text = text;
    t.font = font;
    t.align = align;
    texts.push_back(t);
    return texts.back();
}

QSizeF Report::paperSize() const
{
    const double a = pageSize.width(), b = pageSize.height();
    return landscape ? QSizeF(std::max(a, b), std::min(a, b)) : QSizeF(std::min(a, b), std::max(a, b));
}

// ---------------------------------------------------------------- context

QVariant Context::value(const QString &field) const
{
    return report ? report->master.value(row, field) : QVariant();
}

QVariant Context::sum(const QString &field) const
{
    if (!report)
        return {};
    const int f = report->master.fieldIndex(field);
    if (f < 0)
        return {};
    double total = 0;
    bool any = false;
    for (int r = std::max(0, firstRow); r <= lastRow && r < report->master.count(); ++r) {
        const QVariant v = report->master.rows[size_t(r)].value(f);
        if (!v.isValid() || v.isNull())
            continue;
        total += v.toDouble();
        any = true;
    }
    return any ? QVariant(total) : QVariant(0.0);
}

QVariant Context::source(const QString &alias, const QString &field) const
{
    if (!report)
        return {};
    for (const auto &[name, rows] : report->sources)
        if (name.compare(alias, Qt::CaseInsensitive) == 0)
            return rows.value(0, field);
    return {};
}

QVariant Context::var(const QString &name) const
{
    return variables ? variables->value(name) : QVariant();
}

void Context::setVar(const QString &name, const QVariant &value) const
{
    if (variables)
        variables->insert(name, value);
}

// ---------------------------------------------------------------- formats

QString formatNumber(double value, const QString &format)
{
    if (format.isEmpty()) {
        QString s = QString::number(value, 'f', 6);
        if (s.contains('.')) {
            while (s.endsWith('0'))
                s.chop(1);
            if (s.endsWith('.'))
                s.chop(1);
        }
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    const int dot = format.indexOf('.');
    const QString intPart = dot < 0 ? format : format.left(dot);
    const QString decPart = dot < 0 ? QString() : format.mid(dot + 1);
    int decimals = 0, required = 0;
    for (QChar c : decPart) {
        if (c == '#' || c == '0') {
            ++decimals;
            if (c == '0')
                required = decimals;
        }
    }
    const bool grouping = intPart.trimmed().contains(' ');
    const int intRequired = intPart.count('0');

    const bool negative = value < 0;
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString whole = digits, frac;
    if (decimals > 0) {
        const int p = digits.indexOf('.');
        whole = digits.left(p);
        frac = digits.mid(p + 1);
        while (frac.size() > required && frac.endsWith('0'))
            frac.chop(1);
    }
    if (whole == QLatin1String("0") && intRequired == 0)
        whole.clear();
    while (whole.size() < intRequired)
        whole.prepend('0');
    if (grouping && whole.size() > 3) {
        QString g;
        for (int i = 0; i < whole.size(); ++i) {
            if (i > 0 && (whole.size() - i) % 3 == 0)
                g += ' ';
            g += whole[i];
        }
        whole = g;
    }
    QString out = whole;
    if (!frac.isEmpty())
        out += '.' + frac;
    if (negative && !out.isEmpty() && out.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        out.prepend('-');
    return out;
}

QString formatDate(const QDate &date, const QString &format)
{
    if (!date.isValid())
        return QString();
    QString f = format;
    // Day-month-year formats as the forms write them: m stands for the month.
    f.replace(QLatin1String("mm"), QLatin1String("MM"));
    return date.toString(f);
}

QString formatValue(const QVariant &value, const QString &format, bool hideZeros, QChar decimalPoint)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double d = value.toDouble();
        if (hideZeros && d == 0)
            return QString();
        QString text = formatNumber(d, format);
        if (decimalPoint != u'.')
            text.replace(u'.', decimalPoint);
        return text;
    }
    case QMetaType::QDate:
        return formatDate(value.toDate(), format.isEmpty() ? QStringLiteral("dd.mm.yyyy") : format);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (format.isEmpty())
            return dt.time() == QTime(0, 0) ? formatDate(dt.date(), QStringLiteral("dd.mm.yyyy"))
                                             : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        return formatDate(dt.date(), format);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    default:
        return value.toString();
    }
}

// ---------------------------------------------------------------- measuring

TextMeasurer fontMeasurer()
{
    return [](const QString &text, const QFont &font, double widthMm, bool wrap) -> double {
        // A 300 dpi device, so that metrics do not depend on the screen.
        static QImage device = [] {
            QImage img(4, 4, QImage::Format_ARGB32);
            img.setDotsPerMeterX(11811);
            img.setDotsPerMeterY(11811);
            return img;
        }();
        const double dpm = 300.0 / 25.4;
        const QFontMetricsF fm(font, &device);
        const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, widthMm * dpm), 1e6),
                                         (wrap ? Qt::TextWordWrap : 0) | Qt::AlignLeft | Qt::AlignTop,
                                         text.isEmpty() ? QStringLiteral(" ") : text);
        return r.height() / dpm + 0.6; // a little air under the last line
    };
}

// ---------------------------------------------------------------- layout

namespace {

const QString kTotalPages = QStringLiteral("\x01TotalPages\x01");

class Layout
{
public:
    Layout(const Report &report, const TextMeasurer &measure)
        : m_report(report), m_measure(measure), m_vars(report.variables)
    {
        const QSizeF paper = report.paperSize();
        m_paper = paper;
        m_top = report.margins.top();
        m_bottom = paper.height() - report.margins.bottom();
        m_left = report.margins.left();
        if (report.pageFooter)
            m_footerHeight = report.pageFooter->height;
    }

    PreparedReport run()
    {
        const int n = m_report.master.count();
        newPage(true);
        if (m_report.reportTitle)
            place(*m_report.reportTitle, context(-1, 0, n - 1));
        if (m_report.pageHeader)
            place(*m_report.pageHeader, context(-1, 0, n - 1));

        const int levels = int(m_report.groups.size());
        std::vector<int> groupStart(static_cast<size_t>(levels), 0);
        std::vector<QString> groupKey(static_cast<size_t>(levels));
        for (int r = 0; r < n; ++r) {
            int changed = levels;
            for (int g = 0; g < levels; ++g) {
                const QString k = keyOf(m_report.groups[size_t(g)], r);
                if (r == 0 || k != groupKey[size_t(g)]) {
                    changed = g;
                    break;
                }
            }
            if (r > 0)
                for (int g = levels - 1; g >= changed; --g)
                    closeGroup(g, groupStart[size_t(g)], r - 1);
            for (int g = changed; g < levels; ++g) {
                groupStart[size_t(g)] = r;
                groupKey[size_t(g)] = keyOf(m_report.groups[size_t(g)], r);
                m_lastText.clear();
                if (m_report.groups[size_t(g)].header)
                    place(*m_report.groups[size_t(g)].header, context(r, r, lastRowOfGroup(g, r)));
            }
            if (m_report.masterData)
                place(*m_report.masterData, context(r, r, r));
        }
        if (n > 0)
            for (int g = levels - 1; g >= 0; --g)
                closeGroup(g, groupStart[size_t(g)], n - 1);
        if (m_report.summary)
            place(*m_report.summary, context(n - 1, 0, n - 1));
        finishPage();

        const QString total = QString::number(m_out.pages.size());
        for (PreparedPage &p : m_out.pages)
            for (PreparedText &t : p.texts)
                t.text.replace(kTotalPages, total);
        m_out.name = m_report.name;
        return std::move(m_out);
    }

private:
    QString keyOf(const Group &g, int row) const
    {
        if (g.key) {
            Context c = context(row, row, row);
            return g.key(c);
        }
        return formatValue(m_report.master.value(row, g.keyField), QString());
    }

    // The last row of the group of level g that starts at row (the footer's range is
    // known only at its end; a header's aggregates see the whole group).
    int lastRowOfGroup(int g, int row) const
    {
        const int n = m_report.master.count();
        int last = row;
        while (last + 1 < n) {
            bool same = true;
            for (int k = 0; k <= g && same; ++k)
                same = keyOf(m_report.groups[size_t(k)], last + 1) == keyOf(m_report.groups[size_t(k)], row);
            if (!same)
                break;
            ++last;
        }
        return last;
    }

    void closeGroup(int g, int first, int last)
    {
        if (m_report.groups[size_t(g)].footer)
            place(*m_report.groups[size_t(g)].footer, context(last, first, last));
    }

    Context context(int row, int first, int last) const
    {
        Context c;
        c.report = &m_report;
        c.variables = const_cast<QVariantMap *>(&m_vars);
        c.row = row;
        c.firstRow = first;
        c.lastRow = last;
        c.page = int(m_out.pages.size());
        return c;
    }

    QString valueText(const QString &name, const TextObject &t, const Context &c) const
    {
        if (name == QLatin1String("Page#"))
            return QString::number(c.page);
        if (name == QLatin1String("TotalPages#"))
            return kTotalPages;
        const int dot = name.indexOf('.');
        if (dot > 0) {
            const QString alias = name.left(dot);
            for (const auto &[a, rows] : m_report.sources)
                if (a.compare(alias, Qt::CaseInsensitive) == 0)
                    return formatValue(rows.value(0, name.mid(dot + 1)), t.format, t.hideZeros, m_report.decimalPoint);
        }
        if (m_vars.contains(name))
            return formatValue(m_vars.value(name), t.format, t.hideZeros, m_report.decimalPoint);
        return formatValue(c.value(name), t.format, t.hideZeros, m_report.decimalPoint);
    }

    QString textOf(const TextObject &t, const Context &c) const
    {
        if (t.expr)
            return t.expr(c);
        if (t.aggregate == Aggregate::Sum)
            return formatValue(c.sum(t.field), t.format, t.hideZeros, m_report.decimalPoint);
        if (t.aggregate == Aggregate::Count)
            return formatValue(c.count(), t.format, t.hideZeros, m_report.decimalPoint);
        QString out;
        int i = 0;
        while (i < t.text.size()) {
            const int open = t.text.indexOf('[', i);
            if (open < 0) {
                out += t.text.mid(i);
                break;
            }
            const int close = t.text.indexOf(']', open);
            if (close < 0) {
                out += t.text.mid(i);
                break;
            }
            out += t.text.mid(i, open - i);
            out += valueText(t.text.mid(open + 1, close - open - 1).trimmed(), t, c);
            i = close + 1;
        }
        return out;
    }

    void newPage(bool first)
    {
        PreparedPage p;
        p.size = m_paper;
        m_out.pages.push_back(p);
        m_y = m_top;
        m_pageHasRows = false;
        m_lastText.clear();
        if (!first && m_report.pageHeader)
            placeOnPage(*m_report.pageHeader, context(-1, 0, m_report.master.count() - 1));
    }

    void finishPage()
    {
        if (m_report.pageFooter) {
            const double keep = m_y;
            m_y = m_bottom - m_footerHeight;
            placeOnPage(*m_report.pageFooter, context(-1, 0, m_report.master.count() - 1));
            m_y = keep;
        }
    }

    void place(const Band &band, Context c)
    {
        if (band.visible && !band.visible(c))
            return;
        if (band.beforePrint)
            band.beforePrint(c);
        c.page = int(m_out.pages.size());
        std::vector<QString> texts;
        const double h = measure(band, c, texts);
        if (m_y + h > m_bottom - m_footerHeight + 1e-6 && m_pageHasRows) {
            finishPage();
            newPage(false);
            c.page = int(m_out.pages.size());
            texts.clear();
            measure(band, c, texts);
        }
        put(band, texts, h);
        m_pageHasRows = true;
        if (band.afterPrint)
            band.afterPrint(c);
    }

    // A page header or footer: no page break, no rows counted.
    void placeOnPage(const Band &band, Context c)
    {
        if (band.visible && !band.visible(c))
            return;
        if (band.beforePrint)
            band.beforePrint(c);
        std::vector<QString> texts;
        const double h = measure(band, c, texts);
        put(band, texts, h);
        if (band.afterPrint)
            band.afterPrint(c);
    }

    double measure(const Band &band, const Context &c, std::vector<QString> &texts)
    {
        double h = band.height;
        texts.clear();
        for (size_t i = 0; i < band.texts.size(); ++i) {
            const TextObject &t = band.texts[i];
            QString s = textOf(t, c);
            if (t.suppressRepeated) {
                const auto key = std::make_pair(&band, i);
                const auto it = m_lastText.find(key);
                const bool repeated = it != m_lastText.end() && it->second == s;
                m_lastText[key] = s;
                if (repeated)
                    s.clear();
            }
            texts.push_back(s);
            if (t.stretch && !s.isEmpty())
                h = std::max(h, t.rect.top() + std::max(t.rect.height(), m_measure(s, t.font, t.rect.width(), t.wordWrap)));
        }
        return h;
    }

    void put(const Band &band, const std::vector<QString> &texts, double h)
    {
        PreparedPage &p = m_out.pages.back();
        const bool grown = h > band.height + 1e-9;
        for (size_t i = 0; i < band.texts.size(); ++i) {
            const TextObject &t = band.texts[i];
            PreparedText o;
            o.rect = t.rect.translated(m_left, m_y);
            if (grown && t.stretch)
                o.rect.setHeight(h - t.rect.top());
            else if (grown && t.frame.any() && std::abs(t.rect.bottom() - band.height) < 1e-6)
                o.rect.setHeight(h - t.rect.top()); // cells of one row keep one height
            o.text = texts[i];
            o.font = t.font;
            o.align = t.align;
            o.wordWrap = t.wordWrap;
            o.frame = t.frame;
            p.texts.push_back(o);
        }
        for (const LineObject &l : band.lines)
            p.lines.push_back({l.from + QPointF(m_left, m_y), l.to + QPointF(m_left, m_y), l.width});
        for (const ImageObject &i : band.images)
            p.images.push_back({i.rect.translated(m_left, m_y), i.image});
        m_y += h;
    }

    const Report &m_report;
    TextMeasurer m_measure;
    QVariantMap m_vars;
    PreparedReport m_out;
    QSizeF m_paper;
    double m_top = 0, m_bottom = 0, m_left = 0, m_footerHeight = 0, m_y = 0;
    bool m_pageHasRows = false;
    std::map<std::pair<const Band *, size_t>, QString> m_lastText;
};

} // namespace

PreparedReport prepare(const Report &report, const TextMeasurer &measure)
{
    return Layout(report, measure).run();
}

void appendPages(PreparedReport &into, PreparedReport more)
{
    if (into.name.isEmpty())
        into.name = more.name;
    for (PreparedPage &p : more.pages)
        into.pages.push_back(std::move(p));
}

// ---------------------------------------------------------------- painting

void renderPage(QPainter &painter, const PreparedPage &page, double dotsPerMm)
{
    painter.save();
    painter.fillRect(QRectF(0, 0, page.size.width() * dotsPerMm, page.size.height() * dotsPerMm), Qt::white);
    auto px = [dotsPerMm](const QRectF &r) {
        return QRectF(r.x() * dotsPerMm, r.y() * dotsPerMm, r.width() * dotsPerMm, r.height() * dotsPerMm);
    };
    for (const PreparedText &t : page.texts) {
        const QRectF r = px(t.rect);
        if (!t.text.isEmpty()) {
            QFont f = t.font;
            // Point sizes are absolute: 1 pt = 0.3528 mm on any device.
            f.setPixelSize(std::max(1, int(std::lround(t.font.pointSizeF() * 0.3528 * dotsPerMm))));
            painter.setFont(f);
            painter.setPen(Qt::black);
            const double pad = 0.5 * dotsPerMm;
            painter.drawText(r.adjusted(pad, 0, -pad, 0), int(t.align) | (t.wordWrap ? Qt::TextWordWrap : 0), t.text);
        }
        if (t.frame.any()) {
            QPen pen(Qt::black);
            pen.setWidthF(std::max(1.0, t.frame.width * dotsPerMm));
            painter.setPen(pen);
            if (t.frame.left)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (t.frame.top)
                painter.drawLine(r.topLeft(), r.topRight());
            if (t.frame.right)
                painter.drawLine(r.topRight(), r.bottomRight());
            if (t.frame.bottom)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
    for (const PreparedImage &i : page.images) {
        if (i.image.isNull())
            continue;
        const QRectF box = px(i.rect);
        const QSizeF fit = QSizeF(i.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(box.topLeft(), fit), i.image);
    }
    for (const PreparedLine &l : page.lines) {
        QPen pen(Qt::black);
        pen.setWidthF(std::max(1.0, l.width * dotsPerMm));
        painter.setPen(pen);
        painter.drawLine(l.from * dotsPerMm, l.to * dotsPerMm);
    }
    painter.restore();
}

} // namespace qv::report
