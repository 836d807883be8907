#include "qv/report.h"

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
#include <cmath>
#include <set>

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

// ---------------------------------------------------------------- fonts and measuring

namespace {

// Texts are laid out and drawn at 300 dots per inch whatever the device: the
// painter is scaled to the device, so a text measured to fit fits everywhere.
constexpr double kRefDpm = 300.0 / 25.4;
// Air the measurer leaves under the last line; a box that lacks no more than
// this still holds its text.
constexpr double kAir = 0.6;

struct FaceMap
{
    const char *asked;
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
    if (done || !qGuiApp)
        return;
    done = true;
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
    const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : (font.pixelSize() > 0 ? font.pixelSize() * 0.75 : 10);
    f.setPixelSize(std::max(1, int(std::lround(pt * 0.3528 * kRefDpm))));
    return f;
}

// Metrics of the fonts met so far: finding a face is slow, reports set many
// texts in few fonts. One cache per thread, as font metrics belong to one.
const QFontMetricsF &metricsOf(const QFont &font)
{
    thread_local std::map<QString, QFontMetricsF> cache;
    const QString key = font.key() + QString::number(font.pointSizeF(), 'f', 3);
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 256)
            cache.clear();
        it = cache.emplace(key, QFontMetricsF(referenceFont(font))).first;
    }
    return it->second;
}

QSizeF measureText(const QString &text, const QFont &font, double widthMm, bool wrap)
{
    const QFontMetricsF &fm = metricsOf(font);
    const QString t = text.isEmpty() ? QStringLiteral(" ") : text;
    double width = 0;
    double height = 0;
    const QStringList lines = t.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    int lineCount = int(lines.size());
    if (wrap && width > widthMm * kRefDpm) {
        // Lines broken where the painter's text layout breaks them (the Unicode
        // line-break opportunities: blanks, after "/" or "-", ...), filled while
        // they hold their text without its trailing blanks; a piece longer than
        // the line stands out of it. Done here rather than through a text layout:
        // reports measure thousands of cells.
        const double room = std::max(1.0, widthMm * kRefDpm);
        const auto advance = [&fm](const QString &para, int from, int to) {
            int end = to;
            while (end > from && para[end - 1].isSpace())
                --end;
            return fm.horizontalAdvance(para.mid(from, end - from));
        };
        width = 0;
        lineCount = 0;
        for (const QString &para : lines) {
            ++lineCount;
            // Break opportunities: the line-break rules' and, as the layout adds, after each run of blanks.
            std::set<int> at;
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, para);
            for (int pos = breaks.toNextBoundary(); pos > 0; pos = breaks.toNextBoundary())
                at.insert(pos);
            for (int i = 1; i < para.size(); ++i)
                if (para[i - 1].isSpace() && !para[i].isSpace())
                    at.insert(i);
            at.insert(int(para.size()));
            int lineStart = 0, lineEnd = 0;
            for (const int pos : at) {
                if (lineEnd == lineStart || advance(para, lineStart, pos) <= room) {
                    lineEnd = pos;
                    continue;
                }
                width = std::max(width, advance(para, lineStart, lineEnd));
                ++lineCount;
                lineStart = lineEnd;
                lineEnd = pos;
            }
            width = std::max(width, advance(para, lineStart, int(para.size())));
        }
    }
    // The painter's lines are whole dots apart.
    height = std::max(fm.lineSpacing(), std::ceil(fm.height())) * lineCount;
    return QSizeF(width / kRefDpm, height / kRefDpm + kAir);
}

} // namespace

