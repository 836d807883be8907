/*
 * Every statement passes through the attached folder's navigator: call() checks the catalog and
 * procedure names and builds the exec text, open() and exec() send a text in mode 1 or 0, and each
 * leaves the server's error text in m_error. With no folder attached, navigator() is null and
 * open() and exec() return false without sending.
 */
#include "sqllink.h"

#include "db_utils.h"

namespace qv {

INavigator *SqlLink::navigator() const
{
    INavigator *nav = nullptr;
    if (m_folder)
        m_folder->GetNavigator(nav);
    return nav;
}

QString SqlLink::catalog() const
{
    const char *name = m_folder ? m_folder->GetCatalogName() : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

QString SqlLink::call(const QString &procedure, const QString &arguments) const
{
    const QString cat = catalog();
    // Set before the checks so that both early returns leave the statement marked refused; it is
    // cleared only once both names pass.
    m_refused = true;
    if (!isSqlIdentifier(cat)) {
        m_error = QStringLiteral("Недопустимое имя базы данных \"%1\".").arg(cat);
        return {};
    }
    if (!isSqlIdentifier(procedure)) {
        m_error = QStringLiteral("Недопустимое имя процедуры \"%1\".").arg(procedure);
        return {};
    }
    m_refused = false;
    return QStringLiteral("exec ") + cat + QStringLiteral(".dbo.") + procedure + arguments;
}

bool SqlLink::open(const QString &sql, QByteArray *packet) const
{
    INavigator *nav = navigator();
    if (sql.isEmpty() || !nav)
        return false;
    const QByteArray text = sql.toUtf8();
    const char *data = nullptr;
    const char *error = nullptr;
    const bool ok = nav->OpenQuery(text.constData(), data, error, 1, true, true);
    // The packet is emptied unless the query succeeded and returned data.
    if (packet)
        *packet = ok && data ? QByteArray(data) : QByteArray();
    m_error = error ? QString::fromUtf8(error) : QString();
    return ok;
}

bool SqlLink::exec(const QString &sql, bool showError) const
{
    INavigator *nav = navigator();
    if (!nav)
        return false;
    const QByteArray text = sql.toUtf8();
    const char *data = nullptr;
    const char *error = nullptr;
    const bool ok = nav->OpenQuery(text.constData(), data, error, 0, showError, true);
    m_error = error ? QString::fromUtf8(error) : QString();
    return ok;
}

bool SqlLink::beginTran() const
{
    if (exec(QStringLiteral("begin tran")))
        return true;
    // The server may have opened the transaction and only its answer was
    // lost: a retry would nest inside it, its "commit" would write nothing, and
    // the next failure on this connection would take the document away.
    const QString error = m_error;
    // Sent with showError false; the begin-tran error is restored afterwards so lastError reports
    // it, not the rollback's.
    exec(QStringLiteral("if @@trancount > 0 rollback"), false);
    m_error = error;
    return false;
}

} // namespace qv
