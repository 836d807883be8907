#pragma once
// TfFilterDlg: edits one condition of a grid's filter conditions packet.

#include "filterpacket.h"
#include "qv/clientdataset.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QAction;

namespace qv {
class UiPrompter;

// What the dialog needs of a grid: its columns in order and its dataset.
struct FilterGridColumn
{
    QString fieldName;
    QString title;
    FieldType type = FieldType::Unknown;  // of the column's field; Unknown when it has none
    bool visible = true;
    bool showsImages = false;
};

struct FilterGrid
{
    std::vector<FilterGridColumn> columns;
    const ClientDataSet *dataSet = nullptr;  // not owned; null when the grid has no data source
};

class DataGrid;
// The columns of a data grid with the types of their fields in its dataset.
FilterGrid filterGridOf(const DataGrid &grid);
} // namespace qv

class TfFilterDlg : public QDialog
{
    Q_OBJECT
public:
    // offerAnyType: the variant that offers every column whatever its field type
    // and has no "Вставить" item. prompter: null for the standard one; not owned.
    explicit TfFilterDlg(QWidget *parent = nullptr, qv::UiPrompter *prompter = nullptr, bool offerAnyType = false);
    ~TfFilterDlg() override;

    // RecNo -1 adds a condition, another value edits the condition with that
    // record number (from 1). IncludeFields and ExcludeFields: field names one per
    // line. True with the new packet in ConditionsXml when the user pressed OK.
    bool EditFilterCondition(const qv::FilterGrid &Grid, QString &ConditionsXml, int RecNo, bool VisibleOnly,
                             bool SkipImageColumns, const QString &IncludeFields, const QString &ExcludeFields);

    bool EditFilterCondition(qv::DataGrid *Grid, QString &ConditionsXml, int RecNo, bool VisibleOnly,
                             bool SkipImageColumns, const QString &IncludeFields, const QString &ExcludeFields);

    // The condition being edited, as the widgets hold it now.
    const qv::FilterCondition &currentCondition() const { return m_cur; }
    const std::vector<qv::FilterCondition> &conditions() const { return m_conditions; }

    QComboBox *cbFilterFiled;
    QTabWidget *pcValues;
    std::array<QToolButton *, 9> operatorButtons{};  // tbEqual .. tbLike, by tag
    QToolButton *tbEqual, *tbNotEqual, *tbLess, *tbMore, *tbLessOrEqual, *tbMoreOrEqual, *tbNull, *tbBeginFrom, *tbLike;
    QCheckBox *cbNot;
    QLineEdit *edSingleValue;
    QLineEdit *edStartValue;
    QLineEdit *edEndValue;
    QToolButton *btnStartPlus;
    QToolButton *btnEndPlus;
    QPlainTextEdit *dbmListOfValues;
    QPushButton *btnValAdd;
    QPushButton *btnValReplace;
    QPushButton *btnValDel;
    QAction *N1;  // "Вставить"; null in the variant without it
    QListWidget *lbDistinct;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void btnOkClick();
    void btnCancelClick();

private:
    void cbFilterFiledChange();
    void tbEqualClick(int tag);
    void lbDistinctClick();
    void btnValAddClick();
    void btnValReplaceClick();
    void btnValDelClick();
    void N1Click();
    void showCondition();
    void showListValue();
    int pressedTag() const;
    int caretLine() const;
    QString selectedDistinct() const;

    qv::UiPrompter *m_prompter;
    bool m_offerAnyType;
    bool m_loading = false;
    struct ColumnEntry { QString fldName, colTitle; };
    std::vector<ColumnEntry> cdsColList;
    qv::ClientDataSet cdsDataBuf;
    std::vector<qv::FilterCondition> m_conditions;
    int m_current = -1;           // index in m_conditions
    qv::FilterCondition m_cur;    // the edit buffer of the current condition
};
