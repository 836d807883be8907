#include "sqlmask.h"

#include <QStringList>

#include <algorithm>

namespace qv {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

// One piece of a statement: a literal, a name (bracketed or double-quoted ones
// without their marks), a punctuation mark, or blanks.
struct Piece {
    enum Kind { Literal, Name, QuotedName, Mark, Blank } kind;
    qsizetype start;
    qsizetype end;
    QString name; // Name and QuotedName: the name itself
};

// Runs to the closing mark; a doubled one stays inside. Unclosed: to the end.
qsizetype closing(const QString &s, qsizetype i, QChar close)
{
    const qsizetype n = s.size();
    while (i < n) {
        if (s.at(i) == close) {
            if (i + 1 < n && s.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

std::vector<Piece> pieces(const QString &s)
{
    std::vector<Piece> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        const qsizetype start = i;
        const bool national = (c == u'N' || c == u'n') && i + 1 < n && s.at(i + 1) == u'\'';
        if (c == u'\'' || national) {
            i = closing(s, i + (national ? 2 : 1), u'\'');
            out.push_back({Piece::Literal, start, i, {}});
        } else if (c == u'[' || c == u'"') {
            i = closing(s, i + 1, c == u'[' ? u']' : u'"');
            // "x" is a name as [x] is ("exec "sp_password" ..."), and a value where one stands.
            out.push_back({Piece::QuotedName, start, i, s.mid(start + 1, std::max<qsizetype>(i - start - 2, 0))});
        } else if (c.isSpace()) {
            while (i < n && s.at(i).isSpace())
                ++i;
            out.push_back({Piece::Blank, start, i, {}});
        } else if (isNameChar(c)) {
            while (i < n && isNameChar(s.at(i)))
                ++i;
            out.push_back({Piece::Name, start, i, s.mid(start, i - start)});
        } else {
            ++i;
            out.push_back({Piece::Mark, start, i, {}});
        }
    }
    return out;
}

bool isName(const Piece &p, const char *name)
{
    return (p.kind == Piece::Name || p.kind == Piece::QuotedName)
           && p.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isMark(const QString &s, const Piece &p, char mark)
{
    return p.kind == Piece::Mark && s.at(p.start) == QLatin1Char(mark);
}

// Procedures whose every argument is a secret, or one of whose arguments is:
// the named one, or the one at that place when arguments are given in order.
struct SecretProcedure {
    const char *name;
    const char *argument; // nullptr: every argument
    int position;
};
constexpr SecretProcedure kSecretProcedures[] = {
    {"sp_password", nullptr, -1},
    {"sp_addlogin", "@passwd", 1},
    {"qvUser_write", "@password", 6},
};

bool isSecretProcedure(const Piece &p)
{
    for (const SecretProcedure &sp : kSecretProcedures)
        if (isName(p, sp.name))
            return true;
    return false;
}

// Names after which "=" gives a password wherever they stand: a call's
// argument, or "create login … with password = …", "alter login … old_password = …".
constexpr const char *kSecretNames[] = {"@password", "@passwd", "password", "old_password"};

const char *const kStatementWords[] = {"select", "insert", "update", "delete", "exec", "execute", "begin",
                                       "commit", "rollback", "create", "alter", "drop", "use"};

// Which pieces hold secrets (the whole value of each secret argument) and
// whether the statement names a password at all.
struct SecretPieces {
    std::vector<bool> masked;
    bool any = false;
    bool everyLiteral = false; // a call whose every argument is a secret: each text literal too
};

qsizetype nextSolid(const std::vector<Piece> &all, qsizetype i)
{
    while (i < qsizetype(all.size()) && all[size_t(i)].kind == Piece::Blank)
        ++i;
    return i;
}

// Marks the value that starts at piece i (a sign with its number counts as one value).
void markValue(const QString &s, const std::vector<Piece> &all, qsizetype i, SecretPieces &out)
{
    i = nextSolid(all, i);
    if (i >= qsizetype(all.size()))
        return;
    const Piece &p = all[size_t(i)];
    if (isMark(s, p, ',') || isMark(s, p, ';') || isMark(s, p, ')'))
        return;
    out.masked[size_t(i)] = true;
    if (isMark(s, p, '-') || isMark(s, p, '+'))
        markValue(s, all, i + 1, out);
}

SecretPieces findSecrets(const QString &s, const std::vector<Piece> &all)
{
    SecretPieces out;
    out.masked.assign(all.size(), false);
    const qsizetype n = qsizetype(all.size());
    for (qsizetype i = 0; i < n; ++i) {
        const Piece &p = all[size_t(i)];
        // "name =" with a secret name: the value after it.
        for (const char *name : kSecretNames)
            if (isName(p, name)) {
                const qsizetype eq = nextSolid(all, i + 1);
                if (eq < n && isMark(s, all[size_t(eq)], '=')) {
                    out.any = true;
                    markValue(s, all, eq + 1, out);
                }
            }
        // A call of a procedure that takes a password: its name is the last part.
        const SecretProcedure *proc = nullptr;
        for (const SecretProcedure &sp : kSecretProcedures)
            if (isName(p, sp.name))
                proc = &sp;
        if (!proc)
            continue;
        const qsizetype after = nextSolid(all, i + 1);
        if (after < n && isMark(s, all[size_t(after)], '.'))
            continue;
        out.any = true;
        out.everyLiteral = out.everyLiteral || !proc->argument;
        int position = 0;
        bool argumentStart = true;
        for (qsizetype j = i + 1; j < n; ++j) {
            const Piece &a = all[size_t(j)];
            if (a.kind == Piece::Blank)
                continue;
            if (isMark(s, a, ';'))
                break;
            if (isMark(s, a, ',')) {
                ++position;
                argumentStart = true;
                continue;
            }
            const bool wasStart = argumentStart;
            argumentStart = false;
            bool statementWord = false;
            for (const char *w : kStatementWords)
                statementWord = statementWord || isName(a, w);
            if (wasStart && statementWord && a.kind == Piece::Name)
                break;
            // Every argument a secret: whatever stands as a value, however the commas fall.
            if (!proc->argument) {
                if (a.kind != Piece::Mark && !a.name.startsWith(u'@'))
                    out.masked[size_t(j)] = true;
                continue;
            }
            if (!wasStart)
                continue;
            if (a.kind == Piece::Name && a.name.startsWith(u'@')) {
                const qsizetype eq = nextSolid(all, j + 1);
                if (eq < n && isMark(s, all[size_t(eq)], '=')) {
                    if (!proc->argument || a.name.compare(QLatin1String(proc->argument), Qt::CaseInsensitive) == 0)
                        markValue(s, all, eq + 1, out);
                    j = eq;
                    continue;
                }
            }
            if (!proc->argument || position == proc->position)
                markValue(s, all, j, out);
        }
    }
    return out;
}

QString maskedPiece(const QString &s, const Piece &p)
{
    const QString text = s.mid(p.start, p.end - p.start);
    switch (p.kind) {
    case Piece::Literal: return text.at(0) == u'N' || text.at(0) == u'n' ? QStringLiteral("N'***'") : QStringLiteral("'***'");
    case Piece::QuotedName: return text.at(0) == u'"' ? QStringLiteral("'***'") : text;
    case Piece::Name:
        if (p.name.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0
            || p.name.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
            return text;
        return QStringLiteral("***");
    default: return text;
    }
}

// The secrets a statement holds, as a message may quote them: each as written
// and as its literal's text.
QStringList secretValues(const QString &sql)
{
    const std::vector<Piece> all = pieces(sql);
    const SecretPieces secrets = findSecrets(sql, all);
    QStringList values;
    for (size_t i = 0; i < all.size(); ++i) {
        const Piece &p = all[i];
        const bool literal = p.kind == Piece::Literal
                             || (p.kind == Piece::QuotedName && sql.at(p.start) == u'"' && !isSecretProcedure(p));
        if (!secrets.masked[i] && !(secrets.everyLiteral && literal))
            continue;
        const QString text = sql.mid(p.start, p.end - p.start);
        values << text;
        if (p.kind == Piece::Literal) {
            const qsizetype open = text.at(0) == u'\'' ? 1 : 2;
            QString inner = text.mid(open);
            if (inner.endsWith(u'\''))
                inner.chop(1);
            values << inner << inner.replace(QLatin1String("''"), QLatin1String("'"));
        } else if (p.kind == Piece::QuotedName) {
            values << p.name;
        }
    }
    values.removeAll(QString());
    values.removeDuplicates();
    // The longest first, so that a shorter secret inside it leaves no part shown.
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return values;
}

QString maskQuotedLiterals(const QString &text, const QStringList &secrets)
{
    QString out;
    for (const Piece &p : pieces(text)) {
        const QString piece = text.mid(p.start, p.end - p.start);
        if (p.kind == Piece::Literal && piece.at(0) != u'"') {
            out += QStringLiteral("'***'");
        } else if (piece.size() >= 2 && piece.at(0) == u'"') {
            // A message quotes a piece of the statement in double quotes.
            QString inner = maskQuotedLiterals(p.name, secrets);
            // Any part of a secret in it: the whole quoted piece goes.
            for (const QString &secret : secrets)
                if (inner.contains(secret))
                    inner = QStringLiteral("***");
            out += u'"' + inner + (piece.endsWith(u'"') ? QStringLiteral("\"") : QString());
        } else {
            out += piece;
        }
    }
    // A secret quoted bare; a short one could stand for any word and stays.
    for (const QString &secret : secrets)
        if (secret.size() >= 4)
            out.replace(secret, QStringLiteral("***"));
    return out;
}

} // namespace

bool carriesSecrets(const QString &sql)
{
    return findSecrets(sql, pieces(sql)).any;
}

QString maskSecrets(const QString &sql)
{
    const std::vector<Piece> all = pieces(sql);
    const SecretPieces secrets = findSecrets(sql, all);
    if (!secrets.any)
        return sql;
    QString out;
    out.reserve(sql.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const Piece &p = all[i];
        const bool literal = p.kind == Piece::Literal
                             || (p.kind == Piece::QuotedName && sql.at(p.start) == u'"' && !isSecretProcedure(p));
        out += secrets.masked[i] || (secrets.everyLiteral && literal) ? maskedPiece(sql, p)
                                                                       : sql.mid(p.start, p.end - p.start);
    }
    return out;
}

QString maskSecretsInError(const QString &errorText, const QString &sql)
{
    if (!carriesSecrets(sql) && !carriesSecrets(errorText))
        return errorText;
    // The values of the statement sent are the secrets. The text's own words
    // are not: a message that names sp_password reads on as prose (and the
    // window's table of states and numbers follows it), and any statement it
    // quotes has its literals masked below.
    return maskQuotedLiterals(errorText, secretValues(sql));
}

} // namespace qv
