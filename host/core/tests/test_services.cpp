/*
 * Checks three services. TQueryLog keeps at most twenty queries with their error texts and drops
 * the oldest first. The SQL literal helpers turn values into quoted text, plain integers or null.
 * UserVariables loads from rows, reads by exact name, and its Save sends one statement per changed
 * variable through a callback. A variable stays pending while that callback returns false.
 */
#include "querylog.h"
#include "sqlliteral.h"
#include "uservariables.h"

#include <gtest/gtest.h>

using qv::VectorRowSource;

TEST(QueryLog, KeepsTheLastTwentyWithTheirErrors)
{
    TQueryLog log;
    for (int i = 1; i <= 20; ++i)
        log.AddQuery(QStringLiteral("select %1").arg(i), i == 2 ? QStringLiteral("ошибка") : QString());
    EXPECT_EQ(log.Count(), 20);
    EXPECT_EQ(log.Query(0), "select 1");
    EXPECT_TRUE(log.ErrorText(0).isNull());
    EXPECT_EQ(log.ErrorText(1), QStringLiteral("ошибка"));

    // The 21st query pushes out the first, and each error text moves with its query.
    log.AddQuery("select 21", "late");
    EXPECT_EQ(log.Count(), 20);
    EXPECT_EQ(log.Query(0), "select 2");
    EXPECT_EQ(log.ErrorText(0), QStringLiteral("ошибка"));
    EXPECT_EQ(log.Query(19), "select 21");
    EXPECT_EQ(log.ErrorText(19), "late");
}

TEST(SqlLiteral, QuotesTextAndNumbers)
{
    EXPECT_EQ(qv::sqlTextLiteral(QVariant()), "null");
    EXPECT_EQ(qv::sqlTextLiteral(QString()), "null");
    // An empty string gives null just as a null value does. Single quotes inside text are doubled.
    EXPECT_EQ(qv::sqlTextLiteral(""), "null");
    EXPECT_EQ(qv::sqlTextLiteral("O'Brien'; drop table x --"), "'O''Brien''; drop table x --'");
    EXPECT_EQ(qv::sqlTextLiteral(QStringLiteral("Порт")), QStringLiteral("'Порт'"));
    EXPECT_EQ(qv::sqlIntLiteral(QVariant()), "null");
    EXPECT_EQ(qv::sqlIntLiteral(42), "42");
    // Text that is not a plain integer gives null.
    EXPECT_EQ(qv::sqlIntLiteral("1; drop"), "null");
    EXPECT_EQ(qv::sqlNamedParam("ucode", "5"), "@ucode=5");
}

namespace {

// lastPort appears twice (ids 1 and 4), LastPort differs only in case, and emptyOne holds a null
// value.
VectorRowSource variableRows()
{
    return VectorRowSource({"variable_id", "ucode", "varGUID", "varName", "varDescr", "varType_code",
                            "varOrigin_type", "varType_name", "varPrecision", "uVarValue", "varScale", "uVarPerm"},
                           {
                               {1, 5, "", "lastPort", "", 1, 0, "", 0, "Туапсе", 0, 0},
                               {2, 5, "", "emptyOne", "", 1, 0, "", 0, QVariant(), 0, 0},
                               {3, 5, "", "LastPort", "", 1, 0, "", 0, "другой", 0, 0},
                               {4, 5, "", "lastPort", "", 1, 0, "", 0, "второй", 0, 0},
                           });
}

} // namespace

TEST(UserVariables, GetDistinguishesNullFromUnknown)
{
    qv::UserVariables vars;
    QString error;
    ASSERT_TRUE(vars.Load(variableRows(), error));
    EXPECT_EQ(vars.Get("lastPort").toString(), QStringLiteral("Туапсе")); // the first of that name
    EXPECT_EQ(vars.Get("LastPort").toString(), QStringLiteral("другой"));  // names are case-sensitive
    const QVariant null = vars.Get("emptyOne");
    EXPECT_TRUE(null.isValid());
    EXPECT_TRUE(null.isNull());
    // An unknown name gives an invalid QVariant, while emptyOne's stored null is valid but null.
    EXPECT_FALSE(vars.Get("lastport").isValid());

    EXPECT_FALSE(vars.Load(VectorRowSource({"variable_id", "ucode"}), error));
    EXPECT_EQ(error, QStringLiteral("Поле 'varGUID' не найдено"));
}

TEST(UserVariables, SetAndSaveChangedOnesOnce)
{
    qv::UserVariables vars;
    QString error;
    ASSERT_TRUE(vars.Load(variableRows(), error));
    QStringList sent;
    bool serverUp = true;
    auto send = [&](const QString &sql) {
        sent.append(sql);
        return serverUp;
    };

    // A name made only of spaces is refused.
    EXPECT_FALSE(vars.Set("  ", 1, error));
    EXPECT_EQ(error, QStringLiteral("Не указана имя переменной пользователя"));
    // An unknown name is accepted but gives nothing to save.
    EXPECT_TRUE(vars.Set("unknown", 1, error));
    vars.Save("svc", send);
    EXPECT_TRUE(sent.isEmpty());

    ASSERT_TRUE(vars.Set("lastPort", "Порт 'Кавказ'", error));
    ASSERT_TRUE(vars.Set("emptyOne", 12, error));
    vars.Save("svc_main", send);
    // Each statement has the form "exec <db>..qvUVariable_save" followed by the id, the ucode and
    // the value as a text literal. The integer 12 goes out as '12', and the quotes are doubled.
    EXPECT_EQ(sent, (QStringList{
                        QStringLiteral("exec svc_main..qvUVariable_save @variable_id=1, @ucode=5, @varValue = 'Порт ''Кавказ'''"),
                        QStringLiteral("exec svc_main..qvUVariable_save @variable_id=2, @ucode=5, @varValue = '12'"),
                    }));
    EXPECT_EQ(vars.Get("lastPort").toString(), QStringLiteral("Порт 'Кавказ'"));

    // Saved ones are not sent again; setting the same value is no change.
    sent.clear();
    ASSERT_TRUE(vars.Set("lastPort", "Порт 'Кавказ'", error));
    vars.Save("svc_main", send);
    EXPECT_TRUE(sent.isEmpty());

    // A failed save stays pending; null goes out as null.
    serverUp = false;
    ASSERT_TRUE(vars.Set("lastPort", QVariant(), error));
    vars.Save("svc_main", send);
    serverUp = true;
    vars.Save("svc_main", send);
    // The failed attempt and the retry both count, so two statements were sent. After the retry
    // nothing is pending.
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.last(), "exec svc_main..qvUVariable_save @variable_id=1, @ucode=5, @varValue = null");
    EXPECT_TRUE(vars.Get("lastPort").isNull());
    sent.clear();
    vars.Save("svc_main", send);
    EXPECT_TRUE(sent.isEmpty());
}
