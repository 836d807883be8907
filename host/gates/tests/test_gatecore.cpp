// The shared gate behaviour, over a scripted back end.
#include "gatecore.h"

#include "qv/clientdataset.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qv::gate;

namespace {

// A back end that records every statement and answers from a script.
class ScriptedGate : public GateCore
{
public:
    explicit ScriptedGate(GatePolicy policy = {}) : GateCore(policy) {}

    // Each text that reaches the back end, plus "<begin>", "<commit>" and "<rollback>" markers for
    // transaction calls, so tests can check what the gate forwarded and in what order.
    QStringList sent;
    int level = 0;         // connection transactions opened through the gate
    int serverCount = 0;   // what "@@trancount" reports
    bool stuckCount = false; // a server whose count never drops
    // Script for statements other than the trancount probes; when unset, every statement succeeds
    // with no result sets.
    std::function<RunResult(const QString &, std::vector<ResultSet> &)> answer;
    // Parameters of the latest backendRunParams call, read by the parameter tests.
    std::vector<Param> lastParams;

    // Pushes a diagnostic where the gate builds its error table from, so a scripted failure yields
    // a table row such as the 50000 one checked below.
    void addDiag(const QString &state, int native, const QString &text) { m_diags.push_back({state, native, text}); }

protected:
    RunResult backendConnect() override { return {true, {}}; }
    bool backendConnected() const override { return true; }
    void backendDisconnect() override {}
    // Texts ending in the trancount query are the gate's probes: a probe that starts with
    // "rollback" zeroes the count unless stuckCount is set, and every probe answers one row
    // holding serverCount. wantRows is ignored.
    RunResult backendRun(const QString &sql, bool wantRows, std::vector<ResultSet> &sets) override
    {
        sent << sql;
        if (sql.endsWith(QLatin1String("select trancount = @@trancount"))) {
            if (sql.startsWith(QLatin1String("rollback")) && !stuckCount)
                serverCount = 0;
            ResultSet set;
            set.columns.push_back(Column{QStringLiteral("trancount"), SqlType::Integer});
            set.rows.push_back({QVariant(serverCount)});
            sets.push_back(set);
            return {true, {}};
        }
        if (answer)
            return answer(sql, sets);
        return {true, {}};
    }
    // Unlike backendRun, no trancount probe is recognised here; every text goes to the script.
    RunResult backendRunParams(const QString &sql, const std::vector<Param> &params, bool wantRows,
                               std::vector<ResultSet> &sets) override
    {
        sent << sql;
        lastParams = params;
        if (answer)
            return answer(sql, sets);
        return {true, {}};
    }
    // Both counters rise together, and the new level is handed back through lvl.
    RunResult backendBegin(int &lvl) override
    {
        sent << QStringLiteral("<begin>");
        lvl = ++level;
        ++serverCount;
        return {true, {}};
    }
    RunResult backendCommit() override
    {
        sent << QStringLiteral("<commit>");
        level = 0;
        serverCount = 0;
        return {true, {}};
    }
    // Always drops the gate's level, but leaves the server count alone when stuckCount is set,
    // which is how the bounded clean-up test keeps the count from ever reaching zero.
    RunResult backendRollback() override
    {
        sent << QStringLiteral("<rollback>");
        level = 0;
        if (!stuckCount)
            serverCount = 0;
        return {true, {}};
    }
};

// One Integer column with a row per value; an empty list gives a set with its column and no rows.
ResultSet oneColumn(const QString &name, std::vector<QVariant> values)
{
    ResultSet set;
    set.columns.push_back(Column{name, SqlType::Integer});
    for (QVariant &v : values)
        set.rows.push_back({v});
    return set;
}

} // namespace

TEST(TextBuffer, GrowsOnlyWhenTextAndNulDoNotFit)
{
    TextBuffer buf;
    // 1023 bytes plus the NUL need exactly 1024, the capacity checked next.
    const char *first = buf.set(QByteArray(1023, 'x'));
    EXPECT_EQ(buf.capacity(), 1024u);
    EXPECT_EQ(buf.set("short"), first);
    // 1024 bytes plus the NUL no longer fit in 1024, so the buffer grows to 1025 and the pointer
    // may move.
    const char *grown = buf.set(QByteArray(1024, 'y'));
    EXPECT_EQ(buf.capacity(), 1025u);
    EXPECT_EQ(std::strlen(grown), 1024u);
    EXPECT_EQ(buf.set("again"), grown) << "buffers never shrink";
}

