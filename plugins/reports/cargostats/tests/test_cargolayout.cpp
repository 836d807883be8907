// Every report window over the demo data, at the size it opens with: nothing
// cut, nothing drawn over anything else, every grid with room for rows. Each
// window's picture is kept for a person to look at.
#include "cargostats.h"
#include "embeddedtest.h"
#include "layoutcheck.h"
#include "qvUiPrompter.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>

using namespace qvtest;

namespace {

struct Quiet : qv::UiPrompter {
    void information(QWidget *, const QString &) override {}
    void error(QWidget *, const QString &) override {}
    int exec(QDialog &) override { return 0; }
};

class CargoLayout : public EmbeddedDbTest
{
};

} // namespace

TEST_F(CargoLayout, EveryReportWindowAfterItsQuery)
{
    Quiet quiet;
    struct Case {
        const char *name;
        std::function<TfCargoReport *()> make;
    };
    const Case cases[] = {
        {"report-customs-list", [&] { return new TfSudnoSpisokDT(&quiet); }},
        {"report-customs-list-by-shipper", [&] { return new TfSudnoSpisokDT1(&quiet); }},
        {"report-vessel-shipment", [&] { return new TfSudnoOtprav(&quiet); }},
        {"report-wagon-sheet", [&] { return new TfSudnoVagon(&quiet); }},
        {"report-stowage", [&] { return new TfSudnoRazmeshenie(&quiet); }},
        {"report-declaration-balance", [&] { return new TfBalansGTD(&quiet); }},
        {"report-arrivals", [&] { return new TfPaPostupleniePoluch(&quiet); }},
        {"report-stock-on-date", [&] { return new TfPaOstatokDate(&quiet); }},
        {"report-vessel-loading", [&] { return new TfPogrugenSuda(&quiet); }},
        {"report-stock-by-shipper", [&] { return new TfNalichiePoOtpravitBGK(&quiet); }},
        {"report-stock-by-shipper-term", [&] { return new TfNalichieOtpravitSrok(&quiet); }},
        {"report-stock", [&] { return new TfNalichie(&quiet); }},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TfCargoReport> w(c.make());
        // The reports that need a vessel or a period say so and show no rows;
        // the others fill their grids from the demo data.
        w->setNavigator(nav.get());
        w->btZapros->click();
        const QStringList problems = qv::testing::checkWindowAtOpeningSize(w.get(), QString::fromLatin1(c.name));
        EXPECT_TRUE(problems.isEmpty()) << c.name << ":\n" << problems.join(QLatin1Char('\n')).toStdString();
    }
}
