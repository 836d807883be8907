// Page breaks inside a long value and under a table's column titles: a value
// goes on to the next page between its lines, never inside one, and titles
// never end a page without a row under them. Each table runs a value of many
// sizes at every position of a page.
#include "qv/report.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace qv::report;

namespace {

// 2 mm a character, 4 mm a line; each line of the value wraps at blanks, as
// the real layout does, and a value that ends with a line break has an empty
// last line, as the real layout has.
constexpr double kCharMm = 2, kLineMm = 4;
double measureLines(const QString &text, const QFont &, double widthMm, bool wrap)
{
    const int perLine = std::max(1, int(widthMm / kCharMm));
    int lines = 0;
    for (const QString &line : text.split(u'\n')) {
        int used = 0, count = 1;
        if (wrap)
            for (const QString &word : line.split(u' ', Qt::SkipEmptyParts)) {
                const int need = used == 0 ? int(word.size()) : used + 1 + int(word.size());
                if (used > 0 && need > perLine) {
                    ++count;
                    used = int(word.size());
                } else {
                    used = need;
                }
            }
        lines += count;
    }
    return lines * kLineMm;
}

// A value of n lines, each one line at the widths below.
QString valueOf(int n)
{
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("%1) HEAT 7022, 24,5 MT").arg(i);
    return lines.join(u'\n');
}

constexpr double kValueLeft = 3; // mm from the margin: tells the value's pieces from the rest

// A spacer of the given height on the first page, then one row whose value
// stretches its box; a page footer under every page.
Report valueReport(const QString &value, double spacer, double pageHeight = 120)
{
    Report r;
    r.pageSize = QSizeF(100, pageHeight);
    r.margins = QMarginsF(10, 10, 10, 10);
    Band title;
    title.height = spacer;
    r.reportTitle = title;
    r.master.fields = {QStringLiteral("v")};
    r.master.rows = {{value}};
    Band row;
    row.height = 5;
    TextObject &t = row.addText(QRectF(kValueLeft, 0, 61, 5), QStringLiteral("[v]"));
    t.frame = Frame::all();
    r.masterData = row;
    Band footer;
    footer.height = 6;
    footer.addText(QRectF(40, 0, 30, 5), QStringLiteral("Лист [Page#]"));
    r.pageFooter = footer;
    return r;
}

// The value's pieces as printed, page by page.
std::vector<QString> piecesOf(const PreparedReport &p)
{
    std::vector<QString> out;
    for (const PreparedPage &page : p.pages)
        for (const PreparedText &t : page.texts)
            if (std::abs(t.rect.left() - (10 + kValueLeft)) < 1e-6 && !t.text.isEmpty())
                out.push_back(t.text);
    return out;
}

QString where(int lines, double spacer)
{
    return QStringLiteral("%1 lines after %2 mm").arg(lines).arg(spacer);
}

} // namespace

// Every printed line is a whole line of the value, in order, none lost or
// repeated, and each piece is as tall as its box on its page.
TEST(ReportPageBreak, AValueGoesOnBetweenItsLinesAtEveryPositionOfAPage)
{
    for (int n = 1; n <= 200; ++n) {
        const QString value = valueOf(n);
        const QStringList lines = value.split(u'\n');
        for (double spacer = 0; spacer <= 94; spacer += 1) {
            const PreparedReport p = prepare(valueReport(value, spacer), measureLines);
            const std::vector<QString> pieces = piecesOf(p);
            QStringList printed;
            for (const QString &piece : pieces) {
                ASSERT_FALSE(piece.startsWith(u'\n') || piece.endsWith(u'\n')) << where(n, spacer).toStdString();
                printed += piece.split(u'\n');
            }
            ASSERT_EQ(printed, lines) << where(n, spacer).toStdString();
            ASSERT_TRUE(textsNotFitting(p, measureLines).empty()) << where(n, spacer).toStdString();
            for (const PreparedPage &page : p.pages)
                for (const PreparedText &t : page.texts)
                    ASSERT_LE(t.rect.bottom(), 110 + 1e-6) << where(n, spacer).toStdString();
        }
    }
}

// A line too long for its box wraps; the page breaks between the lines it
// wraps into, so every word prints once, in order, and a page's last line is
// the line as the whole value sets it.
TEST(ReportPageBreak, AWrappedLineBreaksBetweenTheLinesItWrapsInto)
{
    for (const int n : {1, 2, 5, 13, 40}) {
        QStringList lines;
        for (int i = 1; i <= n; ++i)
            lines << QStringLiteral("%1) ООО Ромашка, г. Калининград, ул. Портовая, д. 43, склад 7, ворота 2").arg(i);
        const QString value = lines.join(u'\n');
        const QStringList words = value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (double spacer = 0; spacer <= 94; spacer += 1) {
            const PreparedReport p = prepare(valueReport(value, spacer), measureLines);
            QStringList printed;
            for (const QString &piece : piecesOf(p)) {
                // The piece, set alone, takes as many lines as it took in the whole value.
                const int at = int(value.indexOf(piece));
                ASSERT_GE(at, 0) << where(n, spacer).toStdString();
                const double before = at == 0 ? 0 : measureLines(value.left(at).trimmed(), QFont(), 60, true);
                const double upTo = measureLines(value.left(at + int(piece.size())), QFont(), 60, true);
                ASSERT_DOUBLE_EQ(measureLines(piece, QFont(), 60, true), upTo - before) << where(n, spacer).toStdString();
                printed += piece.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            }
            ASSERT_EQ(printed, words) << where(n, spacer).toStdString();
        }
    }
}