TEST(TextBuffer, KeepsALargeMovedTextWithoutACopy)
{
    TextBuffer buf;
    QByteArray big(200000, 'z');
    const char *bytes = big.constData();
    // A moved 200000-byte array is adopted in place: capacity becomes its size plus the NUL,
    // 200001, with no copy.
    const char *kept = buf.set(std::move(big));
    EXPECT_EQ(kept, bytes) << "a packet of a whole view is handed out where it was written";
    EXPECT_EQ(std::strlen(kept), 200000u);
    EXPECT_EQ(buf.capacity(), 200001u);
    // A short text is then copied into the adopted storage, so kept now reads "short".
    EXPECT_EQ(buf.set(QByteArray("short")), kept) << "a small text is copied into the kept one";
    EXPECT_STREQ(kept, "short");

    // A moved text somebody else still holds is never written through.
    QByteArray shared(100000, 's');
    // The copy shares the bytes with shared, so the buffer must not adopt them; it takes its own
    // storage, and later writes leave holder's 100000 bytes intact.
    const QByteArray holder = shared;
    const char *own = buf.set(std::move(shared));
    EXPECT_NE(own, holder.constData());
    buf.set(QByteArray("x"));
    EXPECT_EQ(holder, QByteArray(100000, 's'));
    EXPECT_STREQ(buf.data(), "x");

    // Given up, then handed empty and short texts in every way.
    buf.release();
    EXPECT_STREQ(buf.data(), "");
    EXPECT_STREQ(buf.set(QByteArray()), "");
    EXPECT_STREQ(buf.clear(), "");
    EXPECT_STREQ(buf.set(QByteArray("ab")), "ab");
    const QByteArray empty;
    EXPECT_STREQ(buf.set(empty), "");
    EXPECT_STREQ(buf.set(QByteArray("abc")), "abc");
}

TEST(ErrorHtml, AdoLayoutWithFixedTextForFailedLogin)
{
    // ADO layout: the message as a paragraph, then a table whose SQL state cells end in &nbsp; and
    // native cells do not. The 18456 row has its server text replaced by a fixed text.
    const QByteArray html = errorHtml(QStringLiteral("Ошибка"),
                                      {{"42000", 2812, "Could not find stored procedure 'x'."},
                                       {"28000", 18456, "Login failed for user 'u'."}},
                                      ErrorStyle::Ado);
    EXPECT_EQ(QString::fromUtf8(html),
              QStringLiteral("<p>Ошибка</p><table border=\"1\" width=\"100%\" cellspacing=\"0\">\r\n"
                             "<tr><td>SQL state</td><td>Native error</td><td>Description</td></tr>"
                             "<tr>\r\n<td>42000&nbsp;</td>\r\n<td>2812</td>\r\n"
                             "<td>Could not find stored procedure 'x'.</td>\r\n</tr>\r\n"
                             "<tr>\r\n<td>28000&nbsp;</td>\r\n<td>18456</td>\r\n"
                             "<td>Неверное имя пользователя или пароль</td>\r\n</tr>\r\n</table>"));
    // No message and no diagnostics leave just the empty paragraph, with no table.
    EXPECT_EQ(errorHtml(QString(), {}, ErrorStyle::Ado), QByteArray("<p></p>"));
}

TEST(ErrorHtml, BdeLayoutKeepsServerTextAndMarksBothNumbers)
{
    // In the BDE layout the native number also ends in &nbsp;, and the 18456 server text is kept
    // as sent.
    const QByteArray html = errorHtml(QString(), {{"28000", 18456, "Login failed"}}, ErrorStyle::Bde);
    EXPECT_TRUE(html.contains("<td>28000&nbsp;</td>\r\n<td>18456&nbsp;</td>\r\n<td>Login failed</td>"));
}

