// The shipment register import of a good sheet of 50,000 rows, every one of
// its 23 columns filled, through the window and the embedded gate, as the user
// runs it, once as an .xlsx and once as an Excel 97 .xls (written by Debian's
// xlwt, as a works' own program writes it), each in a child run of its own so
// that each peak is its own: the time from choosing the workbook to the final
// message, the process's peak memory, the progress bar moving, and how long
// "Отмена" takes to be answered in a second run, and while the workbook is
// being opened. Before them, workbooks made to fill the memory or to hold the
// reader are opened, each in a child run of its own: the time and the memory
// each refusal takes; and workbooks of cells out of reading order, each read
// in a child run of its own: the time and the memory each reading takes.

#include "embeddedhost.h"
#include "handmadexlsx.h"
#include "hostilebooks.h"
#include "registerbook.h"
#include "uVarnel_exl.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// QV_BENCH_ROWS asks for fewer rows when profiling.
int rowCount()
{
    return qEnvironmentVariableIsSet("QV_BENCH_ROWS") ? qEnvironmentVariableIntValue("QV_BENCH_ROWS") : 50000;
}

// The process's peak resident memory in MB (VmHWM).
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// The host's navigator, without a test kit's record of every statement.
class LeanNavigator : public qvtest::RecordingNavigator
{
public:
    explicit LeanNavigator(IDbGate *gate) : m_gate(gate) {}
    int failures = 0;
    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool, bool) override
    {
        const bool ok = m_gate->Execute(SQL, Data, ErrorText, Mode, true);
        if (!ok && failures++ == 0)
            std::fprintf(stderr, "%s\n", ErrorText ? ErrorText : "");
        return ok;
    }
    void SetUserVariable(const char *, const QVariant &, bool, bool) override {}
    int count(const QString &sql)
    {
        const char *data = nullptr, *err = nullptr;
        const QByteArray text = sql.toUtf8();
        if (!m_gate->Execute(text.constData(), data, err, gateModeOpen, true) || !data)
            return -1;
        return qvtest::rowsOf(QByteArray(data));
    }

private:
    IDbGate *m_gate;
};

class Messages : public qv::UiPrompter
{
public:
    QStringList said;
    void information(QWidget *, const QString &t) override { said << t; }
    void error(QWidget *, const QString &t) override { said << t; }
    int exec(QDialog &) override { return 0; }
};

void line(const char *what, double value, const char *unit, double limit, int &over)
{
    const bool ok = value <= limit;
    over += !ok;
    std::printf("%-68s %8.1f %s (limit %.0f %s) %s\n", what, value, unit, limit, unit, ok ? "ok" : "OVER");
}

// The workbook is written by a child run, so its writer's memory is not counted.
int writeWorkbook(const QString &path, bool xls)
{
    QList<qvtest::RegisterWagon> wagons;
    wagons.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i)
    {
        // Every one of the 23 columns filled: a platform wagon carrying a container.
        qvtest::RegisterWagon w{QStringLiteral("VS-%1").arg(i + 1), double(52000000 + i), double(94000000 + i),
                                QDate(2015, 3, 1 + i % 28), 50 + (i % 20) * 0.5};
        w.full = true;
        wagons.append(w);
    }
    QString error;
    const bool written = xls ? qvtest::writeRegisterXls(path, QStringLiteral("Лист1"), wagons, &error)
                             : qvtest::writeRegister(path, QStringLiteral("Лист1"), wagons, &error);
    if (!written) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

} // namespace

// The workbook opened and its first sheet read, timed: true when it read.
bool openTimed(const QString &path, double *seconds, QString *error)
{
    QElapsedTimer timer;
    timer.start();
    qv::xls::Reader reader;
    qv::xls::Sheet sheet;
    const bool read = reader.open(path) && reader.sheet(reader.sheetNames().value(0), &sheet);
    *seconds = timer.nsecsElapsed() / 1e9;
    *error = reader.errorText();
    return read;
}

