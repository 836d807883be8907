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

class TfRecAct : public qv::HeaderItemsForm
{
public:
    TfRecAct();
    RecActEditor &editor();
    QMenu *layoutMenu() const { return m_layoutMenu; }
    QMenu *itemsMenu() const { return m_itemsMenu; }

    // ---- the grid's aids: the common line rules of the item grid
    void acCargoInsertExecute();
    void acCargoInsertCopyExecute();
    void acCargoAppendExecute();
    void acCargoAppendCopyExecute();
    void acCargoDelExecute();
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
    // A line added by the editor's rules; the grid shows it and what it refused.
    void itemAction(const std::function<bool()> &action);
    QString readLayouts();
    void writeLayouts(const QString &ini);
    void applyLayout(const QString &ini, const QString &section);
    QAction *addLayoutEntry(const QString &name, int position);
    void addHeaderPicker(QWidget *parent, class QFormLayout *form, const QString &label, const QString &field,
                         const QString &picker);
    bool chooseService();

    qv::DataGrid *m_grid = nullptr;
    QMenu *m_itemsMenu = nullptr;
    QMenu *m_layoutMenu = nullptr;
    QActionGroup *m_layoutGroup = nullptr;
    QAction *m_defaultEntry = nullptr;
    QList<QAction *> m_layoutEntries;
    QString m_defaultLayoutText;
    qv::GridColumns m_designed;
};
