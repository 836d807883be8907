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
#include <optional>

// The menu entry the host runs the import from.
inline constexpr TDocId DocID_ShipmentImport{"{1641BB57-5A87-4FA3-8B25-2FDA3BCFAB9A}"};

namespace qv::millimport {

// The user variable that remembers the last workbook in the running program.
inline constexpr const char *kFileVariable = "KALMET_FILE_NAME";

// The month list of the window, "01 - январь" to "12 - декабрь".
QStringList monthNames();

// A worksheet as the rows under its title row. Column names come from the
// first row ("F<n>" for an untitled column); a column whose cells are all
// numbers is Float, all dates DateTime, anything else String, its numbers and
// dates turned into their text.
bool sheetToDataSet(const qv::xls::Sheet &sheet, qv::ClientDataSet &out, QString *error);

// A text in the Russian short date form (d.m.yyyy or d.m.yy); nothing otherwise.
std::optional<QDate> readLocalDate(const QString &text);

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
QString saveStatement(const qv::ClientDataSet &row, const SaveSettings &settings, int shpdCargoId,
                      QString *error);

class Transfer
{
public:
    enum class Result { Finished, Stopped };

    // Called before each row with its number (1 = first under the titles); the
    // window moves its progress and lets pending events run there.
    std::function<void(int row)> onRow;
    // A row that could not be prepared: its message; the transfer goes on.
    std::function<void(const QString &message)> onRowError;
    // Every save reply, as the server gave it.
    std::function<void(const QByteArray &packet)> onSaveReply;

    // Sends the check and, when due, the save of every row from the first.
    // Stopped: the server refused a statement or answered the check with no row
    // (the host has shown the error; rows saved before stay saved).
    Result run(qv::ClientDataSet &sheet, INavigator &navigator, const SaveSettings &settings, bool replaceRows);
};

} // namespace qv::millimport
