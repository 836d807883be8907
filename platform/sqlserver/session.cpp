// A client session's public face and its batches: a batch split into
// statements, each sent to what runs it; transactions and "use" are answered
// here. The session's state is Session::Private (session_p.h).

#include "session_p.h"

namespace qv::sql {

namespace {

// "if @@trancount > 0", the one condition this server answers: the
// statement that follows runs only while a transaction is open.
bool isTrancountGuard(const Tokens &toks, Range r)
{
    // Exactly four tokens: `if`, `@@trancount` (any case), `>`, and a number spelled "0".
    // Spellings such as "00" or ">= 1" do not match and are treated as an ordinary `if`, which
    // `runStatement` refuses.
    return r.end - r.begin == 4 && toks[r.begin].is("if") && toks[r.begin + 1].kind == Tok::SysVariable
           && toks[r.begin + 1].text.compare(QLatin1String("trancount"), Qt::CaseInsensitive) == 0
           && toks[r.begin + 2].op(">") && toks[r.begin + 3].kind == Tok::Number
           && toks[r.begin + 3].text == QLatin1String("0");
}

// Splits a batch into statements: at ";" and at a keyword that starts a new
// statement at the outer level.
std::vector<Range> splitBatch(const Tokens &toks)
{
    // Returns token ranges, end exclusive. `depth` counts parentheses so that keywords inside
    // subqueries or value lists never split a statement.
    std::vector<Range> out;
    int depth = 0;
    int start = 0;
    // Set while an insert may still take its rows from a select, so "insert into t select * from
    // u" stays one statement. A "values" clears it, so a select after "insert ... values (...)"
    // starts a new statement.
    bool insertWaitsForSelect = false;
    auto close = [&](int at) {
        // Empty ranges, as from ";;" or a leading ";", are dropped.
        if (at > start)
            out.push_back(Range{start, at});
        start = at;
    };
    for (int i = 0; i < int(toks.size()); ++i) {
        const Token &t = toks[i];
        // The End token closes whatever statement is still open.
        if (t.kind == Tok::End) {
            close(i);
            break;
        }
        if (t.op("(")) {
            ++depth;
            continue;
        }
        if (t.op(")")) {
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        if (t.op(";")) {
            close(i);
            start = i + 1;
            continue;
        }
        // The first token of a statement never splits it, even when it is a keyword. It only
        // records whether the statement is an insert.
        if (i == start) {
            insertWaitsForSelect = t.is("insert");
            continue;
        }
        if (t.is("values"))
            insertWaitsForSelect = false;
        if (!startsStatement(t))
            continue;
        // Here `i` is greater than `start`, so `i - 1` is inside the batch.
        const Token &prev = toks[i - 1];
        if (t.is("select")
            && (prev.is("union") || prev.is("all") || prev.is("except") || prev.is("intersect")
                || insertWaitsForSelect)) {
            insertWaitsForSelect = false;
            continue;
        }
        // "set" right after a statement that began with "update" is its assignment list, not a
        // statement of its own.
        if (t.is("set") && toks[start].is("update"))
            continue;
        // For example, "select 1 select 2" is split at the second select into two ranges.
        close(i);
        insertWaitsForSelect = t.is("insert");
    }
    return out;
}

} // namespace

Diag syntaxNear(const QString &what)
{
    return makeDiag(err::syntax, QStringLiteral("Неправильный синтаксис около конструкции \"%1\".").arg(what));
}

// Spells a token for a message, putting back the quotes or prefix its kind implies; End gives an
// empty text.
QString tokenText(const Token &t)
{
    switch (t.kind) {
    case Tok::String: return QStringLiteral("'%1'").arg(t.text);
    case Tok::Variable: return u'@' + t.text;
    case Tok::SysVariable: return QStringLiteral("@@") + t.text;
    case Tok::Param: return u':' + t.text;
    case Tok::QuotedName: return QStringLiteral("[%1]").arg(t.text);
    case Tok::End: return QString();
    default: return t.text;
    }
}

Session::Session(const Server &server)
    : d(std::make_unique<Private>(server))
{
}

Session::~Session()
{
    d->close();
}

bool Session::isLoggedIn() const
{
    // A session counts as logged in exactly while it holds an open connection.
    return d->db != nullptr;
}

QString Session::loginName() const
{
    return d->context.login;
}

QString Session::currentCatalog() const
{
    return d->current;
}

std::vector<Session::Function> Session::functions() const
{
    std::vector<Function> list;
    Stmt st;
    // Without a connection, or if the query cannot be prepared, the list is empty; `Stmt`
    // finalizes the statement either way.
    if (d->db && sqlite3_prepare_v2(d->db, "select distinct name, narg from pragma_function_list order by name, narg",
                                    -1, &st.st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st.st) == SQLITE_ROW)
            list.push_back(Function{rawValue(st.st, 0).toString(), sqlite3_column_int(st.st, 1)});
    return list;
}

int Session::trancount() const
{
    return d->trancount;
}

void Session::setRowSink(RowSink *sink)
{
    d->sink = sink;
}

void Session::logout()
{
    d->close();
}

// Resets everything a log-in set, so the same session can log in again. Cached statements are
// forgotten before the connection is closed.
void Session::Private::close()
{
    forgetStatements();
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
    context.login.clear();
    loginId = 0;
    loginEpoch = 0;
    trancount = 0;
    writes.clear();
    checkedTables.clear();
    relations.clear();
}

Outcome Session::execute(const QString &text)
{
    return executeParams(text, {}, {});
}

Outcome Session::executeParams(const QString &text, const QStringList &names, const QVariantList &values)
{
    // Checks run in this order: connection, parameter count, date range, then the file and log-in
    // checks. Nothing of the batch runs before all of them pass.
    if (!d->db)
        return Outcome::failure(QStringLiteral("08003"), 0, QStringLiteral("Соединение с сервером не установлено."));
    const bool withParams = !names.isEmpty();
    if (names.size() != values.size())
        return Outcome::failure(QStringLiteral("07002"), 0, QStringLiteral("Неверное количество параметров"));
    // A date parameter is a datetime: one outside the server's range is refused as it refuses it.
    for (const QVariant &v : values) {
        // A `QDate` is taken as midnight UTC. An invalid date or datetime skips the range check
        // here.
        const bool date = v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
        const QDateTime value = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0), Qt::UTC)
                                                                : v.toDateTime();
        if (date && value.isValid() && !inDateTimeRange(value)) {
            Outcome out = Outcome::failure(QStringLiteral("22007"), err::dateRange, QString());
            out.errors.front().message = QStringLiteral("Параметр вне диапазона дат сервера (от 01.01.1753 до "
                                                        "31.12.9999): %1.")
                                             .arg(value.toString(QStringLiteral("dd.MM.yyyy")));
            return out;
        }
    }
    d->text = text;
    // Inside a transaction these checks are left to "begin" and to the commit that ends it, which
    // make them themselves.
    if (d->trancount == 0) {
        Diag refused;
        if (!d->filesInPlace(&refused) || !d->loginExists(&refused)) {
            Outcome out;
            out.ok = false;
            out.errors.push_back(refused);
            return out;
        }
    }
    // Most batches are one call of a procedure: read without making tokens.
    if (!withParams) {
        Outcome out;
        bool handled = false;
        if (!d->runPlainCall(text, out, &handled) && handled) {
            out.ok = false;
            d->afterFailure();
        }
        if (handled)
            return out;
    }
    LexResult lex = tokenize(text);
    if (lex.error) {
        Outcome out;
        out.ok = false;
        out.errors.push_back(*lex.error);
        return out;
    }
    const std::vector<Range> statements = splitBatch(lex.tokens);
    Outcome out;
    // For example, "select :a; select :b" with parameters is refused before any statement runs.
    if (withParams && statements.size() != 1)
        return Outcome::failure(QStringLiteral("42000"), err::syntax,
                                QStringLiteral("Запрос с параметрами должен состоять из одной инструкции."));
    // Statements run in order and the loop stops at the first failure. Those already run keep
    // their effects, and their results stay in `out`.
    for (size_t i = 0; i < statements.size(); ++i) {
        // "if @@trancount > 0 rollback": how a client ends a transaction it
        // may or may not hold (after a "begin tran" whose answer it never got).
        if (i + 1 < statements.size() && isTrancountGuard(lex.tokens, statements[i])
            && lex.tokens[statements[i + 1].begin].is("rollback")) {
            // With no transaction open, both the guard and the rollback are skipped. With one
            // open, only the guard is skipped and the rollback runs next, for example taking
            // `trancount` from 2 to 0.
            if (d->trancount == 0)
                ++i;
            continue;
        }
        // Only the batch's first range may be a procedure named without "exec".
        if (!d->runStatement(lex.tokens, statements[i], i == 0, withParams, names, values, out)) {
            out.ok = false;
            d->afterFailure();
            break;
        }
    }
    return out;
}

