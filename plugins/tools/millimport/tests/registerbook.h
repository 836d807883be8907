#pragma once
// Test support: a shipment register workbook written with the xlsx writer, one
// wagon a row under the titles of every column the import reads.

#include "qv/xlsxwriter.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qvtest {

struct RegisterWagon
{
    QString id;
    double platform = 0;   // 0: an empty cell
    double wagon = 0;      // 0: an empty cell
    QVariant waybillDate;  // a QDate, or a text
    double gross = 60.5;
    QString grossText;     // when set, the gross weight is this text, not a number
    bool blank = false;    // the row is left without any cell
    bool full = false;     // every column filled, as a works' full register has them
};

inline const char *const kRegisterTitles[] = {
    "IDW1",     "ZAVOD",  "N",      "NPLATF", "NWAG",  "OWNER",   "NNAKLZD", "DATAOTPW",
    "DATAPRZD", "CCD_VPD", "COMMENTS", "KONTRNEXP", "KONTRN", "SPECIF", "ORDER2", "CERTIF",
    "ETSNG",    "WBRUTTO", "WNETTO", "PCS",   "BRAND",   "MARKA",   "RAZM"};

// False with the writer's message in *error. titles: in place of kRegisterTitles.
inline bool writeRegister(const QString &path, const QString &sheet, const QList<RegisterWagon> &wagons,
                          QString *error, const QStringList &titles = {})
{
    qv::xls::Writer w;
    if (!w.open(path, sheet)) {
        *error = w.errorText();
        return false;
    }
    int c = 0;
    for (const char *title : kRegisterTitles) {
        w.writeText(0, c, titles.value(c, QString::fromLatin1(title)));
        ++c;
    }
    qv::xls::CellFormat date;
    date.numberFormat = QStringLiteral("dd.mm.yyyy");
    const int fDate = w.format(date);
    int r = 1;
    for (const RegisterWagon &wg : wagons) {
        if (wg.blank) {
            ++r;
            continue;
        }
        w.writeText(r, 0, wg.id);
        w.writeText(r, 1, QStringLiteral("Варнельская сталь"));
        w.writeNumber(r, 2, r);
        if (wg.platform > 0)
            w.writeNumber(r, 3, wg.platform);
        if (wg.wagon > 0)
            w.writeNumber(r, 4, wg.wagon);
        w.writeText(r, 6, QStringLiteral("ЭА%1").arg(r));
        if (wg.waybillDate.typeId() == QMetaType::QDate)
            w.writeDate(r, 7, wg.waybillDate.toDate(), fDate);
        else if (wg.waybillDate.isValid())
            w.writeText(r, 7, wg.waybillDate.toString());
        w.writeText(r, 8, QStringLiteral("11.03.2015"));
        w.writeText(r, 10, QStringLiteral("Стил Трейдинг"));
        w.writeText(r, 12, QStringLiteral("K-1"));
        w.writeNumber(r, 16, 272138);
        if (wg.grossText.isEmpty())
            w.writeNumber(r, 17, wg.gross);
        else
            w.writeText(r, 17, wg.grossText);
        w.writeNumber(r, 18, wg.gross - 0.5);
        w.writeNumber(r, 19, 24);
        w.writeText(r, 22, QStringLiteral("10X1500"));
        if (wg.full) {
            w.writeText(r, 5, QStringLiteral("ПГК"));
            w.writeText(r, 9, QStringLiteral("10216100/070315/%1").arg(r, 7, 10, QLatin1Char('0')));
            w.writeText(r, 11, QStringLiteral("VS-EXP-14/%1").arg(r % 97));
            w.writeText(r, 13, QStringLiteral("%1").arg(r % 31 + 1));
            w.writeText(r, 14, QStringLiteral("З-%1").arg(4000 + r % 500));
            w.writeText(r, 15, QStringLiteral("C-%1").arg(900 + r % 50));
            w.writeText(r, 20, QStringLiteral("ВС"));
            w.writeText(r, 21, QStringLiteral("Ст3сп"));
        }
        ++r;
    }
    if (!w.close()) {
        *error = w.errorText();
        return false;
    }
    return true;
}

} // namespace qvtest
