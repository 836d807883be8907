#pragma once
// "Отправленный груз": the search of the shipped-cargo register by wagon,
// waybill or container number, the choice of rows and of the way they are
// applied to the receiving act.

#include "FlshCtrl.h"
#include "qv/clientdataset.h"
#include "qv/datagrid.h"
#include "recact.h"
#include "sqllink.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace warehouse {
// The search statement; empty when the catalog is not a plain name or the text is blank.
// kind: 1 wagon, 2 waybill, 3 container.
QString shippedSearchStatement(const QString &catalog, int kind, const QString &text);
inline const QString kLinkHint = QStringLiteral("проставить связь с отправкой без  переноса данных");
inline const QString kReplaceHint = QStringLiteral(
    "проставить связь с отправкой, добавить груз в ПА и перенести данные из всех выбранных строк");
inline const QString kAppendHint = QStringLiteral(
    "проставить связь с отправкой, перенести данные по образцу из ОДНОЙ выбранной строки без КВХ");
inline const QString kMultiSelectRefused =
    QStringLiteral("Множественный выбор не применим к режимам привязки и дополнения");
} // namespace warehouse

class TfShpdCrg_sel : public QDialog
{
public:
    explicit TfShpdCrg_sel(QWidget *owner = nullptr);

    // Searches the carrier number at once and shows the dialog; true when it
    // closed with OK over at least one visible row.
    bool Execute(const qv::SqlLink &link, const QString &carrierNumber);
    void SearchShippedCargo();
    void btnOkClick();
    void rbLinkDataClick();
    void cbLinkedClick();
    RecActEditor::ApplyMode mode() const;

    qv::ClientDataSet &cdsShpdCargo() { return m_rows; }
    qv::DataGrid *grid() const { return m_grid; }
    QComboBox *cbNumMode() const { return m_numMode; }
    QLineEdit *edNumVal() const { return m_numVal; }
    QCheckBox *cbLinked() const { return m_linked; }
    QRadioButton *rbReplaceData() const { return m_replace; }
    QRadioButton *rbAppendData() const { return m_append; }
    QRadioButton *rbLinkData() const { return m_link; }
    QPlainTextEdit *dbeModeComment() const { return m_comment; }

    // Replaces the modal run and the error box (tests play the user through them).
    std::function<bool(TfShpdCrg_sel &)> runModal;
    std::function<void(const QString &)> showError;

private:
    const qv::SqlLink *m_sql = nullptr;
    qv::ClientDataSet m_rows;
    qv::DataGrid *m_grid = nullptr;
    QComboBox *m_numMode = nullptr;
    QLineEdit *m_numVal = nullptr;
    QCheckBox *m_linked = nullptr;
    QRadioButton *m_replace = nullptr;
    QRadioButton *m_append = nullptr;
    QRadioButton *m_link = nullptr;
    QPlainTextEdit *m_comment = nullptr;
};
