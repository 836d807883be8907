#pragma once
// The window side of the document editors: a modal dialog with "Ок",
// "Применить" and "Отмена", the close question, controls bound to the fields of
// the document dataset, pickers and the tint of read-only edits.
//
// A single-record form derives from RecordForm, passes its RecordSpec and adds
// its panels and controls in its constructor:
//   window()->setWindowTitle(QStringLiteral("Справочник районов"));
//   auto *panel = addPanel(QStringLiteral("Общие сведения"));
//   addText(panel, QStringLiteral("краткое"), QStringLiteral("region_sname"));
//   addPicker(panel, QStringLiteral("стивидор"), QStringLiteral("partner_rname"), QStringLiteral("edPartners"));

#include "docextension.h"
#include "FlshCtrl.h"
#include "qvPluginKit.h"
#include "qv/datagrid.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace qv {

// The colour of read-only edits: each of red, green and blue the integer half
// of the sum of the button face's and the window's.
QColor readOnlyColor(const QPalette &palette);
// Gives an edit that colour.
void tintReadOnly(QWidget *edit);
// Tints every child widget whose "tag" property is -1.
void tintTaggedEdits(QWidget *form);

// Keeps controls and the fields of one dataset in step: a user's edit puts the
// dataset into edit state (an empty one gets its record) and writes the value;
// refresh() shows the current record again.
class FieldBinder
{
public:
    explicit FieldBinder(std::function<ClientDataSet &()> data);
    void bindText(QLineEdit *edit, const QString &field);
    // Read-only: shows the field, never writes it.
    void bindShown(QLineEdit *edit, const QString &field);
    // A text of several lines (Enter starts a new line).
    void bindMemo(QPlainTextEdit *edit, const QString &field);
    void bindCheck(QCheckBox *box, const QString &field, const QString &checked, const QString &unchecked);
    // items: display text -> stored value.
    void bindChoice(QComboBox *box, const QString &field, const QList<QPair<QString, QString>> &items);
    void refresh();

private:
    struct Binding
    {
        QWidget *widget;
        QString field;
        std::function<void(const QVariant &)> show;
    };
    void write(QWidget *from, const QString &field, const QVariant &value);

    std::function<ClientDataSet &()> m_data;
    QList<Binding> m_bindings;
    bool m_updating = false;
};

// The dialog window of a form: every way of closing passes the form's close question.
class EditorWindow : public QDialog
{
    Q_OBJECT
public:
    explicit EditorWindow(std::function<bool()> mayClose);
    void done(int result) override;

private:
    std::function<bool()> m_mayClose;
};

// A document form: the extension object handed to the host, with its window.
// The form lives as long as its plug-in; its window goes with the application
// object, since no widget may outlive it.
class EditorForm : public DocExtension, public AdoptedForm, private EditorDialogs
{
public:
    EditorForm();
    ~EditorForm() override;

    // Null once the application object is gone.
    EditorWindow *window() const { return m_window.get(); }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnApply() const { return m_apply; }
    QPushButton *btnCancel() const { return m_cancel; }
    QVBoxLayout *body() const { return m_body; }
    FieldBinder &binder() { return m_binder; }

    // Group panels and the controls in them, bound to the document's fields.
    TFlGrpPanel *addPanel(const QString &caption);
    QLineEdit *addText(TFlGrpPanel *panel, const QString &label, const QString &field);
    QLineEdit *addShown(TFlGrpPanel *panel, const QString &label, const QString &field);
    // An edit of several lines for a long text, lines high.
    QPlainTextEdit *addMemo(TFlGrpPanel *panel, const QString &label, const QString &field, int lines = 3);
    QCheckBox *addCheck(TFlGrpPanel *panel, const QString &label, const QString &field, const QString &checked = QStringLiteral("Y"),
                        const QString &unchecked = QStringLiteral("N"));
    QComboBox *addChoice(TFlGrpPanel *panel, const QString &label, const QString &field,
                         const QList<QPair<QString, QString>> &items);
    // A read-only edit of the picked value with a button that runs the picker.
    QLineEdit *addPicker(TFlGrpPanel *panel, const QString &label, const QString &field, const PickerSpec &picker);
    QFormLayout *formOf(TFlGrpPanel *panel);
    // A fixed-size dialog (the default is a sizeable one).
    void setFixedDialog();
    // The control that has the focus when the window opens.
    void setFirstFocus(QWidget *widget) { m_firstFocus = widget; }

    // Shows the datasets again (after a load, a save, a pick or a rollback).
    virtual void refreshView();

protected:
    EditorDialogs &ownDialogs() override { return *this; }
    QvHandle windowHandle() override;
    void aboutToShow(int32_t cmd) override;

private:
    friend struct FormRegistry;
    void dropWindow();
    bool runModal() override;
    bool confirm(const QString &question) override;
    void showError(const QString &text) override;
    void showInfo(const QString &text) override;
    void fieldLength(QLineEdit *edit, const QString &field);

    std::unique_ptr<EditorWindow> m_window;
    QVBoxLayout *m_body = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_firstFocus = nullptr;
    FieldBinder m_binder;
};

class RecordForm : public EditorForm
{
public:
    explicit RecordForm(RecordSpec desc);
    RecordEditor &editor() { return m_editor; }
    DocumentEditor &docEditor() override { return m_editor; }
    // The picker of this name from the form's description.
    const PickerSpec &picker(const QString &name) const;

private:
    RecordEditor m_editor;
};

// A header bound to controls and its items in an editable grid, saved in one transaction.
class HeaderItemsForm : public EditorForm
{
public:
    HeaderItemsForm(RecordSpec header, ItemSpec items);
    HeaderItemsEditor &editor() { return m_editor; }
    DocumentEditor &docEditor() override { return m_editor; }

    // The grid of the items, placed into the body; columns as the form describes them.
    DataGrid *addItemsGrid(const GridColumns &columns);
    DataGrid *itemsGrid() const { return m_grid; }
    void refreshView() override;

private:
    HeaderItemsEditor m_editor;
    DataGrid *m_grid = nullptr;
};

} // namespace qv
