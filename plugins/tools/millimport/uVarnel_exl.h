#pragma once
// TfVarnelEls: the window that imports the steel works' shipment register from
// one sheet of an Excel workbook into the shipped-cargo register.

#include "qvIntrf.h"
#include "qvPluginKit.h"
#include "qvUiPrompter.h"
#include "shipmentimport.h"

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

class TfVarnelEls : public QDialog, public IQvExtention, public qv::AdoptedForm
{
public:
    explicit TfVarnelEls(QWidget *parent = nullptr);
    ~TfVarnelEls() override;

    // IQvExtention: the window lives as long as its plug-in.
    int32_t QueryInterface(const TGUID &iid, void **obj) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    QvHandle GetHandle() override;
    int32_t Execute(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Host, const char *&Res) override;

    // Message boxes and the modal run (tests play the user through it).
    void setPrompter(qv::UiPrompter *prompter) { m_prompter = prompter; }
    // Asks for the workbook's path; empty when the user cancels. The default
    // shows the file-open dialog.
    void setFileChooser(std::function<QString(QWidget *)> chooser) { m_chooseFile = std::move(chooser); }
    void setNavigator(INavigator *navigator) { m_navigator = navigator; }

    // The ellipsis button: choose a file, then the workbook step.
    void chooseFile();
    // The workbook step for a chosen path.
    void openWorkbook(const QString &path);
    // The sheet step for the sheet at this position of the list.
    void openSheet(int index);
    // The save button: every row of the open sheet to the register.
    void transfer();
    // "Отмена" and closing: during a transfer they stop it after the current
    // row; the window then stays open with the final message. While a
    // workbook opens or a sheet is read they stop the reading, and the
    // window stays open with the message on its error page.
    void reject() override;
    bool isTransferring() const { return m_running; }
    bool isOpening() const { return m_opening > 0; }

    QString workbookPath() const { return m_path; }
    const qv::ClientDataSet &sheetRows() const { return m_query; }
    // The sheet's own number of each row of sheetRows().
    const QList<int> &sheetRowNumbers() const { return m_rowNumbers; }
    const qv::ClientDataSet &lastSaveReply() const { return m_buffer; }

    // The controls, for the tests.
    QLineEdit *edFileName = nullptr;
    QToolButton *btnFileName = nullptr;
    QComboBox *edSheets = nullptr;
    QSpinBox *edYear = nullptr;
    QComboBox *edMonth = nullptr;
    QCheckBox *cbReplaceRow = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;
    QProgressBar *pbSaveProg = nullptr;
    QStackedWidget *pcSteps = nullptr;
    QWidget *tsError = nullptr;
    QWidget *tsLog = nullptr;
    QLabel *lblError = nullptr;
    QTreeWidget *lvErrorLog = nullptr;
    QPlainTextEdit *mmLog = nullptr;

private:
    qv::UiPrompter &prompter() { return m_prompter ? *m_prompter : qv::UiPrompter::standard(); }

    qv::UiPrompter *m_prompter = nullptr;
    std::function<QString(QWidget *)> m_chooseFile;
    INavigator *m_navigator = nullptr;
    QString m_path;
    qv::xls::Reader m_reader;
    // Reads the sheet shown in the list into m_query; false with the message shown.
    bool readSheet(int index);
    // Whether the file on disk is still the one the rows were read from.
    bool fileUnchanged() const;
    // Asked by the reader between its chunks: keeps the window answering and
    // tells whether "Отмена" was pressed.
    bool readingInterrupted();
    // Marks a reading of the workbook, its controls held meanwhile.
    class Opening;

    qv::ClientDataSet m_query;
    QList<int> m_rowNumbers;
    QList<qv::millimport::BadCell> m_errorCells;
    QDateTime m_readModified; // the file as it was when its rows were read
    qint64 m_readSize = -1;
    qv::ClientDataSet m_buffer;
    bool m_running = false;
    bool m_cancel = false;
    int m_opening = 0; // readings under way, one inside another
    qint64 m_eventsAt = 0; // when the reading last let events run (ms of m_clock)
    QElapsedTimer m_clock;
};
