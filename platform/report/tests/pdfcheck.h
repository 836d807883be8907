#pragma once
// What tests of printed forms share: the text a PDF reader finds in a written
// PDF (pdftotext of poppler-utils), the words of prepared texts it lacks, and a
// readable list of texts that do not fit their boxes.

#include "qv/report.h"
#include "qv/reportexport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace qvtest {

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
            for (const QString &w : own)
                if (!words.contains(w) && !missing.contains(w))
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

// The form fits its boxes and reads back whole from the PDF written to pdfPath.
inline void expectPrintedWhole(const qv::report::PreparedReport &r, const std::string &name, const QString &pdfPath)
{
    ASSERT_FALSE(r.pages.empty()) << name;
    const auto problems = qv::report::textsNotFitting(r);
    EXPECT_TRUE(problems.empty()) << name << ":\n" << describe(problems).toStdString();
    QString error, text;
    ASSERT_TRUE(qv::report::exportPdf(r, pdfPath, &error)) << error.toStdString();
    ASSERT_TRUE(pdfText(pdfPath, &text, &error)) << error.toStdString();
    const QStringList missing = wordsMissing(r, text);
    EXPECT_TRUE(missing.isEmpty()) << name << ": " << listed(missing);
}

} // namespace qvtest