bool Session::Private::runStatement(const Tokens &toks, Range r, bool firstInBatch, bool allowParams,
                                    const QStringList &names, const QVariantList &values, Outcome &out)
{
    const Token &first = toks[r.begin];
    auto refuse = [&]() {
        out.errors.push_back(makeDiag(err::keywordSyntax,
                                      QStringLiteral("Инструкция не поддерживается встроенным сервером: %1")
                                          .arg(statementText(toks, r).left(200))));
        return false;
    };
    if (first.is("begin") || first.is("commit") || first.is("rollback"))
        return runTransaction(toks, r, out);
    if (first.is("use"))
        return runUse(toks, r, out);
    if (first.is("exec") || first.is("execute"))
        return runExec(toks, r.begin + 1, r.end, out);
    if (first.is("select") || first.is("insert") || first.is("update") || first.is("delete"))
        return runPlain(toks, r, allowParams, names, values, out);
    // Keywords this server lists but does not run, such as "create" or "declare", are refused with
    // the statement's text, cut to 200 characters.
    if (startsStatement(first))
        return refuse();
    // A procedure named at the start of a batch runs without "exec".
    if (firstInBatch && (first.kind == Tok::Word || first.kind == Tok::QuotedName))
        return runExec(toks, r.begin, r.end, out);
    if (first.kind == Tok::Word)
        return refuse();
    // Anything else, such as a number, a string or a variable, is a syntax error near that token.
    out.errors.push_back(syntaxNear(tokenText(first)));
    return false;
}

