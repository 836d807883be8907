#pragma once
// The windows of the load order item choice: TfBll_selLO for a bill of lading
// (orders, items, copy rules) and TfUL_selLO for an underload list (orders, items).

#include "shipping.h"
#include "wizard.h"
#include "qv/datasetmodel.h"
#include "qvUiPrompter.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QStackedWidget;
class TFlGrpPanel;
namespace qv {
class ConditionsPanel;
class DataGrid;
}

namespace shipping {

// Items whose ordered quantities differ from the available ones stand out in
// the load order's grids: the light blue of an active window caption.
qv::RowStyle quantityRowStyle(const qv::ClientDataSet &row);

class ChoiceWindow : public QDialog
{
public:
    ChoiceWindow(ItemChoice &choice, const QString &caption, QWidget *parent);
    // Shows the window modally; true when finished with a choice.
    bool runWizard();

    QPushButton *btnNext() const { return m_next; }
    QPushButton *btnBack() const { return m_back; }
    qv::DataGrid *ordersGrid() const { return m_orders; }
    qv::DataGrid *itemsGrid() const { return m_items; }
    QStackedWidget *pages() const { return m_pages; }
    void pressNext();
    void pressBack();
    QLineEdit *recActFilter() const { return m_ra; }
    // Where the wizard's warnings go (tests record them).
    void setPrompter(qv::UiPrompter *prompter) { m_prompter = prompter; }

protected:
    ItemChoice &m_choice;
    QStackedWidget *m_pages = nullptr;

private:
    void showPage();
    void applyFilter();
    qv::DataGrid *m_orders = nullptr;
    qv::DataGrid *m_items = nullptr;
    QLineEdit *m_ra = nullptr, *m_waybill = nullptr, *m_carrier = nullptr;
    QPushButton *m_next = nullptr, *m_back = nullptr;
    qv::UiPrompter *m_prompter = &qv::UiPrompter::standard();
};

} // namespace shipping

class TfBll_selLO : public shipping::ChoiceWindow
{
public:
    TfBll_selLO(shipping::ItemChoice &choice, QWidget *parent);
    shipping::BillRuleChoice rules() const;

private:
    QRadioButton *m_notCopy, *m_fillEmpty, *m_fillAll;
    QCheckBox *m_makeRefNo;
    QRadioButton *m_crgNotCopy, *m_crgSingle, *m_crgSums, *m_crgList;
};

class TfUL_selLO : public shipping::ChoiceWindow
{
public:
    TfUL_selLO(shipping::ItemChoice &choice, QWidget *parent);
};

// "Подбор ПА для поручения": candidates on the left, the chosen items with
// their quantities on the right.
class TfSelRAItems : public QDialog
{
public:
    // dialogs shows what the grids refuse (the program's own prompter when null).
    TfSelRAItems(qv::ClientDataSet &exst, qv::ClientDataSet &slct, QWidget *parent, qv::UiPrompter *dialogs = nullptr);
    qv::DataGrid *candidatesGrid() const { return m_exstGrid; }
    qv::DataGrid *chosenGrid() const { return m_slctGrid; }
    // "Параметры отбора": the conditions that filter the candidates.
    qv::ConditionsPanel *conditions() const { return m_conditions; }
    TFlGrpPanel *filterPanel() const { return m_filterPanel; }
    qv::ClientDataSet cdsFilter;
    void append(); // sbAppend
    void remove(); // sbRemove
    // Closes with the choice unless a chosen quantity passes what its act item
    // has left: that is said at once, and the dialog stays for a correction.
    void pressOk();
    // Where the dialog's messages go (tests record them).
    void setPrompter(qv::UiPrompter *prompter) { m_prompter = prompter; }

private:
    qv::UiPrompter *m_prompter = &qv::UiPrompter::standard();
    qv::ClientDataSet &m_exst;
    qv::ClientDataSet &m_slct;
    qv::DataGrid *m_exstGrid = nullptr;
    qv::DataGrid *m_slctGrid = nullptr;
    TFlGrpPanel *m_filterPanel = nullptr;
    qv::ConditionsPanel *m_conditions = nullptr;
};
