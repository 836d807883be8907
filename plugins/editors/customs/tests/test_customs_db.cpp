// The declaration editor end to end over the embedded gate and the demo
// databases: every procedure it calls, the calls the receiving acts make on
// the same family, and refusals that leave the data as it was.
#include "customs.h"
#include "windowcheck.h"
#include "embeddedtest.h"

#include <gtest/gtest.h>

#include <QDateTime>

// Lets gtest print QString values in failure messages instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;
using qv::DocumentEditor;

namespace {

// Cyrillic literals must be decoded as UTF-8 to compare equal to the text the database returns.
QString u(const char *t) { return QString::fromUtf8(t); }

class CustomsDb : public EmbeddedDbTest
{
protected:
    // res receives the command's result text, which keysOf reads the new keys from.
    int run(int cmd, const char **res = nullptr) { return form.run(folder.get(), cmd, res); }
    void selectDeclaration(int id)
    {
        // Makes the one declaration the folder's current row, which the edit, copy and delete
        // commands act on.
        folder->select(nav->list(u("select * from frwd.dbo.vcstmDeclDoc where cstmDeclDoc_id = %1").arg(id)));
    }
    int count(const char *table) { return scalar(u("select count(*) as n from frwd.dbo.%1").arg(u(table))).toInt(); }
    qv::ClientDataSet &head() { return form.editor.document(); }
    qv::ClientDataSet &cargoes() { return form.editor.items(); }
    // The place count is derived from the serial number: serial 2 gets 20, which the first test
    // checks on the stored row.
    void addCargo(int sn, const char *code, const char *descr, double gross, double nett)
    {
        ASSERT_TRUE(cargoes().append());
        cargoes().setValue(u"cstmDeclCargo_SN", sn);
        cargoes().setValue(u"cstmCargo_code", u(code));
        cargoes().setValue(u"cargoDescription", u(descr));
        cargoes().setValue(u"cargoWeightGross", gross);
        cargoes().setValue(u"cargoWeightNett", nett);
        cargoes().setValue(u"cargoPlaceCount", sn * 10);
        ASSERT_TRUE(cargoes().post());
    }
    // True only when the editor closes with Ok, that is, after a successful save.
    bool ok() { return form.editor.pressOk(form.user) == DocumentEditor::Close::Ok; }

    ScriptedForm<GtdEditor> form;
};

} // namespace

