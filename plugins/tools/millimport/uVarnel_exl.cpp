/*
 * Reads one sheet of an Excel workbook into a client data set and sends its rows to the host's
 * navigator, showing progress and a final summary. Control runs from chooseFile to openWorkbook,
 * then openSheet and readSheet; the save button runs transfer, which reads the sheet again first
 * if the file on disk has changed since it was read. While a reading or a transfer is under way,
 * pending events run every few milliseconds. During that time reject only sets m_cancel, and the
 * Opening guard and m_running hold the file and sheet controls and refuse re-entry. Execute shows
 * the dialog modally for the host.
 */
#include "uVarnel_exl.h"

#include "qvPathEdit.h"
#include "qv/pickerkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace qv::millimport;

namespace {
// Milliseconds between processEvents calls, used both by the reader's interruption callback and by
// the transfer's row callback.
constexpr qint64 kEventsEveryMs = 15;
}

// Scope guard that counts nested readings in m_opening. For example, openWorkbook calls openSheet,
// which calls readSheet, so the count goes 0→1→2→1→0. Only the outermost guard disables the
// controls and clears the cancel flag, and only its destructor re-enables them.
class TfVarnelEls::Opening
{
public:
    explicit Opening(TfVarnelEls *w) : m_w(w)
    {
        if (m_w->m_opening++ == 0) {
            // Clears a stale cancel, so a new reading is not stopped by an earlier press of
            // "Отмена".
            m_w->m_cancel = false;
            m_w->m_eventsAt = m_w->m_clock.elapsed();
            // The workbook and its sheet stay as they are while they are read.
            m_w->btnFileName->setEnabled(false);
            m_w->edSheets->setEnabled(false);
        }
    }
    ~Opening()
    {
        if (--m_w->m_opening == 0) {
            m_w->btnFileName->setEnabled(true);
            m_w->edSheets->setEnabled(true);
            // Cleared again so that a cancel aimed at a reading does not stop the next transfer.
            m_w->m_cancel = false;
        }
    }
    Opening(const Opening &) = delete;
    Opening &operator=(const Opening &) = delete;

private:
    TfVarnelEls *m_w;
};

