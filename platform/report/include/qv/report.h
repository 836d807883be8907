#pragma once
// qv::report: printed forms described in code.
//
// A Report holds bands (report title, page header, groups with header and
// footer, master data, summary, page footer) and the rows it runs over. prepare()
// lays the bands out page by page and returns a PreparedReport: positioned
// texts and lines in millimetres with every expression already resolved. The
// layout needs no window and no painter (text sizes come from a measurer that
// tests replace); renderPage() and the exports (reportexport.h) paint or write
// the prepared pages; the preview (reportpreview.h) shows them.
//
// Fonts: the forms name the faces their users know (Arial, Tahoma, Times New
// Roman, Courier New, MS Sans Serif); printFont() maps each to the metric-
// compatible face installed here. No value is cut: a text a little too long for
// its box is set slightly smaller; a longer one wraps at word boundaries and its
// box grows, moving what lies below it in the band (and the bands after it)
// down, onto the next page where the page is full: a band taller than the room
// left is split between rows, or inside a text between its lines (never inside
// a line: each line printed is a whole line of the value); a run without blanks
// that no page could hold breaks between the lines it wraps into, a shorter one
// goes on whole. Only a box
// the form marks fixedHeight cuts its text, with a visible "…".
// textsNotFitting() tells which prepared texts would still spill out of their
// boxes; renderPage() can tell what it drew where.
//
// Texts: an object's text is a template; "[name]" is replaced by
//   - "Page#" / "TotalPages#": the page number / the number of pages;
//   - "alias.field": a field of the first row of an extra source (title data);
//   - a report variable of that name, when one is set;
//   - otherwise the field of the current master row.
// Each value is written through the object's format. A callback (expr) can
// stand in for the template where a text needs more than substitution.

#include "qv/clientdataset.h"

#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>

class QPainter;

namespace qv::report {

// Rows a report runs over, read once when the report is prepared.
struct Rows
{
    QStringList fields;
    std::vector<QVariantList> rows;

    int fieldIndex(const QString &name) const; // case-insensitive; -1 if none
    QVariant value(int row, const QString &field) const;
    int count() const { return int(rows.size()); }
};
// The visible rows of a dataset in its current order and filter; the dataset's
// current record is kept.
Rows rowsOf(ClientDataSet &ds);

struct Frame
{
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2; // mm
    static Frame all(double width = 0.2) { return {true, true, true, true, width}; }
    bool any() const { return left || top || right || bottom; }
};

enum class Aggregate { None, Sum, Count };

struct Context;

struct TextObject
{
    QRectF rect;                                  // mm, inside the band
    QString text;                                 // template, see above
    std::function<QString(const Context &)> expr; // replaces the template when set
    QString field;                                // with aggregate: the field summed
    Aggregate aggregate = Aggregate::None;
    QString format;        // numbers "### ### ##0.###" ("." decimal point), dates "dd.mm.yyyy"
    bool hideZeros = false; // a value that is zero prints nothing
    bool suppressRepeated = false; // the same text as on the line above prints nothing
    QFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool stretch = false;  // grows in height to fit its text at its own size, never set smaller
    // The form fixes the box's height: a text too long for it is cut, with "…"
    // at its end, instead of growing the box.
    bool fixedHeight = false;
    // A caption above its value: a page never breaks right under it.
    bool keepWithNext = false;
    // What expr prints is a number (a weight, a quantity, a total): a workbook
    // written from the form holds it as one. A template that is one field of a
    // number type, and an aggregate, are numbers without it; anything else is
    // a text, whatever its characters.
    bool number = false;
    Frame frame;
};

// Pieces of one line in their own fonts (a bold value after a plain label),
// set one after another at their real widths; a line too long for its box is
// set smaller as a whole.
struct TextRun
{
    QString text;
    QFont font;
    bool number = false; // a number (see TextObject::number)
};

struct RunsObject
{
    QRectF rect; // mm, inside the band
    std::vector<TextRun> runs;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
};

struct LineObject
{
    QPointF from, to; // mm, inside the band
    double width = 0.2;
};

// A picture (a logo, a drawing) scaled into its rectangle, keeping its proportions.
struct ImageObject
{
    QRectF rect; // mm, inside the band
    QImage image;
};

struct Band
{
    double height = 5; // mm; the least height when objects stretch
    std::vector<TextObject> texts;
    std::vector<RunsObject> runs;
    std::vector<LineObject> lines;
    std::vector<ImageObject> images;
    std::function<void(Context &)> beforePrint; // may change report variables
    std::function<void(Context &)> afterPrint;
    std::function<bool(const Context &)> visible; // unset: always printed
    // Column titles and the like: printed only on a page where the band after
    // it starts too; otherwise it goes on to the next page with that band (a
    // page header or a repeating group header, which the next page prints
    // anyway, is then left out). A repeating group header keeps so by itself.
    bool keepWithNext = false;

