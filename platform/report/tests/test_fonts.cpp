// The faces the forms name print in the installed metric-compatible faces, a
// value too wide for its box is set smaller with the real metrics, and what is
// laid out is what a PDF reader finds in the written file.
#include "pdfcheck.h"
#include "qv/reportexport.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::report;

namespace {

QFont font(const char *family, double pt, bool bold = false)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

} // namespace

TEST(PrintFonts, FormFacesMapToInstalledMetricCompatibleFaces)
{
    const struct
    {
        const char *asked;
        const char *prints;
        double digitsMm; // "0123456789" at 10 pt: the asked face's advance widths
    } cases[] = {
        {"Arial", "Liberation Sans", 19.62},        // 0.556 em a digit
        {"Times New Roman", "Liberation Serif", 17.64}, // 0.5 em
        {"Courier New", "Liberation Mono", 21.17},  // 0.6 em
        {"Tahoma", "Tahoma", 19.26},                // 0.546 em
        {"MS Sans Serif", "Tahoma", 19.26},
    };
    const TextMeasurer measure = fontMeasurer();
    ASSERT_TRUE(measure.knowsWidths());
    for (const auto &c : cases) {
        const QFont f = printFont(font(c.asked, 10));
        EXPECT_EQ(QFontInfo(f).family(), QString::fromLatin1(c.prints)) << c.asked << ": is the font package installed?";
        // Sizes are set in whole dots at 300 dpi: within 1 %.
        EXPECT_NEAR(measure.size(QStringLiteral("0123456789"), font(c.asked, 10), 1000, false).width(), c.digitsMm,
                    c.digitsMm * 0.01)
            << c.asked;
    }
    EXPECT_EQ(printFamily(QStringLiteral("DejaVu Sans")), QString());
}

TEST(PrintFonts, WhatIsMeasuredIsWhatThePainterDraws)
{
    // Each text in a box exactly as wide as its measured need allows: the painter
    // draws it in the lines measured, every line inside the box.
    const struct
    {
        const char *text;
        double widthMm;
        double pt;
        bool wrap;
    } cases[] = {
        {"Повреждение/отсутствие пластины вилочного кармана", 30, 9, true},
        {"It is hereby certified that the quality of goods mentioned in this", 40, 9, true},
        {"Gross weight                 Net weight", 30, 9, true},
        {"METALL-EXPORT LLC, 12 Portovaya str., Ostralevsk, 123456", 25, 9, true},
        {"10702030/011226/0012345 10702030/151126/0011020", 20, 9, true},
        {"one\ntwo three four five six", 15, 9, true},
        {"short", 50, 9, true},
        // Totals the layout once measured as fitting and the painter then broke.
        {"4 294 967 294", 19, 8.5, true},
        {"68 172.064", 14, 8, true},
        {"4 294 967 294", 19, 8.5, false},
        {"ЩЁЖ12345678901234567890ЩЁЖ", 20, 9, true}, // one word longer than its line
    };
    const TextMeasurer measure = fontMeasurer();
    for (const char *face : {"Arial", "Tahoma", "Times New Roman"}) {
        PreparedPage page;
        page.size = QSizeF(210, 297);
        double y = 0;
        for (const auto &c : cases) {
            const QSizeF need = measure.size(QString::fromUtf8(c.text), font(face, c.pt), c.widthMm, c.wrap);
            PreparedText t;
            t.text = QString::fromUtf8(c.text);
            t.font = font(face, c.pt);
            t.align = Qt::AlignRight | Qt::AlignTop;
            t.wordWrap = c.wrap;
            t.rect = QRectF(0, y, std::max(c.widthMm, need.width()) + 2 * kTextPadding, need.height() - 0.6);
            page.texts.push_back(t);
            y += need.height() + 1;
        }
        QImage image(int(210 * 300 / 25.4), int(297 * 300 / 25.4), QImage::Format_RGB32);
        std::vector<DrawnText> drawn;
        {
            QPainter painter(&image);
            renderPage(painter, page, 300 / 25.4, &drawn);
        }
        PreparedReport r;
        r.pages.push_back(page);
        const QStringList problems = qvtest::drawnProblems(r, drawn);
        EXPECT_TRUE(problems.isEmpty()) << face << ":\n" << problems.join('\n').toStdString();
        for (const DrawnText &d : drawn)
            if (d.text.startsWith(QStringLiteral("4 294")) || d.text.startsWith(QStringLiteral("68 172")))
                EXPECT_TRUE(d.text == QStringLiteral("4 294 967 294") || d.text == QStringLiteral("68 172.064"))
                    << face << ": drawn as \"" << d.text.toStdString() << "\"";
    }
}

TEST(PrintFonts, AValueWiderThanItsColumnIsSetSmallerAndPrintsWhole)
{
    // The 40 mm "№ ДТ" column of the load order and a label with its value.
    Report r;
    r.name = QStringLiteral("Проверка");
    Band b;
    b.height = 40;
    b.addText(QRectF(0, 0, 40, 5), QStringLiteral("10702030/011226/0012345"), font("Arial", 9));
    b.addText(QRectF(0, 6, 8, 5), QStringLiteral("30480"), font("Arial", 9, true)).wordWrap = false;
    b.addText(QRectF(0, 12, 60, 9), QStringLiteral("Повреждение/отсутствие пластины вилочного кармана"), font("Tahoma", 10));
    b.addRuns(QRectF(0, 22, 60, 5),
              {{QStringLiteral("Масса порожнего, кг "), font("Arial", 9)}, {QStringLiteral("2180"), font("Arial", 9, true)}});
    r.reportTitle = b;
    const PreparedReport p = prepare(r);
    ASSERT_EQ(p.pages.size(), 1u);
    const std::vector<FitProblem> problems = textsNotFitting(p);
    EXPECT_TRUE(problems.empty()) << qvtest::describe(problems).toStdString();
    // A little too wide: a little smaller.
    EXPECT_LT(p.pages[0].texts[0].font.pointSizeF(), 9);
    EXPECT_GE(p.pages[0].texts[0].font.pointSizeF(), 9 * kShrinkLimit);
    // One word far too wide: smaller still, rather than broken, never below the least size.
    EXPECT_LT(p.pages[0].texts[1].font.pointSizeF(), 9 * kShrinkLimit);
    EXPECT_GE(p.pages[0].texts[1].font.pointSizeF(), kMinPointSize);
    EXPECT_DOUBLE_EQ(p.pages[0].texts[1].rect.height(), 5);
    EXPECT_EQ(p.pages[0].texts[2].font.pointSizeF(), 10); // two lines: wrapped, not smaller

    // The same texts in the sizes the form asked for do not fit: the check can fail.
    PreparedReport asked = p;
    for (size_t i = 0; i < b.texts.size(); ++i)
        asked.pages[0].texts[i].font = b.texts[i].font;
    EXPECT_EQ(textsNotFitting(asked).size(), 2u);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("check.pdf"));
    QString error;
    ASSERT_TRUE(exportPdf(p, pdf, &error)) << error.toStdString();
    QString text;
    ASSERT_TRUE(qvtest::pdfText(pdf, &text, &error)) << error.toStdString();
    EXPECT_EQ(qvtest::wordsMissing(p, text), QStringList()) << text.toStdString();
}