TfVarnelEls::TfVarnelEls(QWidget *parent)
    : QDialog(parent)
{
    // Started before anything reads, because Opening and readingInterrupted measure their
    // intervals against its elapsed().
    m_clock.start();
    m_reader.setInterruption([this] { return readingInterrupted(); });
    setObjectName(QStringLiteral("fVarnelEls"));
    setWindowTitle(QStringLiteral("Импорт данных - отгрузка с \"Варнельская сталь\""));
    resize(560, 360);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("имя файла"), this), 0, 0);
    // A clerk's path is long: the field keeps the file name in view.
    edFileName = new qv::PathEdit(this);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    btnFileName = new QToolButton(this);
    btnFileName->setText(QStringLiteral("..."));
    qv::openPickerWithKeys(btnFileName);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edFileName, 1);
    fileRow->addWidget(btnFileName);
    grid->addLayout(fileRow, 0, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("лист"), this), 1, 0);
    edSheets = new QComboBox(this);
    edSheets->setObjectName(QStringLiteral("edSheets"));
    grid->addWidget(edSheets, 1, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("год и месяц отправки"), this), 2, 0);
    edYear = new QSpinBox(this);
    edYear->setObjectName(QStringLiteral("edYear"));
    edYear->setRange(2014, 2100);
    edYear->setValue(2015);
    edMonth = new QComboBox(this);
    edMonth->setObjectName(QStringLiteral("edMonth"));
    edMonth->addItems(monthNames());
    // Index -1 leaves no month chosen, and transfer then passes -1 as settings.monthIndex.
    edMonth->setCurrentIndex(-1);
    grid->addWidget(edYear, 2, 1);
    grid->addWidget(edMonth, 2, 2);

    cbReplaceRow = new QCheckBox(QStringLiteral("заменять существующие записи"), this);
    cbReplaceRow->setObjectName(QStringLiteral("cbReplaceRow"));
    cbReplaceRow->setChecked(true);
    grid->addWidget(cbReplaceRow, 3, 1, 1, 2);

    pcSteps = new QStackedWidget(this);
    pcSteps->setObjectName(QStringLiteral("pcSteps"));
    tsError = new QWidget(pcSteps);
    auto *errorLayout = new QVBoxLayout(tsError);
    lblError = new QLabel(tsError);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    lvErrorLog = new QTreeWidget(tsError);
    lvErrorLog->setObjectName(QStringLiteral("lvErrorLog"));
    lvErrorLog->setRootIsDecorated(false);
    lvErrorLog->setHeaderLabels({QStringLiteral("SQLState"), QStringLiteral("NativeError"), QStringLiteral("Description")});
    lvErrorLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    errorLayout->addWidget(lblError);
    errorLayout->addWidget(lvErrorLog, 1);
    tsLog = new QWidget(pcSteps);
    auto *logLayout = new QVBoxLayout(tsLog);
    mmLog = new QPlainTextEdit(tsLog);
    logLayout->addWidget(mmLog);
    pcSteps->addWidget(tsError);
    pcSteps->addWidget(tsLog);

    pbSaveProg = new QProgressBar(this);
    pbSaveProg->setObjectName(QStringLiteral("pbSaveProg"));
    // Range stays 0..1 until a sheet is read, when openSheet sets it from the record count.
    pbSaveProg->setRange(0, 1);
    pbSaveProg->setValue(0);

    btnSave = new QPushButton(QStringLiteral("нет данных"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setEnabled(false);
    // Buttons in a QDialog are auto-default by default; without this, Enter would start a
    // transfer.
    btnSave->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pbSaveProg, 1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);

    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(pcSteps, 1);
    main->addLayout(buttons);

    connect(btnFileName, &QToolButton::clicked, this, [this] { chooseFile(); });
    // openWorkbook fills this list with signals blocked and calls openSheet itself, so this
    // connection only handles the user's own choice of sheet.
    connect(edSheets, &QComboBox::currentIndexChanged, this, [this](int index) { openSheet(index); });
    connect(btnSave, &QPushButton::clicked, this, [this] { transfer(); });
    connect(btnCancel, &QPushButton::clicked, this, &TfVarnelEls::reject);
}

TfVarnelEls::~TfVarnelEls() = default;

// Returns this, cast to IQvExtention, for the extension and base interface ids. A null obj, or any
// other id, gives QV_E_NOINTERFACE, with *obj set to null in the second case.
int32_t TfVarnelEls::QueryInterface(const TGUID &iid, void **obj)
{
    if (!obj)
        return QV_E_NOINTERFACE;
    if (iid == IID_IQvExtention || iid == IID_IQvUnknown) {
        *obj = static_cast<IQvExtention *>(this);
        return QV_S_OK;
    }
    *obj = nullptr;
    return QV_E_NOINTERFACE;
}

QvHandle TfVarnelEls::GetHandle()
{
    return reinterpret_cast<QvHandle>(static_cast<QWidget *>(this));
}

// The command and both parameters are ignored. A navigator from the host replaces one given
// through setNavigator; if the host has none, the earlier one is kept. The result is resOk with
// Res null whatever happens.
int32_t TfVarnelEls::Execute(int32_t, intptr_t, intptr_t, IQvUnknown *Host, const char *&Res)
{
    Res = nullptr;
    try {
        void *nav = nullptr;
        if (Host && Host->QueryInterface(IID_INavigator, &nav) == QV_S_OK)
            m_navigator = static_cast<INavigator *>(nav);
        prompter().exec(*this);
    } catch (...) {
        // nothing may cross back into the host
    }
    return resOk;
}

bool TfVarnelEls::readingInterrupted()
{
    // Outside a reading no events run, so the reader is never slowed down.
    if (m_opening == 0)
        return false;
    // As during a transfer: events every few milliseconds, so that "Отмена"
    // is answered at once and the reading loses little of its time.
    if (m_clock.elapsed() - m_eventsAt >= kEventsEveryMs) {
        QCoreApplication::processEvents();
        m_eventsAt = m_clock.elapsed();
    }
    // reject may have set this flag inside the processEvents call above.
    return m_cancel;
}