// The decimals carry a fraction so that rounding would show. The apostrophe in a description
// checks that the save statement quotes text.
TEST_F(CustomsDb, NewDeclarationWithCargoesIsStoredAsEntered)
{
    form.user.script = [this] {
        head().setValue(u"cstmDocType_code", u("ДТ"));
        head().setValue(u"cstmDocNumber", u("10702030/141226/0000777"));
        head().setValue(u"dateBegin", QDateTime(QDate(2026, 12, 14), QTime(11, 20)));
        head().setValue(u"totalWeightGross", 30000.125);
        head().setValue(u"totalPlaceCount", 30);
        addCargo(1, "7208510009", "Лист O'Neil", 10000.125, 9990.5);
        addCargo(2, "7208520009", "Рулоны", 20000, 19980);
        return ok();
    };
    const char *res = nullptr;
    ASSERT_EQ(run(cmdDocNew, &res), resChanged) << errors().toStdString();
    // A new declaration reports exactly one header key in the result.
    const QList<int> keys = keysOf(res, "cstmDeclDoc_id");
    ASSERT_EQ(keys.size(), 1);

    // The view adds the type description, which the server derives from the code alone.
    qv::ClientDataSet &d = rows(u("select * from frwd.dbo.vcstmDeclDoc where cstmDeclDoc_id = %1").arg(keys[0]));
    ASSERT_EQ(d.recordCount(), 1);
    EXPECT_EQ(d.value(u"cstmDocNumber").toString(), u("10702030/141226/0000777"));
    EXPECT_EQ(d.value(u"cstmDocType_descr").toString(), u("Декларация на товары"));
    EXPECT_EQ(d.value(u"dateBegin").toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"), QDateTime(QDate(2026, 12, 14), QTime(11, 20)).toString(u"yyyy-MM-dd hh:mm:ss.zzz"));
    EXPECT_DOUBLE_EQ(d.value(u"totalWeightGross").toDouble(), 30000.125);
    EXPECT_EQ(d.value(u"totalPlaceCount").toInt(), 30);
    // The status was never set in the script, so 0 comes from initNewHeader.
    EXPECT_EQ(d.value(u"cstmDocStatus").toInt(), 0);

    qv::ClientDataSet &c = rows(u("select * from frwd.dbo.vcstmDeclCargo where cstmDeclDoc_code = %1 "
                                  "order by cstmDeclCargo_SN").arg(keys[0]));
    ASSERT_EQ(c.recordCount(), 2);
    // The view returns the entered description under cstmDeclCargo_descr. The cargo row also
    // carries its header's number.
    EXPECT_EQ(c.value(u"cstmDeclCargo_descr").toString(), u("Лист O'Neil"));
    EXPECT_DOUBLE_EQ(c.value(u"cargoWeightGross").toDouble(), 10000.125);
    EXPECT_DOUBLE_EQ(c.value(u"cargoWeightNett").toDouble(), 9990.5);
    EXPECT_EQ(c.value(u"cstmDocNumber").toString(), u("10702030/141226/0000777"));
    // Rows are ordered by serial, so the second row is the cargo with serial 2.
    c.next();
    EXPECT_EQ(c.value(u"cstmCargo_code").toString(), u("7208520009"));
    EXPECT_EQ(c.value(u"cargoPlaceCount").toInt(), 20);
}

TEST_F(CustomsDb, EditChangesOneCargoAndDropsAnother)
{
    // Demo declaration 1 starts with two cargoes, which the script checks before changing them.
    selectDeclaration(1);
    form.user.script = [this] {
        EXPECT_EQ(head().value(u"cstmDocType_descr").toString(), u("Декларация на товары"));
        EXPECT_EQ(cargoes().recordCount(), 2);
        cargoes().first();
        cargoes().edit();
        cargoes().setValue(u"cargoAmount", 150.125);
        cargoes().post();
        cargoes().next();
        // Removing the second cargo must reach the server as a drop, not just vanish from the
        // grid.
        cargoes().remove();
        head().edit();
        head().setValue(u"cstmDocStatus", 1);
        return ok();
    };
    EXPECT_EQ(run(cmdDocEdit), resChanged) << errors().toStdString();
    // Checked against the table rather than the view, so the figures are what the save procedures
    // actually wrote.
    qv::ClientDataSet &c = rows(u("select * from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = 1"));
    ASSERT_EQ(c.recordCount(), 1);
    EXPECT_DOUBLE_EQ(c.value(u"cargoAmount").toDouble(), 150.125);
    EXPECT_EQ(rows(u("select cstmDocStatus from frwd.dbo.cstmDeclDoc where cstmDeclDoc_id = 1")).value(0).toInt(), 1);
}

TEST_F(CustomsDb, CopyBecomesANewDeclarationWithItsFirstCargo)
{
    selectDeclaration(2);
    const int before = count("cstmDeclDoc");
    form.user.script = [this] {
        // The copy holds only the kept 16-character prefix, so appending a sequence gives a
        // complete number.
        head().setValue(u"cstmDocNumber", head().value(u"cstmDocNumber").toString() + u("0000099"));
        return ok();
    };
    const char *res = nullptr;
    ASSERT_EQ(run(cmdDocCopy, &res), resChanged) << errors().toStdString();
    const int key = keysOf(res, "cstmDeclDoc_id").value(0);
    // A copy is saved as a new declaration, never over its source.
    EXPECT_NE(key, 2);
    EXPECT_EQ(count("cstmDeclDoc"), before + 1);
    EXPECT_EQ(rows(u("select cstmDocNumber from frwd.dbo.cstmDeclDoc where cstmDeclDoc_id = %1").arg(key)).value(0).toString(),
              u("10702030/151126/0000099"));
    qv::ClientDataSet &c = rows(u("select * from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = %1").arg(key));
    ASSERT_EQ(c.recordCount(), 1);
    EXPECT_EQ(c.value(u"cstmCargo_code").toString(), u("7601100000"));
    EXPECT_DOUBLE_EQ(c.value(u"cargoWeightGross").toDouble(), 0.0);
    // The source declaration keeps its own cargo.
    EXPECT_EQ(rows(u("select count(*) as n from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = 2")).value(0).toInt(), 1);
}

TEST_F(CustomsDb, RefusedSaveWritesNothing)
{
    const int docs = count("cstmDeclDoc"), items = count("cstmDeclCargo");
    form.user.script = [this] {
        // The server rejects this code, so the save fails after it starts.
        head().setValue(u"cstmDocType_code", u("XYZ")); // no such type
        head().setValue(u"cstmDocNumber", u("N-1"));
        addCargo(1, "1", "a", 1, 1);
        // A failed save keeps the window open. The script then gives up by returning false.
        EXPECT_EQ(form.editor.pressOk(form.user), DocumentEditor::Close::Stay);
        return false;
    };
    // The single scripted answer the user gives while the command is cancelled.
    form.user.answers = {true};
    EXPECT_EQ(run(cmdDocNew), resCancelled);
    // The failed save ends in a rollback, so no part of the header or cargo is kept.
    EXPECT_EQ(nav->statements.last(), u("rollback"));
    // One error window: the failing save's, not a second one for the clean-up.
    ASSERT_EQ(nav->errors.size(), 1) << nav->errors.join(u'\n').toStdString();
    EXPECT_TRUE(nav->errors.first().contains(u("Неизвестный тип таможенной декларации"))) << nav->errors.first().toStdString();
    EXPECT_EQ(count("cstmDeclDoc"), docs);
    EXPECT_EQ(count("cstmDeclCargo"), items);
}

// A "begin tran" the server refused, or ran without its answer arriving: the
// save sends nothing but the clean-up, the form keeps what the user typed, and
// a retry stores each row once, committed (no transaction left open).
TEST_F(CustomsDb, FailedBeginTranEndsAnyOpenTransactionAndARetryStoresEachRowOnce)
{
    // Runs once with begin tran refused and once with its answer lost. Each pass uses its own
    // number, so the final count shows each pass stored its row once.
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "answer lost" : "refused");
        const int docs = count("cstmDeclDoc"), items = count("cstmDeclCargo");
        const QString number = lost ? u("10702030/141226/0000889") : u("10702030/141226/0000888");
        (lost ? nav->lost : nav->refused) = QStringList{u("begin tran")};
        form.user.script = [&] {
            head().setValue(u"cstmDocType_code", u("ДТ"));
            head().setValue(u"cstmDocNumber", number);
            addCargo(1, "7208510009", "Лист", 100, 99);
            addCargo(2, "7208520009", "Рулоны", 200, 198);
            const int sentBefore = nav->statements.size();
            EXPECT_EQ(form.editor.pressOk(form.user), DocumentEditor::Close::Stay);
            // Nothing after the failed "begin tran" but ending what it may have opened.
            EXPECT_EQ(nav->statements.mid(sentBefore), (QStringList{u("begin tran"), u("if @@trancount > 0 rollback")}));
            EXPECT_EQ(count("cstmDeclDoc"), docs);
            // The form as the user left it: a new header and two unsaved cargoes.
            EXPECT_TRUE(head().isNull(head().fieldIndex(u"cstmDeclDoc_id")));
            EXPECT_EQ(head().value(u"cstmDocNumber").toString(), number);
            EXPECT_EQ(cargoes().recordCount(), 2);
            EXPECT_TRUE(form.editor.hasUnsavedData());
            // Clears the refusal so that the retry inside ok() can begin its transaction.
            nav->refused.clear();
            return ok();
        };
        const char *res = nullptr;
        ASSERT_EQ(run(cmdDocNew, &res), resChanged) << errors().toStdString();
        ASSERT_EQ(keysOf(res, "cstmDeclDoc_id").size(), 1);
        // No transaction is left open after the retry, so its rows are committed.
        EXPECT_EQ(scalar(u("select trancount = @@trancount")).toInt(), 0);
        EXPECT_EQ(count("cstmDeclDoc"), docs + 1);
        EXPECT_EQ(count("cstmDeclCargo"), items + 2);
        // Written for good: the next failure on this connection takes nothing away.
        EXPECT_FALSE(nav->list(u("exec frwd.dbo.noSuchProcedure")).size());
        // A single row with the number proves neither the failed attempt nor the retry stored it
        // twice.
        EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.cstmDeclDoc where cstmDocNumber = '%1'").arg(number)).toInt(), 1);
    }
}

