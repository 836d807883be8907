// A view of 100,000 rows by 20 columns read through the embedded server into
// result sets, and through the embedded gate into a data packet, against a bare
// sqlite3_step loop over the same rows.

#include "widetable.h"

#include <QTemporaryDir>

int main()
{
    using namespace bench;
    QTemporaryDir dir;
    QString error;
    QString file;
    if (!makeWideDatabases(dir.path(), file))
        return 1;
    qv::sql::Server server;
    if (!server.addCatalog(QStringLiteral("service"), qv::sql::demoCatalogFile(dir.path(), QStringLiteral("service")),
                           QString(), &error)
        || !server.addCatalog(QStringLiteral("bench"), file, QString(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    qv::sql::Session session(server);
    if (!session.login(QStringLiteral("operator"), QStringLiteral("bench")).ok)
        return 1;
    const double bare = bareStep(file);
    QElapsedTimer timer;
    timer.start();
    const qv::sql::Outcome o = session.execute(QStringLiteral("select * from bench.dbo.vWide"));
    const double served = timer.nsecsElapsed() / 1e6;
    if (!o.ok || o.sets.empty() || o.sets[0].rows.size() != size_t(rowCount)) {
        std::fprintf(stderr, "query failed\n");
        return 1;
    }
    std::printf("rows %d x 20 columns\nbare sqlite3_step: %.1f ms\nembedded server:   %.1f ms\nratio: %.2f\n", rowCount,
                bare, served, served / bare);

    IDbGate *gate = connectEmbeddedGate(QV_SQLITEGATE, dir.path());
    if (!gate)
        return 1;
    const char *err = nullptr, *data = nullptr;
    timer.restart();
    if (!gate->Execute("select * from bench.dbo.vWide", data, err, gateModeOpen, true) || !data) {
        std::fprintf(stderr, "%s\n", err);
        return 1;
    }
    const double gated = timer.nsecsElapsed() / 1e6;
    std::printf("embedded gate into a packet: %.1f ms (%.1f MB)\n", gated, std::strlen(data) / 1e6);
    std::printf("gate packet / bare sqlite3_step: %.2fx (limit 4x)\n", gated / bare);
    return 0;
}
