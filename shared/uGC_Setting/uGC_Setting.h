#pragma once
// The grid column settings dialog: the user orders the columns in the title
// tree and shows or hides them, over a preview of the grid with its real rows.

#include "columnsettings.h"
#include "qv/clientdataset.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {
class DataGrid;
}

class TfGrdColSetting : public QDialog
{
    Q_OBJECT
public:
    explicit TfGrdColSetting(QWidget *parent = nullptr);
    ~TfGrdColSetting() override;

    // Fills the dialog from the grid and shows it modally; true for OK.
    bool EditColumns(qv::DataGrid &grid);
    // The first half of EditColumns: the dialog filled, not shown.
    void prepare(qv::DataGrid &grid);
    // Columns as the dialog leaves them: order, visibility, titles, widths.
    qv::GridColumns columns() const;
    const qv::ColumnSettings &settings() const { return m_rules; }

    qv::DataGrid *grd = nullptr;
    QTreeWidget *tv = nullptr;
    QPushButton *btnUp = nullptr;
    QPushButton *btnDown = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void fillTree(int selectNode);
    void fillItem(QTreeWidgetItem *item, int node);
    int selectedNode() const;
    void btnUpClick();
    void btnDownClick();
    void tvItemChanged(QTreeWidgetItem *item);
    void captureWidths();
    void showPreview();

    qv::ClientDataSet cds; // a second cursor on the grid's rows
    qv::ColumnSettings m_rules;
    qv::GridColumns m_current; // the grid's columns, in their first order
    QList<int> m_shownOrder;   // the preview's columns as indexes into m_current
    bool m_filling = false;
};

// Runs the dialog over the grid; on OK the grid's columns become the dialog's.
bool SetupGridColumns(qv::DataGrid &grid);
