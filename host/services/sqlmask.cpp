#include "sqlmask.h"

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
            out.push_back({c == u'[' ? Piece::QuotedName : Piece::Literal, start, i,
                           s.mid(start + 1, i - start - 2)});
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

bool isSecretName(const Piece &p)
{
    if (p.kind != Piece::Name && p.kind != Piece::QuotedName)
        return false;
    return p.name.compare(QLatin1String("sp_password"), Qt::CaseInsensitive) == 0
           || p.name.compare(QLatin1String("@password"), Qt::CaseInsensitive) == 0;
}

QString maskQuotedLiterals(const QString &text)
{
    QString out;
    for (const Piece &p : pieces(text))
        out += p.kind == Piece::Literal && text.at(p.start) != u'"' ? QStringLiteral("'***'")
                                                                      : text.mid(p.start, p.end - p.start);
    return out;
}

} // namespace

bool carriesSecrets(const QString &sql)
{
    for (const Piece &p : pieces(sql))
        if (isSecretName(p))
            return true;
    return false;
}

QString maskSecrets(const QString &sql)
{
    const std::vector<Piece> all = pieces(sql);
    bool secret = false;
    for (const Piece &p : all)
        secret = secret || isSecretName(p);
    if (!secret)
        return sql;
    QString out;
    out.reserve(sql.size());
    // A value stands after "=", after "," or right after the procedure's name.
    bool valueNext = false;
    for (const Piece &p : all) {
        const QString text = sql.mid(p.start, p.end - p.start);
        switch (p.kind) {
        case Piece::Blank: out += text; continue;
        case Piece::Literal: out += text.at(0) == u'N' || text.at(0) == u'n' ? QStringLiteral("N'***'") : QStringLiteral("'***'"); break;
        case Piece::Name:
            if (valueNext && !p.name.startsWith(u'@') && p.name.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0
                && p.name.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0)
                out += QStringLiteral("***");
            else
                out += text;
            break;
        case Piece::QuotedName:
        case Piece::Mark: out += text; break;
        }
        const bool procedureName = (p.kind == Piece::Name || p.kind == Piece::QuotedName) && isSecretName(p)
                                   && !p.name.startsWith(u'@');
        valueNext = procedureName || (p.kind == Piece::Mark && (text == QLatin1String("=") || text == QLatin1String(",")));
    }
    return out;
}

QString maskSecretsInError(const QString &errorText, const QString &sql)
{
    if (!carriesSecrets(sql) && !carriesSecrets(errorText))
        return errorText;
    return maskQuotedLiterals(errorText);
}

} // namespace qv
