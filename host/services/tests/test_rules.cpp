/*
 * Table-driven tests of rules with no window or gate: the password change checks and the statement
 * built from them, masking of passwords in statement texts and in server error texts, menu entries
 * built from a reports list, and which pages may be closed. Each table runs its cases through one
 * function and compares the result with the expected text, printing the inputs when a case fails.
 */
#include "menumodel.h"
#include "pagerules.h"
#include "passwordchange.h"
#include "qvextension.h"
#include "sqlmask.h"

#include <gtest/gtest.h>

using qv::PasswordChange;

TEST(PasswordChange, ChecksInOrder)
{
    // An empty expected message means the change is accepted.
    struct Case {
        const char *current, *fresh, *confirm, *message;
    };
    // The cases show that the new password is trimmed before its length is measured, the old one
    // before it is compared, and the confirmation before it is matched (" secret1" confirms
    // "secret1"); the blank check then looks at the untrimmed new password, and an empty old
    // password is accepted.
    const Case cases[] = {
        {"old", "12345", "12345", "Длина пароля 6 или более символов."},
        // Trimmed before it is measured: five characters and a blank are too short.
        {"old", "12345 ", "12345 ", "Длина пароля 6 или более символов."},
        {"secret1", "secret1", "secret1", "Новый и старый должны различаться."},
        {" secret1 ", "secret1", "secret1", "Новый и старый должны различаться."},
        {"Secret1", "secret1", "secret2", "Новый пароль и подверждение не одинаковыю"},
        // Case matters: a new password differing only in case is a change.
        {"Secret1", "secret1", " secret1", ""},
        {"", "новыйпароль", "новыйпароль", ""},
        // Blanks around a new password would be trimmed away and the log-in then refused.
        {"operator", "newpass1 ", "newpass1 ", "Пароль не может начинаться или заканчиваться пробелом."},
        {"operator", " newpass1", " newpass1", "Пароль не может начинаться или заканчиваться пробелом."},
        {"operator", "newpass1\t", "newpass1\t", "Пароль не может начинаться или заканчиваться пробелом."},
        {"operator", "new pass1", "new pass1", ""},
        // The log-in's own rule: the gate could never pass a brace to the driver.
        {"operator", "abc}defg", "abc}defg", "Пароль не может содержать фигурные скобки \"{\" и \"}\": драйвер базы "
                                             "данных прочтет их как конец значения."},
        {"operator", "{abcdefg", "{abcdefg", "Пароль не может содержать фигурные скобки \"{\" и \"}\": драйвер базы "
                                             "данных прочтет их как конец значения."},
    };
    // Inputs are streamed on failure so the failing case can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(PasswordChange::Check(QString::fromUtf8(c.current), QString::fromUtf8(c.fresh),
                                        QString::fromUtf8(c.confirm)),
                  QString::fromUtf8(c.message))
            << c.current << " / " << c.fresh << " / " << c.confirm;
}

TEST(PasswordChange, StatementQuotesBothPasswords)
{
    // Both passwords are trimmed and each single quote doubled: " o'ld " becomes 'o''ld' and
    // "ne''w123" becomes 'ne''''w123'.
    EXPECT_EQ(PasswordChange::Statement(QStringLiteral(" o'ld "), QStringLiteral("ne''w123")),
              QStringLiteral("sp_password 'o''ld', 'ne''''w123'"));
}

