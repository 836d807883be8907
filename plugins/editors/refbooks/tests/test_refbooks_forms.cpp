// The seven reference book forms, played without showing a window: the
// statements each sends, its special rules and its pickers.
#include "fakehost.h"
#include "refbooks.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using namespace qvtest;
using qv::DocumentEditor;

namespace {

// Test data for one reference book: a factory for its form, the expected window caption, a stored
// sample row, the field that gets edited, and the exact get, drop, edit-save and copy-save
// statements the form must send for that sample.
struct Book
{
    const char *what;
    std::function<std::unique_ptr<qv::RecordForm>()> make;
    const char *caption;
    std::vector<QVariant> sample; // a stored row, in the order of the form's fields
    const char *editedField;      // the edit that the user types "Новое" into
    const char *get;
    const char *drop;
    // Expected after typing "Новое" into editedField: the key stays the sample's, and only that
    // field's value changes.
    const char *editSave;
    // Expected when copying the sample: the key is null. Some books blank fields on copy, for
    // example a district copy keeps regionOwner_code=10 but sends region_sname and region_name as
    // null.
    const char *copySave;
};

// Turns a form type into a factory that builds a new default-constructed form on each call, so
// every Bench owns a form of its own.
template <class F>
std::function<std::unique_ptr<qv::RecordForm>()> maker()
{
    return [] { return std::make_unique<F>(); };
}

// Converts a UTF-8 literal to QString, because the captions, values and statements hold Cyrillic
// text.
QString u(const char *t) { return QString::fromUtf8(t); }

// Built once on first call and returned by reference. Other tests pick books by position (0 cargo
// groups to 6 loading places), so the order of this list must not change.
const std::vector<Book> &books()
{
    static const std::vector<Book> list = {
        {"cargo groups", maker<TrefCrgGropp>(), "Группа грузов",
         {3, u("11"), u("Нав"), u("Bulk"), u("Навалочные"), u("Bulk cargo"), u("N")}, "cargoGroupp_rshort",
         "exec frwd.dbo.refCargoGroupp_get @cargoGroupp_id =3", "exec frwd.dbo.refCargoGroupp_drop @cargoGroupp_id =3",
         "exec frwd.dbo.refCargoGroupp_save @cargoGroupp_id=3, @cargoGroupp_rshort='Новое', @cargoGroupp_eshort='Bulk', "
         "@cargoGroupp_rname='Навалочные', @cargoGroupp_ename='Bulk cargo', @cargoGroupp_nativeCode='11', @archive_sign='N'",
         "exec frwd.dbo.refCargoGroupp_save @cargoGroupp_id=null, @cargoGroupp_rshort='Нав', @cargoGroupp_eshort='Bulk', "
         "@cargoGroupp_rname='Навалочные', @cargoGroupp_ename='Bulk cargo', @cargoGroupp_nativeCode='11', @archive_sign='N'"},
        {"cargoes", maker<TfRefCargo>(), "Справочник грузов",
         {4, u("2701"), u("Уголь"), u("Coal"), u("Уголь каменный"), u("Coal"), u("N"), 4, 3, u("Нав"), u("Bulk"),
          u("Навалочные"), u("Bulk cargo")},
         "cargo_rshort", "exec frwd.dbo.refCargo_get @cargo_id =4", "exec frwd.dbo.refCargo_drop @cargo_id =4",
         "exec frwd.dbo.refCargo_save @cargo_id=4, @cargoJoin_code=4, @cargoGroupp_code=3, @cargo_rshort='Новое', "
         "@cargo_eshort='Coal', @cargo_rname='Уголь каменный', @cargo_ename='Coal', @cargo_nativeCode='2701', @archive_sign='N'",
         "exec frwd.dbo.refCargo_save @cargo_id=null, @cargoJoin_code=4, @cargoGroupp_code=3, @cargo_rshort='Уголь', "
         "@cargo_eshort='Coal', @cargo_rname='Уголь каменный', @cargo_ename='Coal', @cargo_nativeCode='2701', @archive_sign='N'"},
        {"packings", maker<TfRefPacket>(), "Справочник упаковок",
         {5, u("Меш"), u("Bag"), u("Мешок"), u("Bag"), u("BG"), u("N")}, "packet_rshort",
         "exec frwd.dbo.refPacket_get @packet_id =5", "exec frwd.dbo.refPacket_drop @packet_id =5",
         "exec frwd.dbo.refPacket_save @packet_id=5, @packet_rshort='Новое', @packet_eshort='Bag', @packet_rname='Мешок', "
         "@packet_ename='Bag', @packet_nativeCode='BG', @archive_sign='N'",
         "exec frwd.dbo.refPacket_save @packet_id=null, @packet_rshort='Меш', @packet_eshort='Bag', @packet_rname='Мешок', "
         "@packet_ename='Bag', @packet_nativeCode='BG', @archive_sign='N'"},
        {"districts", maker<TfRefRegion>(), "Справочник районов",
         {6, u("Р1"), u("Район 1"), 10, u("ООО Стивидор"), u("Стив")}, "region_name",
         "exec frwd.dbo.refRegion_get @region_id =6", "exec frwd.dbo.refRegion_drop @region_id =6",
         "exec frwd.dbo.refRegion_save @region_id=6, @regionOwner_code=10, @region_sname='Р1', @region_name='Новое'",
         "exec frwd.dbo.refRegion_save @region_id=null, @regionOwner_code=10, @region_sname=null, @region_name=null"},
        {"warehouses", maker<TfRefStorage>(), "Справочник складов",
         {7, u("С1"), u("Склад 1"), 6, u("Р1"), u("Район 1"), 10, u("ООО Стивидор"), u("Стив")}, "storage_name",
         "exec frwd.dbo.refStorage_get @storage_id =7", "exec frwd.dbo.refStorage_drop @storage_id =7",
         "exec frwd.dbo.refStorage_save @storage_id=7, @region_code=6, @storage_sname='С1', @storage_name='Новое'",
         "exec frwd.dbo.refStorage_save @storage_id=null, @region_code=6, @storage_sname='С1', @storage_name='Склад 1'"},
        {"storage areas", maker<TfStPlace>(), "Складская площадка",
         {8, 7, 6, u("С1"), u("Р1"), u("П1"), u("ЗАК"), u("у причала"), u("N")}, "splace_name",
         "exec frwd.dbo.refStoragePlace_get @splace_id =8", "exec frwd.dbo.refStoragePlace_drop @splace_id =8",
         "exec frwd.dbo.refStoragePlace_save @splace_id=8, @storage_code=7, @splace_name='Новое', @covered='ЗАК', "
         "@splace_remark='у причала', @archive_sign='N'",
         "exec frwd.dbo.refStoragePlace_save @splace_id=null, @storage_code=7, @splace_name=null, @covered='ЗАК', "
         "@splace_remark=null, @archive_sign='N'"},
        {"loading places", maker<TfDockPlace>(), "Справочник мест погрузки/выгрузки",
         {9, u("М/П"), u("RU"), u("Россия"), u("Russia"), u("Находка"), u("Nakhodka"), u("RUNJK")}, "dockPlace_rname",
         "exec frwd.dbo.refDockPlace_get @dockPlace_id =9", "exec frwd.dbo.refDockPlace_drop @dockPlace_id =9",
         "exec frwd.dbo.refDockPlace_save @dockPlace_id=9, @dockPlace_type='М/П', @country_a2code='RU', "
         "@dockPlace_rname='Новое', @dockPlace_ename='Nakhodka', @dockPlace_nativeCode='RUNJK'",
         "exec frwd.dbo.refDockPlace_save @dockPlace_id=null, @dockPlace_type='М/П', @country_a2code='RU', "
         "@dockPlace_rname=null, @dockPlace_ename=null, @dockPlace_nativeCode=null"},
    };
    return list;
}

// One form with its fake host; statements are answered as a database would.
struct Bench
{
    // Gives the form the scripted user for its dialogs. When a sample is given, it packs it as one
    // row in the editor's field order, so that every _get statement returns that row; with no
    // sample, _get returns an empty packet.
    explicit Bench(std::unique_ptr<qv::RecordForm> f, std::vector<QVariant> sample = {})
        : form(std::move(f))
    {
        form->setDialogs(&user);
        const qv::RecordSpec &desc = form->editor().desc();
        if (!sample.empty())
            stored = packet(desc.fields, {sample});
        // The navigator answers by substring, checked in this order: _get, _save, _drop. Anything
        // else gets a default Answer. desc is captured by value, so the lambda holds its own copy
        // of the spec.
        nav.answer = [this, desc](const QString &sql) -> Answer {
            if (sql.contains(QLatin1String("_get")))
                return {true, stored};
            if (sql.contains(QLatin1String("_save"))) {
                // Only the cargo save returns the join code with the new key, both 77, which
                // NewCargoGetsKeyAndJoinCodeBack reads back into the document.
                if (desc.keyField == QLatin1String("cargo_id"))
                    return {true, packet({intField("result"), intField("cargo_id"), intField("cargoJoin_code")},
                                         {{1, 77, 77}})};
                // Every other book's save replies with its own key field set to 77, the key that
                // copies and new records are expected to receive.
                return {true, saveReply(desc.keyField.toUtf8().constData(), 77)};
            }
            if (sql.contains(QLatin1String("_drop")))
                return {true, dropReply(1)};
            return {};
        };
    }
    // Makes the folder's selection a one-row packet holding the given value under the form's key
    // field. Edit, copy and delete act on this key.
    void selectKey(const QVariant &key)
    {
        folder.select(packet({qv::Field(form->editor().keyField(), qv::FieldType::Integer)}, {{key}}));
    }
    // Runs one host command against the folder. The result packet is written out only when the
    // caller asks for it.
    int run(int cmd, const char **res = nullptr)
    {
        const char *r = nullptr;
        const int code = form->Execute(cmd, 0, 0, &folder, r);
        if (res)
            *res = r;
        return code;
    }
    // Types into the bound edit of a field, as the user would.
    void type(const char *field, const QString &text)
    {
        auto *edit = form->window()->findChild<QLineEdit *>(QString::fromUtf8(field));
        ASSERT_NE(edit, nullptr) << field;
        edit->setText(text);
        emit edit->textEdited(text);
    }
    // True only when the editor closes with Ok. The scripted user is passed in to answer any
    // question asked on the way.
    bool pressOk()
    {
        return form->editor().pressOk(user) == DocumentEditor::Close::Ok;
    }
    qv::ClientDataSet &doc() { return form->editor().document(); }

