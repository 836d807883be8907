#pragma once
// qv::xls::Writer: one worksheet of a new .xlsx workbook, written cell by cell.
//
// Rows and columns count from 0. Cell formats are values; the writer turns each
// distinct one into a workbook format once and hands back a small handle.
// Number formats are Excel's stored (English) codes: "@", "dd.mm.yyyy",
// "#,##0.00\"р.\"" (a Russian Excel shows the last as "# ##0,00р.").
//
// The file appears whole or not at all: the workbook is written beside it and
// put in its place only when close() succeeds (replacing a file of that name).
//
// Errors: every call returns false after a failure and leaves a Russian message
// in errorText(); the workbook is then not usable, and close() writes nothing.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace qv::xls {

enum class HAlign : quint8 { General, Left, Center, Right };
enum class VAlign : quint8 { Bottom, Top, Center };
enum class Border : quint8 { None, Thin, Dashed };

struct CellFormat
{
    QString numberFormat;     // empty: Excel's general format
    QString fontName;         // empty: the workbook's default font
    double fontSize = 0;      // 0: the default size
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
    Border left = Border::None;
    Border top = Border::None;
    Border right = Border::None;
    Border bottom = Border::None;

    bool operator==(const CellFormat &) const = default;
};

// Limits of one worksheet.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Characters one cell holds; a longer text is refused.
constexpr int kMaxCellText = 32767;

// Characters a sheet name may hold, and how many.
constexpr int kMaxSheetName = 31;
// A sheet name a workbook takes, as near to name as it can be: each of
// [ ] : * ? / \ and every control character becomes "_", an apostrophe at
// either end is left out, the name is cut to kMaxSheetName characters and,
// where it equals one of taken (letter case aside) or Excel's own "History", it
// gets " (2)", " (3)", ... An empty name becomes "Лист1".
QString validSheetName(const QString &name, const QStringList &taken = {});

class Writer
{
public:
    Writer();
    ~Writer();                 // closes an open workbook (its file is written then)
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Starts a new workbook at path with one worksheet (sheetName empty:
    // "Sheet1"; any other made valid by validSheetName).
    bool open(const QString &path, const QString &sheetName = QString());
    bool isOpen() const;

    // A handle for this format; the same format gives the same handle. 0 is "no format".
    int format(const CellFormat &format);

    bool writeText(int row, int column, const QString &text, int format = 0);
    // A value that is no number (NaN, infinity) is refused, as no workbook can hold it.
    bool writeNumber(int row, int column, double value, int format = 0);
    bool writeBool(int row, int column, bool value, int format = 0);
    // Dates before 1900 cannot be Excel dates; they are written as the text dd.MM.yyyy.
    bool writeDateTime(int row, int column, const QDateTime &value, int format = 0);
    bool writeDate(int row, int column, const QDate &value, int format = 0);
    bool writeTime(int row, int column, const QTime &value, int format = 0);
    bool writeBlank(int row, int column, int format);
    // One cell over the rectangle, holding text; every cell of it gets the format.
    bool mergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn,
                    const QString &text, int format = 0);
    // width in Excel's character units; format applies to the column's empty cells.
    bool setColumn(int column, double width, int format = 0);

    // Writes the file. Returns false with errorText() when it could not.
    bool close();
    QString errorText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::xls