// Accepts "begin tran|transaction|work [name]" and "commit|rollback [tran|transaction|work]
// [name]". A bare "begin" is refused as an unsupported block.
bool Session::Private::runTransaction(const Tokens &toks, Range r, Outcome &out)
{
    const Token &first = toks[r.begin];
    int i = r.begin + 1;
    const bool tranWord = i < r.end && (toks[i].is("tran") || toks[i].is("transaction") || toks[i].is("work"));
    if (tranWord)
        ++i;
    if (first.is("begin") && !tranWord) {
        out.errors.push_back(makeDiag(err::keywordSyntax,
                                      QStringLiteral("Инструкция не поддерживается встроенным сервером: %1")
                                          .arg(statementText(toks, r).left(200))));
        return false;
    }
    // A transaction name may follow; it changes nothing here.
    if (i < r.end && (toks[i].kind == Tok::Word || toks[i].kind == Tok::QuotedName))
        ++i;
    if (i != r.end) {
        out.errors.push_back(syntaxNear(tokenText(toks[i])));
        return false;
    }
    Diag diag;
    // Only the outermost "begin" opens an SQLite transaction; nested ones just raise the count.
    if (first.is("begin")) {
        // Write intent up front: a second client waits or fails here, never
        // half-way through the caller's saves.
        if (trancount == 0 && !exec("begin immediate", &diag)) {
            out.errors.push_back(diag);
            return false;
        }
        // The log-in is checked after the lock is held, so a removal made before the lock was
        // taken is seen too.
        if (trancount == 0 && !loginExists(&diag)) {
            exec("rollback", nullptr);
            out.errors.push_back(diag);
            return false;
        }
        ++trancount;
        return true;
    }
    // Both errors carry state "25000" and leave the count at zero.
    if (trancount == 0) {
        out.errors.push_back(first.is("commit")
                                 ? makeDiag(err::commitNoBegin,
                                            QStringLiteral("Для запроса COMMIT TRANSACTION нет соответствующего "
                                                           "BEGIN TRANSACTION."),
                                            QStringLiteral("25000"))
                                 : makeDiag(err::rollbackNoBegin,
                                            QStringLiteral("Для запроса ROLLBACK TRANSACTION нет соответствующего "
                                                           "BEGIN TRANSACTION."),
                                            QStringLiteral("25000")));
        return false;
    }
    if (first.is("commit")) {
        // An inner commit only lowers the count. The outermost one first checks the files: a moved
        // file rolls everything back and the count drops to zero.
        if (trancount == 1 && !filesInPlace(&diag)) {
            exec("rollback", nullptr);
            trancount = 0;
            out.errors.push_back(diag);
            return false;
        }
        // A failed commit leaves `trancount` as it was, so the client can still roll back.
        if (trancount == 1 && !exec("commit", &diag)) {
            out.errors.push_back(diag);
            return false;
        }
        --trancount;
        return true;
    }
    // Rollback undoes everything since the outermost "begin tran".
    trancount = 0;
    if (!sqlite3_get_autocommit(db) && !exec("rollback", &diag)) {
        out.errors.push_back(diag);
        return false;
    }
    return true;
}

bool Session::Private::runUse(const Tokens &toks, Range r, Outcome &out)
{
    // Exactly "use" and one name, plain or bracketed.
    if (r.end - r.begin != 2 || (toks[r.begin + 1].kind != Tok::Word && toks[r.begin + 1].kind != Tok::QuotedName)) {
        out.errors.push_back(syntaxNear(statementText(toks, r)));
        return false;
    }
    const QString name = toks[r.begin + 1].text;
    // The name matches without regard to case, and `current` takes the spelling the server keeps.
    // An unknown name leaves `current` unchanged.
    for (const QString &c : server.catalogs())
        if (equalNoCase(c, name)) {
            current = c;
            return true;
        }
    out.errors.push_back(makeDiag(err::noDatabase,
                                  QStringLiteral("База данных \"%1\" не существует. Проверьте правильность имени.")
                                      .arg(name)));
    return false;
}

} // namespace qv::sql
