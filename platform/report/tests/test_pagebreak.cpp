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
// last line, as the real layout has. A word longer than a line goes to a line
// of its own and fills line after line; its tail shares its last line with the
// words after it, as the real layout sets it.
constexpr double kCharMm = 2, kLineMm = 4;
double measureLines(const QString &text, const QFont &, double widthMm, bool wrap)
{
    const int perLine = std::max(1, int(widthMm / kCharMm));
    int lines = 0;
    for (const QString &line : text.split(u'\n')) {
        int used = 0, count = 1;
        if (wrap)
            for (const QString &word : line.split(u' ', Qt::SkipEmptyParts)) {
                const int size = int(word.size());
                const int need = used == 0 ? size : used + 1 + size;
                if (size > perLine) {
                    if (used > 0)
                        ++count;
                    count += (size - 1) / perLine;
                    used = size - (size - 1) / perLine * perLine;
                } else if (used > 0 && need > perLine) {
                    ++count;
                    used = size;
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

// Coil and heat numbers pasted without a blank: chars characters.
QString runOf(int chars)
{
    QString run;
    for (int i = 1; run.size() < chars; ++i)
        run += QStringLiteral("C%1H%2;").arg(i, 4, 10, QLatin1Char('0')).arg(7000 + i);
    return run.left(chars);
}

QString withoutBlanks(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

// A run alone, after a word on its line with words after its tail, and between
// lines of the value.
QStringList valuesAround(const QString &run)
{
    return {run, QStringLiteral("Shipper: ") + run + QStringLiteral(" STEEL COILS"),
            valueOf(3) + u'\n' + run + u'\n' + valueOf(2)};
}

// Nothing but the page footer reaches into the page footer (from 104 mm down).
bool noneOverTheFoot(const PreparedReport &p)
{
    for (const PreparedPage &page : p.pages)
        for (const PreparedText &t : page.texts)
            if (!t.text.startsWith(QStringLiteral("Лист")) && t.rect.bottom() > 104 + 1e-6)
                return false;
    return true;
}

} // namespace

// A run without blanks taller than a page breaks between the lines it wraps
// into: every character printed once, in order, each piece as the whole value
// sets it, nothing past the page's foot. A page holds 23 lines of 30 characters.
TEST(ReportPageBreak, ARunWithoutBlanksTallerThanAPageBreaksBetweenItsLines)
{
    for (const int chars : {24 * 30, 24 * 30 + 7, 46 * 30 + 1, 58 * 30 + 11, 92 * 30 + 29, 115 * 30})
        for (const QString &value : valuesAround(runOf(chars)))
            for (double spacer = 0; spacer <= 94; spacer += 1) {
                const std::string at = QStringLiteral("%1 characters in a value of %2 after %3 mm")
                                           .arg(chars)
                                           .arg(value.size())
                                           .arg(spacer)
                                           .toStdString();
                const PreparedReport p = prepare(valueReport(value, spacer), measureLines);
                const std::vector<QString> pieces = piecesOf(p);
                QString printed;
                int from = 0;
                for (const QString &piece : pieces) {
                    ASSERT_FALSE(piece.startsWith(u'\n') || piece.endsWith(u'\n')) << at;
                    const int where = int(value.indexOf(piece, from));
                    ASSERT_GE(where, 0) << at;
                    // As many lines alone as it took in the whole value.
                    const double before = where == 0 ? 0 : measureLines(value.left(where).trimmed(), QFont(), 60, true);
                    const double upTo = measureLines(value.left(where + int(piece.size())), QFont(), 60, true);
                    ASSERT_DOUBLE_EQ(measureLines(piece, QFont(), 60, true), upTo - before) << at;
                    from = where + int(piece.size());
                    printed += piece;
                }
                ASSERT_EQ(withoutBlanks(printed), withoutBlanks(value)) << at;
                ASSERT_GE(p.pages.size(), size_t((chars + 23 * 30 - 1) / (23 * 30))) << at;
                ASSERT_TRUE(textsNotFitting(p, measureLines).empty()) << at;
                ASSERT_TRUE(noneOverTheFoot(p)) << at;
            }
}

// A run a page can hold is never cut: it goes on whole to the next page.
TEST(ReportPageBreak, ARunAPageHoldsGoesOnWhole)
{
    for (const int chars : {31, 10 * 30, 23 * 30})
        for (const QString &value : valuesAround(runOf(chars)))
            for (double spacer = 0; spacer <= 94; spacer += 1) {
                const std::string at =
                    QStringLiteral("%1 characters after %2 mm").arg(chars).arg(spacer).toStdString();
                const PreparedReport p = prepare(valueReport(value, spacer), measureLines);
                bool whole = false;
                QString printed;
                for (const QString &piece : piecesOf(p)) {
                    whole = whole || piece.contains(runOf(chars));
                    printed += piece;
                }
                ASSERT_TRUE(whole) << at;
                ASSERT_EQ(withoutBlanks(printed), withoutBlanks(value)) << at;
            }
}

// With the real faces: 700 coil numbers pasted without a blank (8,400
// characters) print whole over the pages they need, none past the foot.
TEST(ReportPageBreak, WithRealFontsARunWithoutBlanksPrintsWhole)
{
    const TextMeasurer measure = fontMeasurer();
    QString run;
    for (int i = 1; i <= 700; ++i)
        run += QStringLiteral("C%1H%2").arg(i, 4, 10, QLatin1Char('0')).arg(70000 + i, 6, 10, QLatin1Char('0'));
    ASSERT_EQ(run.size(), 8400);
    for (const QString &value : valuesAround(run))
        for (double spacer = 0; spacer <= 94; spacer += 4.5) {
            const std::string at = QStringLiteral("a value of %1 after %2 mm").arg(value.size()).arg(spacer).toStdString();
            const PreparedReport p = prepare(valueReport(value, spacer), measure);
            QString printed;
            for (const QString &piece : piecesOf(p))
                printed += piece;
            ASSERT_EQ(withoutBlanks(printed), withoutBlanks(value)) << at;
            ASSERT_TRUE(textsNotFitting(p, measure).empty()) << at;
            ASSERT_TRUE(noneOverTheFoot(p)) << at;
        }
}

namespace {

// Coil and heat numbers joined by "/" and ";" as clerks paste them, about 1.3
// pages of the value box; long: every tenth token longer than a line.
QString tokenRun(const QString &coil, const QString &heat, bool longTokens)
{
    QString run;
    for (int i = 1; run.size() < 1500; ++i) {
        run += QStringLiteral("%1%2/%3%4;").arg(coil).arg(400 + i).arg(heat).arg(7000 + i);
        if (longTokens && i % 10 == 0)
            run += QStringLiteral("W") + QString::number(i).repeated(60) + QStringLiteral("/");
    }
    return run;
}

// The token (between "/", ";" and blanks) that holds position at, as [from, to).
std::pair<int, int> tokenAt(const QString &s, int at)
{
    const auto joint = [](QChar c) { return c == u'/' || c == u';' || c.isSpace(); };
    int from = at, to = at;
    while (from > 0 && !joint(s[from - 1]))
        --from;
    while (to < s.size() && !joint(s[to]))
        ++to;
    return {from, std::min<int>(int(s.size()), to + 1)};
}

} // namespace

// With the real faces, a run of tokens taller than a page breaks where one of
// the lines the whole value wraps into ends, at every millimetre of the first
// page's room: no number torn at a foot unless it alone is wider than a line,
// and every character printed once, in order.
TEST(ReportPageBreak, WithRealFontsARunOfTokensBreaksWhereALineOfTheValueEnds)
{
    const TextMeasurer measure = fontMeasurer();
    const double width = 61 - 2 * kTextPadding;
    const struct
    {
        const char *name;
        QString run;
    } runs[] = {
        {"Latin", tokenRun(QStringLiteral("COIL"), QStringLiteral("HEAT"), false)},
        {"Cyrillic", tokenRun(QStringLiteral("КАТУШКА"), QStringLiteral("ПЛАВКА"), false)},
        {"Latin with tokens longer than a line", tokenRun(QStringLiteral("COIL"), QStringLiteral("HEAT"), true)},
        {"Cyrillic with tokens longer than a line", tokenRun(QStringLiteral("КАТУШКА"), QStringLiteral("ПЛАВКА"), true)},
    };
    int pageEnds = 0, insideLongTokens = 0;
    for (const auto &r : runs)
        for (const QString &value : valuesAround(r.run))
            for (double spacer = 0; spacer <= 94; spacer += 1) {
                const std::string at =
                    QStringLiteral("%1, a value of %2 after %3 mm").arg(r.name).arg(value.size()).arg(spacer).toStdString();
                const PreparedReport p = prepare(valueReport(value, spacer), measure);
                QFont font;
                std::vector<QString> pieces;
                for (const PreparedPage &page : p.pages)
                    for (const PreparedText &t : page.texts)
                        if (std::abs(t.rect.left() - (10 + kValueLeft)) < 1e-6 && !t.text.isEmpty()) {
                            pieces.push_back(t.text);
                            font = t.font;
                        }
                ASSERT_GE(pieces.size(), 2u) << at;
                const std::vector<int> lineStarts = measure.lineStarts(value, font, width);
                int from = 0;
                for (size_t k = 0; k < pieces.size(); ++k) {
                    while (from < value.size() && value[from].isSpace())
                        ++from;
                    // Once, in order: each piece is the value's next characters.
                    ASSERT_EQ(value.mid(from, pieces[k].size()), pieces[k]) << at << ", piece " << k + 1;
                    from += int(pieces[k].size());
                    if (k + 1 == pieces.size())
                        break;
                    int next = from;
                    while (next < value.size() && value[next].isSpace())
                        ++next;
                    ++pageEnds;
                    ASSERT_NE(std::find(lineStarts.begin(), lineStarts.end(), next), lineStarts.end())
                        << at << ": page " << k + 1 << " ends inside a line, before \""
                        << value.mid(next, 12).toStdString() << "\"";
                    const auto [tokenFrom, tokenTo] = tokenAt(value, next);
                    if (tokenFrom != next) {
                        const QString token = value.mid(tokenFrom, tokenTo - tokenFrom);
                        ASSERT_GT(measure.height(token, font, width, true), measure.height(QStringLiteral("W"), font, width, true))
                            << at << ": \"" << token.toStdString() << "\" torn at page " << k + 1;
                        ++insideLongTokens;
                    }
                }
                ASSERT_EQ(from, value.size()) << at;
                ASSERT_TRUE(textsNotFitting(p, measure).empty()) << at;
                ASSERT_TRUE(noneOverTheFoot(p)) << at;
            }
    // The sweep reached the foot inside the runs and inside tokens longer than a line.
    EXPECT_GT(pageEnds, 1000);
    EXPECT_GT(insideLongTokens, 0);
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
