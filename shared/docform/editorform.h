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
#include <QScrollArea>
#include <QHash>
#include <QList>
#include <QPair>
#include <functional>
#include <memory>

class QCalendarWidget;
class QAbstractButton;
class QCheckBox;
class QKeyEvent;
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
//
// A typed text that is no value of its field (letters in a weight, a date that
// does not exist) is not written: the edit keeps it and firstRefused() names
// it, so that the form stays open and nothing is saved until it is mended.
class FieldBinder
{
public:
    explicit FieldBinder(std::function<ClientDataSet &()> data);
    // caption names the field in messages (by default the label of the edit);
    // withTime: a date field shown and typed with its time.
    void bindText(QLineEdit *edit, const QString &field, const QString &caption = QString(), bool withTime = false);
    // Read-only: shows the field, never writes it.
    void bindShown(QLineEdit *edit, const QString &field, bool withTime = false);
    void bindMemo(QPlainTextEdit *memo, const QString &field);
    void bindCheck(QCheckBox *box, const QString &field, const QString &checked, const QString &unchecked);
    // items: display text -> stored value.
    void bindChoice(QComboBox *box, const QString &field, const QList<QPair<QString, QString>> &items);
    // A text typed in code, as the user would (a calendar's pick).
    void type(QLineEdit *edit, const QString &text);
    // Shows the current record again. A text its field refused stays in its
    // edit, still refused, while the field holds what it held when the text
    // was typed: a picker or any other command that refreshes the form never
    // drops it in silence. A field that has changed since shows its new value.
    void refresh();
    // Forgets every refused text and shows the current record (another
    // document is shown).
    void reset();

    // The first bound control (in binding order) holding a text its field
    // refused, or left empty while the record being written must have its
    // value, with the Russian message that names the field by its label;
    // false when none.
    bool firstRefused(QWidget **widget, QString *message) const;

private:
    struct Binding
    {
        QWidget *widget;
        QString field;
        std::function<void(const QVariant &)> show;
    };
    struct Typed
    {
        QString caption;
        bool withTime = false;
    };
    bool write(QWidget *from, const QString &field, const QVariant &value);
    void writeText(QLineEdit *edit, const QString &field, const QString &text);
    QString captionOf(QWidget *widget, const QString &field) const;
    const Field *fieldDef(const QString &name);

    std::function<ClientDataSet &()> m_data;
    QList<Binding> m_bindings;
    QHash<QWidget *, Typed> m_typed;
    // Refused typed texts: the message, and what the field held when typed.
    QHash<QWidget *, QString> m_refused;
    QHash<QWidget *, QVariant> m_refusedOver;
    void refuse(QWidget *widget, const QString &field, const QString &message);
    bool m_updating = false;
};

// True while no edit of binder holds a text its field refused; otherwise the
// message is shown, the edit takes the focus and the caller saves nothing
// (the value its field holds is not the one the user sees).
bool acceptTypedValues(const FieldBinder &binder, UiPrompter &dialogs, QWidget *parent);

// The picker key (isPickerKey) as a field's tooltip names it.
inline const QString kPickerKeyHint = QStringLiteral("F4 или Alt+Вниз: выбор из списка");
// Lets the picker key on edit press button (the same command as a click);
// the edit's tooltip, whenever it is shown, ends with kPickerKeyHint. The
// button itself, when it holds the focus, opens the picker with Enter, Space
// and the picker key (openPickerWithKeys).
void attachPickerKey(QLineEdit *edit, QAbstractButton *button);

