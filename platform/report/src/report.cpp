/*
 * Supports a banded report: it copies a data set's rows into a plain table, answers field, sum,
 * source and variable lookups for a row range through Context, formats numbers, dates and other
 * values as text, and measures and paints the texts of prepared pages. Measuring and painting both
 * lay text out in a reference font at 300 dots per inch through layoutText, so a text found to fit
 * its box breaks into the same lines when drawn on any device. Font metrics and measured sizes are
 * cached per thread. Font registration and the installed-face lookup are shared by all threads
 * behind mutexes.
 */
#include "qv/report.h"
#include "report_p.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <set>

namespace qv::report {

// ---------------------------------------------------------------- rows

int Rows::fieldIndex(const QString &name) const
{
    // Names match without regard to case, and the first matching field wins.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // An unknown name gives -1, which the callers below treat as no field.
    return -1;
}

QVariant Rows::value(int row, const QString &field) const
{
    const int f = fieldIndex(field);
    // An unknown field or a row outside 0..count()-1 yields an invalid QVariant rather than an
    // error.
    if (f < 0 || row < 0 || row >= count())
        return {};
    return rows[size_t(row)].value(f);
}

Rows rowsOf(ClientDataSet &ds)
{
    Rows out;
    // An inactive data set gives a table with no fields and no rows.
    if (!ds.isActive())
        return out;
    for (const Field &f : ds.fieldDefs())
        out.fields << f.name;
    // The walk below moves the data set's cursor, so the current record is remembered and restored
    // afterwards; without a valid bookmark the cursor is left past the last record.
    const Bookmark keep = ds.bookmark();
    for (ds.first(); !ds.eof(); ds.next()) {
        QVariantList row;
        row.reserve(out.fields.size());
        // Values are read by position, in the same order as the field names collected above.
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
    // Returns the stored copy, not the local one, so the caller can go on setting its properties.
    return texts.back();
}

RunsObject &Band::addRuns(const QRectF &rect, std::vector<TextRun> pieces, Qt::Alignment align)
{
    RunsObject r;
    r.rect = rect;
    r.runs = std::move(pieces);
    r.align = align;
    runs.push_back(std::move(r));
    return runs.back();
}

QSizeF Report::paperSize() const
{
    const double a = pageSize.width(), b = pageSize.height();
    // Orientation is taken from the flag alone: a 210 x 297 page size, given either way round,
    // becomes 297 x 210 in landscape and 210 x 297 otherwise.
    return landscape ? QSizeF(std::max(a, b), std::min(a, b)) : QSizeF(std::min(a, b), std::max(a, b));
}

// ---------------------------------------------------------------- context

QVariant Context::value(const QString &field) const
{
    // Without a report every lookup gives an invalid QVariant.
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
    // The range is clamped to existing rows: a firstRow of -1 starts at 0, and a lastRow past the
    // end stops at the last row.
    for (int r = std::max(0, firstRow); r <= lastRow && r < report->master.count(); ++r) {
        const QVariant v = report->master.rows[size_t(r)].value(f);
        // Null and invalid cells are skipped rather than counted as zero.
        if (!v.isValid() || v.isNull())
            continue;
        total += v.toDouble();
        any = true;
    }
    // An empty range or a column of nulls sums to 0.0, not to an invalid value.
    return any ? QVariant(total) : QVariant(0.0);
}

QVariant Context::source(const QString &alias, const QString &field) const
{
    if (!report)
        return {};
    // Only the first row of the first source whose alias matches, ignoring case, is read.
    for (const auto &[name, rows] : report->sources)
        if (name.compare(alias, Qt::CaseInsensitive) == 0)
            return rows.value(0, field);
    return {};
}

QVariant Context::var(const QString &name) const
{
    return variables ? variables->value(name) : QVariant();
}

// The method is const because it writes through the variables pointer; with no variable map it
// does nothing.
void Context::setVar(const QString &name, const QVariant &value) const
{
    if (variables)
        variables->insert(name, value);
}

// ---------------------------------------------------------------- formats

QString formatNumber(double value, const QString &format)
{
    if (format.isEmpty()) {
        // Up to six decimals, no more than a double holds: 999999999999.999
        // prints as itself, not with the digits of its binary rounding.
        const int whole = int(QString::number(std::trunc(std::fabs(value)), 'f', 0).size());
        QString s = QString::number(value, 'f', std::clamp(15 - whole, 0, 6));
        if (s.contains('.')) {
            while (s.endsWith('0'))
                s.chop(1);
            if (s.endsWith('.'))
                s.chop(1);
        }
        // A tiny negative such as -0.0000001 rounds to -0.000000 and trims to -0, which prints as
        // 0.
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    // The format is read as an integer part and a decimal part split at the first dot, e.g. "#
    // ##0.00" gives "# ##0" and "00".
    const int dot = format.indexOf('.');
    const QString intPart = dot < 0 ? format : format.left(dot);
    const QString decPart = dot < 0 ? QString() : format.mid(dot + 1);
    int decimals = 0, required = 0;
    for (QChar c : decPart) {
        // Each # or 0 after the dot adds a decimal; required is the position of the last 0, so
        // "0.0#" rounds to two decimals but keeps at least one.
        if (c == '#' || c == '0') {
            ++decimals;
            if (c == '0')
                required = decimals;
        }
    }
    // A space inside the integer part turns on grouping by thousands; each 0 there is a digit that
    // must appear.
    const bool grouping = intPart.trimmed().contains(' ');
    const int intRequired = intPart.count('0');

    const bool negative = value < 0;
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString whole = digits, frac;
    if (decimals > 0) {
        const int p = digits.indexOf('.');
        whole = digits.left(p);
        frac = digits.mid(p + 1);
        // Trailing zeros are dropped only down to the required count: with "#.##", 0.5 gives frac
        // "5".
        while (frac.size() > required && frac.endsWith('0'))
            frac.chop(1);
    }
    // A lone zero before the dot is dropped when the format requires no integer digit, so "#.##"
    // prints 0.5 as .5.
    if (whole == QLatin1String("0") && intRequired == 0)
        whole.clear();
    while (whole.size() < intRequired)
        whole.prepend('0');
    if (grouping && whole.size() > 3) {
        QString g;
        for (int i = 0; i < whole.size(); ++i) {
            // A space goes before each digit that starts a group of three counted from the right:
            // 1234 becomes "1 234", so "# ##0.00" prints 1234.5 as 1 234.50.
            if (i > 0 && (whole.size() - i) % 3 == 0)
                g += ' ';
            g += whole[i];
        }
        whole = g;
    }
    QString out = whole;
    if (!frac.isEmpty())
        out += '.' + frac;
    // A minus is written only when some nonzero digit remains, so -0.001 with "0.00" prints 0.00.
    if (negative && !out.isEmpty() && out.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        out.prepend('-');
    return out;
}

QString formatDate(const QDate &date, const QString &format)
{
    // An invalid date prints as an empty string.
    if (!date.isValid())
        return QString();
    QString f = format;
    // Day-month-year formats as the forms write them: m stands for the month.
    f.replace(QLatin1String("mm"), QLatin1String("MM"));
    return date.toString(f);
}

QString formatValue(const QVariant &value, const QString &format, bool hideZeros, QChar decimalPoint)
{
    // Null and invalid values print as empty text whatever the format.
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
        // The point is swapped only after formatting, so the space used for grouping is left as it
        // is.
        if (decimalPoint != u'.')
            text.replace(u'.', decimalPoint);
        return text;
    }
    case QMetaType::QDate:
        // Dates without a format print as day.month.year, which formatDate turns into dd.MM.yyyy.
        return formatDate(value.toDate(), format.isEmpty() ? QStringLiteral("dd.mm.yyyy") : format);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Without a format a date-time at exact midnight prints as a date only; with a format only
        // its date part is formatted.
        if (format.isEmpty())
            return dt.time() == QTime(0, 0) ? formatDate(dt.date(), QStringLiteral("dd.mm.yyyy"))
                                             : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        return formatDate(dt.date(), format);
    }
    case QMetaType::Bool:
        // Booleans print as fixed yes and no words instead of true and false.
        return value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    default:
        return value.toString();
    }
}

// ---------------------------------------------------------------- fonts and measuring

namespace {

// Texts are laid out and drawn at 300 dots per inch whatever the device: the
// painter is scaled to the device, so a text measured to fit fits everywhere.
constexpr double kRefDpm = 300.0 / 25.4;

struct FaceMap
{
    // Family name as a report asks for it, compared without regard to case.
    const char *asked;
    // Family used in its place, and only if the font database has it.
    const char *installed;
};
// Metric-compatible faces of the Debian packages fonts-liberation2 and fonts-wine.
// The Wine package's MS Sans Serif is a bitmap face that neither scales nor goes
// into a PDF as outlines; Tahoma, its outline successor, stands in for it.
const FaceMap kFaces[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Tahoma", "Tahoma"},
    {"MS Sans Serif", "Tahoma"},
    {"Microsoft Sans Serif", "Tahoma"},
};

// Faces that Debian installs outside the system's font folders.
const char *const kApplicationFonts[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
};

void registerApplicationFonts()
{
    static QMutex mutex;
    static bool done = false;
    QMutexLocker lock(&mutex);
    // Before a GUI application exists the flag stays unset, so a later call still registers the
    // faces.
    if (done || !qGuiApp)
        return;
    done = true;
    // Registration is skipped when Tahoma is already known to the font database.
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return; // a system font already
    for (const char *file : kApplicationFonts) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
}

// The font set in pixels of the reference resolution: the same glyph sizes for
// measuring and drawing.
QFont referenceFont(const QFont &font)
{
    QFont f = printFont(font);
    // The size in points comes from the font's point size, else from its pixel size at 0.75 points
    // per pixel, else 10.
    const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : (font.pixelSize() > 0 ? font.pixelSize() * 0.75 : 10);
    // Points go to millimetres at 0.3528 mm each, then to reference pixels: 10 pt is 3.528 mm,
    // about 41.7 pixels, set as 42; the size never drops below one pixel.
    f.setPixelSize(std::max(1, int(std::lround(pt * 0.3528 * kRefDpm))));
    return f;
}

// Metrics of the fonts met so far: finding a face is slow, reports set many
// texts in few fonts. One cache per thread, as font metrics belong to one.
const QFontMetricsF &metricsOf(const QFont &font)
{
    thread_local std::map<QString, QFontMetricsF> cache;
    // The point size is added to the key so fonts with equal keys but different sizes get separate
    // metrics.
    const QString key = font.key() + QString::number(font.pointSizeF(), 'f', 3);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Past 256 fonts the cache is emptied rather than trimmed, which also keeps it from
        // growing without bound.
        if (cache.size() > 256)
            cache.clear();
        it = cache.emplace(key, QFontMetricsF(referenceFont(font))).first;
    }
    return it->second;
}

double lineStep(const QFontMetricsF &fm)
{
    // The step is the larger of the line spacing and the font height rounded up, so lines never
    // overlap.
    return std::max(fm.lineSpacing(), std::ceil(fm.height()));
}

// Lays a text out in the reference font, lines one step apart from the top,
// wrapping at word boundaries (within a word only where the word alone is
// wider than the line). Measuring and painting both go through here, so a
// text breaks into the same lines wherever it is set.
void layoutText(QTextLayout &layout, const QString &text, const QFont &font, double widthPx, bool wrap,
                Qt::Alignment align)
{
    QString t = text;
    // A plain newline does not break a QTextLayout line; the Unicode line separator does.
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(t);
    layout.setFont(referenceFont(font));
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Only the horizontal alignment goes to the layout; vertical placement is done by the caller
    // from the line count.
    option.setAlignment(Qt::Alignment(int(align & Qt::AlignHorizontal_Mask)));
    layout.setTextOption(option);
    const double step = lineStep(metricsOf(font));
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width below one pixel is raised to one so the layout still makes progress on each
        // line.
        line.setLineWidth(std::max(1.0, widthPx));
        line.setPosition(QPointF(0, y));
        y += step;
    }
    layout.endLayout();
}

