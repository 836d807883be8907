#pragma once
// The shipment register import without its window: a worksheet turned into a
// dataset the way the old sheet query typed it, the literals and statement texts
// each row sends, and the transfer loop over the host's navigator.

#include "qv/clientdataset.h"
#include "qv/xlsreader.h"
#include "qvIntrf.h"
#include "uDocID.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The menu entry the host runs the import from.
inline constexpr TDocId DocID_ShipmentImport{"{1641BB57-5A87-4FA3-8B25-2FDA3BCFAB9A}"};

namespace qv::millimport {

// The user variable that remembers the last workbook in the running program.
inline constexpr const char *kFileVariable = "KALMET_FILE_NAME";

// The month list of the window, "01 - январь" to "12 - декабрь".
QStringList monthNames();

// A value the server could not take, found before anything is sent.
struct BadCell
{
    int sheetRow = 0;  // as the sheet numbers it
    QString column;    // its title
    QString value;     // as the cell shows it
    QString problem;   // "не число" and the like
};

// A worksheet as the rows under its title row. Column names come from the
// first row ("F<n>" for an untitled column); a column whose cells are all
// numbers is Float, all dates DateTime, anything else String, its numbers and
// dates turned into their text. Rows holding no cell and columns holding
// neither a title nor a cell are left out; sheetRows, when given, gets the
// sheet's own number of each row kept (2 = the first row under the titles).
// An error cell (#DIV/0! and the like) is left empty in the dataset and named
// in errorCells, whose problem the check reports.
bool sheetToDataSet(const qv::xls::Sheet &sheet, qv::ClientDataSet &out, QString *error,
                    QList<int> *sheetRows = nullptr, QList<BadCell> *errorCells = nullptr);
// The same for a sheet no longer needed: each row's cells are let go as soon
// as the row is in the dataset (the sheet is left empty).
bool sheetToDataSet(qv::xls::Sheet &&sheet, qv::ClientDataSet &out, QString *error,
                    QList<int> *sheetRows = nullptr, QList<BadCell> *errorCells = nullptr);

// Beyond this many values (columns times rows) a sheet is refused.
inline constexpr qint64 kMaxSheetValues = 5'000'000;
// Beyond this many characters of text in its rows (the dataset's copies of
// texts the workbook may hold once for many cells) a sheet is refused.
inline constexpr qint64 kMaxSheetTextChars = qint64(32) << 20;

// The sheet columns a row's statements read.
const QStringList &importColumns();

// The cells of every row that the save would send and the register could not
// hold as the sheet has them: an empty key (IDW1), numbers typed as text with a
// comma, "nan" and "inf", numbers past the register column's range or with a
// fraction where it counts pieces, impossible dates, texts in date columns,
// texts longer than the register keeps. sheetRows as sheetToDataSet gives
// them (empty: the row's position + 1).
QList<BadCell> badCells(qv::ClientDataSet &rows, const QList<int> &sheetRows);

// Why the sheet cannot be transferred (missing columns first, then bad cells
// and the error cells of the columns the import reads); empty when every row
// can be sent.
QString sheetRefusal(qv::ClientDataSet &rows, const QList<int> &sheetRows, const QList<BadCell> &errorCells = {});

// A text in the Russian short date form (d.m.yyyy or d.m.yy); nothing otherwise.
std::optional<QDate> readLocalDate(const QString &text);
// The same, or that form followed by a time of day (hh:mm or hh:mm:ss), as a
// date-time cell of a column that also holds texts reads.
std::optional<QDateTime> readLocalDateTime(const QString &text);

// A number as the sheet shows it and the server reads it: QString::number(n, 'g', 15).
QString numberText(double n);

// The SQL text literal of text; an empty text gives '' (not null).
QString quotedText(const QString &text);

// The literal of a cell that may hold a date typed as text: such a text goes
// as that date; every other value as FieldValueToSQL gives it.
QString sheetLiteral(const qv::ClientDataSet &row, int field);

struct SaveSettings
{
    QString fileName;       // the workbook's name without folder
    QString yearText;       // the year as the window shows it
    int monthIndex = -1;    // position in monthNames(); -1: none chosen
};

// The current row's statements; empty with a message when the sheet lacks a
// column the row needs.
QString checkStatement(const qv::ClientDataSet &row, QString *error);
// fileRowNN: the row's position under the titles; 0 takes the dataset's row number.
QString saveStatement(const qv::ClientDataSet &row, const SaveSettings &settings, int shpdCargoId,
                      QString *error, int fileRowNN = 0);

// The save statement of row after row of one sheet: its columns are looked up
// once, and each text is written straight into one string.
class SaveStatement
{
public:
    SaveStatement();
    ~SaveStatement();
    // Finds the columns the statement reads; false with a message naming the
    // first one the sheet lacks.
    bool prepare(const qv::ClientDataSet &rows, QString *error);
    // The current row's statement, as saveStatement gives it; empty unless prepared.
    QString build(const qv::ClientDataSet &row, const SaveSettings &settings, int shpdCargoId, int fileRowNN = 0) const;

private:
    struct Columns;
    std::unique_ptr<Columns> m_columns;
};

class Transfer
{
public:
    enum class Result {
        Finished,  // every row passed
        Refused,   // the sheet did not pass its check; nothing was sent (refusal())
        Cancelled, // the user stopped it; the rows before stay written
        Stopped,   // the server refused a statement or answered the check with no row; nothing stays written
    };

    // The sheet's own row numbers of the dataset's rows (sheetToDataSet's
    // sheetRows); empty: the dataset's row number + 1.
    QList<int> sheetRows;
    // The error cells sheetToDataSet found: refused like bad cells.
    QList<BadCell> errorCells;
    // Called before each row with its number (1 = first under the titles); the
    // window moves its progress and lets pending events run there.
    std::function<void(int row)> onRow;
    // Asked after each row; true stops the transfer there.
    std::function<bool()> cancelRequested;
    // Every save reply, as the server gave it.
    std::function<void(const QByteArray &packet)> onSaveReply;

    // Checks the whole sheet, then sends the check and, when due, the save of
    // every row from the first, all in one transaction. Stopped: the host has
    // shown the server's error and the transaction is rolled back, so the
    // register is as it was before the run.
    Result run(qv::ClientDataSet &sheet, INavigator &navigator, const SaveSettings &settings, bool replaceRows);

    QString refusal() const { return m_refusal; }
    int added() const { return m_added; }
    int replaced() const { return m_replaced; }
    int written() const { return m_added + m_replaced; }
    int kept() const { return m_kept; }     // found and left as they were
    int stoppedAt() const { return m_stoppedAt; } // the sheet row the server refused; 0: none

    // The final message of a run, in the words the user reads.
    QString summary(Result result) const;

private:
    bool send(INavigator &navigator, const QString &sql, uint8_t mode, const char *&data);

    QString m_refusal;
    int m_added = 0, m_replaced = 0, m_kept = 0, m_stoppedAt = 0;
};

} // namespace qv::millimport
