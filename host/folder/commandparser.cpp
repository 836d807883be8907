#include "commandparser.h"

#include "metadata.h"

#include "db_utils.h"

QString TCommandParser::JoinLines(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return text;
}

void TCommandParser::split(const QString &templ)
{
    static const QLatin1String open(":[");
    QString rest = templ;
    int at;
    while ((at = rest.indexOf(open)) >= 0) {
        TParserBufferItem item;
        item.Literal = rest.left(at);
        rest.remove(0, at + open.size());
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close >= 0) {
            item.MacroName = rest.left(close);
            rest.remove(0, close + 1);
        }
        m_buffer.append(item);
    }
    if (!rest.isEmpty())
        m_buffer.append(TParserBufferItem{rest, QString()});
    m_split = true;
}

int TCommandParser::Parse(const QString &templ, QString &result)
{
    TMacroContext context;
    return Parse(templ, result, context);
}

int TCommandParser::Parse(const QString &templ, QString &result, TMacroContext &context)
{
    result.clear();
    m_state = psFailed;
    if (!m_split)
        split(JoinLines(templ));

    for (TParserBufferItem &item : m_buffer) {
        if (item.MacroName.isEmpty()) {
            result += item.Literal;
            continue;
        }
        TMacroValue typed;
        const int state = m_owner ? m_owner->ResolveMacro(item.MacroName, typed, context) : psFailed;
        QString value = typed.text;
        if (state != psFailed && context.sqlValues) {
            // Written values keep the quotes balanced, so the count of quotes
            // before the macro tells whether it stands inside a quoted text.
            const bool inside = (result.count(QLatin1Char('\'')) + item.Literal.count(QLatin1Char('\''))) % 2 == 1;
            if (!StatementValue(typed, inside, value, &context.error))
                return m_state; // failed: the statement is not made at all
        } else if (state != psFailed && context.htmlValues) {
            value = value.toHtmlEscaped();
        }
        if (state == psStatic) {
            item.Literal += value;
            item.MacroName.clear();
            result += item.Literal;
        } else if (state == psDynamic) {
            result += item.Literal + value;
        } else {
            return m_state; // failed; what was built so far is not used
        }
    }

    for (int i = int(m_buffer.size()) - 2; i >= 0; --i) {
        if (m_buffer[i].MacroName.isEmpty()) {
            m_buffer[i + 1].Literal.prepend(m_buffer[i].Literal);
            m_buffer.removeAt(i);
        }
    }
    const bool folded = m_buffer.isEmpty() || (m_buffer.size() == 1 && m_buffer[0].MacroName.isEmpty());
    m_state = folded ? psStatic : psDynamic;
    return m_state;
}

void TCommandParser::ExpandLikeRelation(QString &templ, const TEntity *parent, const TEntity *entity,
                                        bool hasParent, const TEntRelations *relations)
{
    static const QLatin1String macro(":[LIKE RELATION]");
    templ = JoinLines(templ);
    if (!hasParent)
        return;
    int at;
    int from = 0;
    while ((at = templ.indexOf(macro, from, Qt::CaseInsensitive)) >= 0) {
        QString replacement;
        const TEntRelation *rel = (relations && parent && entity)
                                      ? relations->Find(parent->entity_id, entity->entity_id)
                                      : nullptr;
        if (rel) {
            const QString separator = entity->entType == QLatin1String("VIEW")   ? QStringLiteral(" and ")
                                      : entity->entType == QLatin1String("PROC") ? QStringLiteral(", ")
                                                                                 : QString();
            bool first = true;
            for (const QString &pair : rel->Parms) {
                const int eq = pair.indexOf(QLatin1Char('='));
                const int master = pair.left(eq).trimmed().toInt();
                const int detail = eq < 0 ? 0 : pair.mid(eq + 1).trimmed().toInt();
                const TEntParm *mp = parent->Parms.FindById(master);
                const TEntParm *dp = entity->Parms.FindById(detail);
                if (!first)
                    replacement += separator;
                first = false;
                replacement += (dp ? dp->parmName : QString()) + QStringLiteral("=:[parent.items.")
                               + (mp ? mp->parmName : QString()) + QLatin1Char(']');
            }
        }
        templ.replace(at, macro.size(), replacement);
        // Parameter names are data: one that reads ":[LIKE RELATION]" stays as it is.
        from = at + int(replacement.size());
    }
}

bool TCommandParser::StatementValue(const TMacroValue &value, bool insideQuotes, QString &out, QString *error)
{
    if (insideQuotes) {
        if (value.text.contains(QChar(0))) {
            if (error)
                *error = QStringLiteral("Значение содержит символ с кодом 0 и не может войти в запрос");
            return false;
        }
        out = value.text;
        out.replace(QLatin1Char('\''), QLatin1String("''"));
        return true;
    }
    return qv::sqlLiteral(value.value, value.type, kSqlDateFormat, &out, error);
}