// Ins on a cargo line and "Ок" straight away: the new line holds only its
// defaults, so it is dropped, not stored as a cargo with no number or code.
TEST_F(CustomsDb, UntouchedNewCargoLineIsNotStored)
{
    // The count before the test, compared against the count after the save.
    const int items = count("cstmDeclCargo");
    form.user.script = [this] {
        head().setValue(u"cstmDocType_code", u("ДТ"));
        head().setValue(u"cstmDocNumber", u("10702030/141226/0000999"));
        addCargo(1, "7208510009", "Лист", 100, 99);
        // The inserted row holds only the afterInsert defaults.
        EXPECT_TRUE(cargoes().insert());
        return ok();
    };
    const char *res = nullptr;
    ASSERT_EQ(run(cmdDocNew, &res), resChanged) << errors().toStdString();
    const QList<int> keys = keysOf(res, "cstmDeclDoc_id");
    ASSERT_EQ(keys.size(), 1);
    // Exactly one row was added: the filled cargo. The default-only line was not stored.
    EXPECT_EQ(count("cstmDeclCargo"), items + 1);
    EXPECT_EQ(scalar(u("select count(*) as n from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = %1").arg(keys[0])).toInt(), 1);
}

TEST_F(CustomsDb, DeleteTakesTheCargoesWithIt)
{
    // The declaration and its cargo are made directly through the procedures, so the command is
    // the only thing under test.
    nav->list(u("exec frwd.dbo.cstmDeclDoc_save @cstmDeclDoc_id = null, @cstmDocNumber = 'D-1'"));
    const int key = rows(u("select max(cstmDeclDoc_id) as n from frwd.dbo.cstmDeclDoc")).value(0).toInt();
    nav->list(u("exec frwd.dbo.cstmDeclCargo_save @cstmDeclCargo_id = null, @cstmDeclDoc_code = %1, @cstmDeclCargo_SN = 1").arg(key));
    selectDeclaration(key);
    const char *res = nullptr;
    EXPECT_EQ(run(cmdDocDelete, &res), resDeleted) << errors().toStdString();
    // Delete sends only the header drop, spelled exactly as shown. The cargo removal checked below
    // is done by the server.
    EXPECT_EQ(nav->statements, QStringList{u("exec frwd.dbo.cstmDeclDoc_drop @cstmDeclDoc_id =%1").arg(key)});
    EXPECT_EQ(rows(u("select count(*) as n from frwd.dbo.cstmDeclDoc where cstmDeclDoc_id = %1").arg(key)).value(0).toInt(), 0);
    EXPECT_EQ(rows(u("select count(*) as n from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = %1").arg(key)).value(0).toInt(), 0);
}

