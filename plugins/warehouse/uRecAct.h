#pragma once
// The receiving act form: the act header in group panels, the cargo items in an
// editable grid with their pop-up menu (insert, append, copy, delete, column
// layouts, Excel export), the pickers of the header and of the items, and the
// shipped-cargo finder behind the carrier number.

#include "editorform.h"
#include "recact.h"

#include <QString>
#include <functional>

class TfShpdCrg_sel;

class QAction;
class QActionGroup;
class QMenu;

class TfRecAct : public qv::EditorForm
{
public:
    TfRecAct();
    RecActEditor &editor() { return m_editor; }
    qv::DocumentEditor &docEditor() override { return m_editor; }
    qv::DataGrid *itemsGrid() const { return m_grid; }
    QMenu *layoutMenu() const { return m_layoutMenu; }
    QMenu *itemsMenu() const { return m_itemsMenu; }
    void refreshView() override;

    // ---- the grid's aids
    void grdItmEditButtonClick(const QString &field);
    void acCargoInsertExecute() { itemAction([this] { return m_editor.insertItem(false); }); }
    void acCargoInsertCopyExecute() { itemAction([this] { return m_editor.insertItem(true); }); }
    void acCargoAppendExecute() { itemAction([this] { return m_editor.appendItem(false); }); }
    void acCargoAppendCopyExecute() { itemAction([this] { return m_editor.appendItem(true); }); }
    void acCargoDelExecute() { itemAction([this] { return m_editor.deleteItem(); }); }
    void acExportExcelExecute();

    // ---- layouts
    const QString &defaultLayoutText() const { return m_defaultLayoutText; }
    void BuildLayoutMenu();
    void LayoutMenuClick(const QString &name);
    void acColsDefaultExecute();
    void acColsSettingModifyExecute();
    void acColsSettingSaveExecute();
    // name: what the user typed; empty when the input box was cancelled.
    void acColsSettingSaveAsExecute(const QString &name);
    void acColsSettingDeleteExecute();
    // The checked layout entry's caption; empty for "По умолчанию".
    QString checkedLayout() const;

    // ---- the carrier number's button
    void dbeCarrierNumberEditButtons0Click();
    // Replaces the finder's modal run (tests play the user through it).
    std::function<bool(TfShpdCrg_sel &)> finderRun;

protected:
    void aboutToShow(int32_t cmd) override;

private:
    void itemAction(const std::function<bool()> &action);
    QString readLayouts();
    void writeLayouts(const QString &ini);
    void applyLayout(const QString &ini, const QString &section);
    QAction *addLayoutEntry(const QString &name, int position);
    void addHeaderPicker(QWidget *parent, class QFormLayout *form, const QString &label, const QString &field,
                         const QString &picker);
    bool chooseService();

    RecActEditor m_editor;
    qv::DataGrid *m_grid = nullptr;
    QMenu *m_itemsMenu = nullptr;
    QMenu *m_layoutMenu = nullptr;
    QActionGroup *m_layoutGroup = nullptr;
    QAction *m_defaultEntry = nullptr;
    QList<QAction *> m_layoutEntries;
    QString m_defaultLayoutText;
    qv::GridColumns m_designed;
};
