#pragma once
// qv::xls::Reader: the worksheets of an Excel workbook as rows of typed cells.
//
// .xls (Excel 97-2003) files are read by the reader's own pass over the
// workbook stream, older .xls books by FreeXL in a helper program (qvxlshelper,
// never in this process); .xlsx files from the workbook's XML inside its zip;
// the kind is told by the file's first bytes, not by its name. Rows and columns count from 0. A sheet keeps only the cells the
// file stores a value for, so a single cell far away (XFD1048576) costs no
// more than one next to the titles.
//
// Errors: open() and sheet() return false and leave a Russian message in
// errorText(); nothing throws.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qv::xls {

enum class CellType : quint8 { Empty, Text, Number, Date, Error };

struct Cell
{
    CellType type = CellType::Empty;
    QString text;        // Text; Error: the error as Excel shows it ("#DIV/0!")
    double number = 0;   // Number (a Boolean cell reads as 1 or 0)
    QDateTime date;      // Date (time of day 00:00 for a date alone)

    static Cell makeText(const QString &t) { Cell c; c.type = CellType::Text; c.text = t; return c; }
    static Cell makeNumber(double n) { Cell c; c.type = CellType::Number; c.number = n; return c; }
    static Cell makeDate(const QDateTime &d) { Cell c; c.type = CellType::Date; c.date = d; return c; }
    static Cell makeError(const QString &e) { Cell c; c.type = CellType::Error; c.text = e; return c; }
    bool isEmpty() const { return type == CellType::Empty; }
};

struct Sheet
{
    struct StoredCell
    {
        int column = 0;
        Cell cell;
    };
    struct StoredRow
    {
        int row = 0;
        QList<StoredCell> cells; // by column, none Empty
    };

    QString name;
    int columnCount = 0;     // one past the rightmost column holding a cell
    // The rows holding a cell, top to bottom; whole once the sheet is
    // settled (a Reader hands over settled sheets).
    QList<StoredRow> stored;

    // One past the lowest row holding a cell.
    int rowCount() const { return stored.isEmpty() ? 0 : stored.last().row + 1; }
    // The cell at row and column; Empty where the sheet holds nothing.
    const Cell &cell(int row, int column) const;
    // Sets a cell; an Empty one is left out. A cell after the last one set
    // in reading order (row by row, left to right) goes straight into stored;
    // one before it waits aside until settle() puts all those in their place
    // at once, so that any order costs what reading order costs. The last
    // value set for a cell is the one kept.
    void set(int row, int column, Cell value);
    // Puts the cells set out of reading order into stored.
    void settle();
    // The cells held, those waiting to be settled among them (a cell set
    // twice out of order counts twice until then).
    int storedCellCount() const { return m_cells + int(m_aside.size()); }

private:
    struct AsideCell
    {
        int row = 0;
        int column = 0;
        Cell cell;
    };
    int m_cells = 0;
    QList<AsideCell> m_aside;
};

// Excel's serial day number (1900 date system) as a date and time. A cell's
// date has no zone: the value is its wall-clock reading (Qt::UTC), so no time
// shifts on the days local clocks change for summer time. Invalid outside
// Excel's dates: below 0 and from kExcelDaysEnd (01.01.10000) on.
QDateTime excelSerialToDateTime(double serial);
constexpr double kExcelDaysEnd = 2958466;
// An ISO date ("2026-03-29") or date and time ("2026-03-29T03:30:00[.zzz]", T or a blank) as
// written, with no zone; invalid for any other text.
QDateTime isoCellDateTime(const QString &text);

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
    // Reads one worksheet whole; a sheet holding more than maxCells cells is
    // refused with a message instead of filling the memory.
    bool sheet(const QString &name, Sheet *out);

    // Beyond this many cells a sheet is no register a desktop should hold.
    static constexpr int kMaxCells = 2'500'000;
    void setMaxCells(int cells);

    // Asked now and then while a workbook opens or a sheet is read (between
    // chunks of some tens of kilobytes, or rows of an .xls sheet): true stops
    // the reading, which then fails with "Чтение книги Excel прервано.".
    void setInterruption(std::function<bool()> interrupted);

    QString errorText() const;

    // The helper program that reads older .xls books (an absolute path) for
    // every reader of the process; empty: "qvxlshelper" in the folder of the
    // library or program the reader is linked into. For tests and tools built
    // apart from the deliverables.
    static void setHelperProgram(const QString &program);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::xls