    std::unique_ptr<qv::RecordForm> form;
    RecordingNavigator nav;
    // The folder is built with the navigator's address, so nav must be declared before it.
    FakeFolder folder{&nav};
    ScriptedDialogs user;
    QByteArray stored;
};

class RefBooks : public ::testing::Test
{
};

} // namespace

// Runs the same four commands on each book in turn. Edit: get, then the edit save. Copy: get, then
// a save with a null key, with 77 coming back. Delete: only the drop, with no get. New: OK on an
// untouched record sends nothing and reports cancelled.
TEST_F(RefBooks, EditCopyDeleteStatementsOfEachBook)
{
    for (const Book &b : books()) {
        SCOPED_TRACE(b.what);
        Bench bench(b.make(), b.sample);
        EXPECT_EQ(bench.form->window()->windowTitle(), u(b.caption));
        bench.selectKey(b.sample[0]);

        // The script acts as the user while the form is open during the run below, and its result
        // is what the dialog returns.
        bench.user.script = [&] {
            bench.type(b.editedField, u("Новое"));
            return bench.pressOk();
        };
        const char *res = nullptr;
        EXPECT_EQ(bench.run(cmdDocEdit, &res), resChanged);
        EXPECT_EQ(bench.nav.statements, (QStringList{u(b.get), u(b.editSave)}));
        // The returned packet must name the edited record's own key, here the sample's first
        // value.
        EXPECT_EQ(keysOf(res, bench.form->editor().keyField().toUtf8().constData()), QList<int>{b.sample[0].toInt()});

        bench.nav.statements.clear();
        bench.user.script = [&] { return bench.pressOk(); };
        EXPECT_EQ(bench.run(cmdDocCopy, &res), resChanged);
        EXPECT_EQ(bench.nav.statements, (QStringList{u(b.get), u(b.copySave)}));
        // 77 is the key that the fake save reply hands out.
        EXPECT_EQ(keysOf(res, bench.form->editor().keyField().toUtf8().constData()), QList<int>{77});

        bench.nav.statements.clear();
        EXPECT_EQ(bench.run(cmdDocDelete, &res), resDeleted);
        EXPECT_EQ(bench.nav.statements, QStringList{u(b.drop)});
        // A delete reports the key it removed, taken from the folder selection.
        EXPECT_EQ(keysOf(res, bench.form->editor().keyField().toUtf8().constData()), QList<int>{b.sample[0].toInt()});

        bench.nav.statements.clear();
        bench.user.script = [&] { return bench.pressOk(); };
        EXPECT_EQ(bench.run(cmdDocNew), resCancelled);
        EXPECT_TRUE(bench.nav.statements.isEmpty());
    }
}

