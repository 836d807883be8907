// The receiving act end to end over the embedded gate and the demo databases:
// every procedure the form calls, and refusals that leave the data as it was.
#include "recact.h"
#include "embeddedtest.h"
#include "uDocID.h"
#include "uShpdCrg_sel.h"

#include <gtest/gtest.h>

#include <QDateTime>

// Lets gtest print QString values in failed expectations as readable UTF-8 text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using qv::DocumentEditor;

namespace {

// Turns the UTF-8 literals, Cyrillic ones included, into QString.
QString u(const char *t) { return QString::fromUtf8(t); }

// Drives a RecActEditor through a scripted form over the embedded database; the folder, navigator,
// gate, errors() and the query helpers come from EmbeddedDbTest.
class RecActDb : public EmbeddedDbTest
{
protected:
    // Runs one command against the fixture's folder and returns the form's result code, such as
    // resChanged or resCancelled; when res is given, it receives the form's result text, which
    // keysOf reads.
    int run(int cmd, const char **res = nullptr) { return form.run(folder.get(), cmd, res); }
    void selectAct(int id)
    {
        // Fills the folder with a one-row list holding just this act, so the next command works on
        // it alone.
        folder->select(nav->list(u("select recAct_id from frwd.dbo.vexpRecAct where recAct_id = %1").arg(id)));
    }
    // The argument is a table or view plus an optional where clause, for example
    // "frwd.dbo.expRecAct where recAct_id = 1".
    int count(const QString &sql) { return scalar(u("select count(*) as n from ") + sql).toInt(); }
    qv::ClientDataSet &head() { return form.editor.document(); }
    qv::ClientDataSet &items() { return form.editor.items(); }
    // True only when OK closes the editor; Close::Stay means the save was refused and the form
    // stays open.
    bool ok() { return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok; }
    // Edits the current item, sets each field, then posts it. An ASSERT fails the test and leaves
    // this helper early, so no half-set values are posted.
    void setItem(std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        ASSERT_TRUE(items().edit());
        for (const auto &[f, v] : values)
            items().setValue(u(f), v);
        ASSERT_TRUE(items().post());
    }

    ScriptedForm<RecActEditor> form;
};

// The message an error window opens with (the gate adds the server's details below it).
QString headline(const QString &error)
{
    // indexOf gives -1 when there is no "</p>", and the end > 0 check then returns the whole text
    // unchanged.
    const qsizetype end = error.indexOf(QLatin1String("</p>"));
    // For "<p>Нет</p><p>details</p>", end is 6 and mid(3, 3) gives "Нет"; text without a leading
    // "<p>" comes back as it is.
    return error.startsWith(QLatin1String("<p>")) && end > 0 ? error.mid(3, end - 3) : error;
}

// What the replace mode asks on the demo act 1201, whose two items load order П-101 ships from.
const QString kDemoKeptQuestion = u("Позиции 1, 2 используются в поручении П-101: они останутся в акте, а выбранный "
                                    "груз будет добавлен новыми позициями. Продолжить?");

} // namespace

