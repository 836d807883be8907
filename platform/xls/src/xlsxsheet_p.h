#pragma once
// The two readers of an .xlsx worksheet part and of the shared-string table:
// QXmlStreamReader's, which answers for every part (values or a message), and
// the quick one over QuickXmlReader, which reads the common part several times
// faster and gives up on anything else, leaving it to the first.

#include "compoundfile_p.h"
#include "qv/xlsreader.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace qv::xls::detail {

// The longest text a cell of Excel holds, in characters.
constexpr int kMaxCellText = 32767;
// Whether a text is longer than that, a character outside the basic plane
// counted once.
bool tooLongForACell(const QString &text);
// The longest name of a sheet Excel gives, in characters, and the most sheets
// a workbook is read with.
constexpr int kMaxSheetName = 31;
constexpr int kMaxSheets = 1000;
bool tooLongForASheetName(const QString &name);
// The characters of the shared-string table, and of the texts one sheet's
// cells hold of their own: some ten times a register of 50,000 full rows.
constexpr qint64 kMaxTextChars = qint64(32) << 20;

// The refusal of a text past those bounds, what naming the part
// ("лист \"Лист1\""); total: past kMaxTextChars, else one past kMaxCellText.
QString textRefusal(const QString &what, bool total);

// QXmlStreamReader's message (English) in Russian; an unknown one by its kind.
QString russianXmlError(const QString &english, QXmlStreamReader::Error error);

// The size an Excel 97 sheet declares (its DIMENSIONS record).
struct XlsGrid
{
    quint32 rows = 0;
    quint32 columns = 0;
};
// The declared size of every sheet of an .xls file, read from its compound
// file without FreeXL; Refused when the file is no compound file this reads,
// or one whose header or directory a sound writer never writes (see
// checkedWorkbookStream()): such a file is not given to FreeXL.
// *workbook (when given): the checked workbook stream, as FreeXL would read it.
FileCheck xlsSheetGrids(const QString &path, QList<XlsGrid> *grids, QByteArray *workbook = nullptr,
                        const std::function<bool()> &interrupted = {});
// FreeXL holds every sheet's whole grid at once, 16 bytes a cell: the cells
// all sheets of one book may span together.
constexpr qint64 kMaxXlsGridCells = 5'000'000;

// What a workbook's sheets are read against.
struct XlsxBook
{
    QString path;
    bool date1904 = false;
    QStringList names;
    QStringList parts; // worksheet part of each name
    QStringList shared;
    QList<bool> dateStyle; // per cellXfs index
};

// A number cell in a date format (dated) as a Date, a number outside Excel's
// dates (before its day 0, after 31.12.9999) as the Number it is.
Cell numberCell(double value, bool dated, bool date1904);

// Whether a number format shows a date: a custom format's code with d, m, y,
// h or s outside quotes, or one of the built-in date and time formats.
bool isDateFormatCode(const QString &code);
bool isBuiltinDateFormat(int id);

// Column letters of a cell reference ("AB12") as a 0-based index; -1 when none.
int columnOfRef(QStringView ref);

// The cells of a worksheet part through QXmlStreamReader; false with the
// message (naming sheetName, or partName for an XML error).
bool readSheetStreamed(QIODevice &in, const XlsxBook &book, const QString &sheetName, const QString &partName,
                       int maxCells, Sheet *out, QString *error);

// Where the quick reading of a sheet stopped at a bound the streamed one
// stops at alike, having read the same cells before it.
enum class QuickBound { None, Cells, OwnText };

// The same cells, read quickly; false when it gave up on the part (out is
// then left empty): the streamed reading gives the verdict, unless *bound
// says the part passed a bound of the sheet, which is the verdict itself.
bool readSheetQuickly(QIODevice &in, const XlsxBook &book, int maxCells, Sheet *out, QuickBound *bound = nullptr);

// The texts of a shared-string table through QXmlStreamReader; false with the message.
bool readSharedStringsStreamed(QIODevice &in, QStringList *shared, QString *error);

// The same texts, read quickly; false when it gave up (the table holding more
// than maxTexts among the reasons), and then the streamed reading decides.
bool readSharedStringsQuickly(QIODevice &in, int maxTexts, QStringList *shared);

} // namespace qv::xls::detail
