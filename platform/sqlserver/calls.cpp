// The general call, read from tokens: the procedure a call names, its
// arguments checked and converted as the server does, and "exec" run.

#include "session_p.h"

namespace qv::sql {

// The procedure a call names: of the catalog named or the current one, a
// system procedure from any catalog, or the server's own catalog procedures.
const ProcedureInfo *Session::Private::callTarget(const std::vector<QStringView> &parts, QStringView *catalog,
                                                  bool *system, Outcome &out) const
{
    *catalog = current;
    *system = false;
    if (parts.size() == 3) {
        *catalog = parts[0];
        if (server.catalogFile(*catalog).isEmpty()) {
            out.errors.push_back(makeDiag(
                err::noDatabase,
                QStringLiteral("База данных \"%1\" не существует. Проверьте правильность имени.").arg(*catalog)));
            return nullptr;
        }
    }
    const QStringView name = parts.back();
    const ProcedureInfo *proc = server.procedure(*catalog, name);
    // System procedures are found from any catalog, as the server finds them in master.
    if (!proc && parts.size() == 1 && name.startsWith(QLatin1String("sp_"), Qt::CaseInsensitive))
        proc = server.procedure(server.serviceCatalog(), name);
    // The catalog browsing procedures are the server's own, answered over the catalog named or current.
    if (!proc) {
        proc = systemProcedure(name);
        *system = proc != nullptr;
    }
    if (!proc) {
        QString written;
        for (size_t k = 0; k < parts.size(); ++k) {
            if (k)
                written += u'.';
            written += parts[k];
        }
        out.errors.push_back(
            makeDiag(err::noProcedure, QStringLiteral("Не удалось найти хранимую процедуру \"%1\".").arg(written)));
    }
    return proc;
}

// The parameter an argument goes to: named, or the next in order; -1 after
// the server's refusal.
int Session::Private::CallArguments::slot(const QStringView *name, Outcome &out)
{
    int paramIndex = -1;
    if (name) {
        namedSeen = true;
        // Callers mostly name the parameters in their declared order: the
        // search starts after the one named last.
        const size_t count = proc->params.size();
        for (size_t step = 0; step < count && paramIndex < 0; ++step) {
            const size_t k = (nextNamed + step) % count;
            if (equalNoCase(proc->params[k].name, *name))
                paramIndex = int(k);
        }
        if (paramIndex >= 0)
            nextNamed = size_t(paramIndex) + 1;
        if (paramIndex < 0) {
            out.errors.push_back(makeDiag(
                err::notAParameter,
                QStringLiteral("\"@%1\" не является параметром для процедуры \"%2\".").arg(*name, proc->name)));
            return -1;
        }
    } else {
        if (namedSeen) {
            out.errors.push_back(makeDiag(err::namedThenPositional,
                                          QStringLiteral("Параметр номер %1 и последующие параметры должны "
                                                         "передаваться в виде \"@имя = значение\".")
                                              .arg(positional + 1)));
            return -1;
        }
        if (positional >= int(proc->params.size())) {
            out.errors.push_back(makeDiag(
                err::tooManyArgs,
                QStringLiteral("Для процедуры или функции \"%1\" задано слишком много аргументов.").arg(proc->name)));
            return -1;
        }
        paramIndex = positional++;
    }
    if (given[size_t(paramIndex)]) {
        out.errors.push_back(makeDiag(
            err::paramTwice,
            QStringLiteral("Параметр \"@%1\" задан несколько раз.").arg(proc->params[size_t(paramIndex)].name)));
        return -1;
    }
    given[size_t(paramIndex)] = true;
    return paramIndex;
}

// The value converted to its parameter's declared type.
bool Session::Private::CallArguments::set(int paramIndex, const QVariant &value, Outcome &out)
{
    const Converted c = convertValue(proc->params[size_t(paramIndex)].type, value);
    if (c.error) {
        out.errors.push_back(*c.error);
        return false;
    }
    values()[size_t(paramIndex)] = c.value;
    return true;
}

void Session::Private::CallArguments::formsInto(std::vector<BindForm> &forms)
{
    const std::vector<QVariant> &all = values();
    forms.resize(all.size());
    for (size_t k = 0; k < all.size(); ++k)
        forms[k] = bindFormOf(all[k]);
}

// A number argument as the server reads it: whole when it fits, else a float.
static QVariant numberArgument(bool negative, QStringView digits)
{
    QString text;
    if (negative)
        text += u'-';
    text += digits;
    bool isInt = false;
    const qlonglong n = text.toLongLong(&isInt);
    return isInt ? QVariant(n) : QVariant(text.toDouble());
}

QVariant PlainArgument::value() const
{
    switch (kind) {
    case Null: return QVariant();
    case Word: return raw.toString(); // the server takes a bare word for a string
    case Number: {
        // Up to 18 digits are a whole number however they read.
        if (raw.size() <= 18 && std::all_of(raw.begin(), raw.end(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            })) {
            qlonglong n = 0;
            for (QChar c : raw)
                n = n * 10 + (c.unicode() - u'0');
            return negative ? -n : n;
        }
        return numberArgument(negative, raw);
    }
    case Text: break;
    }
    if (quotes == 0)
        return raw.toString();
    QString value;
    value.reserve(raw.size() - quotes);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        value += raw[i];
        if (raw[i] == u'\'')
            ++i; // the second quote of a pair
    }
    return value;
}

