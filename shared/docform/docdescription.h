#pragma once
// What a document form tells the editor skeleton about itself: its procedures,
// the parameters of its save in their order, its key, what a copy clears and
// its pickers. Everything else an editor does is common.

#include "qv/clientdataset.h"
#include "qvGuid.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qv {

// A read-only lookup edit with a button that opens another entity's folder.
struct PickerSpec
{
    QString name;        // the control's name, e.g. "dbeCargoGroupp"
    TGUID entity{};      // the picked document type
    QString filter;      // client-side filter of the list, e.g. "stevedore_role = 1"
    QString opensOn;     // document field whose value the list opens on
    QList<QPair<QString, QString>> copies; // reply column -> document field
    QString filterCaption{};                // caption of the filter, shown by the list
    QString conditionOf{};                  // the list's condition is this field's named parameter
};

// One document dataset saved by its own "_save" call.
struct RecordSpec
{
    QString keyField;          // "packet_id"
    QString getProc;           // "refPacket_get"
    QString saveProc;          // "refPacket_save"
    QString dropProc;          // "refPacket_drop"
    QStringList saveParams;    // the save's parameters in order, the key first
    QStringList copyClears;    // fields a copy clears besides the key
    QStringList writeBack;     // reply columns written back into a new record besides the key
    QList<Field> fields;       // the persistent fields of the document dataset
    FieldType resultKeyType = FieldType::Integer; // type of the key in the result packet
    QString archiveField;      // set to "N" on every new record when not empty
    bool saveAnswersKeyFirst = false; // the save's reply holds the new key in its first column, however named
    QList<PickerSpec> pickers;
    QString getEquals = QStringLiteral(" ="); // between the key parameter of the read and its value
};

// The items of a header-with-items document.
struct ItemSpec
{
    QString keyField;          // "cstmDeclCargo_id"
    QString headerRef;         // the item's reference to its header, "cstmDeclDoc_code"
    QString listProc;          // "cstmDeclCargoes_list"
    QString saveProc;
    QString dropProc;
    QStringList saveParams;    // in order; the header reference is added after them
    int headerRefAt = -1;      // or at this position among them (1: right after the item key)
    QList<Field> fields;
    QString listEquals = QStringLiteral(" = "); // between the header reference of the list call and its value
    // The line number the grid shows, when the items have one: kept by the line
    // rules of ItemNumbers alone, whatever order the grid shows the lines in.
    QString numberField;
    // Fields a copied line starts without, besides its key (its quantities).
    QStringList lineCopyClears;
};

} // namespace qv