QSizeF measureText(const QString &text, const QFont &font, double widthMm, bool wrap)
{
    const QFontMetricsF &fm = metricsOf(font);
    const double step = lineStep(fm);
    const double room = widthMm * kRefDpm;
    // An empty text is measured as a space so it still takes one line's height.
    const QString t = text.isEmpty() ? QStringLiteral(" ") : text;
    // A single line well inside its box needs no layout: the layout sets the
    // same advances, and no line break falls short of the box.
    if (!t.contains(QLatin1Char('\n'))) {
        const double w = fm.horizontalAdvance(t);
        // The 2% and two-pixel margin leave room for differences between the advance and the
        // laid-out width; results are in millimetres, with kAir added to the height.
        if (w < room * 0.98 - 2)
            return QSizeF(w / kRefDpm, step / kRefDpm + kAir);
    }
    // Reports measure the same texts again as they fit them; a small cache per thread.
    thread_local std::map<QString, QSizeF> cache;
    // The key holds font, size, width to four decimals, the wrap flag and the text itself, so
    // equal requests hit the cache.
    const QString key = font.key() + QString::number(font.pointSizeF(), 'f', 3) + QLatin1Char('|')
                        + QString::number(widthMm, 'f', 4) + (wrap ? u'w' : u'n') + t;
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    QTextLayout layout;
    layoutText(layout, t, font, room, wrap, Qt::AlignLeft);
    double width = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        width = std::max(width, layout.lineAt(i).horizontalAdvance());
    // The height counts at least one line, and the width is that of the widest line.
    const QSizeF size(width / kRefDpm, std::max(1, layout.lineCount()) * step / kRefDpm + kAir);
    // Past 4096 entries the whole cache is emptied before adding.
    if (cache.size() > 4096)
        cache.clear();
    cache.emplace(key, size);
    return size;
}

} // namespace

