#pragma once
// The twelve cargo report windows. Each is a modal window handed to the host as
// IQvExtention; the rules they follow live in cargologic.h and the printed
// forms in cargoprints.h.

#include "cargologic.h"
#include "qv/datagrid.h"
#include "qv/report.h"
#include "qvIntrf.h"
#include "qvPluginKit.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QMenu;
class QAction;
class TFlGrpPanel;

namespace qv {
class ConditionsPanel;
class UiPrompter;
}

// What every report window shares: the host interface for the time of a run, the
// query step, the Excel step, the pickers and the preview.
class TfCargoReport : public QDialog, public IQvExtention, public qv::AdoptedForm
{
    Q_OBJECT
public:
    explicit TfCargoReport(const QString &caption, qv::UiPrompter *prompter = nullptr);

    int32_t QueryInterface(const TGUID &iid, void **obj) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    QvHandle GetHandle() override;
    int32_t Execute(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Host, const char *&Res) override;

    // The host for the time of a run; tests set it directly.
    INavigator *navigator() const { return m_nav; }
    void setNavigator(INavigator *nav) { m_nav = nav; }

    // Where prepared prints go (the preview unless replaced).
    std::function<void(const qv::report::PreparedReport &)> preview;
    // The Excel step's export of a grid (the export dialog unless replaced).
    std::function<void(qv::DataGrid *)> exportGrid;

    QPushButton *btZapros;
    QPushButton *btExcel;

protected:
    // Sends the text (open mode, errors shown); on success the packet replaces the
    // target's rows (with the further fields); the target then goes to its first record.
    // store: the further calculated fields are stored once, so that an order can use them.
    bool runQuery(const QString &sql, qv::ClientDataSet &target, const QList<qv::Field> &more = {}, bool store = false);
    void message(const QString &text);
    // The Excel step: the grid exported when its dataset has rows (or always, unchecked).
    void excel(qv::DataGrid *grid, bool checkRows = true);
    // A picker; true when a packet came back and was loaded into selected.
    bool pick(const TGUID &entity, const QString &filter, const QString &filterCaption, qv::ClientDataSet &selected);
    void print(const qv::report::Report &report);
    qv::DataGrid *makeGrid(QWidget *parent, qv::ClientDataSet *ds, const qv::GridColumns &columns);
    void refreshGrids();
    void showEvent(QShowEvent *event) override;

    qv::UiPrompter *m_prompter;
    QList<qv::DataGrid *> m_grids;

private:
    INavigator *m_nav = nullptr;
};

// The four-edit vessel choice (Russian name, English name, arrival, sailing).
class TfVesselReport : public TfCargoReport
{
    Q_OBJECT
public:
    TfVesselReport(const QString &caption, bool fourEdits, qv::UiPrompter *prompter = nullptr);

    QLineEdit *edSudno;
    QLineEdit *edSudEn = nullptr;
    QLineEdit *edStart = nullptr;
    QLineEdit *edEnd = nullptr;
    QToolButton *btSudno;
    qv::ClientDataSet cdsSelected;
    qv::ClientDataSet cdsOtchet;
    qv::ClientDataSet cdsTitle;

    void btZaprosClick();
    void pickVessel();

protected:
    virtual void query() = 0;       // the report's own texts, the choice checked
    bool checkVessel();
    QVariant arrivalId() const;
    void buildTitle(bool wagonSheet);
    QWidget *choicePanel();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_four;
    QWidget *m_panel;
};

class TfSudnoSpisokDT : public TfVesselReport
{
    Q_OBJECT
public:
    explicit TfSudnoSpisokDT(qv::UiPrompter *prompter = nullptr);
    qv::DataGrid *grOtchet;

protected:
    void query() override;
};

class TfSudnoSpisokDT1 : public TfVesselReport
{
    Q_OBJECT
public:
    explicit TfSudnoSpisokDT1(qv::UiPrompter *prompter = nullptr);
    qv::DataGrid *grOtchet;
    QRadioButton *rbDT;
    QRadioButton *rbDtPor;
    qv::ClientDataSet cdsOtchet1;

protected:
    void query() override;
};

class TfSudnoRazmeshenie : public TfVesselReport
{
    Q_OBJECT
public:
    explicit TfSudnoRazmeshenie(qv::UiPrompter *prompter = nullptr);
    qv::DataGrid *grOtchet;
    static QList<qv::Field> calculatedFields();

protected:
    void query() override;
};

class TfSudnoOtprav : public TfVesselReport
{
    Q_OBJECT
public:
    explicit TfSudnoOtprav(qv::UiPrompter *prompter = nullptr);
    QTabWidget *pc;
    qv::DataGrid *grOtchet;
    qv::DataGrid *grOtchet1;
    qv::ClientDataSet cdsOtchet1;
    QPushButton *btPrint;
    void btPrintClick();
    static QList<qv::Field> calculatedFields();
    static QList<qv::Field> consigneeFields();

protected:
    void query() override;
};