// The receiving acts find declarations by number, create missing ones with
// their own parameter order, and register declared cargoes by number and code.
TEST_F(CustomsDb, ReceivingActCallsFindCreateAndRegister)
{
    qv::ClientDataSet &found = rows(u("exec frwd.dbo.cstmDeclDoc_check @cstmDocNumber='10702030/011226/0012345'"));
    ASSERT_EQ(found.recordCount(), 1);
    EXPECT_EQ(found.value(u"cstmDeclDoc_id").toInt(), 1);
    EXPECT_EQ(found.value(u"cstmDocType_code").toString(), u("ДТ"));
    // A null number finds nothing rather than matching undated or empty rows.
    EXPECT_EQ(rows(u("exec frwd.dbo.cstmDeclDoc_check @cstmDocNumber=null")).recordCount(), 0);

    // The receiving acts call the save with every parameter by name, in their own order.
    qv::ClientDataSet &made = rows(u(
        "exec frwd.dbo.cstmDeclDoc_save @cstmDeclDoc_id = null, @cstmDocType_code = 'ПДТ', @cstmDocStatus = 0, "
        "@cstmDocNumber = '10702030/201226/0000001', @dateBegin = null, @dateReturn = null, "
        "@totalWeightGross = 0, @totalWeightNett = 0, @totalPlaceCount = 0, @totalCargoAmount = 0"));
    ASSERT_EQ(made.recordCount(), 1);
    const int key = made.value(u"cstmDeclDoc_id").toInt();
    // Besides the key, the first column of the save's answer reads 1.
    EXPECT_EQ(made.value(0).toInt(), 1);

    const QString registerCargo =
        u("exec frwd.dbo.cstmDeclCargo_saveWitnCheck @cstmDeclDoc_code=%1, @cstmDeclCargo_SN=3, @cstmCargo_code='7208510009'")
            .arg(key);
    // Registering the same serial and code twice returns the same id and adds no second row.
    const int first = rows(registerCargo).value(u"cstmDeclCargo_id").toInt();
    const int again = rows(registerCargo).value(u"cstmDeclCargo_id").toInt();
    EXPECT_GT(first, 0);
    EXPECT_EQ(again, first);
    EXPECT_EQ(rows(u("select count(*) as n from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = %1").arg(key)).value(0).toInt(), 1);
    // Registering a cargo on a declaration that does not exist returns no rows.
    EXPECT_TRUE(nav->list(u("exec frwd.dbo.cstmDeclCargo_saveWitnCheck @cstmDeclDoc_code=999999, @cstmDeclCargo_SN=1, "
                            "@cstmCargo_code='1'")).isEmpty());
}