QString printFamily(const QString &family)
{
    for (const FaceMap &m : kFaces)
        if (family.compare(QLatin1String(m.asked), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(m.installed);
    // An empty result means the family has no mapped face and is kept as asked.
    return QString();
}

QFont printFont(const QFont &font)
{
    registerApplicationFonts();
    QFont f = font;
    const QString mapped = printFamily(font.family());
    // Whether a face is installed is asked once.
    static QMutex mutex;
    static std::map<QString, bool> installed;
    bool have = false;
    // The installed check needs a GUI application; without one the requested family is kept.
    if (!mapped.isEmpty() && qGuiApp) {
        QMutexLocker lock(&mutex);
        auto it = installed.find(mapped);
        if (it == installed.end())
            it = installed.emplace(mapped, QFontDatabase::hasFamily(mapped)).first;
        have = it->second;
    }
    if (have)
        f.setFamily(mapped);
    // Without hinting, glyphs and advances are not snapped to the reference pixel grid, so the
    // scaled drawing matches the measurement.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

TextMeasurer fontMeasurer()
{
    TextMeasurer m([](const QString &text, const QFont &font, double widthMm, bool wrap) {
        return measureText(text, font, widthMm, wrap);
    });
    m.setLineStarts([](const QString &text, const QFont &font, double widthMm) {
        QTextLayout layout;
        // Line starts always come from a wrapping layout, whatever the text's own wrap setting.
        layoutText(layout, text, font, widthMm * kRefDpm, true, Qt::AlignLeft);
        std::vector<int> starts;
        for (int i = 0; i < layout.lineCount(); ++i)
            starts.push_back(layout.lineAt(i).textStart());
        // A text that yields no lines still reports one line starting at offset 0.
        if (starts.empty())
            starts.push_back(0);
        return starts;
    });
    return m;
}

std::vector<FitProblem> textsNotFitting(const PreparedReport &report, const TextMeasurer &measure)
{
    std::vector<FitProblem> out;
    for (size_t p = 0; p < report.pages.size(); ++p)
        for (const PreparedText &t : report.pages[p].texts) {
            // Blank texts are never reported, whatever their boxes.
            if (t.text.trimmed().isEmpty())
                continue;
            // The room for text is the box less padding on both sides.
            const double width = t.rect.width() - 2 * kTextPadding;
            const QSizeF needs = measure.size(t.text, t.font, width, t.wordWrap);
            // The width is checked only when the measurer knows widths; the height allows kAir
            // because the measured size already includes it, and 1e-6 absorbs rounding.
            if ((measure.knowsWidths() && needs.width() > width + 1e-6) || needs.height() > t.rect.height() + kAir + 1e-6)
                out.push_back({int(p), t.text, t.rect, needs});
        }
    return out;
}

// ---------------------------------------------------------------- layout

void appendPages(PreparedReport &into, PreparedReport more)
{
    // The name and decimal point come from the first report that supplies them; pages are moved
    // from the value parameter.
    if (into.name.isEmpty())
        into.name = more.name;
    if (into.pages.empty())
        into.decimalPoint = more.decimalPoint;
    for (PreparedPage &p : more.pages)
        into.pages.push_back(std::move(p));
}

// ---------------------------------------------------------------- painting

void renderPage(QPainter &painter, const PreparedPage &page, double dotsPerMm, std::vector<DrawnText> *drawn,
                int pageIndex)
{
    painter.save();
    // The white page is filled in device dots before scaling, so it covers the full page.
    painter.fillRect(QRectF(0, 0, page.size.width() * dotsPerMm, page.size.height() * dotsPerMm), Qt::white);
    // Drawn at the resolution the texts were measured at, scaled to the device.
    painter.scale(dotsPerMm / kRefDpm, dotsPerMm / kRefDpm);
    const double dpm = kRefDpm;
    // Converts a rectangle in millimetres to reference pixels.
    auto px = [dpm](const QRectF &r) {
        return QRectF(r.x() * dpm, r.y() * dpm, r.width() * dpm, r.height() * dpm);
    };
    // At 96 dpi, about 3.78 dots per mm, a device dot is about 3.1 reference pixels; at higher
    // resolutions the minimum width stays at one reference pixel.
    const double thinnest = std::max(1.0, kRefDpm / dotsPerMm); // one device dot
    for (const PreparedText &t : page.texts) {
        const QRectF r = px(t.rect);
        if (!t.text.isEmpty()) {
            // Laid out as the layout measured it, and drawn line by line from that layout.
            const double pad = kTextPadding * dpm;
            QTextLayout layout;
            layoutText(layout, t.text, t.font, r.width() - 2 * pad, t.wordWrap, t.align);
            // Vertical alignment uses the same line step as the layout, so a bottom-aligned text
            // ends on the box's bottom edge.
            const double textHeight = layout.lineCount() * lineStep(metricsOf(t.font));
            double top = r.top();
            if (t.align & Qt::AlignBottom)
                top = r.bottom() - textHeight;
            else if (t.align & Qt::AlignVCenter)
                top = r.top() + (r.height() - textHeight) / 2;
            const QPointF origin(r.left() + pad, top);
            painter.setPen(Qt::black);
            layout.draw(&painter, origin);
            if (drawn)
                for (int i = 0; i < layout.lineCount(); ++i) {
                    const QTextLine line = layout.lineAt(i);
                    // From where the line starts to where the next text would: what the
                    // alignment places.
                    const QRectF natural = line.naturalTextRect().translated(origin);
                    // The box width is the line's advance, which includes trailing space, while
                    // its height is that of the natural text rectangle.
                    const QRectF box(natural.x(), natural.y(), line.horizontalAdvance(), natural.height());
                    // Each drawn line is recorded with its trimmed text, its box and the text's
                    // box in millimetres, and its point size, defaulting to 10.
                    drawn->push_back({pageIndex, layout.text().mid(line.textStart(), line.textLength()).trimmed(),
                                      QRectF(box.x() / dpm, box.y() / dpm, box.width() / dpm, box.height() / dpm), t.rect,
                                      t.font.pointSizeF() > 0 ? t.font.pointSizeF() : 10});
                }
        }
        if (t.frame.any()) {
            QPen pen(Qt::black);
            // Frames and lines are never thinner than one device dot, however thin the width asked
            // for.
            pen.setWidthF(std::max(thinnest, t.frame.width * dpm));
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
        // Images keep their aspect ratio and sit at the top left of their box.
        const QSizeF fit = QSizeF(i.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(box.topLeft(), fit), i.image);
    }
    // Lines are drawn last, over texts, frames and images.
    for (const PreparedLine &l : page.lines) {
        QPen pen(Qt::black);
        pen.setWidthF(std::max(thinnest, l.width * dpm));
        painter.setPen(pen);
        painter.drawLine(l.from * dpm, l.to * dpm);
    }
    painter.restore();
}

} // namespace qv::report
