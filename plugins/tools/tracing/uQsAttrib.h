#pragma once
// The consignment history search window: a number of some kind in, the matching
// cargo with its act, waybill, load order and vessel out; Ctrl-click on an act or
// load order number opens that document through the host.

#include "qv/clientdataset.h"
#include "qv/datagrid.h"
#include "qvIntrf.h"
#include "qvPluginKit.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QRadioButton;
class TFlGrpPanel;

class QStyledItemDelegate;

namespace qv {
class ConditionsPanel;
class UiPrompter;
}

class TfQsAttrib : public QDialog, public IQvExtention, public qv::AdoptedForm
{
    Q_OBJECT
public:
    explicit TfQsAttrib(qv::UiPrompter *prompter = nullptr, QWidget *parent = nullptr);
    ~TfQsAttrib() override;

    int32_t QueryInterface(const TGUID &iid, void **obj) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    QvHandle GetHandle() override;
    int32_t Execute(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Host, const char *&Res) override;

    // The host kept from the last Execute; tests set it directly.
    INavigator *navigator() const { return m_nav; }
    void setNavigator(INavigator *nav) { m_nav = nav; }

    // Whether Ctrl is held now (the keyboard unless replaced).
    std::function<bool()> ctrlHeld;
    // The filter dialog for a new condition (recNo -1) or a change; true when it
    // answered with a changed packet in conditions.
    std::function<bool(QString &conditions, int recNo)> editCondition;

    TFlGrpPanel *pnSearch;
    TFlGrpPanel *pnFilter;
    qv::ConditionsPanel *conditions;
    QRadioButton *rbNumer;
    QComboBox *cbNumMode;
    QLineEdit *edNumVal;
    QPushButton *btnQuery;
    qv::DataGrid *dbgFilter;
    QMenu *pmFilter;
    qv::DataGrid *dbgQsAttrib;
    QPushButton *btnCancel;
    qv::ClientDataSet cdsFilter;
    qv::ClientDataSet cdsQsAttrib;

    void btnQueryClick();
    // A click on a data cell of the result grid (row and column of the grid).
    void cellClicked(int row, int column);
    // The cursor the result grid shows over that data cell (row -1: none).
    Qt::CursorShape cursorOver(int row, int column) const;
    void addCondition();
    void changeCondition();
    void deleteCondition();
    void toggleUsed();
    // The filter of cdsFilter's conditions applied to cdsQsAttrib.
    void applyFilter();
    // A result column dragged by its title from one place to another (grid
    // positions); false when either is out of range or they are the same.
    bool moveColumn(int from, int to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The link look of the act and load order columns, wherever they stand.
    void applyLinkCells();

    qv::UiPrompter *m_prompter;
    INavigator *m_nav = nullptr;
    QStyledItemDelegate *m_linkDelegate = nullptr;
    bool m_movingColumn = false;
};