void TfVarnelEls::chooseFile()
{
    // The method is public and can be called directly, not only through the button, which is
    // already disabled at these times.
    if (m_running || m_opening)
        return;
    const QString path = m_chooseFile ? m_chooseFile(this)
                                      : QFileDialog::getOpenFileName(this, QString(), QFileInfo(m_path).absolutePath(),
                                                                     QStringLiteral("Книги Excel (*.xlsx);;"
                                                                                    "Книги Excel 97-2003 (*.xls);;"
                                                                                    "Все файлы (*)"));
    // An empty path means the chooser was cancelled, and the open workbook and sheet stay as they
    // were.
    if (!path.isEmpty())
        openWorkbook(path);
}

void TfVarnelEls::openWorkbook(const QString &path)
{
    if (m_running || m_opening)
        return;
    const Opening opening(this);
    lvErrorLog->clear();
    btnSave->setEnabled(false);
    btnSave->setText(QStringLiteral("нет данных"));
    cbReplaceRow->setEnabled(false);
    // Stays empty unless the open succeeds, so after a failure transfer skips its changed-file
    // check and stops at the inactive data set.
    m_path.clear();
    edFileName->setText(path);
    {
        const QSignalBlocker block(edSheets);
        edSheets->clear();
    }
    pcSteps->setCurrentWidget(tsError);
    pbSaveProg->setValue(0);
    // Rows from the previous workbook must not remain to be sent.
    m_query.close();

    m_reader.close();
    if (!m_reader.open(path)) {
        lblError->setText(m_reader.errorText());
        return;
    }
    m_path = path;
    if (m_navigator) {
        const QByteArray name(kFileVariable);
        m_navigator->SetUserVariable(name.constData(), QVariant(path), false, true);
    }
    const QStringList sheets = m_reader.sheetNames();
    {
        const QSignalBlocker block(edSheets);
        edSheets->addItems(sheets);
        edSheets->setCurrentIndex(sheets.isEmpty() ? -1 : 0);
    }
    // Runs inside this method's Opening, so the nested reading keeps the controls held until both
    // return.
    if (!sheets.isEmpty())
        openSheet(0);
}

bool TfVarnelEls::readSheet(int index)
{
    const Opening opening(this);
    m_query.close();
    m_rowNumbers.clear();
    m_errorCells.clear();
    const QFileInfo file(m_path);
    // Size and modification time are taken before reading, so fileUnchanged compares against the
    // file as it was when the rows came from it.
    m_readModified = file.lastModified();
    m_readSize = file.size();
    QString error;
    {
        qv::xls::Sheet sheet;
        // The sheet is looked up by the name shown in the list, not by position.
        if (!m_reader.sheet(edSheets->itemText(index), &sheet))
            error = m_reader.errorText();
        else
            sheetToDataSet(std::move(sheet), m_query, &error, &m_rowNumbers, &m_errorCells);
    }
    if (!error.isEmpty()) {
        // A partly filled data set is closed, so transfer will refuse it.
        m_query.close();
        // The message must be seen: the log page may be the one showing.
        lblError->setText(error);
        pcSteps->setCurrentWidget(tsError);
        return false;
    }
    return true;
}

bool TfVarnelEls::fileUnchanged() const
{
    const QFileInfo file(m_path);
    // A missing file counts as changed, and both size and timestamp must match exactly.
    return file.exists() && file.size() == m_readSize && file.lastModified() == m_readModified;
}

void TfVarnelEls::openSheet(int index)
{
    // The list is held while a workbook is read: a call during a reading is
    // the workbook step's own.
    if (m_running || index < 0 || index >= edSheets->count())
        return;
    pbSaveProg->setValue(0);
    // On failure readSheet has already closed m_query and shown the error page.
    if (!readSheet(index))
        return;
    // An empty sheet gets 0..1 rather than 0..0, which QProgressBar would show as a busy
    // indicator.
    pbSaveProg->setRange(0, std::max(1, m_query.recordCount()));
    pbSaveProg->setValue(0);
    btnSave->setEnabled(true);
    btnSave->setText(QStringLiteral("сохранить в БД"));
    pcSteps->setCurrentWidget(tsLog);
    cbReplaceRow->setEnabled(true);
}

