#pragma once
// What tests of printed forms share: the text a PDF reader finds in a written
// PDF (pdftotext of poppler-utils), the words of prepared texts it lacks, and a
// readable list of texts that do not fit their boxes.

#include "qv/report.h"
#include "qv/reportexport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QRectF>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace qvtest {

// Every text the prepared pages hold, page by page, empty ones left out.
inline QStringList preparedTexts(const qv::report::PreparedReport &r)
{
    QStringList out;
    for (const auto &p : r.pages)
        for (const auto &t : p.texts)
            if (!t.text.isEmpty())
                out << t.text;
    return out;
}

// The PDF's text in reading order; false with *error when pdftotext is missing
// or fails.
inline bool pdfText(const QString &pdfPath, QString *text, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")});
    if (!p.waitForStarted(10000)) {
        *error = QStringLiteral("pdftotext could not be started (poppler-utils, scripts/packages.txt)");
        return false;
    }
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    *text = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

// Every word (blank-separated) of every prepared text that the PDF's text does
// not hold as a word of its own: a digit or a letter cut off shows here. A
// letter-spaced title ("P A C K I N G") reads back as one word, and a word
// broken after a hyphen ("Грузоот-" / "правитель") as the joined word; both
// count whole when the text is found without its blanks (and hyphens).
inline QStringList wordsMissing(const qv::report::PreparedReport &report, const QString &pdf)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList found = pdf.split(blanks, Qt::SkipEmptyParts);
    const QSet<QString> words(found.begin(), found.end());
    const QString compact = found.join(QString()).remove(QLatin1Char('-'));
    QStringList missing;
    for (const auto &page : report.pages)
        for (const auto &t : page.texts) {
            const QStringList own = t.text.split(blanks, Qt::SkipEmptyParts);
            if (own.size() > 1 && compact.contains(own.join(QString()).remove(QLatin1Char('-'))))
                continue;
            // A word longer than its line is broken inside it: found in the joined text.
            for (const QString &w : own)
                if (!words.contains(w) && !compact.contains(QString(w).remove(QLatin1Char('-'))) && !missing.contains(w))
                    missing << w;
        }
    return missing;
}

inline std::string listed(const QStringList &words) { return words.join(QStringLiteral(" | ")).toStdString(); }

inline QString describe(const std::vector<qv::report::FitProblem> &problems)
{
    QStringList out;
    for (const auto &p : problems)
        out << QStringLiteral("page %1: \"%2\" needs %3 x %4 mm in %5 x %6 mm")
                   .arg(p.page + 1)
                   .arg(p.text)
                   .arg(p.needs.width(), 0, 'f', 1)
                   .arg(p.needs.height(), 0, 'f', 1)
                   .arg(p.rect.width(), 0, 'f', 1)
                   .arg(p.rect.height(), 0, 'f', 1);
    return out.join(QLatin1Char('\n'));
}

// A word of the PDF with its box, as a PDF reader finds it (pdftotext -bbox),
// in millimetres on its page.
struct PdfWord
{
    int page = 0;
    QString text;
    QRectF box;
};

inline bool pdfWords(const QString &pdfPath, std::vector<PdfWord> *words, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath,
                                          QStringLiteral("-")});
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QStringLiteral("pdftotext -bbox failed");
        return false;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    const double mm = 25.4 / 72;
    int page = -1;
    for (auto m = tag.globalMatch(out); m.hasNext();) {
        const auto w = m.next();
        if (w.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = w.captured(5);
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        const double x0 = w.captured(1).toDouble() * mm, y0 = w.captured(2).toDouble() * mm;
        const double x1 = w.captured(3).toDouble() * mm, y1 = w.captured(4).toDouble() * mm;
        words->push_back({page, text, QRectF(QPointF(x0, y0), QPointF(x1, y1))});
    }
    return true;
}

