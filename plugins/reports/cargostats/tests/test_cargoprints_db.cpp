// The printed forms of the cargo reports over the demo data, played as a user
// plays the windows, laid out with the installed fonts: each text fits its box
// and each word of each value is found whole in the text of the written PDF.
#include "cargostats.h"
#include "embeddedtest.h"
#include "pdfcheck.h"
#include "qv/reportexport.h"
#include "qvUiPrompter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace qvtest;

namespace {

class QuietPrompter : public qv::UiPrompter
{
public:
    QStringList messages;
    void error(QWidget *, const QString &text) override { messages << text; }
    void information(QWidget *, const QString &text) override { messages << text; }
    int exec(QDialog &) override { return QDialog::Accepted; }
    bool openFile(const QString &) override { return true; }
};

class CargoPrints : public EmbeddedDbTest
{
protected:

    // Every call of the demo that has load orders, as the vessel picker hands it.
    QList<QByteArray> vessels()
    {
        QList<QByteArray> out;
        qv::ClientDataSet ids;
        EXPECT_TRUE(ids.loadPacket(nav->list(QStringLiteral(
            "select distinct arrival_code from frwd.dbo.expLoadOrder where arrival_code is not null order by arrival_code"))));
        for (ids.first(); !ids.eof(); ids.next())
            out << nav->list(QStringLiteral("select arrival_id, vehicle_rname, vehicle_ename, arive_date, sailing_date "
                                            "from frwd.dbo.vdspVesselArrival where arrival_id = %1")
                                 .arg(ids.value(0).toInt()));
        return out;
    }

    void check(const qv::report::PreparedReport &r, const std::string &name)
    {
        expectPrintedWhole(r, name, dir.filePath(QStringLiteral("report.pdf")));
    }

    QuietPrompter prompter;
    QTemporaryDir dir;
};

} // namespace

TEST_F(CargoPrints, VesselShipment)
{
    const QList<QByteArray> calls = vessels();
    ASSERT_FALSE(calls.isEmpty());
    int printed = 0;
    for (const QByteArray &call : calls) {
        TfSudnoOtprav w(&prompter);
        w.setNavigator(nav.get());
        w.preview = [&](const qv::report::PreparedReport &r) {
            ++printed;
            check(r, "shipment " + std::to_string(printed));
        };
        nav->pickPacket = call;
        w.btSudno->click();
        w.pc->setCurrentIndex(0);
        w.btPrint->click();
    }
    EXPECT_GT(printed, 0);
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CargoPrints, WagonSheetDeclarationLists)
{
    const QList<QByteArray> calls = vessels();
    int printed = 0;
    for (const QByteArray &call : calls) {
        TfSudnoVagon w(&prompter);
        w.setNavigator(nav.get());
        QString name;
        w.preview = [&](const qv::report::PreparedReport &r) {
            ++printed;
            check(r, name.toStdString() + " " + std::to_string(printed));
        };
        nav->pickPacket = call;
        w.btSudno->click();
        for (QAction *a : {w.rDtKon, w.rKonDt, w.N2}) {
            name = a->text();
            a->trigger();
        }
    }
    EXPECT_GT(printed, 0);
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CargoPrints, DeclarationBalanceByActsAndByDocument)
{
    qv::ClientDataSet decls;
    ASSERT_TRUE(decls.loadPacket(nav->list(
        QStringLiteral("select cstmDeclDoc_id from frwd.dbo.vcstmDeclDoc order by cstmDeclDoc_id"))));
    int printed = 0;
    for (decls.first(); !decls.eof(); decls.next()) {
        TfBalansGTD w(&prompter);
        w.setNavigator(nav.get());
        w.preview = [&](const qv::report::PreparedReport &r) {
            ++printed;
            check(r, "balance " + std::to_string(printed));
        };
        nav->pickPacket = nav->list(QStringLiteral("select cstmDeclDoc_id, cstmDocType_code, cstmDocNumber "
                                                   "from frwd.dbo.vcstmDeclDoc where cstmDeclDoc_id = %1")
                                        .arg(decls.value(0).toInt()));
        w.dtStart->clear();
        w.btDecl->click();
        w.printBalance(true);
        w.printBalance(false);
    }
    EXPECT_GT(printed, 0);
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(QLatin1Char('\n')).toStdString();
}
