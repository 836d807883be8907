#pragma once
// What the command libraries' tests share: a fixed text measurer and the texts
// of prepared pages.

#include "qv/report.h"

#include <QStringList>
#include <ostream>

namespace qvtest {

// Every line of text is 4 mm high, whatever the font.
inline qv::report::TextMeasurer fixedMeasurer()
{
    return [](const QString &text, const QFont &, double, bool) { return 4.0 * (text.count(QLatin1Char('\n')) + 1); };
}

inline QStringList pageTexts(const qv::report::PreparedPage &page)
{
    QStringList out;
    for (const auto &t : page.texts)
        out << t.text;
    return out;
}

inline QStringList allTexts(const qv::report::PreparedReport &r)
{
    QStringList out;
    for (const auto &p : r.pages)
        out << pageTexts(p);
    return out;
}

} // namespace qvtest

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
