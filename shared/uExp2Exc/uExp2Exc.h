#pragma once
// The grid export dialog and the routine the host and the plug-ins call.

#include "gridexport.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {
class DataGrid;
class UiPrompter;
}

// Lets the user tick and order the columns, then writes the workbook and hands
// it to the desktop's spreadsheet program.
class TfGrd2Excel : public QDialog
{
    Q_OBJECT
public:
    // prompter: null for the standard one; not owned, must outlive the dialog.
    explicit TfGrd2Excel(QWidget *parent = nullptr, qv::UiPrompter *prompter = nullptr);

    // The whole export of one grid.
    void ExportGrid(const qv::ExportSheet &sheet);

    // The tree as the user left it: ticks and order.
    void fillTree(const std::vector<qv::ExportTitleNode> &tree);
    std::vector<qv::ExportTitleNode> titleTree() const;
    bool filterApplied() const;
    // The file of the last successful export (empty when none).
    QString exportedFile() const { return m_lastFile; }

    QTreeWidget *tv;
    QPushButton *btnUp;
    QPushButton *btnDown;
    QPushButton *btnCheck;
    QPushButton *btnUncheck;
    QCheckBox *cbFilterApplyed;
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    void btnUpClick();
    void btnDownClick();
    void moveSelected(int delta);
    void setAllColumns(Qt::CheckState state);

    qv::UiPrompter *m_prompter;
    QString m_lastFile;
};

// Runs the export dialog over the sheet; a sheet without rows does nothing.
// prompter: null for the standard one.
void ExportGridToExcel(const qv::ExportSheet &sheet, QWidget *parent = nullptr, qv::UiPrompter *prompter = nullptr);
// The same for a grid: its columns as it shows them and its dataset's rows; a
// grid without an open dataset does nothing. The grid is the dialog's parent
// unless one is given.
void ExportGridToExcel(qv::DataGrid *Grid, QWidget *parent = nullptr, qv::UiPrompter *prompter = nullptr);