class TfSudnoVagon : public TfVesselReport
{
    Q_OBJECT
public:
    explicit TfSudnoVagon(qv::UiPrompter *prompter = nullptr);
    QTabWidget *pc;
    qv::DataGrid *grOtchet;
    qv::DataGrid *grPer;
    qv::DataGrid *grDecl;
    qv::ClientDataSet cdsDecl;
    qv::ClientDataSet cdsDT;
    QPushButton *btPrint;
    QAction *rDtKon;
    QAction *rKonDt;
    QAction *N2;
    enum class PrintKind { DtKon, KonDt, DtList };
    void printList(PrintKind kind);
    static QList<qv::Field> cargoFields();
    static QList<qv::Field> declFields();

protected:
    void query() override;
};

// Date choices typed as dd.mm.yyyy.
class TfPeriodReport : public TfCargoReport
{
    Q_OBJECT
public:
    using TfCargoReport::TfCargoReport;
    QLineEdit *dtStart = nullptr;
    QLineEdit *dtEnd = nullptr;
    qv::ClientDataSet cdsOtchet;
    void btZaprosClick();

protected:
    virtual void query() = 0;
    // A date edit's date; a text that is no date stops the query with a message.
    bool dateOf(QLineEdit *edit, QDate *date);
    QLineEdit *dateEdit(const QDate &initial);
};

class TfPaPostupleniePoluch : public TfPeriodReport
{
    Q_OBJECT
public:
    explicit TfPaPostupleniePoluch(qv::UiPrompter *prompter = nullptr);
    qv::DataGrid *grOtchet;

protected:
    void query() override;
};

class TfPaOstatokDate : public TfPeriodReport
{
    Q_OBJECT
public:
    explicit TfPaOstatokDate(qv::UiPrompter *prompter = nullptr);
    qv::DataGrid *grOtchet;

protected:
    void query() override;
};

class TfPogrugenSuda : public TfPeriodReport
{
    Q_OBJECT
public:
    explicit TfPogrugenSuda(qv::UiPrompter *prompter = nullptr);
    QTabWidget *pc;
    qv::DataGrid *grOtchet;
    qv::DataGrid *gr2;
    qv::ClientDataSet cds2;

protected:
    void query() override;
};

// The stock of one shipper, with the filter panel.
class TfShipperStock : public TfPeriodReport
{
    Q_OBJECT
public:
    TfShipperStock(const QString &caption, qv::UiPrompter *prompter);
    QLineEdit *edOtprav;
    QToolButton *btOtprav;
    qv::ClientDataSet cdsSelected;
    qv::ClientDataSet cdsFilter;
    qv::DataGrid *grOtchet = nullptr;
    qv::DataGrid *dbgFilter;
    TFlGrpPanel *pnFilter;
    qv::ConditionsPanel *conditions;
    QMenu *pmFilter;

    void pickShipper();
    // The filter dialog's answer for a new condition (recNo -1) or a change; tests replace it.
    std::function<bool(QString &conditions, int recNo)> editCondition;
    void addCondition();
    void changeCondition();
    void deleteCondition();
    void usedToggled();
    // The filter of cdsFilter's conditions applied to cdsOtchet.
    void applyFilter();

protected:
    bool checkShipper();
    void setupFilter(QWidget *host);
    void showEvent(QShowEvent *event) override;
};

class TfNalichiePoOtpravitBGK : public TfShipperStock
{
    Q_OBJECT
public:
    explicit TfNalichiePoOtpravitBGK(qv::UiPrompter *prompter = nullptr);

protected:
    void query() override;
};

class TfNalichieOtpravitSrok : public TfShipperStock
{
    Q_OBJECT
public:
    explicit TfNalichieOtpravitSrok(qv::UiPrompter *prompter = nullptr);
    QLineEdit *edSrok;
    QLineEdit *edStoim;

protected:
    void query() override;
};

class TfNalichie : public TfCargoReport
{
    Q_OBJECT
public:
    explicit TfNalichie(qv::UiPrompter *prompter = nullptr);
    QTabWidget *pc;
    qv::DataGrid *grOtchet;
    qv::ClientDataSet cdsOtchet;
    void btZaprosClick();
};

class TfBalansGTD : public TfCargoReport
{
    Q_OBJECT
public:
    explicit TfBalansGTD(qv::UiPrompter *prompter = nullptr);
    QTabWidget *pc;
    QLineEdit *ed;
    QToolButton *btDecl;
    QLineEdit *dtStart;
    QLineEdit *dtEnd;
    QLineEdit *edPaMest, *edMest2, *edPaBrutto, *edPaNetto, *edMest, *edBrutto, *edNetto;
    QPushButton *btPrint;
    QAction *prByActs;
    QAction *prByDocument;
    qv::DataGrid *grOtchet;
    qv::DataGrid *grDTspisok;
    qv::ClientDataSet cdsSelected;
    qv::ClientDataSet cdsGTDtitle;
    qv::ClientDataSet cdsOtchet;
    qv::ClientDataSet cdsDTspisok;
    qv::ClientDataSet cdsTitle;

    void pickDeclaration();
    void btZaprosClick();
    void printBalance(bool byActs);
    void resetDates();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

namespace qv::cargo {
// The report identifiers, in the order of the menu.
struct ReportId
{
    const char *guid;
    const char *caption;
    IQvExtention *(*create)();
};
extern const ReportId kReports[12];
} // namespace qv::cargo
