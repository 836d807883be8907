// The host's side of qvxlshelper: its program, its run under limits, and its
// answer read strictly.
#include "xlshelper_p.h"
#include "xlsxsheet_p.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include <charconv>
#include <climits>
#include <csignal>
#include <string_view>

#include <dlfcn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <freexl.h> // its codes alone: FreeXL runs in the helper, never here

namespace qv::xls::detail {

namespace {

// Guards namedProgram, which setXlsHelperProgram writes and xlsHelperProgram reads, possibly from
// different threads.
QMutex programLock;
QString namedProgram;

// The folder of the library (or program) this reader is linked into.
QString ownFolder()
{
    // dladdr on the address of this very function names the binary that holds this code, so the
    // folder follows whichever library or program links it; when dladdr fails the answer is an
    // empty string.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ownFolder), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return {};
}

#ifdef QV_XLS_HELPER_SANITIZED
// A sanitizer reserves terabytes of address space for its shadow, so a
// sanitized helper cannot run under an address-space limit: its resident
// memory is watched instead.
qint64 residentBytes(qint64 pid)
{
    // The second field of statm is the resident page count, so 5000 pages of 4096 bytes give
    // 20,480,000 bytes; an unreadable file yields 0, which never trips the limit.
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}
#endif

} // namespace

// A program named through setXlsHelperProgram wins; the lock is released before ownFolder, which
// needs no shared state.
QString xlsHelperProgram()
{
    {
        const QMutexLocker lock(&programLock);
        if (!namedProgram.isEmpty())
            return namedProgram;
    }
    const QString folder = ownFolder();
    // No folder gives an empty program, which runXlsHelper reports as Missing.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/qvxlshelper");
}

void setXlsHelperProgram(const QString &program)
{
    const QMutexLocker lock(&programLock);
    namedProgram = program;
}

HelperRun runXlsHelper(const QString &program, const QString &path, const HelperLimits &limits,
                       const std::function<bool()> &interrupted, QByteArray *answer)
{
    // Cleared first, so every outcome but Answered leaves the answer empty.
    answer->clear();
    // Never looked for along PATH.
    if (program.isEmpty() || !QFileInfo(program).isAbsolute())
        return HelperRun::Missing;
    QProcess helper;
    helper.setProgram(program);
    // The absolute path keeps the argument independent of the working directory the helper starts
    // in.
    helper.setArguments({QFileInfo(path).absoluteFilePath()});
    // No input is given; error output goes to the host's own, so stdout carries the answer alone.
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Taken before the fork: in the child, a parent that is already another process means the host
    // died before the death signal was armed, which would otherwise never fire.
    const pid_t parent = getpid();
    const rlim_t memory = rlim_t(limits.memoryBytes);
    // Processor time: a backstop only, for a helper whose waiting host stopped.
    const rlim_t cpuSeconds = rlim_t(limits.milliseconds / 1000 + 2);
    // Runs in the child between fork and exec: system calls alone.
    helper.setChildProcessModifier([parent, memory, cpuSeconds] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // the helper dies with the host
        if (::getppid() != parent)
            ::_exit(127);
        // No core dumps from a helper killed by a limit.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        const rlimit cpu{cpuSeconds, cpuSeconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
#ifndef QV_XLS_HELPER_SANITIZED
        // Soft and hard limit are equal, so the helper cannot raise its own.
        const rlimit space{memory, memory};
        ::setrlimit(RLIMIT_AS, &space);
#else
        (void)memory;
#endif
    });
    QElapsedTimer clock;
    clock.start();
    helper.start(QIODevice::ReadOnly);
    // Waits without a timeout; a program that cannot be started reads as Missing.
    if (!helper.waitForStarted(-1))
        return HelperRun::Missing;
    // Kills and reaps the helper so nothing outlives this call, and drops the partial answer.
    const auto stop = [&](HelperRun why) {
        helper.kill();
        helper.waitForFinished(-1);
        answer->clear();
        return why;
    };
    for (;;) {
        // Ten-millisecond slices bound how long the answer size, interruption and the clock go
        // unchecked, and draining stdout each pass keeps a full pipe from stalling the helper.
        const bool finished = helper.waitForFinished(10);
        answer->append(helper.readAllStandardOutput());
        // Checked before the exit test, so an oversized answer fails even from a helper that
        // finished.
        if (answer->size() > limits.answerBytes)
            return stop(HelperRun::Failed);
        // waitForFinished also returns false for a process no longer running, hence the state
        // test.
        if (finished || helper.state() == QProcess::NotRunning)
            break;
        if (interrupted && interrupted())
            return stop(HelperRun::Interrupted);
        if (clock.elapsed() > limits.milliseconds)
            return stop(HelperRun::Failed);
#ifdef QV_XLS_HELPER_SANITIZED
        if (residentBytes(helper.processId()) > limits.memoryBytes)
            return stop(HelperRun::Failed);
#endif
    }
    // Collects whatever was still in the pipe when the helper ended.
    answer->append(helper.readAllStandardOutput());
    // A crash, a kill by a limit's signal or a nonzero exit code all read as Failed.
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0 || answer->size() > limits.answerBytes) {
        answer->clear();
        return HelperRun::Failed;
    }
    return HelperRun::Answered;
}