// A 1 MB workbook whose sheet unpacks to 1,000 MiB of blanks, opened in a
// child run of its own so that its peak memory is its own.
int openBomb(const QString &path)
{
    double seconds = 0;
    QString error;
    const bool read = openTimed(path, &seconds, &error);
    int over = 0;
    std::printf("1 MB workbook unpacking to 1,000 MiB: %s\n", read ? "READ (should be refused)" : qPrintable(error));
    line("its refusal, workbook to message", seconds, "s", 5, over);
    line("peak memory of the process refusing it", peakMb(), "MB", 300, over);
    return over || read ? 1 : 0;
}

// One of the workbooks shaped to hold the reader, opened in a child run of its own.
int openHostile(const QString &key, const QString &path)
{
    for (const qvtest::HostileBook &book : qvtest::hostileBooks()) {
        if (key != QLatin1String(book.key))
            continue;
        double seconds = 0;
        QString error;
        const bool read = openTimed(path, &seconds, &error);
        const bool refused = !read && error == book.refusalFor(path);
        int over = 0;
        const QByteArray what = QByteArray("refusal of ") + book.shape;
        line(what.constData(), seconds, "s", 5, over);
        line("  peak memory of the process refusing it", peakMb(), "MB", 300, over);
        if (!refused)
            std::printf("  %s\n", read ? "READ (should be refused)" : qPrintable(error));
        return over || !refused ? 1 : 0;
    }
    return 1;
}

// A workbook of cells out of reading order, read in a child run of its own.
int openOutOfOrder(const QString &key, const QString &path)
{
    for (const qvtest::OrderBook &book : qvtest::outOfOrderBooks()) {
        if (key != QLatin1String(book.key))
            continue;
        double seconds = 0;
        QString error;
        const bool read = openTimed(path, &seconds, &error);
        int over = 0;
        const QByteArray what = QByteArray("reading of ") + book.shape;
        line(what.constData(), seconds, "s", 5, over);
        line("  peak memory of the process reading it", peakMb(), "MB", 300, over);
        if (!read)
            std::printf("  %s\n", qPrintable(error));
        return over || !read ? 1 : 0;
    }
    return 1;
}

// Each workbook of the list (hostile or out of order) is written here, and
// opened by a child run given flag and its key.
template <typename Book>
int childRuns(const QString &folder, const QList<Book> &books, const char *flag)
{
    int over = 0;
    for (const Book &book : books) {
        const QString path = folder + u'/' + QLatin1String(book.key) + QLatin1String(book.suffix);
        if (!book.write(path)) {
            std::fprintf(stderr, "could not write %s\n", book.key);
            return 1;
        }
        std::fflush(stdout);
        over += QProcess::execute(QCoreApplication::applicationFilePath(), {QLatin1String(flag), QLatin1String(book.key), path}) != 0;
        QFile::remove(path);
    }
    return over;
}