TEST(SqlMask, MasksEveryLiteralOfPasswordStatements)
{
    struct Case {
        const char *sql, *shown;
    };
    // By these cases, every argument after a sp_password name is masked: quoted, N-prefixed and
    // bare values become ***, a double-quoted value becomes '***', a sign in front of a number is
    // kept, and null stays. The name is matched in any case, inside brackets or double quotes,
    // after database and schema prefixes, and after several blanks or a tab. Other statements lose
    // only their password value, named or in place, while a quoted 'sp_password' or a name such as
    // sp_passwords leaves the text as sent.
    const Case cases[] = {
        {"sp_password 'o''ld', 'new123'", "sp_password '***', '***'"},
        {"  EXEC sp_password 'a', 'b', 'user'", "  EXEC sp_password '***', '***', '***'"},
        {"sp_password null, 'x''", "sp_password null, '***'"},
        // Only the password of a call that carries one; the other values stay readable.
        {"exec service..qvUser_write @gid=2, @srvName='ivan', @password='s''cret'",
         "exec service..qvUser_write @gid=2, @srvName='ivan', @password='***'"},
        {"EXEC  sp_password 'a', 'b'", "EXEC  sp_password '***', '***'"},
        {"exec\tsp_password 'a', 'b'", "exec\tsp_password '***', '***'"},
        {"exec service..sp_password 'a', 'b'", "exec service..sp_password '***', '***'"},
        {"exec service.dbo.sp_password @old='a', @new='b'", "exec service.dbo.sp_password @old='***', @new='***'"},
        {"exec service.dbo.sp_password @old = N'a', @new = \"b\"",
         "exec service.dbo.sp_password @old = N'***', @new = '***'"},
        {"exec [sp_password] 'a', 'b'", "exec [sp_password] '***', '***'"},
        // An administrator's reset: the new password and the log-in masked, the
        // missing old one shown as what it is.
        {"exec service..sp_password @old = null, @new = 'S3cr-new', @loginame = 'operator'",
         "exec service..sp_password @old = null, @new = '***', @loginame = '***'"},
        {"sp_password NULL, 'S3cr-new', 'operator'", "sp_password NULL, '***', '***'"},
        {"exec [service].[dbo].[SP_PASSWORD] 'a', 'b'", "exec [service].[dbo].[SP_PASSWORD] '***', '***'"},
        {"sp_password oldword, newword", "sp_password ***, ***"},
        // A bare value may be a password too, a number included.
        {"exec service..qvUser_write @gid=2, @srvName=ivan, @PASSWORD = secret99",
         "exec service..qvUser_write @gid=2, @srvName=ivan, @PASSWORD = ***"},
        {"exec service..qvUser_write @gid=2, @password = -123", "exec service..qvUser_write @gid=2, @password = -***"},
        {"exec \"sp_password\" 'old', 'new'", "exec \"sp_password\" '***', '***'"},
        {"sp_password 'old' 'S3cr-new'", "sp_password '***' '***'"},
        {"sp_password oldword newword", "sp_password *** ***"},
        {"exec qvUser_write null, 2, 'ivan', 'Ivan', 'Иван', 'И.', 'S3cr-pw'",
         "exec qvUser_write null, 2, 'ivan', 'Ivan', 'Иван', 'И.', '***'"},
        {"exec service.dbo.qvUser_write 5, 2, 'ivan', null, null, null, N'S3cr-pw'",
         "exec service.dbo.qvUser_write 5, 2, 'ivan', null, null, null, N'***'"},
        {"alter login ivan with password = 'S3cr-new' old_password = 'S3cr-old'",
         "alter login ivan with password = '***' old_password = '***'"},
        {"ALTER LOGIN [ivan] WITH PASSWORD=N'S3cr-new', CHECK_POLICY = OFF",
         "ALTER LOGIN [ivan] WITH PASSWORD=N'***', CHECK_POLICY = OFF"},
        {"create login ivan with password = 'S3cr-new'", "create login ivan with password = '***'"},
        {"exec sp_addlogin 'ivan', 'S3cr-pw', 'service'", "exec sp_addlogin 'ivan', '***', 'service'"},
        {"sp_addlogin @loginame = 'ivan', @passwd = 'S3cr-pw'", "sp_addlogin @loginame = 'ivan', @passwd = '***'"},
        {"select 1\nexec sp_password 'a', 'b'", "select 1\nexec sp_password '***', '***'"},
        // Other statements are shown as sent.
        {"select 'sp_password' from t", "select 'sp_password' from t"},
        {"exec service..sp_passwords 'a'", "exec service..sp_passwords 'a'"},
        {"exec service..qvUVariable_save @variable_id=1, @ucode=2, @varValue = 'v'",
         "exec service..qvUVariable_save @variable_id=1, @ucode=2, @varValue = 'v'"},
    };
    // Compared as std::string so a failure prints both texts.
    for (const Case &c : cases)
        EXPECT_EQ(qv::maskSecrets(QString::fromUtf8(c.sql)).toStdString(), std::string(c.shown));
    // The statement the dialog builds is masked whatever the passwords hold.
    const QString built = PasswordChange::Statement(QStringLiteral("a'b, 'c"), QStringLiteral("x', 'y'z"));
    EXPECT_EQ(qv::maskSecrets(built), QStringLiteral("sp_password '***', '***'"));
}

