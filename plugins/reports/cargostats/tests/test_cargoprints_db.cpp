// The printed forms of the cargo reports over the demo data, played as a user
// plays the windows, laid out with the installed fonts: each text fits its box
// and each word of each value is found whole in the text of the written PDF.
#include "cargologic.h"
#include "cargoprints.h"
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

// Keeps the texts of errors and information messages instead of showing them, and accepts every
// dialog at once. openFile reports success without calling its callback.
class QuietPrompter : public qv::UiPrompter
{
public:
    QStringList messages;
    void error(QWidget *, const QString &text) override { messages << text; }
    void information(QWidget *, const QString &text) override { messages << text; }
    int exec(QDialog &) override { return QDialog::Accepted; }
    bool openFile(const QString &, std::function<void()>) override { return true; }
};

class CargoPrints : public EmbeddedDbTest
{
protected:

    // Every call of the demo that has load orders, as the vessel picker hands it.
    QList<QByteArray> vessels()
    {
        // One arrival packet per distinct arrival code that has load orders, taken in code order.
        // EXPECT rather than ASSERT lets a failed load return a shorter list, so the caller's
        // emptiness check decides.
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

    // Every check writes to the same report.pdf path inside the fixture's temporary directory.
    void check(const qv::report::PreparedReport &r, const std::string &name)
    {
        expectPrintedWhole(r, name, dir.filePath(QStringLiteral("report.pdf")));
    }

    QuietPrompter prompter;
    QTemporaryDir dir;
};

} // namespace

// A fresh window per call keeps state from leaking between vessels. pickPacket must be set before
// the vessel button is clicked so the picker hands over that call, and page 0 is chosen before
// printing.
TEST_F(CargoPrints, VesselShipment)
{
    const QList<QByteArray> calls = vessels();
    ASSERT_FALSE(calls.isEmpty());
    int printed = 0;
    for (const QByteArray &call : calls) {
        TfSudnoOtprav w(&prompter);
        w.setNavigator(nav.get());
        // The preview hook counts each print and numbers the check, so a failure names which print
        // it was.
        w.preview = [&](const qv::report::PreparedReport &r) {
            ++printed;
            check(r, "shipment " + std::to_string(printed));
        };
        nav->pickPacket = call;
        w.btSudno->click();
        w.pc->setCurrentIndex(0);
        w.btPrint->click();
    }
    // At least one print must have reached the preview, and the navigator must have recorded no
    // errors.
    EXPECT_GT(printed, 0);
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(QLatin1Char('\n')).toStdString();
}

// Each call triggers the same three print actions. No emptiness assert is made here; the printed
// count is checked after the loop.
TEST_F(CargoPrints, WagonSheetDeclarationLists)
{
    const QList<QByteArray> calls = vessels();
    int printed = 0;
    for (const QByteArray &call : calls) {
        TfSudnoVagon w(&prompter);
        w.setNavigator(nav.get());
        QString name;
        // The lambda captures name by reference, and name is set from the action's text before
        // each trigger, so each check carries the label of the print that made it.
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

// Visits every declaration document in id order. Each one gets its own window, and the picker is
// given a packet containing just that document.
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
        // dtStart is cleared before the declaration is picked. Both printBalance variants then run
        // against the same pick.
        w.dtStart->clear();
        w.btDecl->click();
        w.printBalance(true);
        w.printBalance(false);
    }
    EXPECT_GT(printed, 0);
    EXPECT_TRUE(nav->errors.isEmpty()) << nav->errors.join(QLatin1Char('\n')).toStdString();
}

namespace {

// Repeats the Cyrillic filler after start until the text reaches size, then cuts it to exactly
// size characters. A start longer than size is simply truncated.
QString longest(const QString &start, int size)
{
    QString s = start;
    const QString filler = QStringLiteral(" ЩЁЖ ШИРОКОЕ ЗНАЧЕНИЕ");
    while (s.size() < size)
        s += filler;
    return s.left(size);
}

// Same rebuilding as the other file's helper. Values are positional, and the ASSERT leaves only
// this helper.
void fill(qv::ClientDataSet &ds, const QList<qv::Field> &fields, const std::vector<QVariantList> &rows)
{
    ds.close();
    ASSERT_TRUE(ds.createDataSet(fields));
    for (const QVariantList &r : rows) {
        ds.append();
        for (int i = 0; i < r.size(); ++i)
            ds.setValue(i, r[i]);
        ds.post();
    }
}

// Shorthands for string, float and integer fields, with names given as UTF-8.
qv::Field text(const char *name, int size) { return qv::Field(QString::fromUtf8(name), qv::FieldType::String, size); }
qv::Field number(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::Float); }
qv::Field count(const char *name) { return qv::Field(QString::fromUtf8(name), qv::FieldType::Integer); }

} // namespace