    TextObject &addText(const QRectF &rect, const QString &text, const QFont &font = QFont(),
                        Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    RunsObject &addRuns(const QRectF &rect, std::vector<TextRun> runs,
                        Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
};

struct Group
{
    QString keyField;                              // a new group starts where this value changes
    std::function<QString(const Context &)> key;   // or where this text changes
    std::optional<Band> header;
    std::optional<Band> footer;
    // The header (a table's column titles) is printed again at the top of each
    // page the group goes on to.
    bool repeatHeader = false;
};

struct Report
{
    QString name;
    QSizeF pageSize{210, 297}; // mm, portrait A4
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};

    Rows master;                     // one master data band per row
    std::map<QString, Rows> sources; // further data by alias ("Title", "cds")
    QVariantMap variables;
    // The decimal separator numbers print with: the Russian forms use ','.
    QChar decimalPoint = u'.';

    std::optional<Band> reportTitle; // first page only, above the page header
    std::optional<Band> pageHeader;  // every page
    std::vector<Group> groups;       // outermost first
    std::optional<Band> masterData;
    std::optional<Band> summary;     // after the last row
    std::optional<Band> pageFooter;  // bottom of every page

    QSizeF paperSize() const; // pageSize turned for landscape
};

// What a callback sees while a band is printed.
struct Context
{
    const Report *report = nullptr;
    QVariantMap *variables = nullptr;
    int row = -1;        // current master row (last row of the group in a group footer)
    int firstRow = 0;    // the rows an aggregate covers: the group in its footer,
    int lastRow = -1;    // every row in the summary, the current row in master data
    int page = 1;

    QVariant value(const QString &field) const; // of the current row
    QVariant sum(const QString &field) const;   // over firstRow..lastRow
    int count() const { return lastRow - firstRow + 1; }
    QVariant source(const QString &alias, const QString &field) const;
    QVariant var(const QString &name) const;
    void setVar(const QString &name, const QVariant &value) const;
};

// ---- prepared pages

struct PreparedText
{
    QRectF rect; // mm on the page
    QString text;
    QFont font;
    Qt::Alignment align;
    bool wordWrap = true;
    Frame frame;
    // The form's field is a number (TextObject::number): a workbook holds the
    // text as a number; otherwise as a text.
    bool number = false;
};

struct PreparedLine
{
    QPointF from, to;
    double width = 0.2;
};

struct PreparedImage
{
    QRectF rect; // mm on the page
    QImage image;
};

struct PreparedPage
{
    QSizeF size; // mm
    std::vector<PreparedText> texts;
    std::vector<PreparedLine> lines;
    std::vector<PreparedImage> images;
};

struct PreparedReport
{
    QString name;
    std::vector<PreparedPage> pages;
    // The separator the form's numbers print with (Report::decimalPoint): a
    // workbook export reads them back as numbers by it.
    QChar decimalPoint = u'.';
};

// Room a text is drawn inside its box: this much is kept free at the left and
// the right edge.
constexpr double kTextPadding = 0.5; // mm
// No text is set smaller than this.
constexpr double kMinPointSize = 6.0;
// A text a little too long for its box is set smaller, down to this share of
// its size (and never below kMinPointSize); a longer one keeps its size and its
// box grows to hold it, moving what follows down (onto the next page when the
// page is full).
constexpr double kShrinkLimit = 0.85;

// Measures a text: the width of its widest line and the height it takes (with
// a little air under the last line), in mm, when set in widthMm (wrapping at
// words when asked). A measurer may know heights only (a callable returning a
// double): then the layout stretches bands but cannot tell whether a text is
// too wide, and sets every text in its own size.
class TextMeasurer
{
public:
    using SizeFn = std::function<QSizeF(const QString &text, const QFont &font, double widthMm, bool wrap)>;