// With the real faces: a head that ends with a line break takes no extra
// line, so the page ends at a line's start and no line is torn.
TEST(ReportPageBreak, WithRealFontsNoLineIsTorn)
{
    const TextMeasurer measure = fontMeasurer();
    for (const int n : {1, 3, 17, 40, 120, 200}) {
        const QString value = valueOf(n);
        const QStringList lines = value.split(u'\n');
        for (double spacer = 0; spacer <= 94; spacer += 2.5) {
            const PreparedReport p = prepare(valueReport(value, spacer), measure);
            QStringList printed;
            for (const QString &piece : piecesOf(p))
                printed += piece.split(u'\n');
            ASSERT_EQ(printed, lines) << where(n, spacer).toStdString();
            ASSERT_TRUE(textsNotFitting(p, measure).empty()) << where(n, spacer).toStdString();
        }
    }
}

namespace {

// Column titles under a title of the given height, then rows (none: the
// totals only). The titles are the page header, printed under the title on
// the first page and at the top of the next ones.
Report tableReport(double titleHeight, int rows, bool titlesInAGroup)
{
    Report r;
    r.pageSize = QSizeF(100, 120);
    r.margins = QMarginsF(10, 10, 10, 10);
    Band title;
    title.height = titleHeight;
    title.addText(QRectF(0, 0, 80, 4), QStringLiteral("Поручение"));
    r.reportTitle = title;
    Band titles;
    titles.height = 8;
    titles.addText(QRectF(0, 0, 40, 8), QStringLiteral("Вагон №")).frame = Frame::all();
    titles.addText(QRectF(40, 0, 40, 8), QStringLiteral("Вес брутто")).frame = Frame::all();
    if (titlesInAGroup) {
        Group all;
        all.key = [](const Context &) { return QString(); };
        all.header = titles;
        all.repeatHeader = true;
        r.groups.push_back(all);
    } else {
        titles.keepWithNext = true;
        r.pageHeader = titles;
    }
    r.master.fields = {QStringLiteral("n")};
    for (int i = 1; i <= rows; ++i)
        r.master.rows.push_back({i});
    Band row;
    row.height = 6;
    row.addText(QRectF(0, 0, 40, 6), QStringLiteral("[n]")).frame = Frame::all();
    r.masterData = row;
    Band sums;
    sums.height = 5;
    sums.addText(QRectF(0, 0, 80, 5), QStringLiteral("Итого по поручению:"));
    r.summary = sums;
    Band footer;
    footer.height = 6;
    footer.addText(QRectF(40, 0, 30, 5), QStringLiteral("Лист [Page#]"));
    r.pageFooter = footer;
    return r;
}

} // namespace

TEST(ReportPageBreak, ColumnTitlesNeverEndAPageWithoutARowUnderThem)
{
    for (const bool inGroup : {false, true})
        for (const int rows : {0, 1, 2, 7, 30})
            for (double title = 4; title <= 94; title += 0.5) { // up to the whole room of a page
                const PreparedReport p = prepare(tableReport(title, rows, inGroup), measureLines);
                const std::string at = QStringLiteral("%1 rows, title %2 mm, titles %3")
                                           .arg(rows)
                                           .arg(title)
                                           .arg(inGroup ? "in a group" : "as the page header")
                                           .toStdString();
                int printedRows = 0;
                for (size_t i = 0; i < p.pages.size(); ++i) {
                    const PreparedPage &page = p.pages[i];
                    int titles = 0;
                    double titlesBottom = 0;
                    bool under = false;
                    for (const PreparedText &t : page.texts) {
                        if (t.text == QStringLiteral("Вагон №")) {
                            ++titles;
                            titlesBottom = t.rect.bottom();
                        }
                    }
                    for (const PreparedText &t : page.texts) {
                        const bool row = t.rect.left() == 10 && t.rect.width() == 40 && !t.text.isEmpty()
                                         && t.text != QStringLiteral("Вагон №");
                        printedRows += row ? 1 : 0;
                        if (titles > 0 && t.rect.top() >= titlesBottom - 1e-6
                            && (row || t.text.startsWith(QStringLiteral("Итого"))))
                            under = true;
                    }
                    EXPECT_LE(titles, 1) << at << ", page " << i + 1;
                    if (titles > 0) {
                        EXPECT_TRUE(under) << at << ": titles alone at the foot of page " << i + 1;
                    }
                }
                EXPECT_EQ(printedRows, rows) << at;
            }
}