// Every value as long as its field allows, the widest numbers (two rows of the
// largest count sum to 4 294 967 294, weights of a whole ship's load to the
// gram) and Cyrillic throughout.
TEST_F(CargoPrints, EveryPrintWithItsValuesAtTheirLongest)
{
    // 255 characters, the full width of the dischargePort_descr field below.
    const QString port = longest("ROTTERDAM / РОТТЕРДАМ, NETHERLANDS", 255);
    const QString doc = QStringLiteral("10702030/281226/0012345");
    // A ship's load to the gram.
    const double weight = 99999999.999;
    qv::ClientDataSet otchet, title, decl, dt, balance, balanceTitle;
    fill(otchet,
         {text("dischargePort_descr", 255), text("loadOrder_number", 10), text("frwdAgrClient_rname", 255),
          text("shipper_rsname", 100), text("cstmCargoDescr", 1000), text("cargoMark", 60), text("CargoSizeS", 60),
          text("UPAK", 30), count("rsltPkgCnt"), count("rsltPktCnt"), number("rsltWghtNt"), number("rsltWghtGr")},
         {{port, "12345/6789", longest("ООО \"ЩЕДРАЯ ЖАТВА И КО\"", 255), longest("АО \"ЖЕЛЕЗНЫЕ ДОРОГИ\"", 100),
           longest("Прокат плоский горячекатаный", 1000), longest("ЩЖ-1", 60), longest("2,00 X 1250 X 2500", 60),
           longest("РУЛОНЫ", 30), 2147483647, 2147483647, weight, weight},
          {port, "12345/6790", "ООО", "АО", "Прокат", "М", "1", "Р", 2147483647, 2147483647, weight, weight}});
    fill(title, {qv::Field("Date", qv::FieldType::Date), text("sudno", 200), qv::Field("DateEnd", qv::FieldType::Date),
                 text("Cargo", 250), text("SpPoruch", 250), text("SpTnVed", 250)},
         {{QDate(2026, 12, 1), longest("ЩЕДРЫЙ ВЕТЕР (SHCHEDRY VETER)", 200), QDate(2026, 12, 28),
           longest("Прокат плоский", 250), longest("12345/6789, 12345/6790", 250), longest("7208 51 200 9", 250)}});
    fill(decl,
         {text("cstmDocNumber", 23), text("bllNumber", 30), qv::Field("bllDateOfIssue", qv::FieldType::Date),
          text("carrierNumber", 30), text("waybillNumber", 30), text("cargoMark", 60), text("vehicle_ename", 30),
          count("exsPkgCnt"), number("exsWghtNt"), number("exsWghtGr"), count("loiPkgCnt"), number("loiWghtNt"),
          number("loiWghtGr"), count("osPg"), number("osNt"), number("osGr")},
         {{doc, longest("ZRL-2026/", 30), QDate(2026, 12, 28), longest("52011122/52011123", 30), longest("ЭЖ123456", 30),
           longest("ЩЖ-1", 60), longest("ЩЕДРЫЙ ВЕТЕР", 30), 2147483647, weight, weight, 2147483647, weight, weight,
           2147483647, weight, weight},
          {doc, longest("ZRL-2026/", 30), QDate(2026, 12, 28), "1", "2", "3", longest("ЩЕДРЫЙ ВЕТЕР", 30), 2147483647,
           weight, weight, 2147483647, weight, weight, 2147483647, weight, weight}});
    // Rows follow the positional field order of dtFields().
    fill(dt, qv::cargo::dtFields(),
         {{doc, longest("52011122/52011123", 30), 2147483647, weight, weight, 2147483647, weight, weight},
          {doc, "1", 2147483647, weight, weight, 2147483647, weight, weight}});
    fill(balance,
         {text("vessel_ename", 30), qv::Field("arive_date", qv::FieldType::DateTime),
          qv::Field("sailing_date", qv::FieldType::DateTime), text("loadOrder_number", 10),
          qv::Field("loadOrder_date", qv::FieldType::DateTime), number("WeightGross"), number("WeightNett")},
         {{longest("ЩЕДРЫЙ ВЕТЕР", 30), QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
           QDateTime(QDate(2026, 12, 28), QTime(0, 0)), "12345/6789", QDateTime(QDate(2026, 12, 2), QTime(0, 0)), weight,
           weight},
          {longest("ЩЕДРЫЙ ВЕТЕР", 30), QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
           QDateTime(QDate(2026, 12, 28), QTime(0, 0)), "12345/6790", QDateTime(QDate(2026, 12, 3), QTime(0, 0)), weight,
           weight}});
    fill(balanceTitle, {text("sudno", 200), number("Brutto"), number("Netto"), text("DatStart", 20), text("DatEnd", 20)},
         {{longest("ДТ 10702030/281226/0012345", 200), weight, weight, "01.12.2026", "28.12.2026"}});

    // Five prints cover every form at once. prepare gets no measurer here, unlike the fixed 4.0
    // one used in the other file.
    const struct
    {
        const char *name;
        qv::report::Report print;
    } cases[] = {
        {"shipment", qv::cargo::shipmentPrint(otchet, title)},
        {"declarations by declaration", qv::cargo::declarationListPrint(decl, title, false)},
        {"declarations by bill", qv::cargo::declarationListPrint(decl, title, true)},
        {"declaration list", qv::cargo::dtListPrint(dt, title, decl)},
        {"balance", qv::cargo::balancePrint(balance, balanceTitle)},
    };
    for (const auto &c : cases)
        check(qv::report::prepare(c.print), c.name);
}