TEST_F(RecActDb, NewActWithItemsIsStoredAsEntered)
{
    // The script runs while the form is open, and its return value decides the outcome: ok() true
    // means the act was saved.
    form.user.script = [this] {
        head().setValue(u"recAct_number", u("ПА-77"));
        head().setValue(u"recAct_date", QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
        head().setValue(u"storage_code", 1);
        head().setValue(u"agreement_code", 1);
        head().setValue(u"shipper_code", 3);
        head().setValue(u"carrierType", u("Ж"));
        head().setValue(u"carrierNumber", u("52345678"));
        head().setValue(u"consignee_rname", u("O'Brien Trading"));
        head().setValue(u"destCountry_a2code", u("KR"));
        // The first item gets number 1 explicitly along with every coded field; the second, added
        // below, gets only cargo and weight, and the checks further down show it was numbered 2.
        setItem({{"raItem_SN", 1}, {"cargo_code", 2}, {"raiComWghtGr", 61.25}, {"raiComWghtNt", 60.9},
                 {"raiComPkgCnt", 24}, {"package_code", 3}, {"splace_code", 2}, {"agrService_code", 1},
                 {"cstmDeclDoc_code", 1}, {"cstmDeclCargo_SN", 5}, {"cstmCargo_code", u("7208999999")},
                 {"deliveryTerm_code", u("FOB")}, {"damageDescr", u("вмятины")}, {"shpdCargo_code", 1}});
        EXPECT_TRUE(form.editor.appendItem(false));
        setItem({{"cargo_code", 2}, {"raiComWghtGr", 10}});
        return ok();
    };
    const char *res = nullptr;
    // A new act gives back exactly one recAct_id in the result text.
    ASSERT_EQ(run(cmdDocNew, &res), resChanged) << errors().toStdString();
    const QList<int> keys = keysOf(res, "recAct_id");
    ASSERT_EQ(keys.size(), 1);

    // The card view resolves the codes set above into names: storage 1, agreement 1 and country KR
    // come back as text.
    qv::ClientDataSet &a = rows(u("select * from frwd.dbo.vexpRecActCard where recAct_id = %1").arg(keys[0]));
    ASSERT_EQ(a.recordCount(), 1);
    EXPECT_EQ(a.value(u"recAct_number").toString(), u("ПА-77"));
    EXPECT_EQ(a.value(u"storage_name").toString(), u("Угольный склад"));
    EXPECT_EQ(a.value(u"agrNumber").toString(), u("15/2026"));
    EXPECT_EQ(a.value(u"consignee_rname").toString(), u("O'Brien Trading"));
    EXPECT_EQ(a.value(u"destCountry_rname").toString(), u("Корея"));
    EXPECT_EQ(a.value(u"createRowUser").toString(), u("operator"));

    // Ordering by raItem_SN makes the first row item 1 and the next one item 2.
    qv::ClientDataSet &i =
        rows(u("select * from frwd.dbo.vexpRaItem where recAct_code = %1 order by raItem_SN").arg(keys[0]));
    ASSERT_EQ(i.recordCount(), 2);
    EXPECT_EQ(i.value(u"cargo_rshort").toString(), u("Прокат"));
    EXPECT_EQ(i.value(u"package_rshort").toString(), u("Пачка"));
    EXPECT_EQ(i.value(u"storage_name").toString(), u("Крытый склад"));
    EXPECT_EQ(i.value(u"comerCargo_name").toString(), u("Уголь"));
    EXPECT_EQ(i.value(u"cstmDocNumber").toString(), u("10702030/011226/0012345"));
    EXPECT_EQ(i.value(u"cstmDeclCargo_SN").toInt(), 5); // the declared cargo the check added
    EXPECT_EQ(i.value(u"damageDescr").toString(), u("вмятины"));
    EXPECT_DOUBLE_EQ(i.value(u"raiComWghtNt").toDouble(), 60.9);
    i.next();
    EXPECT_EQ(i.value(u"raItem_SN").toInt(), 2);
    // The second item was given no declaration, so its declaration code stays null.
    EXPECT_TRUE(i.isNull(i.fieldIndex(u"cstmDeclCargo_code")));
}

// Both halves run against demo act 1, in sequence within this one test.
TEST_F(RecActDb, EditLoadsDemoActDeletesAnItemAndKeepsItsRow)
{
    // Item 2 of the demo act is load order П-101's cargo: its drop is refused and nothing is saved.
    selectAct(1);
    form.user.script = [this] {
        EXPECT_EQ(head().value(u"shipper_rname").toString(), u("ООО «Уголь-Экспорт»"));
        EXPECT_EQ(head().value(u"gu12doc_number").toString(), u("0012345678"));
        EXPECT_EQ(items().recordCount(), 2);
        EXPECT_EQ(items().value(u"cstmDeclCargo_descr").toString(), u("Прокат плоский горячекатаный нелегированный"));
        EXPECT_EQ(items().value(u"comerCargo_nativeCode").toString(), u("2701"));
        head().edit();
        head().setValue(u"remark", u("не сохранится"));
        items().last();
        items().remove();
        // The refused removal keeps the form open; the script then returns false, and the single
        // scripted answer, yes, goes to the question the form asks before closing without saving.
        EXPECT_EQ(form.editor.pressOk(form.user), DocumentEditor::Close::Stay);
        return false;
    };
    form.user.answers = {true};
    EXPECT_EQ(run(cmdDocEdit), resCancelled);
    EXPECT_TRUE(errors().contains(u("Позиция приемного акта используется в поручении П-101"))) << errors().toStdString();
    // Nothing from the refused edit reached the data: both items, no soft-deleted row, no stored
    // remark, and the load order item still names act 1201.
    EXPECT_EQ(count(u("frwd.dbo.vexpRaItem where recAct_code = 1")), 2);
    EXPECT_EQ(count(u("frwd.dbo.expRaItem where recAct_code = 1 and deleteRowDate is not null")), 0);
    EXPECT_EQ(count(u("frwd.dbo.expRecAct where recAct_id = 1 and remark = 'не сохранится'")), 0);
    EXPECT_EQ(count(u("frwd.dbo.vexpLoadOrderItem where loItem_id = 2 and recAct_number = '1201'")), 1);

    // An item no load order uses leaves the act and keeps its row.
    selectAct(1);
    // Adds an item numbered 3 that no load order uses, stores it, and the next run removes it
    // again.
    form.user.script = [this] {
        items().last();
        items().append();
        setItem({{"raItem_SN", 3}, {"cargo_code", 2}, {"raiComWghtGr", 5.0}});
        return ok();
    };
    ASSERT_EQ(run(cmdDocEdit), resChanged) << errors().toStdString();
    ASSERT_EQ(count(u("frwd.dbo.vexpRaItem where recAct_code = 1")), 3);
    selectAct(1);
    form.user.script = [this] {
        items().last();
        EXPECT_EQ(items().value(u"raItem_SN").toInt(), 3);
        items().remove();
        return ok();
    };
    ASSERT_EQ(run(cmdDocEdit), resChanged) << errors().toStdString();
    EXPECT_EQ(count(u("frwd.dbo.vexpRaItem where recAct_code = 1")), 2);
    // The removed item drops out of vexpRaItem but its row stays in expRaItem, marked with
    // deleteRowDate.
    EXPECT_EQ(count(u("frwd.dbo.expRaItem where recAct_code = 1 and deleteRowDate is not null")), 1);
}

// An unknown delivery term makes the item save fail, and the count shows that the header was not
// stored either.
TEST_F(RecActDb, FailedItemSaveLeavesNoNewAct)
{
    const int before = count(u("frwd.dbo.expRecAct"));
    form.user.script = [this] {
        head().setValue(u"recAct_number", u("ПА-ошибка"));
        setItem({{"deliveryTerm_code", u("XYZ")}}); // no such delivery term
        EXPECT_FALSE(form.editor.pressApply(form.user));
        return false;
    };
    // The run's result code is ignored; only the row count and the error matter.
    run(cmdDocNew);
    EXPECT_EQ(count(u("frwd.dbo.expRecAct")), before);
    EXPECT_FALSE(errors().isEmpty());
}

TEST_F(RecActDb, CopyAndDrop)
{
    selectAct(1);
    const int sourceItems = count(u("frwd.dbo.vexpRaItem where recAct_code = 1"));
    form.user.script = [this] { return ok(); };
    const char *res = nullptr;
    ASSERT_EQ(run(cmdDocCopy, &res), resChanged) << errors().toStdString();
    const QList<int> keys = keysOf(res, "recAct_id");
    ASSERT_EQ(keys.size(), 1);
    // The copy carries one item, while the source act keeps every item it had.
    EXPECT_EQ(count(u("frwd.dbo.vexpRaItem where recAct_code = %1").arg(keys[0])), 1);
    EXPECT_EQ(count(u("frwd.dbo.vexpRaItem where recAct_code = 1")), sourceItems);

    selectAct(keys[0]);
    // Deleting removes the act and its item rows outright: neither table keeps a marked row.
    ASSERT_EQ(run(cmdDocDelete, &res), resDeleted) << errors().toStdString();
    EXPECT_EQ(count(u("frwd.dbo.expRecAct where recAct_id = %1").arg(keys[0])), 0);
    EXPECT_EQ(count(u("frwd.dbo.expRaItem where recAct_code = %1").arg(keys[0])), 0);
    // A second delete of the same act finds nothing and reports resCancelled.
    EXPECT_EQ(run(cmdDocDelete), resCancelled); // gone already
}

TEST_F(RecActDb, ContractServicesCarryTheHandlingIdentifier)
{
    selectAct(1);
    form.user.script = [this] {
        items().first();
        // With a callback that returns false, the call returns an empty string and the item's
        // service code stays 1.
        EXPECT_EQ(form.editor.selectContractService([] { return false; }), QString());
        EXPECT_EQ(items().value(u"agrService_code").toInt(), 1);
        EXPECT_EQ(form.editor.services().recordCount(), 1);
        return false;
    };
    run(cmdDocEdit);
    EXPECT_EQ(errors(), QString());
}

TEST_F(RecActDb, ShippedCargoSearchMarksLinkedRows)
{
    const char *data = nullptr;
    const char *error = nullptr;
    // Clears every item's register link, then links only the lowest live item to register row 2,
    // so exactly one register row counts as used.
    ASSERT_TRUE(db->adminGate()->Execute("update frwd.dbo.expRaItem set shpdCargo_code = null", data, error, 0, true));
    ASSERT_TRUE(db->adminGate()->Execute("update frwd.dbo.expRaItem set shpdCargo_code = 2 where raItem_id = "
                               "(select min(raItem_id) from frwd.dbo.expRaItem where deleteRowDate is null)",
                               data, error, 0, true));
    // Search kind 1 with the padded text " 5234 " still finds one row, and that row is not linked.
    qv::ClientDataSet &r = rows(warehouse::shippedSearchStatement(u("frwd"), 1, u(" 5234 ")));
    ASSERT_EQ(r.recordCount(), 1);
    EXPECT_EQ(r.value(u"ID_SHPR").toString(), u("VS-2015-03-0001"));
    EXPECT_EQ(r.value(u"linked").toString(), u("N"));
    // Kinds 3 and 2 search other values: one row for "TCKU" and two for "ЭА12345".
    EXPECT_EQ(rows(warehouse::shippedSearchStatement(u("frwd"), 3, u("TCKU"))).recordCount(), 1);
    EXPECT_EQ(rows(warehouse::shippedSearchStatement(u("frwd"), 2, u("ЭА12345"))).recordCount(), 2);
    // the register row the demo act item links to counts as used
    qv::ClientDataSet &all = rows(u("exec frwd..shpdCargo_find @waybillNumber = 'ЭА'"));
    int linked = 0;
    for (all.first(); !all.eof(); all.next())
        linked += all.value(u"linked").toString() == u("Y");
    EXPECT_EQ(linked, 1);
    // The links are cleared again before the checks that only build statements.
    ASSERT_TRUE(db->adminGate()->Execute("update frwd.dbo.expRaItem set shpdCargo_code = null", data, error, 0, true));
    // Blank search text gives no statement, and so does the database name "frwd; drop".
    EXPECT_EQ(warehouse::shippedSearchStatement(u("frwd"), 1, u("  ")), QString());
    EXPECT_EQ(warehouse::shippedSearchStatement(u("frwd; drop"), 1, u("1")), QString());
    // Kind 1 maps to @carrierNumber, and a quote in the value is doubled inside the literal: 1'x
    // becomes '1''x'.
    EXPECT_EQ(warehouse::shippedSearchStatement(u("frwd"), 1, u("1'x")),
              u("exec frwd..shpdCargo_find @carrierNumber = '1''x'"));
}

TEST_F(RecActDb, ApplyingShippedRowsFillsTheActAndCreatesMissingDeclarations)
{
    selectAct(1);
    int typePicks = 0;
    form.user.script = [&] {
        qv::ClientDataSet reg;
        // Loads the register's search results into the shipped fields, chooses every row by
        // bookmark, then moves back to the first row, which replace mode treats as the focused
        // one.
        EXPECT_TRUE(qv::loadIntoFields(reg, warehouse::shippedFields(),
                                       nav->list(warehouse::shippedSearchStatement(u("frwd"), 2, u("ЭА12345")))));
        std::vector<qv::Bookmark> chosen;
        for (reg.first(); !reg.eof(); reg.next())
            chosen.push_back(reg.bookmark());
        reg.first();
        QStringList asked;
        // The type picker must be asked for the customs document types and returns a one-row
        // packet choosing type 3 "ДТ"; the question callback records each question and answers
        // yes.
        EXPECT_TRUE(form.editor.applyShipped(
            reg, chosen, RecActEditor::ApplyMode::Replace,
            [&](const TGUID &entity) {
                EXPECT_EQ(entity, DocID_CustomsDocTypes);
                ++typePicks;
                return packet({textField("cstmDocType_id", 3)}, {{u("ДТ")}});
            },
            [&](const QString &question) {
                asked << question;
                return true;
            }));
        EXPECT_EQ(asked, QStringList{kDemoKeptQuestion});
        // The demo items stay: load order П-101 ships from them. The register's rows follow them.
        EXPECT_EQ(items().recordCount(), 4);
        items().first();
        EXPECT_EQ(items().value(u"raItem_id").toInt(), 1);
        items().next();
        EXPECT_EQ(items().value(u"raItem_id").toInt(), 2);
        items().next();
        EXPECT_EQ(items().value(u"ID_SHPR").toString(), u("VS-2015-03-0001"));
        EXPECT_DOUBLE_EQ(items().value(u"raiComWghtGr").toDouble(), 61.25);
        EXPECT_EQ(items().value(u"raItem_SN").toInt(), 3);
        EXPECT_FALSE(items().isNull(items().fieldIndex(u"cstmDeclDoc_code")));
        const QVariant declaration = items().value(u"cstmDeclDoc_code");
        items().next();
        EXPECT_EQ(items().value(u"containerN").toString(), u("TCKU1234567"));
        EXPECT_EQ(items().value(u"raItem_SN").toInt(), 4);
        // Both new items point to the same declaration code, which matches the single creation
        // counted after the save.
        EXPECT_EQ(items().value(u"cstmDeclDoc_code"), declaration);
        EXPECT_EQ(head().value(u"waybillNumber").toString(), u("ЭА123456")); // replace mode takes the focused row
        EXPECT_EQ(head().value(u"waybillDirectDate").toDateTime().date(), QDate(2015, 3, 11));
        EXPECT_TRUE(head().isNull(head().fieldIndex(u"trader_code"))); // "Стил Трейдинг" is no partner
        return ok();
    };
    ASSERT_EQ(run(cmdDocEdit), resChanged) << errors().toStdString();
    // both register rows name one unknown declaration number: created once, asked once
    EXPECT_EQ(typePicks, 1);
    EXPECT_EQ(count(u("frwd.dbo.cstmDeclDoc where cstmDocNumber = '10216100/070315/0001234'")), 1);
    // the two new items join the demo ones, which the load order keeps on the act
    EXPECT_EQ(count(u("frwd.dbo.vexpRaItem where recAct_code = 1")), 4);
    // After the save, load order 1 has two items that name an act.
    EXPECT_EQ(count(u("frwd.dbo.vexpLoadOrderItem where loadOrder_code = 1 and recAct_number is not null")), 2);
}

TEST_F(RecActDb, LinkingItemsWithoutADeclarationNumberMakesNoDeclaration)
{
    // Counts declarations with no number, and all declarations, to show afterwards that linking
    // created none.
    const QString numberless = u("frwd.dbo.cstmDeclDoc where cstmDocNumber is null or cstmDocNumber = ''");
    const int before = count(numberless);
    const int declarations = count(u("frwd.dbo.cstmDeclDoc"));
    selectAct(1);
    int typePicks = 0;
    form.user.script = [&] {
        for (items().first(); !items().eof(); items().next())
            setItem({{"cstmDeclDoc_code", qv::nullVariant()}, {"cstmDocNumber", qv::nullVariant()}});
        qv::ClientDataSet reg;
        EXPECT_TRUE(qv::loadIntoFields(reg, warehouse::shippedFields(),
                                       nav->list(warehouse::shippedSearchStatement(u("frwd"), 2, u("ЭА12345")))));
        reg.first();
        // Link mode with no chosen rows; the picker only counts calls, and its result must never
        // be needed.
        form.editor.applyShipped(reg, {}, RecActEditor::ApplyMode::Link, [&](const TGUID &) {
            ++typePicks;
            return packet({textField("cstmDocType_id", 3)}, {{u("ДТ")}});
        });
        return false; // "Отмена"
    };
    // Yes to the close-without-saving question that follows the script's false.
    form.user.answers = {true};
    run(cmdDocEdit);
    EXPECT_EQ(typePicks, 0);
    EXPECT_EQ(count(numberless), before);
    EXPECT_EQ(count(u("frwd.dbo.cstmDeclDoc")), declarations);
}

// The replace mode declined: the demo act, its header and the declarations stay
// as they were, and the save that follows has nothing to send.
TEST_F(RecActDb, ReplaceModeDeclinedChangesNothing)
{
    const int declarations = count(u("frwd.dbo.cstmDeclDoc"));
    // The act row's latestEntryDate is kept so any write to the act row would show as a changed
    // value.
    const QVariant changed = scalar(u("select latestEntryDate from frwd.dbo.expRecAct where recAct_id = 1"));
    selectAct(1);
    QStringList asked;
    int typePicks = 0;
    form.user.script = [&] {
        qv::ClientDataSet reg;
        EXPECT_TRUE(qv::loadIntoFields(reg, warehouse::shippedFields(),
                                       nav->list(warehouse::shippedSearchStatement(u("frwd"), 2, u("ЭА12345")))));
        std::vector<qv::Bookmark> chosen;
        for (reg.first(); !reg.eof(); reg.next())
            chosen.push_back(reg.bookmark());
        reg.first();
        // Answering no to the replace question makes applyShipped return false before the picker
        // is ever asked.
        EXPECT_FALSE(form.editor.applyShipped(
            reg, chosen, RecActEditor::ApplyMode::Replace,
            [&](const TGUID &) {
                ++typePicks;
                return QByteArray();
            },
            [&](const QString &question) {
                asked << question;
                return false;
            }));
        EXPECT_EQ(items().recordCount(), 2);
        // The header keeps the demo waybill number, so no register row was applied to it.
        EXPECT_EQ(head().value(u"waybillNumber").toString(), u("ЭА100200"));
        return ok();
    };
    // The script presses OK, yet the run reports resCancelled because nothing was changed.
    EXPECT_EQ(run(cmdDocEdit), resCancelled) << errors().toStdString();
    EXPECT_EQ(asked, QStringList{kDemoKeptQuestion});
    EXPECT_EQ(typePicks, 0);
    EXPECT_EQ(count(u("frwd.dbo.cstmDeclDoc")), declarations);
    EXPECT_EQ(count(u("frwd.dbo.vexpRaItem where recAct_code = 1")), 2);
    EXPECT_EQ(scalar(u("select latestEntryDate from frwd.dbo.expRecAct where recAct_id = 1")), changed);
}

// Declared goods without a declaration: the form says which item lacks what
// before the save; the procedure, reached by any other way, tells an omitted
// declaration from one that another desk deleted.
TEST_F(RecActDb, DeclaredGoodsWithoutADeclarationAreRefusedNamingWhatIsMissing)
{
    selectAct(1);
    form.user.script = [&] {
        qv::ClientDataSet reg;
        EXPECT_TRUE(qv::loadIntoFields(reg, warehouse::shippedFields(),
                                       nav->list(warehouse::shippedSearchStatement(u("frwd"), 1, u("52345678")))));
        reg.first();
        // The declaration type picker is cancelled: the new item keeps the
        // register's number, the template's goods position and code, no link.
        form.editor.applyShipped(
            reg, {reg.bookmark()}, RecActEditor::ApplyMode::Replace, [](const TGUID &) { return QByteArray(); },
            [](const QString &) { return true; });
        EXPECT_EQ(items().recordCount(), 3);
        // The form itself refuses to save the third item, so no procedure call fails.
        EXPECT_FALSE(ok());
        return false;
    };
    form.user.answers = {true}; // close without saving
    EXPECT_EQ(run(cmdDocEdit), resCancelled);
    // The form's own error list holds exactly one message, naming item 3 and its declaration
    // number, while the gate reported nothing.
    EXPECT_EQ(form.user.errors,
              QStringList{u("Позиция 3: декларация 10216100/070315/0001234 не выбрана из списка таможенных деклараций. "
                            "Выберите её кнопкой в колонке «таможенная декларация, номер» или очистите «таможенная "
                            "декларация, поз.» и «таможенная декларация, код товара».")});
    EXPECT_EQ(errors(), QString());
    EXPECT_EQ(count(u("frwd.dbo.vexpRaItem where recAct_code = 1")), 2);

    // Each case passes the declaration code as raw SQL text: "null", a code that does not exist,
    // and code 1; an empty message means the call must succeed.
    const struct
    {
        const char *declaration;
        const char *message;
    } cases[] = {
        {"null", "Не выбрана таможенная декларация товара с позицией 5 и кодом 7208510009."},
        {"999999", "Таможенная декларация не найдена: возможно, её удалил другой пользователь."},
        {"1", ""},
    };
    for (const auto &c : cases) {
        // arg inserts the text as it is, so "null" becomes an SQL null rather than a string.
        const QByteArray sql = u("exec frwd.dbo.cstmDeclCargo_saveWitnCheck @cstmDeclDoc_code=%1, @cstmDeclCargo_SN=5, "
                                 "@cstmCargo_code='7208510009'")
                                   .arg(u(c.declaration))
                                   .toUtf8();
        const char *data = nullptr, *err = nullptr;
        const bool done = db->gate()->Execute(sql.constData(), data, err, gateModeOpen, true);
        // !*c.message is true only for the empty message, that is, for the case expected to
        // succeed.
        EXPECT_EQ(done, !*c.message) << c.declaration;
        // A failed call is compared by its headline alone; a missing error text reads as "?".
        EXPECT_EQ(done ? QString() : headline(QString::fromUtf8(err ? err : "?")), u(c.message)) << c.declaration;
    }
}

// The act a load order ships from cannot be deleted: the clerk reads which order holds it.
TEST_F(RecActDb, DeletingAnActALoadOrderUsesNamesTheOrder)
{
    selectAct(1);
    // Deleting act 1 is refused, exactly one error is recorded, and its headline names load order
    // П-101.
    EXPECT_EQ(run(cmdDocDelete), resCancelled);
    EXPECT_EQ(nav->errors.size(), 1);
    EXPECT_EQ(headline(errors()), u("Приемный акт нельзя удалить: его груз включен в поручение № П-101."));
    EXPECT_FALSE(errors().contains(u("<td>547</td>"))) << errors().toStdString(); // no foreign key's own text
    // The refused delete leaves both of the act's items in place.
    EXPECT_EQ(count(u("frwd.dbo.vexpRaItem where recAct_code = 1")), 2);
}
