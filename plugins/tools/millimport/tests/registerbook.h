#pragma once
// Test support: a shipment register workbook written with the xlsx writer (or
// as an Excel 97 file by xlwt), one wagon a row under the titles of every
// column the import reads.

#include "qv/xlsxwriter.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>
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

// One cell of a register, as a writer is to write it.
struct RegisterCell
{
    enum Kind { Text, Number, Date };
    int row = 0;
    int column = 0;
    Kind kind = Text;
    QString text;
    double number = 0;
    QDate date;
};

// Every cell of the register of these wagons, titles first (titles: in place
// of kRegisterTitles), row by row.
inline QList<RegisterCell> registerCells(const QList<RegisterWagon> &wagons, const QStringList &titles = {})
{
    QList<RegisterCell> cells;
    const auto text = [&cells](int r, int c, const QString &t) { cells.append({r, c, RegisterCell::Text, t, 0, {}}); };
    const auto number = [&cells](int r, int c, double n) { cells.append({r, c, RegisterCell::Number, {}, n, {}}); };
    int c = 0;
    for (const char *title : kRegisterTitles) {
        text(0, c, titles.value(c, QString::fromLatin1(title)));
        ++c;
    }
    int r = 1;
    for (const RegisterWagon &wg : wagons) {
        if (wg.blank) {
            ++r;
            continue;
        }
        text(r, 0, wg.id);
        text(r, 1, QStringLiteral("Варнельская сталь"));
        number(r, 2, r);
        if (wg.platform > 0)
            number(r, 3, wg.platform);
        if (wg.wagon > 0)
            number(r, 4, wg.wagon);
        if (wg.full)
            text(r, 5, QStringLiteral("ПГК"));
        text(r, 6, QStringLiteral("ЭА%1").arg(r));
        if (wg.waybillDate.typeId() == QMetaType::QDate)
            cells.append({r, 7, RegisterCell::Date, {}, 0, wg.waybillDate.toDate()});
        else if (wg.waybillDate.isValid())
            text(r, 7, wg.waybillDate.toString());
        text(r, 8, QStringLiteral("11.03.2015"));
        if (wg.full)
            text(r, 9, QStringLiteral("10216100/070315/%1").arg(r, 7, 10, QLatin1Char('0')));
        text(r, 10, QStringLiteral("Стил Трейдинг"));
        if (wg.full)
            text(r, 11, QStringLiteral("VS-EXP-14/%1").arg(r % 97));
        text(r, 12, QStringLiteral("K-1"));
        if (wg.full) {
            text(r, 13, QStringLiteral("%1").arg(r % 31 + 1));
            text(r, 14, QStringLiteral("З-%1").arg(4000 + r % 500));
            text(r, 15, QStringLiteral("C-%1").arg(900 + r % 50));
        }
        number(r, 16, 272138);
        if (wg.grossText.isEmpty())
            number(r, 17, wg.gross);
        else
            text(r, 17, wg.grossText);
        number(r, 18, wg.gross - 0.5);
        number(r, 19, 24);
        if (wg.full) {
            text(r, 20, QStringLiteral("ВС"));
            text(r, 21, QStringLiteral("Ст3сп"));
        }
        text(r, 22, QStringLiteral("10X1500"));
        ++r;
    }
    return cells;
}

// False with the writer's message in *error. titles: in place of kRegisterTitles.
inline bool writeRegister(const QString &path, const QString &sheet, const QList<RegisterWagon> &wagons,
                          QString *error, const QStringList &titles = {})
{
    qv::xls::Writer w;
    if (!w.open(path, sheet)) {
        *error = w.errorText();
        return false;
    }
    qv::xls::CellFormat date;
    date.numberFormat = QStringLiteral("dd.mm.yyyy");
    const int fDate = w.format(date);
    for (const RegisterCell &cell : registerCells(wagons, titles)) {
        switch (cell.kind) {
        case RegisterCell::Text:
            w.writeText(cell.row, cell.column, cell.text);
            break;
        case RegisterCell::Number:
            w.writeNumber(cell.row, cell.column, cell.number);
            break;
        case RegisterCell::Date:
            w.writeDate(cell.row, cell.column, cell.date, fDate);
            break;
        }
    }
    if (!w.close()) {
        *error = w.errorText();
        return false;
    }
    return true;
}

// The same register as an Excel 97 file, written by Debian's xlwt (the
// package python3-xlwt) as a works' own program writes it: false with the
// reason in *error, python3-xlwt missing among them.
inline bool writeRegisterXls(const QString &path, const QString &sheet, const QList<RegisterWagon> &wagons,
                             QString *error, const QStringList &titles = {})
{
    // The cells go to xlwt one a line: row, column, kind and value, tab-separated.
    QFile list(path + QStringLiteral(".cells"));
    if (!list.open(QIODevice::WriteOnly)) {
        *error = list.errorString();
        return false;
    }
    {
        QTextStream out(&list);
        out.setEncoding(QStringConverter::Utf8);
        for (const RegisterCell &cell : registerCells(wagons, titles)) {
            out << cell.row << '\t' << cell.column << '\t';
            switch (cell.kind) {
            case RegisterCell::Text:
                out << "t\t" << cell.text;
                break;
            case RegisterCell::Number:
                out << "n\t" << QString::number(cell.number, 'g', 17);
                break;
            case RegisterCell::Date:
                out << "d\t" << cell.date.toString(Qt::ISODate);
                break;
            }
            out << '\n';
        }
    }
    list.close();
    const QString script = QStringLiteral(
        "import sys, datetime, xlwt\n"
        "book = xlwt.Workbook(encoding='utf-8')\n"
        "sheet = book.add_sheet(sys.argv[3])\n"
        "date = xlwt.easyxf(num_format_str='DD.MM.YYYY')\n"
        "for line in open(sys.argv[1], encoding='utf-8'):\n"
        "    r, c, kind, value = line.rstrip('\\n').split('\\t', 3)\n"
        "    if kind == 't': sheet.write(int(r), int(c), value)\n"
        "    elif kind == 'n': sheet.write(int(r), int(c), float(value))\n"
        "    else: sheet.write(int(r), int(c), datetime.date.fromisoformat(value), date)\n"
        "book.save(sys.argv[2])\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, list.fileName(), path, sheet});
    const bool done = python.waitForFinished(600000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
    if (!done)
        *error = QStringLiteral("python3-xlwt did not write %1: %2").arg(path, QString::fromUtf8(python.readAllStandardError()));
    list.remove();
    return done;
}

} // namespace qvtest