namespace {

// The answer read byte by byte: every field exactly as the helper writes it.
class Cursor
{
public:
    // Reads from offset at to the end of data, which must outlive the cursor.
    Cursor(const QByteArray &data, qsizetype at) : m_p(data.constData() + at), m_end(data.constData() + data.size()) {}
    bool atEnd() const { return m_p == m_end; }
    qsizetype offset(const QByteArray &data) const { return m_p - data.constData(); }
    bool startsWith(std::string_view w) const { return size_t(m_end - m_p) >= w.size() && std::string_view(m_p, w.size()) == w; }
    bool word(std::string_view w)
    {
        if (!startsWith(w))
            return false;
        m_p += w.size();
        return true;
    }
    bool byte(char c) { return m_p < m_end && *m_p == c ? (++m_p, true) : false; }
    // A decimal number from min to max, ending before a blank or a line's end.
    bool number(qint64 min, qint64 max, qint64 *out)
    {
        // The field runs to the next blank or line end; from_chars must consume it whole and the
        // value must fall in range, so for "42 " with bounds 0 to 99 the result is 42 and the
        // cursor stops at the blank.
        const char *end = m_p;
        while (end < m_end && *end != ' ' && *end != '\n')
            ++end;
        if (end == m_p || end - m_p > 20 || *m_p == '+')
            return false;
        qint64 v = 0;
        const auto r = std::from_chars(m_p, end, v);
        if (r.ec != std::errc() || r.ptr != end || v < min || v > max)
            return false;
        m_p = end;
        *out = v;
        return true;
    }
    bool real(double *out)
    {
        // A real runs to the line's end, so it can only be the last field of its line.
        const char *end = m_p;
        while (end < m_end && *end != '\n')
            ++end;
        if (end == m_p || end - m_p > 32 || *m_p == '+')
            return false;
        const auto r = std::from_chars(m_p, end, *out);
        if (r.ec != std::errc() || r.ptr != end)
            return false;
        m_p = end;
        return true;
    }
    // "<length> <bytes>"
    bool text(QByteArrayView *out)
    {
        // The length may not exceed the bytes left, and the bytes after the blank may hold blanks
        // or newlines: "3 a b" yields "a b".
        qint64 n = 0;
        if (!number(0, m_end - m_p, &n) || !byte(' ') || m_end - m_p < n)
            return false;
        *out = QByteArrayView(m_p, n);
        m_p += n;
        return true;
    }

private:
    const char *m_p;
    const char *m_end;
};

// The widths of the row and column fields xlsSheetGrids reads from a BIFF8 DIMENSIONS record.
constexpr qint64 kMaxRow = 0xFFFFFFFF;
constexpr qint64 kMaxColumn = 0xFFFF;

// One cell's line; false where it is not one.
bool cellLine(Cursor &in, qint64 rows, qint64 columns, qint64 *row, qint64 *column, Cell *cell)
{
    // Row and column must lie inside the sheet's declared size; a sheet of 0 rows gives the range
    // 0 to -1, which no cell passes.
    if (!in.number(0, rows - 1, row) || !in.byte(' ') || !in.number(0, columns - 1, column) || !in.byte(' '))
        return false;
    QByteArrayView text;
    // The kind letter picks the value: i an integer within int, f a real, t UTF-8 text, d or D a
    // date parsed by isoCellDateTime, h a time of day placed on 1899-12-30 in UTC.
    if (in.word("i ")) {
        qint64 v = 0;
        if (!in.number(INT_MIN, INT_MAX, &v))
            return false;
        *cell = Cell::makeNumber(double(v));
    } else if (in.word("f ")) {
        double v = 0;
        if (!in.real(&v))
            return false;
        *cell = Cell::makeNumber(v);
    } else if (in.word("t ")) {
        if (!in.text(&text))
            return false;
        *cell = Cell::makeText(QString::fromUtf8(text));
    } else if (in.word("d ") || in.word("D ")) {
        if (!in.text(&text))
            return false;
        *cell = Cell::makeDate(isoCellDateTime(QString::fromLatin1(text)));
    } else if (in.word("h ")) {
        if (!in.text(&text))
            return false;
        *cell = Cell::makeDate(QDateTime(QDate(1899, 12, 30),
                                         QTime::fromString(QString::fromLatin1(text), QStringLiteral("HH:mm:ss")), Qt::UTC));
    } else {
        return false;
    }
    return in.byte('\n');
}

// "sheet <index> <rows> <columns>"
bool sheetLine(Cursor &in, qint64 index, qint64 *rows, qint64 *columns)
{
    // The index field must equal the sheet's position in the answer.
    qint64 at = 0;
    return in.word("sheet ") && in.number(index, index, &at) && in.byte(' ') && in.number(0, kMaxRow, rows) && in.byte(' ')
           && in.number(0, kMaxColumn, columns) && in.byte('\n');
}

// Cells strictly row by row, left to right, each once, up to the next sheet
// or the end; each handed to take (false stops the reading).
template<typename Take>
bool cells(Cursor &in, qint64 rows, qint64 columns, Take take)
{
    // Starting at -1 lets the first cell be anywhere; after (0,3), a cell at (0,2) fails and one
    // at (1,0) passes.
    qint64 lastRow = -1;
    qint64 lastColumn = -1;
    // The next sheet line or the end is left unconsumed for the caller.
    while (!in.startsWith("sheet ") && !in.startsWith("end\n")) {
        qint64 row = 0;
        qint64 column = 0;
        Cell cell;
        if (!cellLine(in, rows, columns, &row, &column, &cell))
            return false;
        if (row < lastRow || (row == lastRow && column <= lastColumn))
            return false;
        lastRow = row;
        lastColumn = column;
        if (!take(int(row), int(column), std::move(cell)))
            return false;
    }
    return true;
}

} // namespace