// The panels of a form: as large as its contents would like, scrolling when
// the window cannot be that large.
class BodyScrollArea : public QScrollArea
{
public:
    explicit BodyScrollArea(QWidget *parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// The dialog window of a form: every way of closing passes the form's close question.
class EditorWindow : public QDialog
{
    Q_OBJECT
public:
    explicit EditorWindow(std::function<bool()> mayClose);
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<bool()> m_mayClose;
};

// A document form: the extension object handed to the host, with its window.
// The form lives as long as its plug-in; its window goes with the application
// object, since no widget may outlive it.
class EditorForm : public DocExtension, public AdoptedForm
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
    // A date typed as "dd.mm.yyyy" (with " hh:nn" when withTime), with a
    // button that opens a calendar on its value or on today.
    QLineEdit *addDate(TFlGrpPanel *panel, const QString &label, const QString &field, bool withTime = false);
    // The same edit and button laid out in row (a form that places it itself).
    QLineEdit *addDateEdit(QWidget *row, const QString &field, bool withTime, const QString &caption);
    // The calendar of a date edit, shown as a popup under it.
    QCalendarWidget *openCalendar(QLineEdit *edit, bool withTime);
    // An edit of the picked value with a button that runs the picker; read-only
    // unless editable (a name that may also be typed).
    QLineEdit *addPicker(TFlGrpPanel *panel, const QString &label, const QString &field, const PickerSpec &picker,
                         bool editable = false);
    QFormLayout *formOf(TFlGrpPanel *panel);
    // A fixed-size dialog (the default is a sizeable one).
    void setFixedDialog();
    // The control that has the focus when the window opens (by default its
    // first editable field).
    void setFirstFocus(QWidget *widget);

    // The picker of this name from the form's description (an empty one when
    // there is none).
    const PickerSpec &picker(const QString &name);

    // Shows the datasets again (after a load, a save, a pick or a rollback).
    virtual void refreshView();
    // A command that changes the document from outside the edits (a picker):
    // while an edit holds a text its field refused, the message naming the
    // field is shown, the edit takes the focus and the command does not run;
    // otherwise it runs and the view is shown again.
    bool runCommand(const std::function<void()> &command);
    // False, with the message shown and the edit focused, while an edit holds a
    // text its field refused.
    bool typedValuesAccepted();
    // Writes what an open cell editor of the window's grids holds into its
    // dataset; false when the dataset refused it (the grid has said why).
    bool commitCellEdits();
    // Both of the above, as every command, "Ок" and "Применить" ask first.
    bool editsAccepted();

protected:
    UiPrompter &ownDialogs() override;
    QWidget *dialogParent() override;
    bool runWindow() override;
    QvHandle windowHandle() override;
    void aboutToShow(int32_t cmd) override;

private:
    friend struct FormRegistry;
    void dropWindow();
    // Every edit as wide as the text it shows (up to half the screen).
    void fitEditsToTexts();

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
    // A form whose editor adds its own rules to the common ones.
    explicit RecordForm(std::unique_ptr<RecordEditor> editor);
    RecordEditor &editor() { return *m_editor; }
    DocumentEditor &docEditor() override { return *m_editor; }

private:
    std::unique_ptr<RecordEditor> m_editor;
};

// A header bound to controls and its items in an editable grid, saved in one transaction.
class HeaderItemsForm : public EditorForm
{
public:
    HeaderItemsForm(RecordSpec header, ItemSpec items);
    // A form whose editor adds its own rules to the common ones.
    explicit HeaderItemsForm(std::unique_ptr<HeaderItemsEditor> editor);
    HeaderItemsEditor &editor() { return *m_editor; }
    DocumentEditor &docEditor() override { return *m_editor; }

    // The grid of the items, placed into the panel (or the body); columns as
    // the form describes them. The grid keeps room for five rows at least.
    DataGrid *addItemsGrid(const GridColumns &columns, TFlGrpPanel *panel = nullptr);
    // The same grid under parent, for a form that places it itself (a page of tabs).
    DataGrid *makeItemsGrid(const GridColumns &columns, QWidget *parent);
    DataGrid *itemsGrid() const { return m_grid; }
    // The ellipsis button of this grid column runs the picker on the current item.
    void setItemPicker(const QString &column, const PickerSpec &picker);
    // ... or runs action (a picker with what follows it, a long text's editor);
    // the last one set for a column holds.
    void setItemButton(const QString &column, std::function<void()> action);
    // What the ellipsis button of a grid column does; the view is shown again after it.
    void itemButton(const QString &column);
    void refreshView() override;

private:
    std::unique_ptr<HeaderItemsEditor> m_editor;
    DataGrid *m_grid = nullptr;
    QList<QPair<QString, std::function<void()>>> m_itemButtons;
};

// The height of a grid that shows rows rows of one text line under its titles.
int gridHeightForRows(const DataGrid *grid, int rows);

} // namespace qv