// For each book, opens a new record with no stored row. Where the form has archive_sign, it must
// already hold 'N' before anything is saved, with the box unchecked and labelled "архив", and the
// insert must send it.
TEST_F(RefBooks, ArchiveSignFromTheMomentOfInsert)
{
    const struct
    {
        const char *what;
        int book;
        bool hasArchive;
    } cases[] = {{"cargo groups", 0, true}, {"cargoes", 1, true},       {"packings", 2, true},
                 {"districts", 3, false},   {"warehouses", 4, false},   {"storage areas", 5, true},
                 {"loading places", 6, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Book &b = books()[c.book];
        Bench bench(b.make());
        bench.user.script = [&] {
            bench.type(b.editedField, u("Новое"));
            const int f = bench.doc().fieldIndex(u"archive_sign");
            // Districts, warehouses and loading places have no archive_sign field, so fieldIndex
            // returns a negative number for them.
            EXPECT_EQ(f >= 0, c.hasArchive);
            if (f >= 0) {
                EXPECT_EQ(bench.doc().value(f).toString(), u("N"));
                auto *box = bench.form->window()->findChild<QCheckBox *>(u("archive_sign"));
                EXPECT_TRUE(box && !box->isChecked() && box->text() == u("архив"));
            }
            return bench.pressOk();
        };
        EXPECT_EQ(bench.run(cmdDocNew), resChanged);
        ASSERT_EQ(bench.nav.statements.size(), 1);
        const QString key = bench.form->editor().keyField();
        // A new record is saved with its key as null, and the key from the reply is then written
        // into the document.
        EXPECT_TRUE(bench.nav.statements[0].contains(u("@") + key + u("=null")));
        EXPECT_EQ(bench.nav.statements[0].contains(u("@archive_sign='N'")), c.hasArchive);
        EXPECT_EQ(bench.doc().value(key).toInt(), 77);
    }
}

// A new cargo with only the short name typed: every other parameter goes out as null and
// archive_sign as 'N'. Both cargo_id and cargoJoin_code come back as 77 from the cargo-specific
// reply.
TEST_F(RefBooks, NewCargoGetsKeyAndJoinCodeBack)
{
    Bench bench(std::make_unique<TfRefCargo>());
    bench.user.script = [&] {
        bench.type("cargo_rshort", u("Руда"));
        return bench.pressOk();
    };
    const char *res = nullptr;
    EXPECT_EQ(bench.run(cmdDocNew, &res), resChanged);
    EXPECT_EQ(bench.nav.statements,
              QStringList{u("exec frwd.dbo.refCargo_save @cargo_id=null, @cargoJoin_code=null, @cargoGroupp_code=null, "
                            "@cargo_rshort='Руда', @cargo_eshort=null, @cargo_rname=null, @cargo_ename=null, "
                            "@cargo_nativeCode=null, @archive_sign='N'")});
    EXPECT_EQ(bench.doc().value(u"cargo_id").toInt(), 77);
    EXPECT_EQ(bench.doc().value(u"cargoJoin_code").toInt(), 77);
    qv::ClientDataSet keys;
    ASSERT_TRUE(keys.loadPacket(QByteArray(res)));
    // The key column of the result packet is typed Float, not Integer.
    EXPECT_EQ(keys.field(0).type, qv::FieldType::Float);
}

// For each picker: which entity and filter it asks for, what the reply fills into the document,
// and what the edits show. Only mapped columns are copied. For example, the cargo group reply's
// short name "Ген" leaves cargoGroupp_rshort at "Нав", and the warehouse reply's region_id 16
// leaves region_code at 6.
TEST_F(RefBooks, PickerMappings)
{
    const struct
    {
        const char *what;
        int book;
        const char *picker;
        TGUID entity;
        const char *filter;
        QList<qv::Field> replyFields;
        std::vector<QVariant> reply;
        QStringList docFields;       // fields the reply fills
        std::vector<QVariant> filled; // their values after the pick
        QList<QPair<const char *, const char *>> shown; // edits of the window and the text they show then
    } cases[] = {
        {"cargo group", 1, "dbeCargoGroupp", DocID_CargoGroups, "",
         {intField("cargoGroupp_id"), textField("cargoGroupp_rname", 255), textField("cargoGroupp_rshort", 32)},
         {12, u("Генеральные"), u("Ген")},
         {u("cargoGroupp_code"), u("cargoGroupp_rname"), u("cargoGroupp_rshort")},
         {12, u("Генеральные"), u("Нав")},
         {{"dbeCargoGroupp", "Генеральные"}}},
        {"stevedore", 3, "edPartners", DocID_Partners, "stevedore_role = 1",
         {intField("partner_id"), textField("partner_rname", 100), textField("partner_rsname", 25)},
         {20, u("АО Порт"), u("Порт")},
         {u("regionOwner_code"), u("partner_rname"), u("partner_rsname")},
         {20, u("АО Порт"), u("Порт")},
         {{"edPartners", "АО Порт"}}},
        {"district of a warehouse", 4, "edRegion", DocID_Regions, "",
         {intField("region_id"), textField("region_sname", 7), textField("region_name", 30), intField("regionOwner_code"),
          textField("partner_rname", 100), textField("partner_rsname", 25)},
         {16, u("Р2"), u("Район 2"), 21, u("АО Порт"), u("Порт")},
         {u("region_code"), u("region_sname"), u("region_name"), u("regionOwner_code"), u("partner_rname"),
          u("partner_rsname")},
         {16, u("Р2"), u("Район 2"), 21, u("АО Порт"), u("Порт")},
         {{"edRegion", "Район 2"}, {"partner_rname", "АО Порт"}}},
        {"warehouse of a storage area", 5, "dbeStorage", DocID_Storages, "",
         {intField("storage_id"), textField("storage_sname", 7), textField("region_sname", 7), intField("region_id")},
         {17, u("С2"), u("Р2"), 16},
         {u("storage_code"), u("storage_sname"), u("region_sname"), u("region_code")},
         {17, u("С2"), u("Р2"), 6},
         {{"dbeStorage", "С2"}, {"region_sname", "Р2"}}},
        {"country", 6, "edCountry", DocID_Countries, "",
         {textField("country_a2id", 2), textField("country_rname", 100), textField("country_ename", 100)},
         {u("CN"), u("Китай"), u("China")},
         {u("country_a2code"), u("country_rname"), u("country_ename")},
         {u("CN"), u("Китай"), u("China")},
         {{"edCountry", "Китай"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Book &b = books()[c.book];
        Bench bench(b.make(), b.sample);
        bench.selectKey(b.sample[0]);
        // Each pick request is answered with this one-row packet.
        bench.nav.pickPacket = packet(c.replyFields, {c.reply});
        const qv::ClientDataSet &doc = bench.doc();
        // opensOn names the document field whose current value the picker is opened on.
        const qv::PickerSpec &picker = bench.form->picker(u(c.picker));
        QVariant before;
        bench.user.script = [&]() -> bool {
            // Read before the click, so the request can be checked against the value as it was
            // before the pick.
            before = doc.value(picker.opensOn);
            // the picker's button, as the user presses it
            auto *button = bench.form->window()->findChild<QAbstractButton *>(u(c.picker) + u("Button"));
            EXPECT_NE(button, nullptr);
            if (button)
                button->click();
            for (int i = 0; i < c.docFields.size(); ++i)
                EXPECT_EQ(doc.value(c.docFields[i]).toString(), c.filled[i].toString()) << c.docFields[i].toStdString();
            for (const auto &[name, text] : c.shown) {
                auto *edit = bench.form->window()->findChild<QLineEdit *>(u(name));
                EXPECT_TRUE(edit && edit->text() == u(text)) << name;
            }
            return bench.pressOk();
        };
        EXPECT_EQ(bench.run(cmdDocEdit), resChanged);
        // Exactly one pick request per case; its unused parts must be empty, and the caller must
        // be the form itself seen through IQvExtention.
        ASSERT_EQ(bench.nav.picks.size(), 1);
        const auto &p = bench.nav.picks[0];
        EXPECT_EQ(p.entity, c.entity);
        EXPECT_EQ(p.filter, u(c.filter));
        EXPECT_TRUE(p.filterCaption.isEmpty() && p.condition.isEmpty() && p.description.isEmpty()
                    && p.keyFields.isEmpty());
        EXPECT_EQ(p.commands, 0x7FFFFFFD);
        EXPECT_EQ(p.caller, static_cast<IQvExtention *>(bench.form.get()));
        EXPECT_EQ(p.keyValue.toString(), before.toString()); // opens on the current value
        // the read-only edit shows the picked text
        auto *shown = bench.form->window()->findChild<QLineEdit *>(u(c.picker));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isReadOnly());
    }
}

// A warehouse copy keeps region_code 6 and the name "Склад 1" in the document, yet the district
// edit starts out empty.
TEST_F(RefBooks, WarehouseCopyKeepsDistrictCodeAndShowsNoDistrict)
{
    const Book &b = books()[4];
    Bench bench(b.make(), b.sample);
    bench.selectKey(7);
    bench.user.script = [&] {
        EXPECT_EQ(bench.doc().value(u"region_code").toInt(), 6);
        EXPECT_EQ(bench.doc().value(u"storage_name").toString(), u("Склад 1"));
        EXPECT_EQ(bench.form->window()->findChild<QLineEdit *>(u("edRegion"))->text(), QString());
        return bench.pressOk();
    };
    const char *res = nullptr;
    EXPECT_EQ(bench.run(cmdDocCopy, &res), resChanged);
    EXPECT_EQ(keysOf(res, "storage_id"), QList<int>{77});
}

// A district copy keeps the stevedore (code 10, shown by name) but blanks the short name.
// Cancelling asks the unsaved-changes question once. The scripted answer true lets the form close,
// and the run reports cancelled.
TEST_F(RefBooks, DistrictCopyKeepsTheStevedore)
{
    const Book &b = books()[3];
    Bench bench(b.make(), b.sample);
    bench.selectKey(6);
    bench.user.answers = {true};
    bench.user.script = [&] {
        EXPECT_EQ(bench.doc().value(u"regionOwner_code").toInt(), 10);
        EXPECT_EQ(bench.form->window()->findChild<QLineEdit *>(u("edPartners"))->text(), u("ООО Стивидор"));
        EXPECT_EQ(bench.form->window()->findChild<QLineEdit *>(u("region_sname"))->text(), QString());
        return bench.form->editor().pressCancel(bench.user) == DocumentEditor::Close::Ok;
    };
    EXPECT_EQ(bench.run(cmdDocCopy), resCancelled);
    EXPECT_EQ(bench.user.questions, QStringList{qv::kUnsavedQuestion});
}

// Each list shows one text but stores a short code at the same index; for example, index 2 of
// covered shows "РЕФРЕЖЕРАТОР" and stores "РЕФ".
TEST_F(RefBooks, CodedValuesOfTheLists)
{
    TfStPlace place;
    auto *covered = place.window()->findChild<QComboBox *>(u("covered"));
    ASSERT_NE(covered, nullptr);
    const QStringList shown = {u("ОТКРЫТАЯ"), u("ЗАКРЫТАЯ"), u("РЕФРЕЖЕРАТОР"), u("НЕ УКАЗАН")};
    const QStringList stored = {u("ОТК"), u("ЗАК"), u("РЕФ"), u("НЕТ")};
    ASSERT_EQ(covered->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(covered->itemText(i), shown[i]);
        EXPECT_EQ(covered->itemData(i).toString(), stored[i]);
    }
    TfDockPlace dock;
    auto *type = dock.window()->findChild<QComboBox *>(u("dockPlace_type"));
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->count(), 2);
    EXPECT_EQ(type->itemText(0), u("Ж/Д станция"));
    EXPECT_EQ(type->itemData(0).toString(), u("ЖДС"));
    EXPECT_EQ(type->itemText(1), u("морской порт"));
    EXPECT_EQ(type->itemData(1).toString(), u("М/П"));

    // choosing a type writes its stored value
    Bench bench(std::make_unique<TfStPlace>());
    bench.user.script = [&] {
        auto *box = bench.form->window()->findChild<QComboBox *>(u("covered"));
        // setCurrentIndex does not emit activated, so the signal is raised by hand, as a user's
        // choice would raise it.
        box->setCurrentIndex(2);
        emit box->activated(2);
        bench.type("splace_name", u("П9"));
        return bench.pressOk();
    };
    EXPECT_EQ(bench.run(cmdDocNew), resChanged);
    EXPECT_EQ(bench.nav.statements,
              QStringList{u("exec frwd.dbo.refStoragePlace_save @splace_id=null, @storage_code=null, @splace_name='П9', "
                            "@covered='РЕФ', @splace_remark=null, @archive_sign='N'")});
}

// The district edit's background is the per-channel integer mean of a plain edit's Button and Base
// colours; for example, 240 and 255 give 247. It is also read-only and cannot take focus.
TEST_F(RefBooks, StoragePlaceDistrictEditIsTinted)
{
    TfStPlace place;
    QLineEdit *region = place.regionEdit();
    ASSERT_NE(region, nullptr);
    const QPalette plain = QLineEdit().palette();
    const QColor face = plain.color(QPalette::Button), window = plain.color(QPalette::Base);
    const QColor tint = region->palette().color(QPalette::Base);
    EXPECT_EQ(tint.red(), (face.red() + window.red()) / 2);
    EXPECT_EQ(tint.green(), (face.green() + window.green()) / 2);
    EXPECT_EQ(tint.blue(), (face.blue() + window.blue()) / 2);
    EXPECT_TRUE(region->isReadOnly());
    EXPECT_EQ(region->focusPolicy(), Qt::NoFocus);
}

// Button captions exist as soon as the form is constructed, and the handle stays 0 until a window
// is shown.
TEST_F(RefBooks, ButtonsAndHandleBeforeTheWindowExists)
{
    TfRefPacket form;
    EXPECT_EQ(form.btnOk()->text(), u("Ок"));
    EXPECT_EQ(form.btnApply()->text(), u("Применить"));
    EXPECT_EQ(form.btnCancel()->text(), u("Отмена"));
    EXPECT_EQ(form.GetHandle(), QvHandle(0));
}