bool Session::Private::runExec(const Tokens &toks, int i, int end, Outcome &out)
{
    std::vector<QString> parts;
    const int next = parseDotted(toks, i, end, &parts);
    if (next < 0 || parts.size() > 3 || parts.back().isEmpty()) {
        out.errors.push_back(syntaxNear(tokenText(toks[std::min(i, end)])));
        return false;
    }
    const std::vector<QStringView> views(parts.begin(), parts.end());
    QStringView catalog;
    bool system = false;
    const ProcedureInfo *proc = callTarget(views, &catalog, &system, out);
    if (!proc)
        return false;
    CallArguments call(*proc);
    i = next;
    while (i < end) {
        int paramIndex = -1;
        if (toks[i].kind == Tok::Variable && i + 1 < end && toks[i + 1].op("=")) {
            const QStringView name(toks[i].text);
            paramIndex = call.slot(&name, out);
            i += 2;
        } else {
            paramIndex = call.slot(nullptr, out);
        }
        if (paramIndex < 0)
            return false;
        // The argument: one literal, an optional sign before a number.
        if (i >= end) {
            out.errors.push_back(syntaxNear(QStringLiteral("=")));
            return false;
        }
        QVariant value;
        const Token &v = toks[i];
        bool negative = false;
        int k = i;
        if ((v.op("-") || v.op("+")) && k + 1 < end && toks[k + 1].kind == Tok::Number) {
            negative = v.op("-");
            ++k;
        }
        const Token &lit = toks[k];
        switch (lit.kind) {
        case Tok::Number: value = numberArgument(negative, lit.text); break;
        case Tok::String: value = lit.text; break;
        // With quoted identifiers on, the server still takes "..." as a text argument.
        case Tok::QuotedName: value = lit.text; break;
        case Tok::Hex: value = lit.bytes; break;
        case Tok::Word:
            if (lit.is("null") || lit.is("default"))
                value = QVariant();
            else
                value = lit.text; // the server takes a bare word for a string
            break;
        case Tok::Variable:
            out.errors.push_back(makeDiag(err::undeclaredVar,
                                          QStringLiteral("Необходимо объявить скалярную переменную \"@%1\".").arg(lit.text)));
            return false;
        default: out.errors.push_back(syntaxNear(tokenText(lit))); return false;
        }
        i = k + 1;
        if (!call.set(paramIndex, value, out))
            return false;
        if (i < end) {
            if (!toks[i].op(",")) {
                out.errors.push_back(syntaxNear(tokenText(toks[i])));
                return false;
            }
            ++i;
            if (i >= end) {
                out.errors.push_back(syntaxNear(QStringLiteral(",")));
                return false;
            }
        }
    }
    if (system)
        return runSystemProcedure(db, server, catalog.toString(), *proc, call.values(), out);
    call.formsInto(callForms);
    return runProcedure(*proc, callForms, out);
}

} // namespace qv::sql
