#pragma once
// The vessel call editor: one call at a time through dspVesselArrival_get,
// _save and _drop; the save-to-file command of a vessel-call folder is handed
// to the bill creation library qv_arrivalcmd.

#include "editorform.h"
#include "qvCommandLibrary.h"

#include <QList>
#include <QPair>

class QLineEdit;
class QPlainTextEdit;

namespace dispatch {

// The record, its procedures, save parameters, copy rules and pickers.
qv::RecordSpec arrivalSpec();
// The status list: caption -> stored value.
QList<QPair<QString, QString>> statusChoices();

// The library-wide binding of "VslArrivalExtExecute" in "qv_arrivalcmd.dll".
qv::CommandLibrary &arrivalCommands();

class ArrivalEditor : public qv::RecordEditor
{
public:
    ArrivalEditor();

    // A selection of several rows offers no edit or delete.
    bool editsAnySelection() const override { return false; }

    // The Delete key in the reference edits.
    bool clearFlag();
    bool clearImpAgent();
    bool clearExpAgent();

protected:
    // The drop reply must be exactly one column and one row, its value not 0.
    bool dropReplyOk(qv::ClientDataSet &reply) override;

private:
    bool clearFields(std::initializer_list<const char *> names);
};

} // namespace dispatch

class TfVslArrival : public qv::RecordForm
{
public:
    TfVslArrival();

    dispatch::ArrivalEditor &editor();

    // The library the save-to-file command calls (tests give their own).
    void setCommandLibrary(qv::CommandLibrary *lib) { m_commands = lib; }

    QLineEdit *vehicleR() const { return m_vehicleR; }
    QLineEdit *flag() const { return m_flag; }
    QLineEdit *impAgent() const { return m_impAgent; }
    QLineEdit *expAgent() const { return m_expAgent; }
    QPlainTextEdit *owner() const { return m_owner; }
    // The date edit bound to this field.
    QLineEdit *dateEdit(const QString &field) const;
    // The edits in the order Tab visits them.
    QList<QWidget *> tabOrder() const;

protected:
    int32_t extraCommands(int count) override;
    int32_t otherCommand(int32_t cmd, intptr_t param1, intptr_t param2, IFolder *folder, const char *&res) override;

private:
    qv::CommandLibrary *m_commands = nullptr;
    QLineEdit *m_vehicleR = nullptr;
    QLineEdit *m_flag = nullptr;
    QLineEdit *m_impAgent = nullptr;
    QLineEdit *m_expAgent = nullptr;
    QPlainTextEdit *m_owner = nullptr;
};
