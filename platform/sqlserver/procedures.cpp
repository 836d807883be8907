// Procedure files: a header of "-- @" lines that declares the parameters and
// the result columns, then the SQLite body.

#include "sqlserver_p.h"

#include <QRegularExpression>

namespace qv::sql {

std::optional<ProcedureInfo> parseProcedure(const QString &catalog, const QString &name, const QString &source,
                                            QString *error)
{
    ProcedureInfo proc;
    proc.catalog = catalog;
    proc.name = name;
    proc.body = source;
    static const QRegularExpression paramRe(QStringLiteral(R"(^@(\S+)\s+(.+?)\s*$)"));
    static const QRegularExpression columnRe(
        QStringLiteral(R"(^(\S+)\s+([A-Za-z]+\s*(?:\([^)]*\))?)((?:\s+(?:identity|not\s+null|null))*)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = source.split(u'\n');
    int lineNo = 0;
    auto fail = [&](const QString &what) {
        if (error)
            *error = QStringLiteral("%1.%2, строка %3: %4").arg(catalog, name).arg(lineNo).arg(what);
        return std::nullopt;
    };
    for (const QString &raw : lines) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1String("-- @")))
            continue;
        const QString rest = line.mid(4);
        const QString directive = rest.section(u' ', 0, 0);
        const QString args = rest.section(u' ', 1).trimmed();
        if (directive == QLatin1String("param")) {
            const auto m = paramRe.match(args);
            if (!m.hasMatch() || !isIdentifier(m.captured(1)))
                return fail(QStringLiteral("ожидается \"-- @param @имя тип\""));
            const auto type = parseTypeSpec(m.captured(2));
            if (!type)
                return fail(QStringLiteral("неизвестный тип \"%1\"").arg(m.captured(2)));
            for (const ProcParam &p : proc.params)
                if (p.name.compare(m.captured(1), Qt::CaseInsensitive) == 0)
                    return fail(QStringLiteral("параметр @%1 объявлен дважды").arg(p.name));
            proc.params.push_back(ProcParam{m.captured(1), *type});
        } else if (directive == QLatin1String("resultset")) {
            proc.resultSets.emplace_back();
        } else if (directive == QLatin1String("column")) {
            if (proc.resultSets.empty())
                return fail(QStringLiteral("\"-- @column\" до \"-- @resultset\""));
            const auto m = columnRe.match(args);
            if (!m.hasMatch())
                return fail(QStringLiteral("ожидается \"-- @column имя тип\""));
            const auto type = parseTypeSpec(m.captured(2));
            if (!type)
                return fail(QStringLiteral("неизвестный тип \"%1\"").arg(m.captured(2)));
            Column c = columnFor(m.captured(1), *type);
            const QString flags = m.captured(3).toLower();
            c.identity = flags.contains(QLatin1String("identity"));
            c.nullable = !flags.contains(QLatin1String("not")) && !c.identity;
            proc.resultSets.back().push_back(c);
        } else {
            return fail(QStringLiteral("неизвестная директива \"%1\"").arg(directive));
        }
    }
    // Comments and texts may name a verb without writing anything; a false
    // "writes" only takes the write lock early, a missed one would not wait for it.
    static const QRegularExpression comments(QStringLiteral(R"(--[^\n]*|/\*.*?\*/|'(?:[^']|'')*')"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression verbs(QStringLiteral(R"(\b(?:insert|update|delete)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    proc.writes = QString(source).replace(comments, QStringLiteral(" ")).contains(verbs);
    return proc;
}

} // namespace qv::sql
