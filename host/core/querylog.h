#pragma once
// The statements sent through the navigator, newest last, each with the error
// text it got (a null QString when it succeeded); the SQL monitor shows them.

#include <QList>
#include <QString>

class TQueryLog
{
public:
    static constexpr int kLimit = 20;

    // Appends, then drops the oldest entries while more than kLimit are held.
    void AddQuery(const QString &sql, const QString &errorText);

    int Count() const { return int(m_entries.size()); }
    QString Query(int index) const { return m_entries.at(index).sql; }
    QString ErrorText(int index) const { return m_entries.at(index).error; }

private:
    struct Entry {
        QString sql;
        QString error;
    };
    QList<Entry> m_entries;
};
