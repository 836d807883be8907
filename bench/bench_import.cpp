// The shipment register import of a good sheet of 50,000 rows through the
// embedded gate: the time from opening the workbook to the last row written,
// the peak memory of the process, and how long "Отмена" takes to be answered.

#include "embeddedhost.h"
#include "registerbook.h"
#include "shipmentimport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

// QV_BENCH_ROWS asks for fewer rows when profiling.
const int kRows = qEnvironmentVariableIsSet("QV_BENCH_ROWS") ? qEnvironmentVariableIntValue("QV_BENCH_ROWS") : 50000;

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

// The host's navigator without the test kit's record of every statement.
class LeanNavigator : public qvtest::RecordingNavigator
{
public:
    explicit LeanNavigator(IDbGate *gate) : m_gate(gate) {}
    int failures = 0;
    bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode, bool, bool) override
    {
        const bool ok = m_gate->Execute(SQL, Data, ErrorText, Mode, true);
        if (!ok) {
            if (failures++ == 0)
                std::fprintf(stderr, "%s\n", ErrorText ? ErrorText : "");
        }
        return ok;
    }

    QByteArray list(const QString &sql)
    {
        const char *data = nullptr, *err = nullptr;
        const QByteArray text = sql.toUtf8();
        if (!m_gate->Execute(text.constData(), data, err, gateModeOpen, true) || !data)
            return {};
        return QByteArray(data);
    }

private:
    IDbGate *m_gate;
};

void line(const char *what, double value, const char *unit, double limit, int &over)
{
    const bool ok = value <= limit;
    over += !ok;
    std::printf("%-58s %8.1f %s (limit %.0f %s) %s\n", what, value, unit, limit, unit, ok ? "ok" : "OVER");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qvtest::EmbeddedDatabase db;
    QString error;
    if (!db.start(QV_SQLITEGATE, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString path = db.folder() + QStringLiteral("/register.xlsx");
    {
        QList<qvtest::RegisterWagon> wagons;
        wagons.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            wagons.append({QStringLiteral("VS-%1").arg(i + 1), 0, double(94000000 + i), QDate(2015, 3, 1 + i % 28),
                           50 + (i % 20) * 0.5});
        if (!qvtest::writeRegister(path, QStringLiteral("Лист1"), wagons, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    const double baseMb = peakMb();
    LeanNavigator nav(db.gate());
    qv::millimport::SaveSettings settings;
    settings.fileName = QStringLiteral("register.xlsx");
    settings.yearText = QStringLiteral("2015");
    settings.monthIndex = 2;

    QElapsedTimer timer;
    timer.start();
    qv::xls::Reader reader;
    qv::xls::Sheet sheet;
    qv::ClientDataSet rows;
    QList<int> sheetRows;
    if (!reader.open(path) || !reader.sheet(QStringLiteral("Лист1"), &sheet)
        || !qv::millimport::sheetToDataSet(sheet, rows, &error, &sheetRows)) {
        std::fprintf(stderr, "open: %s %s\n", qPrintable(reader.errorText()), qPrintable(error));
        return 1;
    }
    const double readMs = timer.nsecsElapsed() / 1e6;
    int progressMoves = 0;
    sheet = qv::xls::Sheet(); // the window keeps only the rows
    qv::millimport::Transfer run;
    run.sheetRows = sheetRows;
    run.onRow = [&](int) { ++progressMoves; };
    const auto result = run.run(rows, nav, settings, true);
    const double totalS = timer.nsecsElapsed() / 1e9;
    const double peak = peakMb();
    if (result != qv::millimport::Transfer::Result::Finished || nav.failures) {
        std::fprintf(stderr, "the transfer did not finish\n");
        return 1;
    }
    const int written = qvtest::rowsOf(nav.list(QStringLiteral("select shpdCargo_id from frwd..shpdCargo where fileName = 'register.xlsx'")));

    // "Отмена" halfway through a second run over the same rows (all replaced).
    qint64 askedAt = 0;
    int rowsAfter = 0;
    qv::millimport::Transfer second;
    second.sheetRows = sheetRows;
    second.onRow = [&](int row) {
        if (row == kRows / 100)
            askedAt = timer.nsecsElapsed();
        else if (askedAt)
            ++rowsAfter;
    };
    second.cancelRequested = [&] { return askedAt != 0; };
    timer.restart();
    second.run(rows, nav, settings, true);
    const double cancelMs = askedAt ? (timer.nsecsElapsed() - askedAt) / 1e6 : -1;

    std::printf("rows %d: read %.0f ms, written %d, progress moved %d times\n", kRows, readMs, written, progressMoves);
    int over = 0;
    line("import of 50,000 good rows", totalS, "s", 15, over);
    line("peak memory over the opened database", peak - baseMb, "MB", 200, over);
    line("\"Отмена\" answered after", cancelMs, "ms", 1000, over);
    if (written != kRows) {
        std::printf("rows written: %d of %d: WRONG\n", written, kRows);
        ++over;
    }
    return over ? 1 : 0;
}
