// The server's answers to SQLite's failures: its error numbers, SQL states
// and Russian messages for what SQLite reports in its own words.

#include "session_p.h"

#include <QRegularExpression>

namespace qv::sql {

namespace {

// "UNIQUE constraint failed: t.a, t.b": the table and the columns named.
void constraintColumns(const QString &message, QString *table, QStringList *columns)
{
    // The text after the first ": " is split at ", ". For "UNIQUE constraint failed: t.a, t.b"
    // this gives table "t" and columns a and b. With no colon, table and columns stay untouched.
    const int colon = int(message.indexOf(QLatin1String(": ")));
    if (colon < 0)
        return;
    for (const QString &item : message.mid(colon + 2).split(QLatin1String(", "), Qt::SkipEmptyParts)) {
        // Only the first item sets the table. An item with no dot gives an empty table and the
        // whole item as the column name.
        const int dot = int(item.lastIndexOf(u'.'));
        if (table->isEmpty())
            *table = item.left(std::max(dot, 0));
        *columns << item.mid(dot + 1);
    }
}

} // namespace

// The server's answer to an SQLite failure; target: what the failed statement writes.
Diag sqliteDiag(sqlite3 *db, int rc, const WriteTarget *target)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    const QString marker = QString::fromUtf8(raiserrorMarker);
    // A message that starts with the marker carries "number:text". For example, "50001:text" gives
    // number 50001 and the text after the colon. Without a colon, left(-1) takes the whole rest,
    // so the number is 0 and the text is the whole rest.
    if (message.startsWith(marker)) {
        const QString rest = message.mid(marker.size());
        const int colon = int(rest.indexOf(u':'));
        const int number = rest.left(colon).toInt();
        return makeDiag(number, rest.mid(colon + 1), sqlStateOf(number));
    }
    const int ext = sqlite3_extended_errcode(db);
    // rc & 0xff strips the extended part of a result code down to its primary code. A refusal by
    // the authorizer, or of a function, becomes error 229 naming deniedObject(), or "?" when that
    // is empty.
    if ((rc & 0xff) == SQLITE_AUTH || ext == SQLITE_AUTH || message.startsWith(QLatin1String("not authorized to use function")))
        return makeDiag(229, QStringLiteral("Отказано в разрешении на объект \"%1\".")
                                 .arg(deniedObject().isEmpty() ? QStringLiteral("?") : deniedObject()));
    // With no target, the verb reads INSERT and the " in table" phrase is left out.
    const QString verb = target ? target->verb : QStringLiteral("INSERT");
    const QString inTable = target ? QStringLiteral(" в таблице \"%1.dbo.%2\"").arg(target->catalog, target->table)
                                   : QString();
    switch (ext) {
    // A primary key and a unique constraint get the same number and message, built from the table
    // and columns parsed out of SQLite's text.
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        QString table;
        QStringList columns;
        constraintColumns(message, &table, &columns);
        return makeDiag(err::uniqueKey,
                        QStringLiteral("Нарушение ограничения уникальности: в таблицу \"%1\" нельзя вставить "
                                       "повторяющийся ключ (столбцы: %2).")
                            .arg(table, columns.join(QLatin1String(", "))),
                        QStringLiteral("23000"));
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
        QString table;
        QStringList columns;
        constraintColumns(message, &table, &columns);
        // Only the first parsed column is named; columns.value(0) gives an empty name when none
        // was parsed.
        return makeDiag(err::notNull,
                        QStringLiteral("Не удается вставить значение NULL в столбец \"%1\" таблицы \"%2\": "
                                       "столбец не допускает значений NULL.")
                            .arg(columns.value(0), table),
                        QStringLiteral("23000"));
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return makeDiag(err::foreignKey,
                        target ? QStringLiteral("Конфликт инструкции %1 с ограничением внешнего ключа%2: связанная "
                                                "запись не найдена или на запись есть ссылки.")
                                     .arg(verb, inTable)
                               : QStringLiteral("Конфликт с ограничением внешнего ключа: связанная запись не найдена "
                                                "или на запись есть ссылки."),
                        QStringLiteral("23000"));
    case SQLITE_CONSTRAINT_CHECK: {
        const int colon = int(message.indexOf(QLatin1String(": ")));
        // The text after ": " is the failed rule; it is shown in brackets only when present.
        const QString rule = colon < 0 ? QString() : message.mid(colon + 2);
        return makeDiag(err::foreignKey,
                        QStringLiteral("Конфликт инструкции %1 с ограничением CHECK%2%3.")
                            .arg(verb, rule.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(rule), inTable),
                        QStringLiteral("23000"));
    }
    default: break;
    }
    // This is checked after the extended-code switch, so the specific constraint codes above take
    // precedence and any other constraint code falls through to here.
    if ((rc & 0xff) == SQLITE_CONSTRAINT)
        return makeDiag(err::foreignKey, QStringLiteral("Нарушение ограничения: %1").arg(message),
                        QStringLiteral("23000"));
    // Both busy and locked are reported as a lock timeout with state HYT00.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return makeDiag(err::busy, QStringLiteral("Превышено время ожидания запроса на блокировку."),
                        QStringLiteral("HYT00"));
    // The patterns are static, so each is compiled only once.
    static const QRegularExpression noTable(QStringLiteral("^no such table: (.*)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.*)$"));
    static const QRegularExpression noFunction(QStringLiteral("^no such function: (.*)$"));
    if (auto m = noTable.match(message); m.hasMatch())
        return makeDiag(err::invalidObject, QStringLiteral("Недопустимое имя объекта \"%1\".").arg(m.captured(1)),
                        QStringLiteral("42S02"));
    if (auto m = noColumn.match(message); m.hasMatch())
        return makeDiag(err::invalidColumn, QStringLiteral("Недопустимое имя столбца \"%1\".").arg(m.captured(1)),
                        QStringLiteral("42S22"));
    if (auto m = noFunction.match(message); m.hasMatch())
        return makeDiag(195, QStringLiteral("\"%1\" не является распознаваемым именем встроенной функции.")
                                 .arg(m.captured(1)));
    if (message.contains(QLatin1String("syntax error")))
        return makeDiag(err::syntax, QStringLiteral("Неправильный синтаксис: %1").arg(message));
    // The rest reach the user too: a Russian sentence first, SQLite's own words after it.
    static const QRegularExpression view(QStringLiteral("^cannot modify (.*) because it is a view$"));
    if (auto m = view.match(message); m.hasMatch())
        return makeDiag(4406, QStringLiteral("Нельзя изменить представление \"%1\": изменяются таблицы, из которых оно "
                                             "составлено. (%2)")
                                  .arg(m.captured(1), message));
    // These cases switch on the primary code, so every extended I/O or corruption code lands here.
    // Corrupt and unreadable files, and read/write failures, all carry error number 0.
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return makeDiag(1105, QStringLiteral("Недостаточно места на диске для файла базы данных: изменения не сохранены. "
                                             "Освободите место и повторите. (%1)")
                                  .arg(message),
                        QStringLiteral("HY000"));
    case SQLITE_MISMATCH:
        return makeDiag(err::valueConversion,
                        QStringLiteral("Ошибка преобразования: значение не подходит к типу ключевого столбца. (%1)")
                            .arg(message),
                        QStringLiteral("22018"));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return makeDiag(0, QStringLiteral("Файл базы данных поврежден. (%1)").arg(message), QStringLiteral("HY000"));
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return makeDiag(0, QStringLiteral("Ошибка чтения или записи файла базы данных. (%1)").arg(message),
                        QStringLiteral("HY000"));
    default: break;
    }
    // The authorizer's refusal of a read outside the catalogs.
    static const QRegularExpression prohibited(QStringLiteral("^access to (.*) is prohibited$"));
    // The authorizer's message names the object, and that name is placed in the server's
    // permission message.
    if (auto m = prohibited.match(message); m.hasMatch())
        return makeDiag(err::permission, QStringLiteral("Отказано в разрешении на объект \"%1\".").arg(m.captured(1)));
    // Only this exact text matches; longer messages that start with "not authorized" do not.
    if (message == QLatin1String("not authorized"))
        return makeDiag(err::permission, QStringLiteral("Отказано в разрешении: эта функция встроенному серверу "
                                                        "недоступна. (%1)")
                                             .arg(message));
    // Parser-stack, depth and expression-size limits all become error 191, with SQLite's text in
    // brackets.
    if (message.contains(QLatin1String("parser stack overflow")) || message.contains(QLatin1String("too deep"))
        || message.startsWith(QLatin1String("Expression tree is too large")))
        return makeDiag(191, QStringLiteral("Часть инструкции вложена слишком глубоко: упростите выражение. (%1)")
                                 .arg(message));
    if (message.startsWith(QLatin1String("too many terms in compound SELECT")))
        return makeDiag(8623, QStringLiteral("Запрос слишком сложен: в нем слишком много частей, соединенных UNION. (%1)")
                                  .arg(message));
    // Anything not recognized above keeps SQLite's own words, with number 0 and state HY000.
    return makeDiag(0, QStringLiteral("Ошибка базы данных. (%1)").arg(message), QStringLiteral("HY000"));
}

} // namespace qv::sql
