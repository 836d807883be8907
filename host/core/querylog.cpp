/*
 * Keeps at most kLimit statements with their errors, dropping the oldest.
 */
#include "querylog.h"

void TQueryLog::AddQuery(const QString &sql, const QString &errorText)
{
    m_entries.append({sql, errorText});
    while (m_entries.size() > kLimit)
        m_entries.removeFirst();
}
