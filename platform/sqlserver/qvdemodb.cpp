// qvdemodb <directory>: creates the demo catalogs there. The passwords come
// from QV_DEMO_ADMIN_PASSWORD and QV_DEMO_OPERATOR_PASSWORD (defaults "admin"
// and "operator") and are never printed.

#include "qvSqlServer.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "Использование: qvdemodb <папка>\n";
        return 2;
    }
    const QString adminPassword = qEnvironmentVariable("QV_DEMO_ADMIN_PASSWORD", QStringLiteral("admin"));
    const QString operatorPassword = qEnvironmentVariable("QV_DEMO_OPERATOR_PASSWORD", QStringLiteral("operator"));
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QString error;
    if (!qv::sql::createDemoDatabases(dir, adminPassword, operatorPassword, &error)) {
        err << "Ошибка: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "Созданы " << qv::sql::demoCatalogFile(dir, QStringLiteral("service")) << " и "
                        << qv::sql::demoCatalogFile(dir, QStringLiteral("frwd")) << "\n";
    return 0;
}
