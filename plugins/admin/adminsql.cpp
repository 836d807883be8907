/*
 * Builds statement text and reads replies for the administration forms, and provides Link, which
 * sends statements through the navigator of the folder it holds. quoted and testLiteral turn typed
 * text into literals, params joins the named parameters of fields, and the reply checks look at
 * the first value of a loaded reply. Link::open, exec and execParams each ask the folder for its
 * navigator on every call, send the statement as UTF-8 and overwrite m_error with whatever error
 * text comes back. beginTran is built on exec. Without a folder or with empty text, these methods
 * return false and leave m_error as it was.
 */
#include "adminsql.h"

#include "db_utils.h"

#include <QRegularExpression>

namespace admin {

QString quoted(const QString &text)
{
    QString t = text;
    // Each inner quote is doubled so that it stays inside the literal: O'Neil becomes 'O''Neil'.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString params(const qv::ClientDataSet &ds, const QStringList &fields)
{
    QStringList parts;
    for (const QString &f : fields)
        parts << FieldToSQLParam(ds, f);
    return parts.join(QStringLiteral(", "));
}

static QVariant firstValue(const qv::ClientDataSet &reply)
{
    // first() moves the cursor, so const is cast away, and checking a reply leaves it on its first
    // row.
    qv::ClientDataSet &r = const_cast<qv::ClientDataSet &>(reply);
    r.first();
    return r.value(0);
}

bool replyNonZero(const qv::ClientDataSet &reply)
{
    if (!reply.isActive() || reply.fieldCount() < 1 || reply.recordCount() < 1)
        return false;
    // A value that does not convert to a number reads as 0 and fails the check, the same as a
    // stored 0.
    return firstValue(reply).toDouble() != 0;
}

bool replySingleNonZero(const qv::ClientDataSet &reply)
{
    return reply.isActive() && reply.fieldCount() == 1 && reply.recordCount() == 1 &&
           firstValue(reply).toDouble() != 0;
}

bool replySingleOne(const qv::ClientDataSet &reply)
{
    return reply.isActive() && reply.fieldCount() == 1 && reply.recordCount() == 1 && firstValue(reply).toInt() == 1;
}

QString testLiteral(const QString &typed)
{
    // An optional sign, then digits with an optional fraction, or a fraction alone. "12", "-3."
    // and ".5" match; "1e3" and "0x10" do not, so they end up quoted.
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    const QString t = typed.trimmed();
    if (number.match(t).hasMatch() || t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return t;
    // The untrimmed input is quoted, so leading and trailing spaces stay part of the text literal.
    return quoted(typed);
}

QString checkedCatalog(IFolder *folder)
{
    const char *name = folder ? folder->GetCatalogName() : nullptr;
    const QString cat = name ? QString::fromUtf8(name) : QString();
    // Callers paste the catalog straight into statement text, so only a name that passes
    // isSqlIdentifier is returned. A null folder or a null name gives an empty string, which every
    // caller treats as having no catalog.
    return qv::isSqlIdentifier(cat) ? cat : QString();
}

INavigator *Link::navigator() const
{
    INavigator *nav = nullptr;
    // GetNavigator fills nav by reference. With no folder the result is null, and every statement
    // method then stops before sending anything.
    if (m_folder)
        m_folder->GetNavigator(nav);
    return nav;
}

QString Link::catalog() const
{
    return checkedCatalog(m_folder);
}

bool loadReply(qv::ClientDataSet &ds, const char *packet)
{
    // The data set is closed before the null check, so a failed load never leaves the previous
    // rows in place.
    ds.close();
    if (!packet)
        return false;
    return ds.loadPacket(QByteArray(packet)) && ds.isActive();
}

bool Link::open(const QString &sql, qv::ClientDataSet *into) const
{
    INavigator *nav = navigator();
    if (into)
        into->close();
    if (!nav || sql.isEmpty())
        return false;
    const QByteArray text = sql.toUtf8();
    const char *data = nullptr;
    const char *error = nullptr;
    const bool ok = nav->OpenQuery(text.constData(), data, error, 1, true, false);
    // This is overwritten on every call that reaches the navigator, so lastError describes only
    // the most recent statement.
    m_error = error ? QString::fromUtf8(error) : QString();
    // The reply is loaded only on success. On failure into stays closed, because it was already
    // closed above.
    if (ok && into)
        loadReply(*into, data);
    return ok;
}

bool Link::exec(const QString &sql, bool showError) const
{
    INavigator *nav = navigator();
    if (!nav || sql.isEmpty())
        return false;
    const QByteArray text = sql.toUtf8();
    const char *data = nullptr;
    const char *error = nullptr;
    const bool ok = nav->OpenQuery(text.constData(), data, error, 0, showError, false);
    m_error = error ? QString::fromUtf8(error) : QString();
    return ok;
}

bool Link::beginTran() const
{
    if (exec(QStringLiteral("begin tran")))
        return true;
    // The server may have opened the transaction and only its answer was
    // lost: a retry would nest inside it and its "commit" would write nothing.
    const QString error = m_error;
    // The rollback runs only when a transaction is actually open. showError is false so that this
    // clean-up cannot put up a second error window.
    exec(QStringLiteral("if @@trancount > 0 rollback"), false);
    // The error from the failed "begin tran" is put back, so lastError reports that failure and
    // not the result of the rollback.
    m_error = error;
    return false;
}

bool Link::execParams(const QString &sql, const QString &names, const QVariantList &values) const
{
    INavigator *nav = navigator();
    if (!nav || sql.isEmpty())
        return false;
    const QByteArray text = sql.toUtf8();
    const QByteArray n = names.toUtf8();
    const char *data = nullptr;
    const char *error = nullptr;
    // The whole list of values travels as one QVariant, and the names travel as a single UTF-8
    // string.
    const bool ok = nav->OpenQueryParams(text.constData(), n.constData(), QVariant(values), data, error, 0, true,
                                         false);
    m_error = error ? QString::fromUtf8(error) : QString();
    return ok;
}

} // namespace admin
