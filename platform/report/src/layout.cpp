// The layout of a report into pages: bands put one under the other, texts
// split between their lines at a page break, group headers kept with what
// they head. report.cpp holds the model, the formats and the fonts it uses.
#include "qv/report.h"
#include "report_p.h"
#include "textbreak_p.h"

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

namespace {

// How far below a caption what it heads may start.
constexpr double kCaptionGap = 6; // mm

// Stands for the page count until the last page is known; a private-use
// character, which no value prints.
const QString kTotalPages = QString(QChar(0xE000)) + QStringLiteral("TotalPages") + QChar(0xE000);

// Control characters a value may carry (pasted from other programs) print as
// blanks; CR LF, a lone CR and the Unicode line separators break the line.
QString printable(QString s)
{
    if (s.isEmpty())
        return s;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar &c : s) {
        if (c == u'\n')
            continue;
        if (c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u'\n';
        else if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return s;
}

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
        if (report.pageHeader)
            m_headerHeight = report.pageHeader->height;
    }

    PreparedReport run()
    {
        const int n = m_report.master.count();
        // The page footer's room: as high as it is set, its long values grown.
        if (m_report.pageFooter) {
            std::vector<Item> items = build(*m_report.pageFooter, context(-1, 0, n - 1));
            m_footerHeight = arrange(items, m_report.pageFooter->height);
        }
        newPage(true);
        if (m_report.reportTitle)
            place(*m_report.reportTitle, context(-1, 0, n - 1));
        // Under the title, unless the page the title ended on has it at its top.
        if (m_report.pageHeader && !m_onPageTop.count(&*m_report.pageHeader))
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
                if (m_report.groups[size_t(g)].header) {
                    const Context c = context(r, r, lastRowOfGroup(g, r));
                    // A table's titles stay with its first row.
                    place(*m_report.groups[size_t(g)].header, c, m_report.groups[size_t(g)].repeatHeader);
                    if (m_report.groups[size_t(g)].repeatHeader)
                        m_openHeaders[g] = c;
                }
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
        m_out.decimalPoint = m_report.decimalPoint;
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
        m_openHeaders.erase(g);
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

    // A field of a template: a source's ("Title.sudno"), a variable or the row's.
    QVariant fieldValue(const QString &name, const Context &c) const
    {
        const int dot = name.indexOf('.');
        if (dot > 0) {
            const QString alias = name.left(dot);
            for (const auto &[a, rows] : m_report.sources)
                if (a.compare(alias, Qt::CaseInsensitive) == 0)
                    return rows.value(0, name.mid(dot + 1));
        }
        if (m_vars.contains(name))
            return m_vars.value(name);
        return c.value(name);
    }

    QString valueText(const QString &name, const TextObject &t, const Context &c) const
    {
        if (name == QLatin1String("Page#"))
            return QString::number(c.page);
        if (name == QLatin1String("TotalPages#"))
            return kTotalPages;
        return formatValue(fieldValue(name, c), t.format, t.hideZeros, m_report.decimalPoint);
    }

    // Whether the text printed is a number as the form's field is: an
    // aggregate, a template that is one field of a number type, or an
    // expression the form marks so. A code or a wagon number kept as a text
    // stays one whatever its characters.
    bool isNumber(const TextObject &t, const Context &c) const
    {
        if (t.number || t.aggregate != Aggregate::None)
            return true;
        if (t.expr)
            return false;
        const QString tpl = t.text.trimmed();
        if (!tpl.startsWith(u'[') || !tpl.endsWith(u']') || tpl.indexOf(u'[', 1) >= 0)
            return false;
        const QString name = tpl.mid(1, tpl.size() - 2).trimmed();
        if (name == QLatin1String("Page#") || name == QLatin1String("TotalPages#"))
            return false;
        switch (fieldValue(name, c).typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
        }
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
        m_onPageTop.clear();
        if (!first && m_report.pageHeader
            && placeOnPage(*m_report.pageHeader, context(-1, 0, m_report.master.count() - 1)))
            m_onPageTop.insert(&*m_report.pageHeader);
        // The headings of the tables still open, outermost first.
        if (!first)
            for (const auto &[g, c] : m_openHeaders) {
                Context again = c;
                again.page = int(m_out.pages.size());
                const Band &header = *m_report.groups[size_t(g)].header;
                if (placeOnPage(header, again))
                    m_onPageTop.insert(&header);
            }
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

    // What a band puts on the page, in the band's millimetres: texts with their
    // values and fitted fonts, runs, lines and pictures.
    struct Item
    {
        enum Kind { Text, Runs, Line, Image } kind = Text;
        QRectF rect;        // where it stands in the band (a line: from its upper end down)
        double needs = 0;   // a text's or runs' height as set
        bool stretch = false;
        bool splittable = false; // a text that may continue on the next page
        bool keepWithNext = false;
        PreparedText text;
        std::vector<PreparedText> pieces; // runs: their pieces, placed from rect's top left
        PreparedLine line;
        PreparedImage image;
    };

    // A band kept with the next one: where it lies on its page, so that it can
    // go on with the next band when that starts on a new page.
    struct Kept
    {
        const Band *band = nullptr;
        size_t page = 0, texts = 0, lines = 0, images = 0;
        double y = 0, height = 0;
        bool movable = false; // something else is on the page above it
    };

    Kept markHere(const Band &band, double height) const
    {
        const PreparedPage &p = m_out.pages.back();
        return {&band, m_out.pages.size() - 1, p.texts.size(), p.lines.size(), p.images.size(), m_y, height, m_pageHasRows};
    }

    // A new page before anything of the band being placed went on this one: a
    // band kept with it, last on this page, goes along (left out where the new
    // page prints it at its top anyway).
    void breakPage()
    {
        PreparedPage carried;
        std::optional<Kept> kept;
        if (m_kept && m_kept->movable && m_kept->page + 1 == m_out.pages.size()) {
            kept = m_kept;
            PreparedPage &p = m_out.pages.back();
            const auto take = [](auto &from, auto &to, size_t at) {
                to.assign(std::make_move_iterator(from.begin() + std::ptrdiff_t(at)), std::make_move_iterator(from.end()));
                from.erase(from.begin() + std::ptrdiff_t(at), from.end());
            };
            take(p.texts, carried.texts, kept->texts);
            take(p.lines, carried.lines, kept->lines);
            take(p.images, carried.images, kept->images);
        }
        m_kept.reset();
        finishPage();
        newPage(false);
        if (!kept || m_onPageTop.count(kept->band))
            return;
        const Kept here = markHere(*kept->band, kept->height);
        const QPointF by(0, m_y - kept->y);
        PreparedPage &p = m_out.pages.back();
        for (PreparedText &t : carried.texts) {
            t.rect.translate(by);
            p.texts.push_back(std::move(t));
        }
        for (PreparedLine &l : carried.lines) {
            l.from += by;
            l.to += by;
            p.lines.push_back(l);
        }
        for (PreparedImage &i : carried.images) {
            i.rect.translate(by);
            p.images.push_back(std::move(i));
        }
        m_y += kept->height;
        m_pageHasRows = true;
        m_kept = here; // at the top now: it stays here whatever follows
    }

    void place(const Band &band, Context c, bool keepWithNext = false)
    {
        if (band.visible && !band.visible(c))
            return;
        if (band.beforePrint)
            band.beforePrint(c);
        c.page = int(m_out.pages.size());
        std::vector<Item> items = build(band, c);
        double h = arrange(items, band.height);
        if (m_y + h > limit() + 1e-6 && m_pageHasRows && h <= limit() - pageTop() + 1e-6) {
            // Whole on the next page (where a page header is printed anyway).
            breakPage();
            if (m_onPageTop.count(&band))
                return;
            c.page = int(m_out.pages.size());
            items = build(band, c);
            h = arrange(items, band.height);
        }
        while (m_y + h > limit() + 1e-6) {
            // Taller than the room left on a page: what fits here, the rest on the next.
            std::vector<Item> rest;
            const double cut = split(items, limit() - m_y, rest);
            if (cut <= 1e-6) {
                if (!m_pageHasRows)
                    break; // not even a line fits a fresh page: printed as it is
                breakPage();
                if (m_onPageTop.count(&band))
                    return;
                continue;
            }
            m_kept.reset();
            put(items, cut);
            finishPage();
            newPage(false);
            items = std::move(rest);
            h = arrange(items, h - cut);
        }
        const Kept here = markHere(band, h);
        put(items, h);
        if (keepWithNext || band.keepWithNext)
            m_kept = here;
        else
            m_kept.reset();
        m_pageHasRows = true;
        if (band.afterPrint)
            band.afterPrint(c);
    }

    // A page header or footer: no page break, no rows counted. False: not visible.
    bool placeOnPage(const Band &band, Context c)
    {
        if (band.visible && !band.visible(c))
            return false;
        if (band.beforePrint)
            band.beforePrint(c);
        std::vector<Item> items = build(band, c);
        put(items, arrange(items, band.height));
        if (band.afterPrint)
            band.afterPrint(c);
        return true;
    }

    double limit() const { return m_bottom - m_footerHeight; }
    // Where the bands of a page after the first start: below the page header.
    double pageTop() const { return m_top + m_headerHeight; }

    double pointSizeOf(const QFont &f) const { return f.pointSizeF() > 0 ? f.pointSizeF() : 10; }
    // The smallest size a text of this font may be set in to fit.
    double floorOf(const QFont &f) const
    {
        const double asked = pointSizeOf(f);
        return std::min(asked, std::max(kMinPointSize, asked * kShrinkLimit));
    }

    bool fitsBox(const QString &text, const QFont &f, double width, double height, bool wrap) const
    {
        const QSizeF need = m_measure.size(text, f, width, wrap);
        return need.width() <= width + 1e-6 && (height <= 0 || need.height() <= height + kAir + 1e-6);
    }

    // The text's font: its own size when the text fits; a little smaller when
    // that makes it fit; nothing when it fits in no allowed size.
    std::optional<QFont> fitted(const QString &text, const QFont &font, double width, double height, bool wrap) const
    {
        if (text.isEmpty() || !m_measure.knowsWidths())
            return font;
        const double asked = pointSizeOf(font);
        // A word (a number, a document or wagon number) broken inside reads worse
        // than a smaller one: a text with a word longer than its line even a
        // little smaller may go down to the least size before a word breaks.
        static const QRegularExpression blank(QStringLiteral("\\s+"));
        const QStringList words = text.split(blank, Qt::SkipEmptyParts);
        const auto wordsFit = [&](const QFont &f) {
            for (const QString &w : words)
                if (m_measure.size(w, f, 1e4, false).width() > width + 1e-6)
                    return false;
            return true;
        };
        const auto fits = [&](const QFont &f) {
            return fitsBox(text, f, width, height, wrap) && (!wrap || wordsFit(f));
        };
        if (fits(font))
            return font;
        QFont f = font;
        f.setPointSizeF(floorOf(font));
        const bool oneWord = words.size() <= 1;
        const double least = (oneWord || (wrap && !wordsFit(f))) ? std::min(asked, kMinPointSize) : floorOf(font);
        int lo = int(std::ceil(least * 4 - 1e-9)), hi = int(std::floor(asked * 4 - 1e-9));
        if (hi * 0.25 >= asked)
            --hi;
        std::optional<QFont> best;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            f.setPointSizeF(mid / 4.0);
            if (fits(f)) {
                best = f;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return best;
    }

    // The longest beginning of text that, with "…" after it, fits the box.
    QString elided(const QString &text, const QFont &f, double width, double height) const
    {
        const QString dots = QStringLiteral("…");
        int lo = 0, hi = int(text.size()) - 1, best = 0;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (fitsBox(text.left(mid).trimmed() + dots, f, width, height, true)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return text.left(best).trimmed() + dots;
    }

    std::vector<Item> build(const Band &band, const Context &c)
    {
        std::vector<Item> items;
        for (size_t i = 0; i < band.texts.size(); ++i) {
            const TextObject &t = band.texts[i];
            QString s = printable(textOf(t, c));
            if (t.suppressRepeated) {
                const auto key = std::make_pair(&band, i);
                const auto it = m_lastText.find(key);
                const bool repeated = it != m_lastText.end() && it->second == s;
                m_lastText[key] = s;
                if (repeated)
                    s.clear();
            }
            const double width = t.rect.width() - 2 * kTextPadding;
            bool wrap = t.wordWrap;
            QFont f = t.font;
            const double height = t.stretch ? 0.0 : t.rect.height();
            if (const std::optional<QFont> fits = fitted(s, t.font, width, height, wrap)) {
                f = *fits;
            } else if (t.fixedHeight) {
                f.setPointSizeF(floorOf(t.font));
                s = elided(s, f, width, t.rect.height());
                wrap = true;
            } else if (!fitsBox(s, t.font, width, 0, wrap)) {
                wrap = true; // too wide for one line even set smaller: it wraps and grows
            }
            Item item;
            item.kind = Item::Text;
            item.rect = t.rect;
            item.stretch = t.stretch;
            item.splittable = !t.fixedHeight;
            item.keepWithNext = t.keepWithNext;
            item.text.text = s;
            item.text.font = f;
            item.text.align = t.align;
            item.text.wordWrap = wrap;
            item.text.frame = t.frame;
            item.text.number = isNumber(t, c);
            if (!s.isEmpty() && !t.fixedHeight)
                item.needs = m_measure.height(s, f, width, wrap);
            items.push_back(std::move(item));
        }
        for (const RunsObject &r : band.runs)
            items.push_back(placeRuns(r));
        for (const LineObject &l : band.lines) {
            Item item;
            item.kind = Item::Line;
            const QPointF top = l.from.y() <= l.to.y() ? l.from : l.to;
            const QPointF bottom = l.from.y() <= l.to.y() ? l.to : l.from;
            item.rect = QRectF(top, QSizeF(0, bottom.y() - top.y()));
            item.line = {top, bottom, l.width};
            items.push_back(std::move(item));
        }
        for (const ImageObject &i : band.images) {
            Item item;
            item.kind = Item::Image;
            item.rect = i.rect;
            item.image = {i.rect, i.image};
            items.push_back(std::move(item));
        }
        return items;
    }

    // The height an item takes once set: a text or runs that need more room grow.
    static double grownHeight(const Item &i)
    {
        if (i.kind != Item::Text && i.kind != Item::Runs)
            return i.rect.height();
        if (i.stretch)
            return std::max(i.rect.height(), i.needs);
        return i.needs > i.rect.height() + kAir + 1e-6 ? i.needs : i.rect.height();
    }

    // Grows the items that need it and moves what lies below them down by as
    // much; cells of one row keep one height. Returns the band's height.
    static double arrange(std::vector<Item> &items, double bandHeight)
    {
        const size_t n = items.size();
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&items](size_t a, size_t b) { return items[a].rect.top() < items[b].rect.top(); });
        std::vector<double> shift(n, 0), grow(n, 0);
        // How far what starts at y moves: the most any item ending above it moved and grew.
        const auto shiftAt = [&](double y, size_t upTo) {
            double d = 0;
            for (size_t k = 0; k < upTo; ++k) {
                const Item &o = items[order[k]];
                if (o.kind != Item::Line && o.rect.bottom() <= y + 1e-6)
                    d = std::max(d, shift[order[k]] + grow[order[k]]);
            }
            return d;
        };
        for (size_t k = 0; k < n; ++k) {
            const size_t i = order[k];
            shift[i] = shiftAt(items[i].rect.top(), k);
            if (items[i].kind == Item::Line)
                grow[i] = shiftAt(items[i].rect.bottom(), n) - shift[i];
            else
                grow[i] = grownHeight(items[i]) - items[i].rect.height();
        }
        // Lines reach down as far as what they stood beside moved.
        for (size_t i = 0; i < n; ++i)
            if (items[i].kind == Item::Line)
                grow[i] = std::max(0.0, shiftAt(items[i].rect.bottom(), n) - shift[i]);
        const double height = bandHeight + shiftAt(bandHeight, n);
        std::vector<QRectF> placed(n);
        for (size_t i = 0; i < n; ++i)
            placed[i] = QRectF(items[i].rect.left(), items[i].rect.top() + shift[i], items[i].rect.width(),
                               items[i].rect.height() + grow[i]);
        // Framed and stretching cells of one row end where the tallest of the row ends;
        // those on the band's bottom edge end on its new bottom.
        for (size_t i = 0; i < n; ++i) {
            const Item &a = items[i];
            if (a.kind != Item::Text || !(a.stretch || a.text.frame.any()))
                continue;
            double bottom = placed[i].bottom();
            if (std::abs(a.rect.bottom() - bandHeight) < 1e-6)
                bottom = std::max(bottom, height);
            for (size_t j = 0; j < n; ++j) {
                const Item &b = items[j];
                if (j == i || (b.kind != Item::Text && b.kind != Item::Runs))
                    continue;
                if (std::abs(b.rect.bottom() - a.rect.bottom()) < 1e-6 && b.rect.top() < a.rect.bottom() - 1e-6
                    && a.rect.top() < b.rect.bottom() - 1e-6 && std::abs(shift[i] - shift[j]) < 1e-6)
                    bottom = std::max(bottom, placed[j].bottom());
            }
            placed[i].setBottom(bottom);
        }
        double h = height;
        for (size_t i = 0; i < n; ++i) {
            items[i].rect = placed[i];
            if (items[i].kind != Item::Line)
                h = std::max(h, placed[i].bottom());
        }
        return h;
    }

    // Splits arranged items at the lowest place above room that cuts no row,
    // or, when that would leave much of the page empty, inside the texts that
    // cross room, between their lines. The items above the cut stay in items,
    // the rest go to rest (moved up by the cut). Returns the cut (0: nothing fits).
    double split(std::vector<Item> &items, double room, std::vector<Item> &rest)
    {
        rest.clear();
        const std::vector<Item> source = items;
        const auto crossed = [&items](double y) {
            for (const Item &i : items)
                if (i.kind != Item::Line && i.rect.top() < y - 1e-6 && i.rect.bottom() > y + 1e-6)
                    return true;
            return false;
        };
        // A caption stays with what it heads.
        const auto kept = [&items](double y) {
            for (const Item &i : items)
                if (i.keepWithNext && i.rect.bottom() <= y + 1e-6 && i.rect.bottom() > y - kCaptionGap)
                    return true;
            return false;
        };
        double clean = 0;
        for (const Item &i : items)
            for (const double y : {i.rect.top(), i.rect.bottom()})
                if (y <= room + 1e-6 && y > clean && !crossed(y) && !kept(y))
                    clean = y;
        double cut = clean;
        bool inside = false;
        if (clean < room * 0.7) {
            // Inside the texts that cross the room's end: only texts can be split.
            bool all = true, any = false;
            for (const Item &i : items)
                if (i.kind != Item::Line && i.rect.top() < room - 1e-6 && i.rect.bottom() > room + 1e-6) {
                    any = true;
                    all = all && i.kind == Item::Text && i.splittable;
                }
            if (any && all) {
                cut = room;
                inside = true;
            }
        }
        if (cut <= 1e-6)
            return 0;
        std::vector<Item> above;
        bool splitAny = false;
        for (Item &i : items) {
            if (i.kind == Item::Line) {
                const double y0 = i.rect.top(), y1 = i.rect.bottom();
                if (y1 <= cut + 1e-6) {
                    above.push_back(i);
                } else if (y0 >= cut - 1e-6) {
                    i.rect.translate(0, -cut);
                    rest.push_back(i);
                } else {
                    Item a = i, b = i;
                    a.rect.setBottom(cut);
                    b.rect = QRectF(i.rect.left(), 0, 0, y1 - cut);
                    above.push_back(a);
                    rest.push_back(b);
                }
                continue;
            }
            if (i.rect.bottom() <= cut + 1e-6) {
                above.push_back(i);
            } else if (i.rect.top() >= cut - 1e-6) {
                i.rect.translate(0, -cut);
                rest.push_back(i);
            } else if (inside) {
                // The lines that fit above the cut stay; the others go on.
                const double width = i.rect.width() - 2 * kTextPadding;
                const double fits = cut - i.rect.top();
                const QString &s = i.text.text;
                // A run without blanks that a page cannot hold breaks between its
                // lines, and so does one at a page's top with nothing of its text
                // above it (a new page would not hold more); another goes on whole.
                const double pageRoom = limit() - pageTop();
                const bool atTop = !m_pageHasRows;
                const int best = lineBreakFitting(m_measure, s, i.text.font, width, i.text.wordWrap, fits,
                                                  [pageRoom, atTop](double runHeight, bool nothingAbove) {
                                                      return (atTop && nothingAbove) || runHeight > pageRoom + 1e-6;
                                                  });
                Item a = i, b = i;
                a.rect.setBottom(cut);
                b.rect = QRectF(i.rect.left(), 0, i.rect.width(), i.rect.bottom() - cut);
                if (best > 0) {
                    const QString head = headOf(s, best);
                    a.text.text = head;
                    a.needs = m_measure.height(head, a.text.font, width, a.text.wordWrap);
                    b.text.text = s.mid(best);
                    b.needs = m_measure.height(b.text.text, b.text.font, width, b.text.wordWrap);
                    splitAny = true;
                } else {
                    a.text.text.clear(); // its frame stays on this page; the text goes on
                    a.needs = 0;
                }
                above.push_back(a);
                rest.push_back(b);
            }
        }
        if (inside && !splitAny) {
            // Not one line fits above the cut: the band goes on whole from its clean cut.
            items = source;
            rest.clear();
            if (clean <= 1e-6)
                return 0;
            return splitAt(items, clean, rest);
        }
        items = std::move(above);
        return cut;
    }

    // A cut that crosses nothing.
    double splitAt(std::vector<Item> &items, double cut, std::vector<Item> &rest)
    {
        std::vector<Item> above;
        for (Item &i : items) {
            if (i.rect.bottom() <= cut + 1e-6) {
                above.push_back(i);
            } else if (i.rect.top() >= cut - 1e-6) {
                i.rect.translate(0, -cut);
                rest.push_back(i);
            } else {
                Item a = i, b = i;
                a.rect.setBottom(cut);
                b.rect = QRectF(i.rect.left(), 0, i.rect.width(), i.rect.bottom() - cut);
                above.push_back(a);
                rest.push_back(b);
            }
        }
        items = std::move(above);
        return cut;
    }

    // Pieces one after another at their measured widths, all set a little
    // smaller together when the line is slightly longer than its box; a longer
    // line wraps at blanks in the pieces' own sizes.
    Item placeRuns(const RunsObject &asked) const
    {
        RunsObject r = asked;
        for (TextRun &run : r.runs)
            run.text = printable(run.text);
        Item item;
        item.kind = Item::Runs;
        item.rect = r.rect;
        const double room = r.rect.width() - 2 * kTextPadding;
        const auto widthOf = [this](const QString &text, const QFont &f) {
            if (m_measure.knowsWidths())
                return m_measure.size(text, f, 1e4, false).width();
            // Without real widths: half an em a character.
            return text.size() * f.pointSizeF() * 0.3528 * 0.5;
        };
        const auto sized = [this](const TextRun &run, double scale) {
            QFont f = run.font;
            f.setPointSizeF(std::max(std::min(pointSizeOf(run.font), kMinPointSize), pointSizeOf(run.font) * scale));
            return f;
        };
        double scale = 1.0;
        std::vector<QFont> fonts;
        std::vector<double> widths;
        double total = 0;
        for (int attempt = 0; attempt < 40; ++attempt) {
            fonts.clear();
            widths.clear();
            total = 0;
            for (const TextRun &run : r.runs) {
                fonts.push_back(sized(run, scale));
                widths.push_back(widthOf(run.text, fonts.back()));
                total += widths.back();
            }
            if (total <= room + 1e-6 || !m_measure.knowsWidths() || scale <= kShrinkLimit + 1e-9)
                break;
            scale = std::max(kShrinkLimit, std::min(scale * 0.98, scale * room / total));
        }
        const auto piece = [](const QRectF &rect, const QString &text, const QFont &font, Qt::Alignment align,
                              bool number) {
            PreparedText o;
            o.rect = rect;
            o.text = text;
            o.font = font;
            o.align = Qt::AlignLeft | (align & Qt::AlignVertical_Mask);
            o.wordWrap = false;
            o.number = number;
            return o;
        };
        if (total <= room + 1e-6 || !m_measure.knowsWidths()) {
            double x = kTextPadding;
            if (r.align & Qt::AlignHCenter)
                x += std::max(0.0, (room - total) / 2);
            else if (r.align & Qt::AlignRight)
                x += std::max(0.0, room - total);
            for (size_t i = 0; i < r.runs.size(); ++i) {
                // Each piece's box holds exactly its text (the padding on both sides).
                item.pieces.push_back(piece(QRectF(x - kTextPadding, 0, widths[i] + 2 * kTextPadding, r.rect.height()),
                                            r.runs[i].text, fonts[i], r.align, r.runs[i].number));
                x += widths[i];
            }
            return item;
        }
        // Wrapped: word by word in the pieces' own sizes, lines as high as their tallest font.
        double lineHeight = 0;
        for (const TextRun &run : r.runs)
            lineHeight = std::max(lineHeight, m_measure.height(QStringLiteral("X\nX"), run.font, 1e4, false)
                                                  - m_measure.height(QStringLiteral("X"), run.font, 1e4, false));
        double x = 0, y = 0;
        static const QRegularExpression words(QStringLiteral("\\S+\\s*|\\s+"));
        for (const TextRun &run : r.runs) {
            QString pending;
            double pendingX = x;
            const auto flush = [&] {
                if (!pending.isEmpty())
                    item.pieces.push_back(piece(QRectF(pendingX, y, widthOf(pending, run.font) + 2 * kTextPadding, lineHeight),
                                                pending, run.font, Qt::AlignTop, run.number));
                pending.clear();
            };
            for (auto m = words.globalMatch(run.text); m.hasNext();) {
                const QString word = m.next().captured();
                const double inked = widthOf(word.trimmed(), run.font);
                if (x > 0 && x + inked > room + 1e-6) {
                    flush();
                    x = 0;
                    y += lineHeight;
                    if (word.trimmed().isEmpty())
                        continue;
                }
                if (pending.isEmpty())
                    pendingX = x;
                pending += word;
                x += widthOf(word, run.font);
            }
            flush();
        }
        item.needs = m_measure.height(QStringLiteral("X"), r.runs.empty() ? QFont() : r.runs.front().font, 1e4, false)
                     - lineHeight + y + lineHeight;
        for (const TextRun &run : r.runs)
            item.needs = std::max(item.needs, y + m_measure.height(QStringLiteral("X"), run.font, 1e4, false));
        return item;
    }

    void put(const std::vector<Item> &items, double h)
    {
        PreparedPage &p = m_out.pages.back();
        const QPointF at(m_left, m_y);
        for (const Item &i : items) {
            switch (i.kind) {
            case Item::Text: {
                PreparedText o = i.text;
                o.rect = i.rect.translated(at);
                p.texts.push_back(o);
                break;
            }
            case Item::Runs:
                for (const PreparedText &piece : i.pieces) {
                    PreparedText o = piece;
                    o.rect = piece.rect.translated(at + i.rect.topLeft());
                    p.texts.push_back(o);
                }
                break;
            case Item::Line:
                p.lines.push_back({QPointF(i.line.from.x(), i.rect.top()) + at, QPointF(i.line.to.x(), i.rect.bottom()) + at,
                                   i.line.width});
                break;
            case Item::Image:
                p.images.push_back({i.rect.translated(at), i.image.image});
                break;
            }
        }
        m_y += h;
    }

    const Report &m_report;
    TextMeasurer m_measure;
    QVariantMap m_vars;
    PreparedReport m_out;
    QSizeF m_paper;
    double m_top = 0, m_bottom = 0, m_left = 0, m_footerHeight = 0, m_headerHeight = 0, m_y = 0;
    bool m_pageHasRows = false;
    std::map<std::pair<const Band *, size_t>, QString> m_lastText;
    std::map<int, Context> m_openHeaders; // groups whose header goes again on each new page
    std::set<const Band *> m_onPageTop;   // the bands newPage put on the current page
    std::optional<Kept> m_kept;           // the band last put, when it is kept with the next
};

} // namespace

PreparedReport prepare(const Report &report, const TextMeasurer &measure)
{
    return Layout(report, measure).run();
}


} // namespace qv::report
