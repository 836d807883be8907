#pragma once
// qv::xls::Reader: the worksheets of an Excel workbook as rows of typed cells.
//
// .xls (Excel 97-2003) files are read through FreeXL, .xlsx files from the
// workbook's XML inside its zip; the kind is told by the file's first bytes, not
// by its name. Rows and columns count from 0; every row of a sheet holds the
// same number of cells (the sheet's used width), missing cells being Empty.
//
// Errors: open() and sheet() return false and leave a Russian message in
// errorText(); nothing throws.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace qv::xls {

enum class CellType : quint8 { Empty, Text, Number, Date };

struct Cell
{
    CellType type = CellType::Empty;
    QString text;        // Text
    double number = 0;   // Number (a Boolean cell reads as 1 or 0)
    QDateTime date;      // Date (time of day 00:00 for a date alone)

    static Cell makeText(const QString &t) { Cell c; c.type = CellType::Text; c.text = t; return c; }
    static Cell makeNumber(double n) { Cell c; c.type = CellType::Number; c.number = n; return c; }
    static Cell makeDate(const QDateTime &d) { Cell c; c.type = CellType::Date; c.date = d; return c; }
    bool isEmpty() const { return type == CellType::Empty; }
};

struct Sheet
{
    QString name;
    int columnCount = 0;
    QList<QList<Cell>> rows;
};

// Excel's serial day number (1900 date system) as a date and time.
QDateTime excelSerialToDateTime(double serial);

class Reader
{
public:
    Reader();
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Opens the workbook and reads its sheet names; closes any earlier one first.
    bool open(const QString &path);
    void close();
    bool isOpen() const;
    QString path() const;

    // Worksheet names in workbook order (chart sheets left out).
    QStringList sheetNames() const;
    // Reads one worksheet whole.
    bool sheet(const QString &name, Sheet *out);

    QString errorText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::xls
