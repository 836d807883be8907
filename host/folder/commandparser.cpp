/*
 * Expands folder templates in which ":[name]" marks a value. A template is split once into literal
 * and macro pieces. A small scanner that follows SQL quoting and comments then decides where each
 * macro stands. Each Parse asks the owning resolver for the values and writes each one as its
 * place requires. After a successful Parse, pieces whose values were static are folded into the
 * literals, so repeated calls shrink the buffer toward one literal that can be cached.
 * ExpandLikeRelation turns ":[LIKE RELATION]" into parameter-pairing macros before the text is
 * parsed.
 */
#include "commandparser.h"

#include "folderstatements.h"
#include "metadata.h"

#include "db_utils.h"

#include <algorithm>

QString TCommandParser::JoinLines(QString text)
{
    // Only CR LF pairs become a blank; a lone LF or CR is kept.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return text;
}

namespace {

// Reads text as the server reads a statement (strings with '' inside,
// [names] with ]], "names" with "", -- and nested /* */ comments) and tells
// what each of the ascending positions `at` stands in. A macro sits between
// two characters, so a pair such as '' or -- is never read across one.
QList<TMacroPlace> placesIn(const QString &text, const QList<int> &at)
{
    enum class S { Code, Text, Bracket, Quoted, Line, Block } s = S::Code;
    QList<TMacroPlace> places(at.size(), TMacroPlace::Code);
    const int n = int(text.size());
    int depth = 0;
    int k = 0;
    const auto next = [&](int j) -> QChar {
        // A position that holds a macro reads as no character. With marks {5}, next(5) is null
        // even though text[5] exists, so a pair such as -- or '' is never matched across a value.
        return j < n && !std::binary_search(at.begin(), at.end(), j) ? text[j] : QChar();
    };
    for (int i = 0;;) {
        // Marks are taken in ascending order as i reaches them, and several marks at one position
        // all get the current state. A two-character step is only taken when next() found no mark
        // at i + 1, so no mark is ever jumped over.
        for (; k < at.size() && at[k] == i; ++k) {
            switch (s) {
            case S::Code: places[k] = TMacroPlace::Code; break;
            case S::Text: places[k] = TMacroPlace::Text; break;
            case S::Bracket: places[k] = TMacroPlace::BracketName; break;
            case S::Quoted: places[k] = TMacroPlace::QuotedName; break;
            case S::Line:
            case S::Block: places[k] = TMacroPlace::Comment; break;
            }
        }
        // A mark equal to the text length (a macro at the very end) has already been placed by the
        // loop above before this exit.
        if (i >= n)
            break;
        const QChar c = text[i];
        int step = 1;
        switch (s) {
        case S::Code:
            if (c == u'\'')
                s = S::Text;
            else if (c == u'[')
                s = S::Bracket;
            else if (c == u'"')
                s = S::Quoted;
            else if (c == u'-' && next(i + 1) == u'-')
                s = S::Line, step = 2;
            else if (c == u'/' && next(i + 1) == u'*')
                s = S::Block, depth = 1, step = 2;
            break;
        case S::Text:
        case S::Bracket:
        case S::Quoted: {
            const QChar close = s == S::Text ? u'\'' : s == S::Bracket ? u']' : u'"';
            if (c == close) {
                // For 'It''s', the first quote of the pair steps over both and the scan stays in
                // Text; only a single quote returns to Code.
                if (next(i + 1) == close)
                    step = 2; // doubled: part of the text
                else
                    s = S::Code;
            }
            break;
        }
        case S::Line:
            // A line comment ends at either break character, and the break itself is read as code.
            if (c == u'\n' || c == u'\r')
                s = S::Code;
            break;
        case S::Block:
            if (c == u'/' && next(i + 1) == u'*')
                ++depth, step = 2;
            else if (c == u'*' && next(i + 1) == u'/') {
                step = 2;
                if (--depth == 0)
                    s = S::Code;
            }
            break;
        }
        i += step;
    }
    return places;
}

} // namespace

void TCommandParser::split(const QString &templ)
{
    static const QLatin1String open(":[");
    QString rest = templ;
    int at;
    // For "a=:[X] and b" the loop gives the piece {"a=", "X"} and then the tail {" and b", ""}.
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
    // Later Parse calls see this flag and reuse the pieces instead of splitting again.
    m_split = true;

    // Where each macro stands in the text the server will read: the literals
    // in order, every value between them written so that it leaves the reading
    // where it found it.
    QString text;
    QList<int> marks;
    QList<TParserBufferItem *> macros;
    // Here text is the literals joined and each mark is where a macro's value would go; ":[A]:[B]"
    // gives two marks at 0.
    for (TParserBufferItem &item : m_buffer) {
        text += item.Literal;
        if (!item.MacroName.isEmpty()) {
            marks << int(text.size());
            macros << &item;
        }
    }
    const QList<TMacroPlace> places = placesIn(text, marks);
    for (int k = 0; k < macros.size(); ++k) {
        TParserBufferItem &item = *macros[k];
        const int pos = marks[k];
        item.Place = places[k];
        if (item.Place != TMacroPlace::Code)
            continue;
        // Another macro at the same mark means the two values would stand with nothing between
        // them.
        const bool sharedBefore = k > 0 && marks[k - 1] == pos;
        const bool sharedAfter = k + 1 < marks.size() && marks[k + 1] == pos;
        const QChar before = pos > 0 && !sharedBefore ? text[pos - 1] : QChar();
        const QChar after = pos < text.size() && !sharedAfter ? text[pos] : QChar();
        // For example "'abc':[V]" with V = 5 would read as 'abc'5, so a Code macro beside a quote
        // is flagged.
        item.Touches = sharedBefore || sharedAfter || before == u'\'' || after == u'\'';
        // A value of -3 after "-" would make "--3", which the server reads as a comment; Parse
        // puts a blank before such a value.
        item.AfterMinus = before == u'-';
    }
}

