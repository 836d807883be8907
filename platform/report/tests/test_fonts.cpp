// The faces the forms name print in the installed metric-compatible faces, a
// value too wide for its box is set smaller with the real metrics, and what is
// laid out is what a PDF reader finds in the written file.
#include "pdfcheck.h"
#include "qv/reportexport.h"

#include <QFontInfo>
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