TEST(SqlMask, MasksServerErrorsAboutPasswordStatements)
{
    struct Case {
        // The error text, the statement that was sent and the text expected to be shown.
        const char *error, *sql, *shown;
    };
    // By these cases, an error text has its literals and double-quoted fragments masked when it
    // quotes a password statement itself or when the statement sent carries a password, and a bare
    // password taken from the statement sent is replaced where it appears in the error. A message
    // that only names the procedure keeps its words and table markup.
    const Case cases[] = {
        {"<p>Неправильный синтаксис. Инструкция: sp_password 'old1', 'new1' x</p>", "sp_password 'old1', 'new1' x",
         "<p>Неправильный синтаксис. Инструкция: sp_password '***', '***' x</p>"},
        // The text quotes a password statement although the statement sent is another.
        {"<p>near exec [sp_password] 'a1', 'b1'</p>", "select 1", "<p>near exec [sp_password] '***', '***'</p>"},
        {"<td>42000&nbsp;</td><td>Ошибка 'x'</td>", "exec service..qvUser_write @password='p1'",
         "<td>42000&nbsp;</td><td>Ошибка '***'</td>"},
        // The server quotes the piece it stumbled on in double quotes.
        {"<td>Неправильный синтаксис около конструкции \"'S3cr-new'\".</td>", "sp_password 'old', 'S3cr-new' 'x'",
         "<td>Неправильный синтаксис около конструкции \"'***'\".</td>"},
        {"<td>Неправильный синтаксис около конструкции \"S3cr-new\".</td>", "sp_password old S3cr-new",
         "<td>Неправильный синтаксис около конструкции \"***\".</td>"},
        {"<td>Ошибка около S3cr-new-pw</td>", "alter login a with password = 'S3cr-new-pw'",
         "<td>Ошибка около ***</td>"},
        // A message that names the procedure keeps its words and the window's
        // table; only the passwords go.
        {"<p></p><table border=\"1\" width=\"100%\" cellspacing=\"0\">\r\n<tr><td>SQL state</td><td>Native error</td>"
         "<td>Description</td></tr><tr>\r\n<td>42000&nbsp</td>\r\n<td>8144</td>\r\n<td>Для процедуры или функции "
         "\"sp_password\" задано слишком много аргументов.</td>\r\n</tr>\r\n</table>",
         "sp_password 'old-pass', 'new-pass', 'third'",
         "<p></p><table border=\"1\" width=\"100%\" cellspacing=\"0\">\r\n<tr><td>SQL state</td><td>Native error</td>"
         "<td>Description</td></tr><tr>\r\n<td>42000&nbsp</td>\r\n<td>8144</td>\r\n<td>Для процедуры или функции "
         "\"sp_password\" задано слишком много аргументов.</td>\r\n</tr>\r\n</table>"},
        {"<td>Для процедуры \"sp_password\"; слишком много: new-pass&nbsp;</td>", "sp_password 'old-pass', 'new-pass', 'x'",
         "<td>Для процедуры \"sp_password\"; слишком много: ***&nbsp;</td>"},
        // Other errors are shown as the server gave them.
        {"<p>Недопустимое имя 'x'</p>", "select x", "<p>Недопустимое имя 'x'</p>"},
    };
    // The failing error text is printed with the case.
    for (const Case &c : cases)
        EXPECT_EQ(qv::maskSecretsInError(QString::fromUtf8(c.error), QString::fromUtf8(c.sql)),
                  QString::fromUtf8(c.shown))
            << c.error;
}

TEST(MenuModel, EntriesInListOrderWithSeparators)
{
    TQvReports reports;
    // Only the exact "Y" becomes a separator flag below, so the lowercase "y" of the second report
    // turns into "N".
    const char *flags[] = {"Y", "y", "N"};
    for (int i = 0; i < 3; ++i) {
        TQvExtention *e = reports.Add();
        e->qvExtName = QStringLiteral("Отчет %1").arg(i);
        e->qvExtHint = QStringLiteral("hint %1").arg(i);
        e->addSpliter = QString::fromLatin1(flags[i]) == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
    }
    // One entry per report, in list order, each index equal to its position.
    const QList<qv::MenuEntry> items = qv::menuEntries(reports);
    ASSERT_EQ(items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].caption, QStringLiteral("Отчет %1").arg(i));
        EXPECT_EQ(items[i].hint, QStringLiteral("hint %1").arg(i));
        EXPECT_EQ(items[i].index, i);
    }
    // Only the first report, whose flag was "Y", has a separator after it.
    EXPECT_TRUE(items[0].separatorAfter);
    EXPECT_FALSE(items[1].separatorAfter);
    EXPECT_FALSE(items[2].separatorAfter);
}

TEST(PageRules, MainPageStays)
{
    // Page 0 is the main page and cannot be closed; any other page can.
    EXPECT_EQ(qv::PageRules::CloseError(0), QStringLiteral("Нельзя закрыть основную страницу"));
    EXPECT_TRUE(qv::PageRules::CloseError(1).isEmpty());
    // Closing all of four pages closes 3, 2, 1, last first, leaving page 0; one or no page gives
    // nothing to close.
    EXPECT_EQ(qv::PageRules::CloseAllOrder(4), (QList<int>{3, 2, 1}));
    EXPECT_TRUE(qv::PageRules::CloseAllOrder(1).isEmpty());
    EXPECT_TRUE(qv::PageRules::CloseAllOrder(0).isEmpty());
}