TEST_F(CustomsDb, PickerListsCarryTheColumnsTheirReadersUse)
{
    // Picker readers look up these columns by name, so a renamed column breaks the picker.
    qv::ClientDataSet &types = rows(u("select * from frwd.dbo.vcstmDocType"));
    EXPECT_GE(types.fieldIndex(u"cstmDocType_id"), 0);
    EXPECT_GE(types.fieldIndex(u"cstmDocType_descr"), 0);
    EXPECT_GE(types.recordCount(), 3);
    qv::ClientDataSet &decls = rows(u("select * from frwd.dbo.vcstmDeclDoc"));
    for (const char *f : {"cstmDeclDoc_id", "cstmDocType_code", "cstmDocNumber"})
        EXPECT_GE(decls.fieldIndex(u(f)), 0) << f;
}

// The demo metadata: the register served by qv_customs, the type list served
// by no library, each keyed as its readers expect, in a folder "Таможня".
TEST_F(CustomsDb, DemoMetadataListsTheRegisterAndTheTypes)
{
    // The register names its library and the type list names none. Each must be keyed by exactly
    // one field.
    const struct
    {
        const char *guid, *library, *key, *folder;
    } entities[] = {{"{D3511002-B46F-46D5-A3B9-6D1F3504B616}", "qv_customs.so", "cstmDeclDoc_id", "Таможенные декларации"},
                    {"{09B89A6D-8B78-4F74-AACF-82BB7E65029E}", "", "cstmDocType_id", "Типы таможенных документов"}};
    for (const auto &e : entities) {
        SCOPED_TRACE(e.folder);
        qv::ClientDataSet &ent = rows(u("select entity_id, isnull(entDLL, '') as lib from service.dbo.qvEntities "
                                        "where entGUID = '%1'").arg(u(e.guid)));
        ASSERT_EQ(ent.recordCount(), 1);
        EXPECT_EQ(ent.value(u"lib").toString(), u(e.library));
        const int entity = ent.value(u"entity_id").toInt();
        // Parameters with the lowest bit of specialSign set must be exactly the entity's key
        // field.
        qv::ClientDataSet &keys = rows(u("select parmName from service.dbo.qvEntityParms where entity_code = %1 "
                                         "and (specialSign & 1) <> 0").arg(entity));
        ASSERT_EQ(keys.recordCount(), 1);
        EXPECT_EQ(keys.value(0).toString(), u(e.key));
        qv::ClientDataSet &folders = rows(u("select f.folder_id from service.dbo.qvFolders f "
                                            "join service.dbo.qvFolders p on p.folder_id = f.folder_pid "
                                            "where f.entity_code = %1 and f.folderText = '%2' and p.folderText = 'Таможня'")
                                              .arg(entity)
                                              .arg(u(e.folder)));
        ASSERT_GE(folders.recordCount(), 1);
        // The folder must define more than one column.
        EXPECT_GT(scalar(u("select count(*) as n from service.dbo.qvFolderColumns where folder_code = %1")
                             .arg(folders.value(0).toInt()))
                      .toInt(),
                  1);
    }
}

TEST_F(CustomsDb, WindowIsUsableAtItsOpeningSize)
{
    TfGTD window;
    // Opens on the declaration with the lowest id, so the check runs against whatever demo data
    // exists.
    folder->select(nav->list(u("select * from frwd.dbo.vcstmDeclDoc where cstmDeclDoc_id = "
                               "(select min(cstmDeclDoc_id) from frwd.dbo.vcstmDeclDoc)")));
    // Runs the edit command and collects every layout problem found at the window's opening size.
    const QStringList problems = openedWindowProblems(window, folder.get(), cmdDocEdit, u("TfGTD"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}