TEST(ColumnNames, UnnamedAndRepeatedColumnsGetFreeNames)
{
    std::vector<Column> cols;
    for (const char *n : {"", "a", "a", "", "COLUMN3", "a", "A_1x"})
        cols.push_back(Column{QString::fromLatin1(n)});
    // Unnamed columns take COLUMN1, COLUMN2 in order, skipping nothing even though COLUMN3 is
    // given; repeats of "a" become a_1, a_2; "A_1x" is left alone because no earlier name equals
    // it.
    EXPECT_EQ(uniqueColumnNames(cols),
              (QStringList{"COLUMN1", "a", "a_1", "COLUMN2", "COLUMN3", "a_2", "A_1x"}));
}

TEST(ColumnNames, FewAndManyColumnsAnswerAlike)
{
    struct Case {
        QStringList given, expected;
    };
    // Names differing only in case count as repeats, Cyrillic ones too, so the later one gets _1.
    // The eight- and nine-column cases check that a ninth column gives the same answer; no columns
    // give none.
    const Case cases[] = {
        {{"id", "name"}, {"id", "name"}},
        {{"id", "Name", "NAME"}, {"id", "Name", "NAME_1"}},
        {{QString::fromUtf8("Груз"), QString::fromUtf8("ГРУЗ")}, {QString::fromUtf8("Груз"), QString::fromUtf8("ГРУЗ_1")}},
        {{"a", "b", "c", "d", "e", "f", "g", "h"}, {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {{"a", "b", "c", "d", "e", "f", "g", "h", "A"}, {"a", "b", "c", "d", "e", "f", "g", "h", "A_1"}},
        {{"a", "", "b"}, {"a", "COLUMN1", "b"}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        std::vector<Column> cols;
        for (const QString &n : c.given)
            cols.push_back(Column{n});
        EXPECT_EQ(uniqueColumnNames(cols), c.expected) << c.given.join(u',').toStdString();
    }
}

TEST(Packets, AttributeStrippingLeavesEverythingElse)
{
    const QByteArray in = R"(<FIELD attrname="id" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>)";
    // Only readonly and SUBTYPE are dropped; the other attributes and the self-closing tag stay as
    // they were.
    EXPECT_EQ(stripPacketAttributes(in), QByteArray(R"(<FIELD attrname="id" fieldtype="i4"/>)"));
}

TEST(Packets, StatementParametersSkipQuotedText)
{
    // Names come in order of first use, each once; ":no" sits inside quotes and is not a
    // parameter.
    EXPECT_EQ(statementParameters("update t set a=:img16, b=':no', c=:img24 where d=:img16"),
              (QStringList{"img16", "img24"}));
}

TEST(GateCore, TransactionTextsAreRecognisedExactlyInEitherMode)
{
    struct Case {
        const char *sql;
        uint8_t mode;
        const char *backend;
    } cases[] = {
        {"begin tran", 0, "<begin>"}, {"begin tran", 1, "<begin>"}, {"commit", 0, "<commit>"},
        {"commit", 1, "<commit>"},    {"rollback", 1, "<rollback>"}, {"BEGIN TRAN", 0, "BEGIN TRAN"},
        {"begin tran ", 0, "begin tran "}, {"Commit", 1, "Commit"},
    };
    for (const Case &c : cases) {
        // A fresh gate per case, so the first recorded text belongs to this case alone.
        ScriptedGate gate;
        const char *data = nullptr, *err = nullptr;
        EXPECT_TRUE(gate.Execute(c.sql, data, err, c.mode, true)) << c.sql;
        ASSERT_FALSE(gate.sent.isEmpty());
        EXPECT_EQ(gate.sent.front(), QString::fromLatin1(c.backend)) << c.sql;
    }
}

TEST(GateCore, FailureInsideTransactionRollsBackUntilServerReportsZero)
{
    ScriptedGate gate;
    gate.answer = [&](const QString &sql, std::vector<ResultSet> &) -> GateCore::RunResult {
        if (sql.contains(QLatin1String("bad"))) {
            gate.addDiag("42000", 50000, "нельзя");
            return {false, QStringLiteral("нельзя")};
        }
        return {true, {}};
    };
    const char *data = nullptr, *err = nullptr;
    ASSERT_TRUE(gate.Execute("begin tran", data, err, 0, true));
    ASSERT_TRUE(gate.Execute("exec a", data, err, 0, true));
    // The failure inside the open transaction makes the gate roll back until the probe reports
    // zero; the error text is the message as a paragraph followed by the diagnostics table.
    EXPECT_FALSE(gate.Execute("exec bad", data, err, 0, true));
    EXPECT_EQ(gate.serverCount, 0);
    EXPECT_EQ(gate.level, 0);
    EXPECT_TRUE(QString::fromUtf8(err).startsWith(QStringLiteral("<p>нельзя</p><table")));
    EXPECT_TRUE(QString::fromUtf8(err).contains(QStringLiteral("<td>50000</td>")));
}

TEST(GateCore, RollbackCleanUpIsBounded)
{
    ScriptedGate gate;
    // Every probe keeps answering 5, so only the gate's round limit ends the clean-up; the
    // combined rollback-and-probe text must be sent exactly kMaxRollbackRounds times.
    gate.stuckCount = true;
    gate.serverCount = 5;
    gate.answer = [](const QString &, std::vector<ResultSet> &) { return GateCore::RunResult{false, "x"}; };
    const char *data = nullptr, *err = nullptr;
    EXPECT_FALSE(gate.Execute("exec fails", data, err, 0, true));
    EXPECT_EQ(gate.sent.count(QStringLiteral("rollback\r\nselect trancount = @@trancount")),
              GateCore::kMaxRollbackRounds);
}

TEST(GateCore, ModesOtherThanExecuteAndOpenFail)
{
    ScriptedGate gate;
    const char *data = "untouched", *err = nullptr;
    // Auto mode is refused with a message naming the policy, and data is left as it was.
    EXPECT_FALSE(gate.Execute("select 1", data, err, gateModeAuto, false));
    EXPECT_STREQ(err, "Автоматическое распознавание режима для ADO невозможно");
    EXPECT_STREQ(data, "untouched");
    // An unknown mode fails with an empty error, and neither call reaches the back end.
    EXPECT_FALSE(gate.Execute("select 1", data, err, 7, false));
    EXPECT_STREQ(err, "");
    EXPECT_TRUE(gate.sent.isEmpty());
}

TEST(GateCore, OpenReturnsPacketAndGrowsDataBuffer)
{
    ScriptedGate gate;
    gate.answer = [](const QString &, std::vector<ResultSet> &sets) {
        std::vector<QVariant> many;
        for (int i = 0; i < 300; ++i)
            many.push_back(QVariant(i));
        sets.push_back(oneColumn(QStringLiteral("n"), many));
        return GateCore::RunResult{true, {}};
    };
    const char *data = nullptr, *err = nullptr;
    ASSERT_TRUE(gate.Execute("select n from t", data, err, gateModeOpen, true));
    // 300 rows make a packet longer than 1023 bytes, so the data buffer must have grown past its
    // first size.
    ASSERT_GT(std::strlen(data), 1023u);
    qv::ClientDataSet ds;
    ASSERT_TRUE(ds.loadPacket(QByteArray(data)));
    EXPECT_EQ(ds.recordCount(), 300);
    EXPECT_STREQ(err, "");
}

TEST(GateCore, ExecuteMultiGivesEveryResultSet)
{
    ScriptedGate gate;
    gate.answer = [](const QString &, std::vector<ResultSet> &sets) {
        for (int i = 0; i < 3; ++i)
            sets.push_back(oneColumn(QStringLiteral("c%1").arg(i), {QVariant(i)}));
        return GateCore::RunResult{true, {}};
    };
    const char *const *packets = nullptr;
    // Starts at -1 so the test shows the gate wrote the count.
    int32_t count = -1;
    const char *err = nullptr;
    ASSERT_TRUE(gate.ExecuteMulti("exec three", packets, count, err, true));
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
        qv::ClientDataSet ds;
        ASSERT_TRUE(ds.loadPacket(QByteArray(packets[i])));
        EXPECT_EQ(ds.field(0).name, QStringLiteral("c%1").arg(i));
    }
}

TEST(GateCore, ExecuteParamsChecksNamesAndValues)
{
    ScriptedGate gate;
    const char *data = nullptr, *err = nullptr;
    // A byte array passes as its bytes; a list of numbers becomes one byte per number, so {1, 2,
    // 255} is 01 02 FF.
    const QVariantList three{QByteArray("\x01\x02", 2), QByteArray("\x03", 1), QVariant(QVariantList{1, 2, 255})};
    // The names text is split on ';' and matched to the statement's own parameters in the same
    // order.
    ASSERT_TRUE(gate.ExecuteParams("update img set a=:img16, b=:img24, c=:img32", "img16;img24;img32",
                                   QVariant(three), data, err, 0, true));
    ASSERT_EQ(gate.lastParams.size(), 3u);
    EXPECT_EQ(gate.lastParams[0].bytes, QByteArray("\x01\x02", 2));
    EXPECT_EQ(gate.lastParams[2].bytes, QByteArray("\x01\x02\xff", 3));

    struct Bad {
        const char *names;
        QVariant params;
        const char *message;
    } bad[] = {
        {"a;b", QVariant(), "Неверное количество параметров"},
        {"a;b", QVariant::fromValue(nullptr), "Неверное количество параметров"},
        {"a;b", QVariant(QVariantList{1}), "Неверное количество параметров"},
        {"a;b", QVariant(5), "Неверное количество параметров"},
        {"a;zz", QVariant(QVariantList{1, 2}), "Параметр zz не найден"},
    };
    for (const Bad &b : bad) {
        EXPECT_FALSE(gate.ExecuteParams("select :a, :b", b.names, b.params, data, err, 1, true));
        EXPECT_EQ(QString::fromUtf8(err), QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(b.message)));
    }
}

TEST(GateCore, BdePolicyRefusesMultiAndParams)
{
    // The BDE policy as given here: no multiple sets, no parameters, its own name and error
    // layout.
    ScriptedGate gate(GatePolicy{false, false, "BDE", ErrorStyle::Bde});
    const char *const *packets = nullptr;
    int32_t count = 9;
    const char *err = nullptr, *data = nullptr;
    EXPECT_FALSE(gate.SupportsMultiRecordset());
    EXPECT_FALSE(gate.ExecuteMulti("select 1", packets, count, err, true));
    // Refused, yet the count is reset from 9 to 0 and the error is empty.
    EXPECT_EQ(count, 0);
    EXPECT_STREQ(err, "");
    EXPECT_FALSE(gate.ExecuteParams("select :a", "a", QVariant(QVariantList{1}), data, err, 1, true));
    EXPECT_STREQ(err, "");
    EXPECT_TRUE(gate.Execute("begin tran", data, err, 0, true));
    // Under this policy "begin tran" is an ordinary statement, not a back-end transaction call.
    EXPECT_EQ(gate.sent.front(), QStringLiteral("begin tran")) << "the BDE gate sends transaction texts on";
    EXPECT_FALSE(gate.Execute("x", data, err, gateModeAuto, true));
    EXPECT_STREQ(err, "Автоматическое распознавание режима для BDE невозможно");
}

TEST(GateCore, EmptyNamesTextMeansNoNames)
{
    ScriptedGate gate;
    const char *data = nullptr, *err = nullptr;
    // A null names text and an empty one both mean the statement's own parameter names are used,
    // and a single non-list value fills the only parameter.
    for (const char *names : {static_cast<const char *>(nullptr), ""}) {
        ASSERT_TRUE(gate.ExecuteParams("select :img", names, QVariant(QByteArray("pic")), data, err, 0, true))
            << (names ? "empty" : "nil") << ": " << err;
        ASSERT_EQ(gate.lastParams.size(), 1u);
        EXPECT_EQ(gate.lastParams[0].name, QStringLiteral("img"));
        EXPECT_EQ(gate.lastParams[0].bytes, QByteArray("pic"));
    }
}

TEST(GateCore, ExecutePacketAttributesFollowTheGatesStyle)
{
    auto answer = [](const QString &, std::vector<ResultSet> &sets) {
        ResultSet set;
        Column id{QStringLiteral("id"), SqlType::Integer};
        id.autoIncrement = true;
        Column row{QStringLiteral("rowid"), SqlType::BigInt};
        row.rowId = true;
        set.columns = {id, row, Column{QStringLiteral("name"), SqlType::WVarChar, 10}};
        set.rows.push_back({QVariant(1), QVariant(qlonglong(7)), QVariant(QStringLiteral("a"))});
        sets.push_back(set);
        return GateCore::RunResult{true, {}};
    };
    struct Style {
        GatePolicy policy;
        bool autoinc;
    } styles[] = {
        {GatePolicy{}, true},
        {GatePolicy{false, false, "BDE", ErrorStyle::Bde, true}, false},
    };
    for (const Style &s : styles) {
        ScriptedGate gate(s.policy);
        gate.answer = answer;
        const char *data = nullptr, *err = nullptr;
        ASSERT_TRUE(gate.Execute("select", data, err, gateModeOpen, true)) << err;
        const QByteArray packet(data);
        EXPECT_EQ(packet.contains("Autoinc"), s.autoinc) << packet.constData();
        EXPECT_TRUE(packet.contains("<FIELD attrname=\"rowid\" hidden=\"true\"")) << packet.constData();
        EXPECT_FALSE(packet.contains("<FIELD attrname=\"name\" hidden")) << packet.constData();
    }
}

// A reply whose packet cannot be made (a value that does not fit its field)
// is a failure with the reason, on every way of asking, never a success with
// no packet; and nothing crosses the interface as an exception.
TEST(GateCore, AReplyPacketThatCannotBeMadeFailsTheCall)
{
    ScriptedGate gate;
    // A good first set and a second whose packet cannot be made.
    gate.answer = [](const QString &, std::vector<ResultSet> &sets) {
        sets.push_back(oneColumn(QStringLiteral("ok"), {QVariant(1)}));
        ResultSet bad = oneColumn(QStringLiteral("n"), {});
        bad.packetError = QStringLiteral("Значение не помещается в поле «n»");
        sets.push_back(bad);
        return GateCore::RunResult{true, {}};
    };
    const char *data = nullptr, *err = nullptr;
    // The first set of a plain call is good: it is the one handed out.
    EXPECT_TRUE(gate.Execute("exec two", data, err, gateModeOpen, true));

    const char *const *packets = nullptr;
    int32_t count = -1;
    // Every set must become a packet, so the bad second one fails the whole call, the count
    // returns to 0 and the error carries the reason.
    EXPECT_FALSE(gate.ExecuteMulti("exec two", packets, count, err, true));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(QString::fromUtf8(err).contains(QStringLiteral("не помещается"))) << err;

    gate.answer = [](const QString &, std::vector<ResultSet> &sets) {
        ResultSet bad = oneColumn(QStringLiteral("n"), {});
        bad.packetError = QStringLiteral("Значение не помещается в поле «n»");
        sets.push_back(bad);
        return GateCore::RunResult{true, {}};
    };
    // Opens a transaction so the packet failure below is shown to roll back like any other
    // failure.
    ASSERT_TRUE(gate.Execute("begin tran", data, err, gateModeExecute, true));
    data = nullptr;
    EXPECT_FALSE(gate.Execute("exec one", data, err, gateModeOpen, true));
    // On failure data is left as it was, never set to an empty packet.
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(QString::fromUtf8(err).contains(QStringLiteral("не помещается"))) << err;
    EXPECT_TRUE(gate.sent.contains(QStringLiteral("<rollback>")));

    QVariant value(QVariantList{QVariant(1)});
    // The parameter path fails the same way with the same reason.
    EXPECT_FALSE(gate.ExecuteParams("exec one :a", "a", value, data, err, gateModeOpen, true));
    EXPECT_TRUE(QString::fromUtf8(err).contains(QStringLiteral("не помещается"))) << err;
}

TEST(TextBuffer, GivesUpOnlyALargeTextKeptAsItCame)
{
    TextBuffer buf;
    const QByteArray big(200000, 'b');
    struct Case {
        const char *name;
        std::function<void()> fill;
        bool given;
    };
    // Only a large text adopted as it came can be taken; a small or copied one, one overwritten by
    // a copy, or a cleared buffer gives nothing.
    const Case cases[] = {
        {"large, moved", [&] { buf.set(QByteArray(big)); }, true},
        {"small, moved", [&] { buf.set(QByteArray("short")); }, false},
        {"large, copied", [&] { buf.set(big); }, false},
        {"large, moved, then a small one copied over it",
         [&] {
             buf.set(QByteArray(big));
             buf.set(QByteArray("x"));
         },
         false},
        {"cleared", [&] { buf.clear(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a released buffer, so earlier cases leave nothing behind.
        buf.release();
        c.fill();
        const QByteArray before(buf.data());
        const char *at = buf.data();
        const QByteArray taken = buf.take();
        if (c.given) {
            EXPECT_EQ(taken.constData(), at) << "the very bytes, not a copy";
            EXPECT_EQ(taken, before);
            EXPECT_STREQ(buf.data(), "");
            // After a take the buffer no longer owns those bytes, so the next text goes elsewhere
            // and the taken copy stays as it was.
            EXPECT_STREQ(buf.set(QByteArray("next")), "next");
            EXPECT_EQ(taken, before) << "the buffer's next text is written elsewhere";
        } else {
            // Nothing taken: the buffer keeps its bytes at the same address.
            EXPECT_TRUE(taken.isEmpty());
            EXPECT_EQ(buf.data(), at);
            EXPECT_EQ(QByteArray(buf.data()), before);
        }
    }
}

TEST(GateCore, ALargePacketIsTakenOverAsItWasHandedOut)
{
    ScriptedGate gate;
    int rows = 0;
    bool fail = false;
    gate.answer = [&](const QString &, std::vector<ResultSet> &sets) {
        if (fail)
            return GateCore::RunResult{false, QStringLiteral("нет")};
        std::vector<QVariant> values;
        for (int i = 0; i < rows; ++i)
            values.push_back(QVariant(i - 7));
        sets.push_back(oneColumn(QStringLiteral("n"), values));
        return GateCore::RunResult{true, {}};
    };
    void *obj = nullptr;
    // Asking for IID_IDbGateData yields the same object seen through that interface.
    ASSERT_EQ(gate.QueryInterface(IID_IDbGateData, &obj), QV_S_OK);
    auto *taker = static_cast<IDbGateData *>(obj);
    ASSERT_EQ(taker, static_cast<IDbGateData *>(&gate));

    const char *data = nullptr, *err = nullptr;
    // 20000 rows make a packet of at least kKeepMovedFrom bytes, large enough to be adopted and so
    // open to taking.
    rows = 20000;
    ASSERT_TRUE(gate.Execute("select n from t", data, err, gateModeOpen, true));
    const QByteArray handed(data);
    ASSERT_GE(size_t(handed.size()), TextBuffer::kKeepMovedFrom);

    // Not the text handed out: nothing is taken.
    QByteArray bytes("untouched");
    // Only the exact pointer last handed out counts: null, a pointer inside it, or a copy's bytes
    // are refused and leave bytes as it was.
    for (const char *other : {static_cast<const char *>(nullptr), data + 1, handed.constData()})
        EXPECT_FALSE(taker->TakeData(other, bytes));
    EXPECT_EQ(bytes, QByteArray("untouched"));

    ASSERT_TRUE(taker->TakeData(data, bytes));
    EXPECT_EQ(bytes.constData(), data) << "taken over, not copied";
    EXPECT_EQ(bytes, handed);
    // The taken bytes keep their terminating NUL just past the end.
    EXPECT_EQ(bytes.constData()[bytes.size()], '\0');
    QByteArray again;
    EXPECT_FALSE(taker->TakeData(data, again)) << "taken once only";

    // The gate's next texts are written elsewhere; the taken one stays whole.
    for (const int n : {20000, 3, 40000}) {
        rows = n;
        ASSERT_TRUE(gate.Execute("select n from t", data, err, gateModeOpen, true));
        qv::ClientDataSet ds;
        ASSERT_TRUE(ds.loadPacket(QByteArray(data)));
        EXPECT_EQ(ds.recordCount(), n);
        EXPECT_EQ(bytes, handed);
    }
    rows = 3;
    ASSERT_TRUE(gate.Execute("select n from t", data, err, gateModeOpen, true));
    // A small reply is copied into the gate's own buffer, so it cannot be taken, and the output
    // stays null.
    EXPECT_FALSE(taker->TakeData(data, again)) << "a small text is the caller's to copy";
    EXPECT_TRUE(again.isNull());
    fail = true;
    // After a failed statement there is no new text to take, so the call refuses.
    EXPECT_FALSE(gate.Execute("select n from t", data, err, gateModeOpen, false));
    EXPECT_FALSE(taker->TakeData(data, again)) << "a failed statement hands out nothing to take";
    EXPECT_TRUE(again.isNull());
}
