// A view of 100,000 rows by 20 columns read through the embedded server into
// result sets, and through the embedded gate into a data packet, against a
// typed sqlite3 pass over the same rows (each value read in its own storage
// class), side by side.

#include "benchutil.h"
#include "widetable.h"

#include <QTemporaryDir>

int main(int argc, char *argv[])
{
    using namespace bench;
    QTemporaryDir dir;
    QString error;
    QString file;
    // makeWideDatabases builds the wide view's data in the temporary folder and sets file to its
    // database.
    if (!makeWideDatabases(dir.path(), file))
        return 1;
    qv::sql::Server server;
    // Both catalogs are added without a procedure folder: only the view is read.
    if (!server.addCatalog(QStringLiteral("service"), qv::sql::demoCatalogFile(dir.path(), QStringLiteral("service")),
                           QString(), &error)
        || !server.addCatalog(QStringLiteral("bench"), file, QString(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    qv::sql::Session session(server);
    // The login must succeed before any execute.
    if (!session.login(QStringLiteral("operator"), QStringLiteral("bench")).ok)
        return 1;
    IDbGate *gate = connectEmbeddedGate(QV_SQLITEGATE, dir.path());
    if (!gate)
        return 1;

    // "--gate N": only the gate, N times, for a profiler to see where its time goes.
    if (argc == 3 && std::strcmp(argv[1], "--gate") == 0) {
        for (int i = std::atoi(argv[2]); i > 0; --i) {
            const char *err = nullptr, *data = nullptr;
            if (!gate->Execute("select * from bench.dbo.vWide", data, err, gateModeOpen, true))
                return 1;
        }
        return 0;
    }
    constexpr int rounds = 5;
    bool failed = false;
    // asText and served are printed as notes without limits; each comparison runs its own typed
    // baseline each round.
    const SideBySide asText = sideBySide(
        rounds, [&] { return typedPass(file); }, [&] { return textPass(file); });
    const SideBySide served = sideBySide(
        rounds, [&] { return typedPass(file); },
        [&] {
            QElapsedTimer timer;
            timer.start();
            const qv::sql::Outcome o = session.execute(QStringLiteral("select * from bench.dbo.vWide"));
            const double ms = timer.nsecsElapsed() / 1e6;
            // A round counts as failed unless it answers a first result set of exactly rowCount
            // rows.
            failed = failed || !o.ok || o.sets.empty() || o.sets[0].rows.size() != size_t(rowCount);
            return ms;
        });
    size_t packetSize = 0;
    const SideBySide gated = sideBySide(
        rounds, [&] { return typedPass(file); },
        [&] {
            const char *err = nullptr, *data = nullptr;
            QElapsedTimer timer;
            timer.start();
            const bool ok = gate->Execute("select * from bench.dbo.vWide", data, err, gateModeOpen, true);
            const double ms = timer.nsecsElapsed() / 1e6;
            failed = failed || !ok || !data;
            // The packet's length is kept from the last round only and printed in MB.
            packetSize = data ? std::strlen(data) : 0;
            return ms;
        });
    if (failed) {
        std::fprintf(stderr, "the view could not be read\n");
        return 1;
    }
    std::printf("rows %d x 20 columns, medians of %d rounds side by side\n", rowCount, rounds);
    // The typed figure printed is the gate comparison's median; the other comparisons have
    // baselines of their own.
    std::printf("typed sqlite3 pass %.1f ms, embedded server %.1f ms, embedded gate into a packet %.1f ms (%.1f MB)\n",
                gated.baseMs, served.measuredMs, gated.measuredMs, packetSize / 1e6);
    note("sqlite3 pass reading every value as text / typed sqlite3 pass", asText.ratio, "x");
    note("embedded server / typed sqlite3 pass", served.ratio, "x");
    // Only the gate has a limit, 1.4x, counted in bench::failures.
    ratio("embedded gate into a packet / typed sqlite3 pass", gated.ratio, 1.4);
    return failures == 0 ? 0 : 1;
}