QString printFamily(const QString &family)
{
    for (const FaceMap &m : kFaces)
        if (family.compare(QLatin1String(m.asked), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(m.installed);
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
    if (!mapped.isEmpty() && qGuiApp) {
        QMutexLocker lock(&mutex);
        auto it = installed.find(mapped);
        if (it == installed.end())
            it = installed.emplace(mapped, QFontDatabase::hasFamily(mapped)).first;
        have = it->second;
    }
    if (have)
        f.setFamily(mapped);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

TextMeasurer fontMeasurer()
{
    return TextMeasurer([](const QString &text, const QFont &font, double widthMm, bool wrap) {
        return measureText(text, font, widthMm, wrap);
    });
}

std::vector<FitProblem> textsNotFitting(const PreparedReport &report, const TextMeasurer &measure)
{
    std::vector<FitProblem> out;
    for (size_t p = 0; p < report.pages.size(); ++p)
        for (const PreparedText &t : report.pages[p].texts) {
            if (t.text.trimmed().isEmpty())
                continue;
            const double width = t.rect.width() - 2 * kTextPadding;
            const QSizeF needs = measure.size(t.text, t.font, width, t.wordWrap);
            if ((measure.knowsWidths() && needs.width() > width + 1e-6) || needs.height() > t.rect.height() + kAir + 1e-6)
                out.push_back({int(p), t.text, t.rect, needs});
        }
    return out;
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
        std::vector<Placed> texts;
        std::vector<std::vector<PlacedRun>> runs;
        const double h = measure(band, c, texts, runs);
        if (m_y + h > m_bottom - m_footerHeight + 1e-6 && m_pageHasRows) {
            finishPage();
            newPage(false);
            c.page = int(m_out.pages.size());
            measure(band, c, texts, runs);
        }
        put(band, texts, runs, h);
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
        std::vector<Placed> texts;
        std::vector<std::vector<PlacedRun>> runs;
        const double h = measure(band, c, texts, runs);
        put(band, texts, runs, h);
        if (band.afterPrint)
            band.afterPrint(c);
    }

    // A text as it goes onto the page: its value and the font it fits in.
    struct Placed
    {
        QString text;
        QFont font;
        double height = 0; // a stretched text's measured height
    };
    // The pieces of a runs object: where each starts and its font.
    struct PlacedRun
    {
        QRectF rect; // inside the band
        QString text;
        QFont font;
    };

    // The text's font, made smaller until the text fits width (and, unless the
    // box grows, height) or the smallest size is reached.
    QFont fitted(const QString &text, const QFont &font, double width, double height, bool wrap) const
    {
        if (text.isEmpty() || !m_measure.knowsWidths())
            return font;
        const auto fits = [&](const QFont &f) {
            const QSizeF need = m_measure.size(text, f, width, wrap);
            return need.width() <= width + 1e-6 && (height <= 0 || need.height() <= height + kAir + 1e-6);
        };
        if (fits(font))
            return font;
        // The largest size in quarter points that fits, at least the smallest size.
        QFont f = font;
        const double asked = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
        int lo = int(std::ceil(kMinPointSize * 4)), hi = int(std::floor(asked * 4)) - 1;
        // A single line needs no more than the width's share of the size.
        const QSizeF need = m_measure.size(text, font, width, wrap);
        if (need.width() > width && need.width() > 0)
            hi = std::min(hi, int(std::floor(asked * width / need.width() * 4)));
        if (hi < lo) {
            f.setPointSizeF(kMinPointSize);
            return f;
        }
        f.setPointSizeF(hi / 4.0);
        if (fits(f))
            return f;
        int best = lo;
        --hi;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            f.setPointSizeF(mid / 4.0);
            if (fits(f)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        f.setPointSizeF(best / 4.0);
        return f;
    }

    double measure(const Band &band, const Context &c, std::vector<Placed> &texts, std::vector<std::vector<PlacedRun>> &runs)
    {
        double h = band.height;
        texts.clear();
        runs.clear();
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
            const double width = t.rect.width() - 2 * kTextPadding;
            const QFont f = fitted(s, t.font, width, t.stretch ? 0.0 : t.rect.height(), t.wordWrap);
            double needs = 0;
            if (t.stretch && !s.isEmpty()) {
                needs = m_measure.height(s, f, width, t.wordWrap);
                h = std::max(h, t.rect.top() + std::max(t.rect.height(), needs));
            }
            texts.push_back({s, f, needs});
        }
        for (const RunsObject &r : band.runs)
            runs.push_back(placeRuns(r));
        return h;
    }

    // Pieces one after another at their measured widths, all set smaller
    // together when the line is longer than its box.
    std::vector<PlacedRun> placeRuns(const RunsObject &r) const
    {
        std::vector<PlacedRun> out;
        const double room = r.rect.width() - 2 * kTextPadding;
        const auto widthOf = [this](const TextRun &run, const QFont &f) {
            if (m_measure.knowsWidths())
                return m_measure.size(run.text, f, 1e4, false).width();
            // Without real widths: half an em a character.
            return run.text.size() * f.pointSizeF() * 0.3528 * 0.5;
        };
        double scale = 1.0;
        std::vector<QFont> fonts;
        std::vector<double> widths;
        for (int attempt = 0; attempt < 40; ++attempt) {
            fonts.clear();
            widths.clear();
            double total = 0;
            for (const TextRun &run : r.runs) {
                QFont f = run.font;
                const double pt = run.font.pointSizeF() > 0 ? run.font.pointSizeF() : 10;
                f.setPointSizeF(std::max(kMinPointSize, pt * scale));
                fonts.push_back(f);
                widths.push_back(widthOf(run, f));
                total += widths.back();
            }
            if (total <= room + 1e-6 || !m_measure.knowsWidths() || scale * 10 <= kMinPointSize)
                break;
            scale = std::min(scale * 0.98, scale * room / total);
        }
        double total = 0;
        for (double w : widths)
            total += w;
        double x = r.rect.left() + kTextPadding;
        if (r.align & Qt::AlignHCenter)
            x += std::max(0.0, (room - total) / 2);
        else if (r.align & Qt::AlignRight)
            x += std::max(0.0, room - total);
        for (size_t i = 0; i < r.runs.size(); ++i) {
            // Each piece's box holds exactly its text (the padding on both sides).
            out.push_back({QRectF(x - kTextPadding, r.rect.top(), widths[i] + 2 * kTextPadding, r.rect.height()),
                           r.runs[i].text, fonts[i]});
            x += widths[i];
        }
        return out;
    }

    void put(const Band &band, const std::vector<Placed> &texts, const std::vector<std::vector<PlacedRun>> &runs, double h)
    {
        PreparedPage &p = m_out.pages.back();
        const bool grown = h > band.height + 1e-9;
        for (size_t i = 0; i < band.texts.size(); ++i) {
            const TextObject &t = band.texts[i];
            PreparedText o;
            o.rect = t.rect.translated(m_left, m_y);
            if (t.stretch)
                // Down to the band's bottom when the band grew, else as far as the text needs.
                o.rect.setHeight(std::max(t.rect.height(), grown ? h - t.rect.top() : texts[i].height));
            else if (grown && t.frame.any() && std::abs(t.rect.bottom() - band.height) < 1e-6)
                o.rect.setHeight(h - t.rect.top()); // cells of one row keep one height
            o.text = texts[i].text;
            o.font = texts[i].font;
            o.align = t.align;
            o.wordWrap = t.wordWrap;
            o.frame = t.frame;
            p.texts.push_back(o);
        }
        for (size_t i = 0; i < band.runs.size(); ++i)
            for (const PlacedRun &run : runs[i]) {
                PreparedText o;
                o.rect = run.rect.translated(m_left, m_y);
                o.text = run.text;
                o.font = run.font;
                o.align = Qt::AlignLeft | (band.runs[i].align & Qt::AlignVertical_Mask);
                o.wordWrap = false;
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
    // Drawn at the resolution the texts were measured at, scaled to the device.
    painter.scale(dotsPerMm / kRefDpm, dotsPerMm / kRefDpm);
    const double dpm = kRefDpm;
    auto px = [dpm](const QRectF &r) {
        return QRectF(r.x() * dpm, r.y() * dpm, r.width() * dpm, r.height() * dpm);
    };
    const double thinnest = std::max(1.0, kRefDpm / dotsPerMm); // one device dot
    for (const PreparedText &t : page.texts) {
        const QRectF r = px(t.rect);
        if (!t.text.isEmpty()) {
            painter.setFont(referenceFont(t.font));
            painter.setPen(Qt::black);
            const double pad = kTextPadding * dpm;
            painter.drawText(r.adjusted(pad, 0, -pad, 0), int(t.align) | (t.wordWrap ? Qt::TextWordWrap : 0), t.text);
        }
        if (t.frame.any()) {
            QPen pen(Qt::black);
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
        const QSizeF fit = QSizeF(i.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(box.topLeft(), fit), i.image);
    }
    for (const PreparedLine &l : page.lines) {
        QPen pen(Qt::black);
        pen.setWidthF(std::max(thinnest, l.width * dpm));
        painter.setPen(pen);
        painter.drawLine(l.from * dpm, l.to * dpm);
    }
    painter.restore();
}

} // namespace qv::report
