// The faces the forms name print in the installed metric-compatible faces, a
// value too wide for its box is set smaller with the real metrics, and what is
// laid out is what a PDF reader finds in the written file.
#include "pdfcheck.h"
#include "qv/reportexport.h"

#include <QFontInfo>
#include <QFontMetricsF>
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

TEST(PrintFonts, WrappedTextsTakeTheLinesThePainterDraws)
{
    // The measurer wraps words itself; the painter wraps through a text layout.
    // Both must come to the same lines, or a text measured to fit is cut.
    const struct
    {
        const char *text;
        double widthMm;
    } cases[] = {
        {"Повреждение/отсутствие пластины вилочного кармана", 30},
        {"It is hereby certified that the quality of goods mentioned in this", 40},
        {"Gross weight                 Net weight", 30},
        {"METALL-EXPORT LLC, 12 Portovaya str., Ostralevsk, 123456", 25},
        {"10702030/011226/0012345 10702030/151126/0011020", 20},
        {"one\ntwo three four five six", 15},
        {"short", 50},
    };
    const TextMeasurer measure = fontMeasurer();
    for (const auto &c : cases)
        for (const char *face : {"Arial", "Tahoma", "Times New Roman"}) {
            QFont drawn = printFont(font(face, 9));
            drawn.setPixelSize(int(std::lround(9 * 0.3528 * 300 / 25.4)));
            const QFontMetricsF fm(drawn);
            const double px = 300 / 25.4;
            const QRectF painted = fm.boundingRect(QRectF(0, 0, c.widthMm * px, 1e6), Qt::TextWordWrap,
                                                   QString::fromUtf8(c.text));
            const QSizeF measured = measure.size(QString::fromUtf8(c.text), font(face, 9), c.widthMm, true);
            // The same lines (the measurer adds 0.6 mm of air under the last), never
            // less than the painter needs.
            EXPECT_NEAR(measured.height() - 0.6, painted.height() / px, 0.15) << c.text << " in " << face;
            EXPECT_GE(measured.height() - 0.6 + 0.01, painted.height() / px) << c.text << " in " << face;
            EXPECT_LE(painted.width() / px, std::max(c.widthMm, measured.width()) + 0.05) << c.text << " in " << face;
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
    EXPECT_LT(p.pages[0].texts[0].font.pointSizeF(), 9);
    EXPECT_LT(p.pages[0].texts[1].font.pointSizeF(), 9);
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
