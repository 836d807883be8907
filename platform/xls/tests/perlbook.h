#pragma once
// Test support: one list of cells written as an Excel 97 book by Debian's Perl
// writer (Spreadsheet::WriteExcel, package libspreadsheet-writeexcel-perl,
// which writes a book over 7 MB through OLE::Storage_Lite, package
// libole-storage-lite-perl) and as its .xlsx twin, put together part by part
// as Excel writes a sheet: texts, numbers, dates, and formulas with the value
// they were last calculated to (a number, a text, a boolean, an error).

#include "handmadexlsx.h"
#include "qv/xlsreader.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace qvtest {

struct BookCell
{
    enum Kind { Text, Number, Date, Boolean, Error };
    int row = 0;
    int column = 0;
    Kind kind = Text;
    QString text;   // Text, and Error: the error as Excel shows it ("#N/A")
    double number = 0; // Number, and Boolean: 1 or 0
    QDate date;
    QString formula; // when set, the cell is this formula (without "="), the value its last result
};

// Excel's day number of a date from March 1900 on.
inline double excelSerial(const QDate &date) { return double(QDate(1899, 12, 30).daysTo(date)); }

// False with the reason in *error, the Perl writer missing among them. A
// formula's text value is written as Latin letters only: the writer stores a
// Perl text of wider letters in the wrong byte order.
inline bool writePerlBook(const QString &path, const QString &sheet, const QList<BookCell> &cells, QString *error)
{
    QFile list(path + QStringLiteral(".cells"));
    if (!list.open(QIODevice::WriteOnly)) {
        *error = list.errorString();
        return false;
    }
    {
        QTextStream out(&list);
        out.setEncoding(QStringConverter::Utf8);
        for (const BookCell &c : cells) {
            out << c.row << '\t' << c.column << '\t';
            switch (c.kind) {
            case BookCell::Text:
                out << "t\t" << c.formula << '\t' << c.text;
                break;
            case BookCell::Number:
                out << "n\t" << c.formula << '\t' << QString::number(c.number, 'g', 17);
                break;
            case BookCell::Date:
                out << "d\t" << c.formula << '\t' << excelSerial(c.date);
                break;
            case BookCell::Boolean:
                out << "b\t" << c.formula << '\t' << (c.number != 0 ? "TRUE" : "FALSE");
                break;
            case BookCell::Error:
                out << "e\t" << c.formula << '\t' << c.text;
                break;
            }
            out << '\n';
        }
    }
    list.close();
    const QString script = QStringLiteral(
        "use strict; use Encode; use Spreadsheet::WriteExcel;\n"
        "open(my $in, '<:encoding(UTF-8)', $ARGV[0]) or die $!;\n"
        "my $book = Spreadsheet::WriteExcel->new($ARGV[1]) or die $!;\n"
        "my $sheet = $book->add_worksheet(decode('UTF-8', $ARGV[2]));\n"
        "my $date = $book->add_format(num_format => 'dd.mm.yyyy');\n"
        "while (my $line = <$in>) {\n"
        "    chomp $line;\n"
        "    my ($r, $c, $kind, $formula, $value) = split /\\t/, $line, 5;\n"
        "    my $format = $kind eq 'd' ? $date : undef;\n"
        "    if ($formula ne '') { utf8::downgrade($value, 1); $sheet->write_formula($r, $c, '=' . $formula, $format, $value); }\n"
        "    elsif ($kind eq 't') { $sheet->write_string($r, $c, $value); }\n"
        "    else { $sheet->write_number($r, $c, $value, $format); }\n"
        "}\n"
        "$book->close() or die $!;\n");
    QProcess perl;
    perl.start(QStringLiteral("/usr/bin/perl"), {QStringLiteral("-e"), script, list.fileName(), path, sheet});
    const bool done = perl.waitForFinished(600000) && perl.exitStatus() == QProcess::NormalExit && perl.exitCode() == 0;
    if (!done)
        *error = QStringLiteral("the Perl writer (libspreadsheet-writeexcel-perl) did not write %1: %2")
                     .arg(path, QString::fromUtf8(perl.readAllStandardError()));
    list.remove();
    return done;
}

// The .xlsx twin of the same cells, a sheet "name" written as Excel writes it.
inline bool writeXlsxTwin(const QString &path, const QString &name, const QList<BookCell> &cells)
{
    const auto escaped = [](const QString &t) { return t.toHtmlEscaped().toUtf8(); };
    QByteArray sheet = sheetHead();
    int row = -1;
    for (const BookCell &c : cells) {
        if (c.row != row) {
            if (row >= 0)
                sheet += "</row>";
            row = c.row;
            sheet += "<row r=\"" + QByteArray::number(row + 1) + "\">";
        }
        QByteArray ref;
        for (int n = c.column + 1; n > 0; n = (n - 1) / 26)
            ref.prepend(char('A' + (n - 1) % 26));
        ref += QByteArray::number(c.row + 1);
        const QByteArray f = c.formula.isEmpty() ? QByteArray() : "<f>" + escaped(c.formula) + "</f>";
        sheet += "<c r=\"" + ref + "\"";
        switch (c.kind) {
        case BookCell::Text:
            if (c.formula.isEmpty())
                sheet += " t=\"inlineStr\"><is><t>" + escaped(c.text) + "</t></is></c>";
            else
                sheet += " t=\"str\">" + f + "<v>" + escaped(c.text) + "</v></c>";
            break;
        case BookCell::Number:
            sheet += ">" + f + "<v>" + QByteArray::number(c.number, 'g', 17) + "</v></c>";
            break;
        case BookCell::Date:
            sheet += " s=\"1\">" + f + "<v>" + QByteArray::number(excelSerial(c.date)) + "</v></c>";
            break;
        case BookCell::Boolean:
            sheet += " t=\"b\">" + f + "<v>" + (c.number != 0 ? "1" : "0") + "</v></c>";
            break;
        case BookCell::Error:
            sheet += " t=\"e\">" + f + "<v>" + escaped(c.text) + "</v></c>";
            break;
        }
    }
    if (row >= 0)
        sheet += "</row>";
    sheet += sheetTail();
    ZipParts parts = oneSheetFrame();
    parts[1].second.replace("Лист1", name.toUtf8());
    parts.append({QStringLiteral("xl/styles.xml"),
                  QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="dd.mm.yyyy"/></numFmts>
<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/></cellXfs></styleSheet>)")});
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), sheet});
    return writeZip(path, parts);
}

// Every cell of a book's first sheet as the reader reads it, as
// "row,column=type:value" in reading order: empty, with the message in
// *error, when it does not read.
inline QStringList firstSheetCells(const QString &file, QString *error)
{
    qv::xls::Reader r;
    qv::xls::Sheet s;
    if (!r.open(file) || !r.sheet(r.sheetNames().value(0), &s)) {
        *error = r.errorText();
        return {};
    }
    QStringList cells;
    for (const qv::xls::Sheet::StoredRow &row : s.stored)
        for (const qv::xls::Sheet::StoredCell &c : row.cells)
            cells << QStringLiteral("%1,%2=%3:%4")
                         .arg(row.row)
                         .arg(c.column)
                         .arg(int(c.cell.type))
                         .arg(c.cell.type == qv::xls::CellType::Number ? QString::number(c.cell.number, 'g', 17)
                              : c.cell.type == qv::xls::CellType::Date ? c.cell.date.toString(Qt::ISODateWithMs)
                                                                       : c.cell.text);
    return cells;
}

} // namespace qvtest