// The register as one kind of workbook, in a child run of its own: its
// import timed, its peak, and "Отмена" during a transfer and during the opening.
int registerRun(const QString &suffix)
{
    qvtest::EmbeddedDatabase db;
    QString error;
    if (!db.start(QV_SQLITEGATE, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString fileName = QStringLiteral("register") + suffix;
    const QString path = db.folder() + u'/' + fileName;
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--write"), path}) != 0)
        return 1;
    const int rows = rowCount();

    LeanNavigator nav(db.gate());
    Messages messages;
    TfVarnelEls window;
    window.setPrompter(&messages);
    window.setNavigator(&nav);
    window.edMonth->setCurrentIndex(2);
    int progressMoves = 0;
    QObject::connect(window.pbSaveProg, &QProgressBar::valueChanged, [&](int) { ++progressMoves; });

    QElapsedTimer timer;
    timer.start();
    window.openWorkbook(path);
    const double openedMs = timer.nsecsElapsed() / 1e6;
    if (window.sheetRows().recordCount() != rows) {
        std::fprintf(stderr, "the sheet did not open: %s\n", qPrintable(window.lblError->text()));
        return 1;
    }
    window.btnSave->click();
    const double totalS = timer.nsecsElapsed() / 1e9;
    const double peak = peakMb();
    const int written =
        nav.count(QStringLiteral("select shpdCargo_id from frwd..shpdCargo where fileName = '%1'").arg(fileName));
    const QString finalMessage = messages.said.value(0);

    // A second run replaces every row; "Отмена" is pressed a second into it.
    qint64 pressedAt = 0;
    QTimer::singleShot(1000, &window, [&] {
        pressedAt = timer.nsecsElapsed();
        window.btnCancel->click();
    });
    timer.restart();
    window.btnSave->click();
    const double answeredMs = pressedAt ? (timer.nsecsElapsed() - pressedAt) / 1e6 : -1;

    // The workbook chosen again; "Отмена" is pressed while it is being opened
    // (the window lets events run only then, every few milliseconds).
    qint64 pressedOpening = 0;
    bool wasOpening = false;
    QTimer::singleShot(20, &window, [&] {
        pressedOpening = timer.nsecsElapsed();
        wasOpening = window.isOpening();
        window.btnCancel->click();
    });
    timer.restart();
    window.openWorkbook(path);
    const double openingAnsweredMs = pressedOpening ? (timer.nsecsElapsed() - pressedOpening) / 1e6 : -1;
    const QString afterOpening = window.lblError->text();

    const QByteArray kind = suffix.mid(1).toLatin1();
    std::printf("%s, rows %d: sheet open in %.0f ms, %d written, progress moved %d times\n", kind.constData(), rows,
                openedMs, written, progressMoves);
    std::printf("final message: %s\nafter Отмена: %s\nafter Отмена while opening: %s\n",
                qPrintable(QString(finalMessage).replace(u'\n', u' ')), qPrintable(messages.said.value(1).replace(u'\n', u' ')),
                qPrintable(afterOpening));
    int over = 0;
    line(QByteArray("import of 50,000 good rows of 23 columns (" + kind + "), workbook to final message").constData(), totalS,
         "s", 10, over);
    line(QByteArray("  peak memory of the process (" + kind + ")").constData(), peak, "MB", 150, over);
    line(QByteArray("  \"Отмена\" answered during the transfer (" + kind + ") after").constData(), answeredMs, "ms", 1000,
         over);
    line(QByteArray("  \"Отмена\" answered while the workbook opens (" + kind + ") after").constData(), openingAnsweredMs,
         "ms", 1000, over);
    if (written != rows || progressMoves < 100) {
        std::printf("rows written %d of %d, progress moved %d times: WRONG\n", written, rows, progressMoves);
        ++over;
    }
    if (!wasOpening || afterOpening != QStringLiteral("Чтение книги Excel прервано.")) {
        std::printf("\"Отмена\" pressed while opening did not stop it: WRONG\n");
        ++over;
    }
    return over ? 1 : 0;
}

int main(int argc, char **argv)
{
    // Benchmarks live apart from the deliverables: the helper is named.
    qv::xls::Reader::setHelperProgram(QStringLiteral(QV_XLS_HELPER));
    if (argc == 3 && qstrcmp(argv[1], "--write") == 0) {
        QCoreApplication app(argc, argv);
        const QString path = QString::fromLocal8Bit(argv[2]);
        return writeWorkbook(path, path.endsWith(QLatin1String(".xls")));
    }
    if (argc == 3 && qstrcmp(argv[1], "--bomb") == 0) {
        QCoreApplication app(argc, argv);
        return openBomb(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 4 && qstrcmp(argv[1], "--hostile") == 0) {
        QCoreApplication app(argc, argv);
        return openHostile(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 4 && qstrcmp(argv[1], "--order") == 0) {
        QCoreApplication app(argc, argv);
        return openOutOfOrder(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--register") == 0) {
        QApplication app(argc, argv);
        return registerRun(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString bomb = folder.filePath(QStringLiteral("bomb.xlsx"));
    if (!qvtest::writeBlankBomb(bomb))
        return 1;
    std::fflush(stdout);
    int over = QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--bomb"), bomb}) != 0;
    over += childRuns(folder.path(), qvtest::hostileBooks(), "--hostile");
    over += childRuns(folder.path(), qvtest::outOfOrderBooks(), "--order");
    for (const char *suffix : {".xlsx", ".xls"}) {
        std::fflush(stdout);
        over += QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--register"), QString::fromLatin1(suffix)}) != 0;
    }
    return over ? 1 : 0;
}