bool parseHelperBook(QByteArray answer, HelperBook *book)
{
    *book = HelperBook();
    // The book owns the answer, since each section is an offset into it that readHelperSheet reads
    // again.
    book->answer = std::move(answer);
    const QByteArray &data = book->answer;
    Cursor in(data, 0);
    if (!in.word("qvxls 1\n"))
        return false;
    qint64 v = 0;
    // A failure carries a negative code and must be followed by "end" and nothing else.
    if (in.word("failed ")) {
        if (!in.number(INT_MIN, -1, &v) || !in.byte('\n') || !in.word("end\n") || !in.atEnd())
            return false;
        book->failure = int(v);
        return true;
    }
    qint64 count = 0;
    // All names come before all sheets, and both lists have the same count.
    if (!in.word("sheets ") || !in.number(0, kMaxSheets, &count) || !in.byte('\n'))
        return false;
    for (qint64 i = 0; i < count; ++i) {
        QByteArrayView name;
        if (!in.word("name ") || !in.text(&name) || !in.byte('\n'))
            return false;
        book->names << QString::fromUtf8(name);
    }
    for (qint64 i = 0; i < count; ++i) {
        qint64 rows = 0;
        qint64 columns = 0;
        if (!sheetLine(in, i, &rows, &columns))
            return false;
        book->sheets.append({in.offset(data), rows, columns});
        // This first pass only checks every cell and discards it; the cells are read again per
        // sheet.
        if (!cells(in, rows, columns, [](int, int, Cell) { return true; }))
            return false;
    }
    // Any byte after the final "end" line rejects the whole answer.
    if (!in.word("end\n") || !in.atEnd()) {
        *book = HelperBook();
        return false;
    }
    return true;
}

HelperSheet readHelperSheet(const HelperBook &book, int index, int maxCells, Sheet *out,
                            const std::function<bool()> &interrupted)
{
    // The answer was read whole once: the sheet's cells are where it said.
    const HelperBook::Section &sheet = book.sheets.at(index);
    // The book has already passed parseHelperBook, so the result of cells is ignored and the
    // verdict comes from the callback alone.
    Cursor in(book.answer, sheet.at);
    HelperSheet verdict = HelperSheet::Read;
    int n = 0;
    cells(in, sheet.rows, sheet.columns, [&](int row, int column, Cell cell) {
        // interrupted is asked once per 4096 cells.
        if (++n % 4096 == 0 && interrupted && interrupted()) {
            verdict = HelperSheet::Interrupted;
            return false;
        }
        // Checked before storing, so the sheet never holds more than maxCells cells.
        if (out->storedCellCount() >= maxCells) {
            verdict = HelperSheet::TooManyCells;
            return false;
        }
        out->set(row, column, std::move(cell));
        return true;
    });
    return verdict;
}

QString freexlMessage(int code)
{
    // Known FreeXL codes get their own message; any other code is shown by number.
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("файл не найден");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("недостаточно памяти");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("в файле нет книги Excel");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("кодировка книги не поддерживается");
    default:
        return QStringLiteral("файл повреждён или имеет неизвестный формат (код %1)").arg(code);
    }
}

} // namespace qv::xls::detail