void TfVarnelEls::transfer()
{
    // Events run between rows, so a second click arrives inside the first run;
    // and while a workbook is read there is nothing to send yet.
    if (m_running || m_opening || !m_navigator)
        return;
    // The clerk may have mended the workbook since it was read (after a
    // refusal, say): what is sent is what the file holds now.
    if (m_query.isActive() && !m_path.isEmpty() && !fileUnchanged()) {
        const QString sheetName = edSheets->currentText();
        // Holds the controls and lets "Отмена" stop the rereading through readingInterrupted.
        const Opening opening(this);
        if (!m_reader.open(m_path)) {
            m_query.close();
            lblError->setText(m_reader.errorText());
            pcSteps->setCurrentWidget(tsError);
            prompter().error(this, m_reader.errorText());
            return;
        }
        // This only checks that the sheet still exists. readSheet reads it by the list's text, so
        // a sheet that has moved to another position is still found.
        const int index = m_reader.sheetNames().indexOf(sheetName);
        if (index < 0) {
            m_query.close();
            const QString message = QStringLiteral("В книге больше нет листа \"%1\".").arg(sheetName);
            lblError->setText(message);
            pcSteps->setCurrentWidget(tsError);
            prompter().error(this, message);
            return;
        }
        if (!readSheet(edSheets->currentIndex())) {
            prompter().error(this, lblError->text());
            return;
        }
        // The changed file may hold a different number of rows.
        pbSaveProg->setRange(0, std::max(1, m_query.recordCount()));
    }
    if (!m_query.isActive()) {
        lblError->setText(QStringLiteral("Лист не открыт: нет данных для переноса."));
        pcSteps->setCurrentWidget(tsError);
        return;
    }
    // From here on, reject only sets m_cancel, which cancelRequested reports to the run.
    m_running = true;
    m_cancel = false;
    // The workbook and the sheet stay as they are while their rows are sent.
    btnFileName->setEnabled(false);
    edSheets->setEnabled(false);

    SaveSettings settings;
    settings.fileName = QFileInfo(m_path).fileName();
    settings.yearText = edYear->text();
    settings.monthIndex = edMonth->currentIndex();

    Transfer run;
    run.sheetRows = m_rowNumbers;
    run.errorCells = m_errorCells;
    // Pending events run every few milliseconds, not after every row: often
    // enough for the bar to move and "Отмена" to be answered at once, seldom
    // enough not to cost the transfer its time.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    run.onRow = [this, &sinceEvents](int row) {
        // Clamped because a row number above the maximum would be ignored by QProgressBar.
        pbSaveProg->setValue(std::min(row, pbSaveProg->maximum()));
        // Row 1 always lets events run, so the bar moves as soon as sending starts. After that,
        // events run at most every 15 ms.
        if (row == 1 || sinceEvents.elapsed() >= kEventsEveryMs) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
    };
    run.cancelRequested = [this] { return m_cancel; };
    // Only the last reply is ever looked at: it is read once, after the run.
    QByteArray lastReply;
    // lastReply is captured by reference and outlives the run.
    run.onSaveReply = [&lastReply](const QByteArray &packet) { lastReply = packet; };
    const auto result = run.run(m_query, *m_navigator, settings, cbReplaceRow->isChecked());
    // If no reply came, m_buffer keeps the reply from an earlier transfer.
    if (!lastReply.isNull())
        m_buffer.loadPacket(lastReply);

    btnFileName->setEnabled(true);
    edSheets->setEnabled(true);
    m_running = false;
    // Reset before the message box, so a cancel pressed during the run does not affect later work.
    m_cancel = false;
    const QString message = run.summary(result);
    if (result == Transfer::Result::Refused) {
        lblError->setText(message);
        pcSteps->setCurrentWidget(tsError);
        prompter().error(this, message);
    } else {
        // A stop by the server has had its error shown by the host already;
        // what is left to say is how far the transfer came.
        prompter().information(this, message);
    }
}

void TfVarnelEls::reject()
{
    // The flag takes effect only at the next readingInterrupted or cancelRequested check, both of
    // which are reached from loops that run events.
    if (m_running || m_opening) {
        m_cancel = true;
        return;
    }
    QDialog::reject();
}
