#pragma once
// Templates of a folder's texts: between ":[" and "]" they name values known
// only at run time. TCommandParser expands one template for its folder and
// tells whether the result may be kept.

#include "qv/fieldtype.h"

#include <QList>
#include <QString>
#include <QVariant>

class TEntity;
class TEntRelations;

// The state of an expansion.
enum TParserState : int {
    psStatic = 0,  // the result may be cached
    psDynamic = 1, // the result must be made again at every use
    psFailed = 2,  // a macro could not be resolved; the text has no value
};

// What a macro's value is for, handed through to the resolving folder.
struct TMacroContext {
    // Set for templates that are statement text (the condition and the query):
    // a value outside quotes is written as the SQL literal of its type, a value
    // inside quotes as its text with its quotes doubled. Elsewhere (captions)
    // values are their plain text.
    bool sqlValues = false;
    // Set by the resolver when a row value was asked of a folder that has no
    // row (no selection, no own record).
    bool missingRow = false;
    // Set by the parser when a value cannot be written into a statement (a
    // number that is not finite, a text holding NUL); the expansion then fails.
    QString error;
};

// One macro's value: its plain text, and its typed value for statements (a
// null QVariant is Null).
struct TMacroValue {
    QString text;
    QVariant value;
    qv::FieldType type = qv::FieldType::String;

    void setText(const QString &t)
    {
        text = t;
        value = t;
        type = qv::FieldType::String;
    }
};

// Resolves macro names for a parser; TFolder is the one implementation.
class TMacroResolver
{
public:
    virtual int ResolveMacro(const QString &name, TMacroValue &value, TMacroContext &context) = 0;

protected:
    ~TMacroResolver() = default;
};

// What a macro stands in, as the server reads the statement around it.
enum class TMacroPlace : int {
    Code,       // outside quotes: the value is written as a literal of its type
    Text,       // inside '...': its text with its quotes doubled
    BracketName, // inside [...]: its text with "]" doubled
    QuotedName, // inside "...": its text with '"' doubled
    Comment,    // inside /* */ or after --: nothing is written
};

struct TParserBufferItem {
    QString Literal;
    QString MacroName; // empty for a literal-only piece
    TMacroPlace Place = TMacroPlace::Code;
    // Outside quotes and touching another macro or a quote: its literal would
    // run into the neighbouring one and the server would read a single value.
    bool Touches = false;
    // Outside quotes right after a "-": a negative number would make "--".
    bool AfterMinus = false;
};

using TParserBuffer = QList<TParserBufferItem>;

class TCommandParser
{
public:
    explicit TCommandParser(TMacroResolver *owner) : m_owner(owner) {}

    // Only the first call's template is split; later calls reuse (and fold) its pieces.
    int Parse(const QString &templ, QString &result);
    int Parse(const QString &templ, QString &result, TMacroContext &context);

    int State() const { return m_state; }
    void SetState(int state) { m_state = state; }
    const TParserBuffer &Pieces() const { return m_buffer; }

    // Replaces each ":[LIKE RELATION]" (any case) by the key conditions of the
    // relation from parent's entity (master) to entity (detail); line breaks
    // become blanks. Without a parent only the line breaks are touched. A
    // replacement is never searched again, whatever names it holds.
    static void ExpandLikeRelation(QString &templ, const TEntity *parent, const TEntity *entity, bool hasParent,
                                   const TEntRelations *relations);

    static QString JoinLines(QString text);

    // A value as a statement template takes it at its place (see TMacroPlace).
    // False with a message for a value no statement may carry.
    static bool StatementValue(const TMacroValue &value, TMacroPlace place, QString &out, QString *error);

private:
    void split(const QString &templ);

    TMacroResolver *m_owner;
    int m_state = psFailed; // so that the first use expands
    bool m_split = false;
    TParserBuffer m_buffer;
};
