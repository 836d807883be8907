#pragma once
// A grid of filter conditions with its menu: conditions are added and changed
// through the filter dialog, deleted, ticked on and off, and every change is
// applied at once as the filter of the dataset they belong to.

#include "qv/clientdataset.h"

#include <QWidget>
#include <functional>

class QMenu;

namespace qv {

class DataGrid;
class UiPrompter;

class ConditionsPanel : public QWidget
{
    Q_OBJECT
public:
    // conditions: the conditions dataset the owner keeps (not owned).
    ConditionsPanel(ClientDataSet &conditions, UiPrompter *prompter = nullptr, QWidget *parent = nullptr);

    // The dataset the conditions filter and the grid that shows it (its columns
    // are the ones the dialog offers). Neither is owned.
    void setTarget(ClientDataSet *data, DataGrid *grid);

    // The filter dialog for a new condition (recNo -1) or a change; true when it
    // answered with a changed packet in conditions. Replaced by tests.
    std::function<bool(QString &conditions, int recNo)> editCondition;

    DataGrid *grid() const { return m_grid; }
    QMenu *menu() const { return m_menu; }

    void addCondition();
    void changeCondition();
    void deleteCondition();
    void toggleUsed();
    // The conditions applied to the target dataset, filtering switched on.
    void applyFilter();

signals:
    // The target's filter changed (its grid is already refreshed).
    void filterApplied();

private:
    void editConditionAt(int recNo);

    ClientDataSet &m_conditions;
    UiPrompter *m_prompter;
    DataGrid *m_grid;
    QMenu *m_menu;
    ClientDataSet *m_data = nullptr;
    DataGrid *m_dataGrid = nullptr;
};

} // namespace qv