    TextMeasurer() = default;
    template <class F>
        requires std::is_invocable_v<F &, const QString &, const QFont &, double, bool>
    TextMeasurer(F f) // NOLINT: a plain callable stands for a measurer
    {
        using R = std::invoke_result_t<F &, const QString &, const QFont &, double, bool>;
        if constexpr (std::is_convertible_v<R, QSizeF>) {
            m_size = SizeFn(std::move(f));
            m_widths = true;
        } else {
            m_size = [f = std::move(f)](const QString &t, const QFont &font, double w, bool wrap) mutable {
                return QSizeF(0, double(f(t, font, w, wrap)));
            };
        }
    }

    QSizeF size(const QString &text, const QFont &font, double widthMm, bool wrap) const
    {
        return m_size ? m_size(text, font, widthMm, wrap) : QSizeF();
    }
    double height(const QString &text, const QFont &font, double widthMm, bool wrap) const
    {
        return size(text, font, widthMm, wrap).height();
    }
    bool knowsWidths() const { return m_widths; }
    explicit operator bool() const { return bool(m_size); }

    // Where the lines a wrapped text is set in start (positions in text, the
    // first line's 0 included), as the measured layout wraps it; a measurer
    // that sets it lets a page break inside a run without blanks fall where
    // one of those lines ends. Without it such a run breaks where its head
    // grows a line.
    using LineStartsFn = std::function<std::vector<int>(const QString &text, const QFont &font, double widthMm)>;
    void setLineStarts(LineStartsFn f) { m_lineStarts = std::move(f); }
    bool knowsLines() const { return bool(m_lineStarts); }
    std::vector<int> lineStarts(const QString &text, const QFont &font, double widthMm) const
    {
        return m_lineStarts ? m_lineStarts(text, font, widthMm) : std::vector<int>{0};
    }

private:
    SizeFn m_size;
    LineStartsFn m_lineStarts;
    bool m_widths = false;
};

// Measures with the printing faces' real metrics (needs a QGuiApplication); what
// it measures is what renderPage() draws on any device.
TextMeasurer fontMeasurer();

// The font a form's font prints in: its face mapped to the installed metric-
// compatible one (Arial to Liberation Sans, Times New Roman to Liberation
// Serif, Courier New to Liberation Mono, Tahoma and MS Sans Serif to the Tahoma
// face of the Wine fonts, registered with the application on first use), its
// size kept, hinting off so that the layout does not depend on the device.
// Needs a QGuiApplication.
QFont printFont(const QFont &font);
// The family a form's family name prints in ("" for a name left to the system).
QString printFamily(const QString &family);

// A prepared text that spills out of its box: wider or taller than the box.
struct FitProblem
{
    int page = 0; // 0-based
    QString text;
    QRectF rect;  // the box, mm
    QSizeF needs; // the text's size, mm
};
// Every prepared text that does not fit its box when measured with measure.
std::vector<FitProblem> textsNotFitting(const PreparedReport &report, const TextMeasurer &measure = fontMeasurer());

PreparedReport prepare(const Report &report, const TextMeasurer &measure = fontMeasurer());
// Several documents in one preview or file: the pages of more go after those of
// into (each keeps the page numbers it was prepared with).
void appendPages(PreparedReport &into, PreparedReport more);

// A text as the painter drew it: one line of a prepared text, the box its
// glyphs take and the cell it belongs in (both in mm on the page).
struct DrawnText
{
    int page = 0; // 0-based
    QString text; // the line
    QRectF box;   // the line's drawn box
    QRectF cell;  // the prepared text's box
    double pointSize = 0;
};

// Paints one page; the painter's device is dotsPerMm dots per millimetre. drawn:
// when given, each line drawn is added to it (numbered with pageIndex).
void renderPage(QPainter &painter, const PreparedPage &page, double dotsPerMm, std::vector<DrawnText> *drawn = nullptr,
                int pageIndex = 0);

// ---- value texts

// A number through a format of '#', '0', ' ' (groups of three) and '.':
// "### ### ##0.###" gives "1 234,5" as "1 234.5", and 0 as "0"; a format
// without '0' before the point gives "" for 0.
QString formatNumber(double value, const QString &format);
// A date through "dd.mm.yyyy", "dd.mm.yy" (m is the month).
QString formatDate(const QDate &date, const QString &format);
// Any value through a format (empty: its plain text, numbers with ".");
// decimalPoint separates a number's fraction in the text.
QString formatValue(const QVariant &value, const QString &format, bool hideZeros = false, QChar decimalPoint = u'.');

} // namespace qv::report
