#include "sqlmask.h"

namespace qv {

bool carriesSecrets(const QString &sql)
{
    const QString s = sql.trimmed();
    for (const char *word : {"sp_password", "exec sp_password", "execute sp_password"})
        if (s.startsWith(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    // A procedure call that hands over a password (a new user's log-in).
    return s.startsWith(QLatin1String("exec"), Qt::CaseInsensitive) &&
           s.contains(QLatin1String("@password"), Qt::CaseInsensitive);
}

QString maskSecrets(const QString &sql)
{
    if (!carriesSecrets(sql))
        return sql;
    QString out;
    out.reserve(sql.size());
    int i = 0;
    const int n = int(sql.size());
    while (i < n) {
        const QChar c = sql.at(i);
        if (c != QLatin1Char('\'')) {
            out += c;
            ++i;
            continue;
        }
        // Skip the literal, doubled quotes included; an unterminated one runs
        // to the end and is masked all the same.
        ++i;
        while (i < n) {
            if (sql.at(i) == QLatin1Char('\'')) {
                if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
        out += QLatin1String("'***'");
    }
    return out;
}

} // namespace qv
