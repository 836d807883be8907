/*
 * Tells whether a number format shows a date or time, from its format code or from a built-in
 * format number. The code is lowered to the letters it would print as pattern, dropping quoted
 * text, escaped characters and bracketed sections but keeping elapsed-time brackets such as [h];
 * any d, m, y, h or s left then marks a date.
 */
#include "xlsxsheet_p.h"

namespace qv::xls {

bool detail::isDateFormatCode(const QString &code)
{
    QString plain;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown as it is
        } else if (c == u'[') {
            const int end = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inner == u"h" || inner == u"hh" || inner == u"m" || inner == u"mm" || inner == u"s" || inner == u"ss")
                plain += inner; // elapsed time
            i = end < 0 ? code.size() : end;
        } else {
            plain += c.toLower();
        }
    }
    // "General" wins over later letters: "General;d" reduces to "general;d" and is no date.
    if (plain.contains(QLatin1String("general")))
        return false;
    for (const QChar c : std::as_const(plain))
        if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u's')
            return true;
    return false;
}

bool detail::isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

} // namespace qv::xls