int TCommandParser::Parse(const QString &templ, QString &result)
{
    TMacroContext context;
    return Parse(templ, result, context);
}

int TCommandParser::Parse(const QString &templ, QString &result, TMacroContext &context)
{
    result.clear();
    // The state stays failed until the loop finishes, so every early return below reports
    // psFailed.
    m_state = psFailed;
    if (!m_split)
        split(JoinLines(templ));

    for (TParserBufferItem &item : m_buffer) {
        if (item.MacroName.isEmpty()) {
            result += item.Literal;
            continue;
        }
        // This check comes before the resolver is asked, so such a statement template fails
        // whatever its values are.
        if (context.sqlValues && item.Touches) {
            context.error = QStringLiteral("Условие папки не может войти в запрос: значение в нём стоит вплотную "
                                           "к другому значению или к кавычке, и сервер прочёл бы их как одно.");
            return m_state;
        }
        TMacroValue typed;
        // Without an owner every macro fails.
        const int state = m_owner ? m_owner->ResolveMacro(item.MacroName, typed, context) : psFailed;
        QString value = typed.text;
        if (state != psFailed && context.sqlValues) {
            if (!StatementValue(typed, item.Place, value, &context.error))
                return m_state; // failed: the statement is not made at all
            if (item.AfterMinus && value.startsWith(u'-'))
                value.prepend(u' ');
        }
        // The static value is written into the literal and the name cleared, so no later call
        // resolves it again; this holds even when a later macro of this call fails.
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

    // The walk goes backwards, and each piece with no macro is prepended to the next one. [lit
    // "a=5 ", macro X] becomes [lit "a=5 " + X's literal, X]. The last piece is never merged away.
    for (int i = int(m_buffer.size()) - 2; i >= 0; --i) {
        if (m_buffer[i].MacroName.isEmpty()) {
            m_buffer[i + 1].Literal.prepend(m_buffer[i].Literal);
            m_buffer.removeAt(i);
        }
    }
    // When every macro was static, one literal piece is left; the result is psStatic, and later
    // calls return that literal without asking the resolver.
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
        // A missing relation, parent or entity replaces the macro with nothing.
        const TEntRelation *rel = (relations && parent && entity)
                                      ? relations->Find(parent->entity_id, entity->entity_id)
                                      : nullptr;
        if (rel) {
            const bool proc = entity->entType == QLatin1String("PROC");
            // A VIEW joins conditions with " and " and a PROC joins parameters with ", "; other
            // types get no separator.
            const QString separator = entity->entType == QLatin1String("VIEW") ? QStringLiteral(" and ")
                                      : proc                                    ? QStringLiteral(", ")
                                                                                : QString();
            bool first = true;
            for (const QString &pair : rel->Parms) {
                // Each entry reads "masterId=detailId"; without "=" the detail id is 0. "3=7"
                // pairs the parent's parameter 3 with this entity's parameter 7 as
                // "name7=:[parent.items.name3]", and a PROC writes "@name7".
                const int eq = pair.indexOf(QLatin1Char('='));
                const int master = pair.left(eq).trimmed().toInt();
                const int detail = eq < 0 ? 0 : pair.mid(eq + 1).trimmed().toInt();
                const TEntParm *mp = parent->Parms.FindById(master);
                const TEntParm *dp = entity->Parms.FindById(detail);
                if (!first)
                    replacement += separator;
                first = false;
                // A procedure takes its parameters by name, and the server
                // knows them only with their "@", which the metadata may omit.
                const QString name = dp ? dp->parmName : QString();
                replacement += (proc ? QLatin1Char('@') + qv::withoutAt(name) : name)
                               + QStringLiteral("=:[parent.items.") + (mp ? mp->parmName : QString())
                               + QLatin1Char(']');
            }
        }
        templ.replace(at, macro.size(), replacement);
        // Parameter names are data: one that reads ":[LIKE RELATION]" stays as it is.
        from = at + int(replacement.size());
    }
}

bool TCommandParser::StatementValue(const TMacroValue &value, TMacroPlace place, QString &out, QString *error)
{
    switch (place) {
    case TMacroPlace::Code:
        // Outside quotes the typed value becomes an SQL literal, with dates written in
        // kSqlDateFormat; a failure leaves its message in error.
        return qv::sqlLiteral(value.value, value.type, kSqlDateFormat, &out, error);
    case TMacroPlace::Comment:
        // The server skips it anyway; a value holding "*/" or a line break
        // would end the comment early.
        out.clear();
        return true;
    case TMacroPlace::Text:
    case TMacroPlace::BracketName:
    case TMacroPlace::QuotedName:
        break;
    }
    // Inside quotes or brackets a NUL character cannot be written, so the value is refused.
    if (value.text.contains(QChar(0))) {
        if (error)
            *error = QStringLiteral("Значение содержит символ с кодом 0 и не может войти в запрос");
        return false;
    }
    const QChar close = place == TMacroPlace::Text ? u'\'' : place == TMacroPlace::BracketName ? u']' : u'"';
    out = value.text;
    // O'Neil inside '...' becomes O''Neil, and a]b inside [...] becomes a]]b.
    out.replace(close, QString(2, close));
    return true;
}