// What the painter drew, line by line, against the prepared pages: each line's
// box inside its cell (less the padding at the sides), no line set smaller than
// the least size, and the lines, read one after the other, give the prepared
// texts whole (a box that cuts ends its text with "…").
inline QStringList drawnProblems(const qv::report::PreparedReport &r, const std::vector<qv::report::DrawnText> &drawn)
{
    constexpr double tolerance = 0.05; // mm
    QStringList out;
    for (const auto &d : drawn) {
        const QRectF room = d.cell.adjusted(qv::report::kTextPadding, 0, -qv::report::kTextPadding, 0);
        if (d.box.left() < room.left() - tolerance || d.box.right() > room.right() + tolerance
            || d.box.top() < room.top() - tolerance || d.box.bottom() > room.bottom() + tolerance)
            out << QStringLiteral("page %1: \"%2\" drawn at %3,%4 %5 x %6 mm, outside its cell %7,%8 %9 x %10 mm")
                       .arg(d.page + 1).arg(d.text)
                       .arg(d.box.x(), 0, 'f', 2).arg(d.box.y(), 0, 'f', 2).arg(d.box.width(), 0, 'f', 2)
                       .arg(d.box.height(), 0, 'f', 2).arg(d.cell.x(), 0, 'f', 2).arg(d.cell.y(), 0, 'f', 2)
                       .arg(d.cell.width(), 0, 'f', 2).arg(d.cell.height(), 0, 'f', 2);
        if (d.pointSize < qv::report::kMinPointSize - 1e-9)
            out << QStringLiteral("page %1: \"%2\" set in %3 pt").arg(d.page + 1).arg(d.text).arg(d.pointSize);
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (size_t p = 0; p < r.pages.size(); ++p) {
        QString prepared, painted;
        for (const auto &t : r.pages[p].texts)
            prepared += QString(t.text).remove(blanks);
        for (const auto &d : drawn)
            if (d.page == int(p))
                painted += QString(d.text).remove(blanks);
        if (prepared != painted)
            out << QStringLiteral("page %1: the lines drawn do not give the texts prepared:\n  %2\n  %3")
                       .arg(p + 1).arg(prepared, painted);
    }
    return out;
}

// The words a PDF reader finds in the written file against the prepared
// cells: each lies inside a cell of its page, and none is lower than text of
// the least size can be (every face here is taller than its size).
inline QStringList pdfWordProblems(const qv::report::PreparedReport &r, const std::vector<PdfWord> &words)
{
    constexpr double tolerance = 0.3; // mm: the reader's boxes are rounded
    const double least = qv::report::kMinPointSize * 25.4 / 72;
    QStringList out;
    for (const PdfWord &w : words) {
        bool inside = false;
        if (w.page >= 0 && size_t(w.page) < r.pages.size())
            for (const auto &t : r.pages[size_t(w.page)].texts)
                if (w.box.left() >= t.rect.left() - tolerance && w.box.right() <= t.rect.right() + tolerance
                    && w.box.center().y() >= t.rect.top() && w.box.center().y() <= t.rect.bottom()) {
                    inside = true;
                    break;
                }
        if (!inside)
            out << QStringLiteral("page %1: \"%2\" at %3,%4 mm lies in no cell").arg(w.page + 1).arg(w.text)
                       .arg(w.box.x(), 0, 'f', 1).arg(w.box.y(), 0, 'f', 1);
        if (w.box.height() < least - 1e-6)
            out << QStringLiteral("page %1: \"%2\" only %3 mm high").arg(w.page + 1).arg(w.text).arg(w.box.height(), 0, 'f', 2);
    }
    return out;
}

// The form fits its boxes, is drawn inside them in readable sizes and reads
// back whole from the PDF written to pdfPath.
inline void expectPrintedWhole(const qv::report::PreparedReport &r, const std::string &name, const QString &pdfPath)
{
    ASSERT_FALSE(r.pages.empty()) << name;
    const auto problems = qv::report::textsNotFitting(r);
    EXPECT_TRUE(problems.empty()) << name << ":\n" << describe(problems).toStdString();
    QString error, text;
    std::vector<qv::report::DrawnText> drawn;
    ASSERT_TRUE(qv::report::exportPdf(r, pdfPath, &error, &drawn)) << error.toStdString();
    const QStringList painted = drawnProblems(r, drawn);
    EXPECT_TRUE(painted.isEmpty()) << name << ":\n" << painted.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(pdfText(pdfPath, &text, &error)) << error.toStdString();
    const QStringList missing = wordsMissing(r, text);
    EXPECT_TRUE(missing.isEmpty()) << name << ": " << listed(missing);
    std::vector<PdfWord> words;
    ASSERT_TRUE(pdfWords(pdfPath, &words, &error)) << error.toStdString();
    const QStringList placed = pdfWordProblems(r, words);
    EXPECT_TRUE(placed.isEmpty()) << name << ":\n" << placed.join(QLatin1Char('\n')).toStdString();
}

} // namespace qvtest
