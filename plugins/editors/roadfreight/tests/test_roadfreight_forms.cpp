// The four windows where a control decides something: captions, the partner's
// role boxes, the contract's status list, what the pickers show after a pick,
// and the contract's grid of service lines.
#include "fakehost.h"
#include "rfforms.h"
#include "qv/datasetmodel.h"
#include "uDocID.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

using namespace qvtest;
using qv::DocumentEditor;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// One form over a fake host whose navigator answers from a table of procedures.
template <class Form>
struct Bench
{
    Bench()
    {
        form.setDialogs(&user);
        nav.answer = [this](const QString &sql) -> Answer {
            for (const auto &[proc, reply] : replies)
                if (sql.contains(proc))
                    return {true, reply};
            return {};
        };
    }
    int run(int cmd)
    {
        const char *r = nullptr;
        return form.Execute(cmd, 0, 0, &folder, r);
    }
    template <class W>
    W *child(const char *name)
    {
        W *w = form.window()->template findChild<W *>(u(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char *button)
    {
        if (auto *b = child<QAbstractButton>(button))
            b->click();
    }
    bool pressOk() { return form.docEditor().pressOk(user) == DocumentEditor::Close::Ok; }
    // The statement that called this procedure; empty when none did.
    QString sent(const char *proc) const
    {
        for (const QString &sql : nav.statements)
            if (sql.contains(u(proc)))
                return sql;
        return {};
    }

    Form form;
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    ScriptedDialogs user;
    std::vector<std::pair<QString, QByteArray>> replies;
};

QByteArray partnerRow(int roles)
{
    return packet({intField("partner_id"), intField("partner_roles"), textField("partner_archiveSign", 1),
                   textField("partner_rname", 100), textField("partner_1Cid", 20), intField("holding_code"),
                   textField("holding_rname", 100)},
                  {{7, roles, u("N"), u("ООО Ромашка"), u("00-000417"), 2, u("АО Порт")}});
}

QByteArray contractRow()
{
    return packet({intField("agreement_id"), intField("agrStatus"), textField("agrNumber"),
                   qv::Field(u("agrStartDate"), qv::FieldType::DateTime), intField("client_code"),
                   textField("client_rname", 100), intField("executor_code"), textField("executor_rname", 100)},
                  {{1, 4, u("15/2026"), QDateTime(QDate(2026, 1, 15), QTime(0, 0)), 3, u("Уголь-Экспорт"), 2,
                    u("Восточный порт")}});
}

QByteArray contractLines()
{
    return packet({intField("agrService_id"), intField("agreement_code"),
                   qv::Field(u("serviceAmount"), qv::FieldType::BCD, 3, 12), intField("service_code"),
                   textField("service_rname", 255), intField("comerCargo_code"), textField("comerCargo_name", 32),
                   textField("comerCargo_nativeCode"), textField("agrService_rem", 255)},
                  {{11, 1, 120000.5, 1, u("Перевалка груза"), 1, u("Уголь"), u("2701"), QVariant()},
                   {12, 1, 30000, 2, u("Хранение груза"), 1, u("Уголь"), u("2701"), u("не более 30 суток")}});
}

struct PartnerBench : Bench<TfRefClient>
{
    PartnerBench()
    {
        replies = {{u("refPartner_get"), partnerRow(130)}, {u("refPartner_save"), saveReply("partner_id", 7)}};
        folder.select(packet({intField("partner_id")}, {{7}}));
    }
};

struct ContractBench : Bench<TfAgreement>
{
    ContractBench()
    {
        replies = {{u("cmrAgreement_get"), contractRow()},
                   {u("cmrAgrService_list"), contractLines()},
                   {u("cmrAgreement_save"), saveReply("agreement_id", 9)},
                   {u("cmrAgrService_save"), saveReply("agrService_id", 50)},
                   {u("cmrAgrService_drop"), saveReply("agrService_id", 1)}};
        folder.select(packet({intField("agreement_id")}, {{1}}));
    }
    qv::DataGrid *grid() { return form.servicesGrid(); }
    QString cell(int row, const char *field) { return grid()->model()->cellText(row, grid()->columnIndex(u(field))); }
};

} // namespace

TEST(RoadfreightForms, Captions)
{
    TfRefClient partner;
    TfRefCmrCargo cargo;
    TfRefCmrService service;
    TfAgreement contract;
    const std::pair<qv::EditorForm *, const char *> cases[] = {
        {&partner, "Карточка клиента"}, {&cargo, "Договорные грузы"}, {&service, "Справочник услуг"}, {&contract, "Договор"}};
    for (const auto &[form, caption] : cases) {
        EXPECT_EQ(form->window()->windowTitle(), u(caption));
        EXPECT_EQ(form->btnOk()->text(), u("Ок"));
        EXPECT_EQ(form->btnApply()->text(), u("Применить"));
        EXPECT_EQ(form->btnCancel()->text(), u("Отмена"));
    }
    for (const auto &role : partner_roles::kRoles) {
        QCheckBox *box = partner.roleBox(role.bit);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), u(role.caption));
        EXPECT_EQ(box->objectName(), u(role.flagField));
    }
}

// The loaded mask is 130. Clicking the agent, ship-owner and shipper boxes flips each one, so the
// shipper's box goes from ticked to clear.
TEST(RoadfreightForms, RoleBoxesShowTheSevenBitsAndWriteThemBack)
{
    PartnerBench b;
    b.user.script = [&] {
        // 130 = 128 + 2: only the shipper's box is ticked
        for (const auto &role : partner_roles::kRoles)
            EXPECT_EQ(b.form.roleBox(role.bit)->isChecked(), role.bit == partner_roles::Shipper) << role.flagField;
        b.click("icf_agent");
        b.click("icf_shipOwner");
        b.click("icf_shipper");
        EXPECT_TRUE(b.form.roleBox(partner_roles::Agent)->isChecked());
        EXPECT_FALSE(b.form.roleBox(partner_roles::Shipper)->isChecked());
        // Besides the mask, each box writes 0 or 1 into the document field named after its flag.
        EXPECT_EQ(b.form.editor().document().value(u"icf_agent").toInt(), 1);
        return b.pressOk();
    };
    EXPECT_EQ(b.run(cmdDocEdit), resChanged);
    // 96 holds the bits of the two newly ticked boxes and not the shipper's. The 128 from the
    // loaded 130 is not one of the boxes and is absent from the saved mask. The trailing comma
    // stops a longer number such as 960 from matching.
    EXPECT_TRUE(b.sent("refPartner_save").contains(u("@partner_roles=96,"))) << b.sent("refPartner_save").toStdString();
}

// A new partner opens with every role box and the archive box clear, even though the bench's get
// reply carries roles.
TEST(RoadfreightForms, ANewPartnerTakesATickAsItsFirstEdit)
{
    PartnerBench b;
    b.user.script = [&] {
        for (const auto &role : partner_roles::kRoles)
            EXPECT_FALSE(b.form.roleBox(role.bit)->isChecked());
        b.click("icf_stevedore");
        EXPECT_TRUE(b.form.roleBox(partner_roles::Stevedore)->isChecked());
        auto *archive = b.child<QCheckBox>("partner_archiveSign");
        EXPECT_EQ(archive->text(), u("архив"));
        EXPECT_FALSE(archive->isChecked());
        auto *name = b.child<QLineEdit>("partner_rname");
        name->setText(u("Новый"));
        // QLineEdit::setText does not emit textEdited, so the test emits it by hand to count as a
        // user edit of the name.
        emit name->textEdited(name->text());
        return b.pressOk();
    };
    EXPECT_EQ(b.run(cmdDocNew), resChanged);
    const QString save = b.sent("refPartner_save");
    // The stevedore tick alone gives mask 1, and the unticked archive box saves as 'N'.
    EXPECT_TRUE(save.contains(u("@partner_roles=1, @partner_archiveSign='N'"))) << save.toStdString();
}

TEST(RoadfreightForms, AccountingCodeIsShownButNotEditable)
{
    PartnerBench b;
    b.user.script = [&] {
        auto *code = b.child<QLineEdit>("partner_1Cid");
        EXPECT_EQ(code->text(), u("00-000417"));
        EXPECT_TRUE(code->isReadOnly());
        // an address typed into the multi-line box is kept
        auto *address = b.child<QPlainTextEdit>("partner_raddress");
        // No edit signal is emitted here, yet the typed text, newline included, must still reach
        // the save statement.
        address->setPlainText(u("г. Находка,\nул. Портовая, 1"));
        return b.pressOk();
    };
    EXPECT_EQ(b.run(cmdDocEdit), resChanged);
    const QString save = b.sent("refPartner_save");
    EXPECT_TRUE(save.contains(u("@partner_raddress='г. Находка,\nул. Портовая, 1'"))) << save.toStdString();
    // The accounting code is shown from the loaded row but never sent back in the save.
    EXPECT_FALSE(save.contains(u("1Cid")));
}

TEST(RoadfreightForms, HoldingPickerShowsThePickedHolding)
{
    PartnerBench b;
    b.nav.pickPacket = packet({intField("partner_id"), textField("partner_rname", 100), textField("partner_rsname", 25),
                               textField("partner_ename", 100), textField("partner_esname", 25)},
                              {{4, u("Korea Trading Co"), u("KTC"), u("Korea Trading Co Ltd"), u("KTC-E")}});
    // Before the pick, the edit shows holding_rname from the loaded row. After it, the edit shows
    // the picked partner_rname.
    b.user.script = [&] {
        EXPECT_EQ(b.child<QLineEdit>("dbeHolding")->text(), u("АО Порт"));
        b.click("dbeHoldingButton");
        EXPECT_EQ(b.child<QLineEdit>("dbeHolding")->text(), u("Korea Trading Co"));
        EXPECT_TRUE(b.child<QLineEdit>("dbeHolding")->isReadOnly());
        const qv::ClientDataSet &doc = b.form.editor().document();
        // Each picked partner_* name lands in the matching holding_* document field, and the
        // picked partner_id becomes holding_code.
        EXPECT_EQ(doc.value(u"holding_code").toInt(), 4);
        EXPECT_EQ(doc.value(u"holding_rsname").toString(), u("KTC"));
        EXPECT_EQ(doc.value(u"holding_ename").toString(), u("Korea Trading Co Ltd"));
        EXPECT_EQ(doc.value(u"holding_esname").toString(), u("KTC-E"));
        return b.pressOk();
    };
    EXPECT_EQ(b.run(cmdDocEdit), resChanged);
    ASSERT_EQ(b.nav.picks.size(), 1);
    EXPECT_EQ(b.nav.picks[0].entity, DocID_Partners.guid);
    // The picker opens on the current holding 2 taken from partnerRow, with an empty filter.
    EXPECT_EQ(b.nav.picks[0].keyValue.toInt(), 2);
    EXPECT_EQ(b.nav.picks[0].commands, 0x7FFFFFFD);
    EXPECT_TRUE(b.nav.picks[0].filter.isEmpty());
    EXPECT_TRUE(b.sent("refPartner_save").contains(u("@holding_code=4,")));
}

// The status list is built when the form is constructed, so it is checked before the command runs.
TEST(RoadfreightForms, StatusListStoresTheValueAndShowsTheCaption)
{
    ContractBench b;
    auto *status = b.child<QComboBox>("cmbStatus");
    ASSERT_NE(status, nullptr);
    const QStringList captions = {u("ЧЕРНОВИК"), u("НА СОГЛАСОВАНИИ"), u("НА ПОДПИСИ"), u("В РАБОТЕ"), u("АРХИВ")};
    // The item data are the stored values 0, 1, 2, 4 and 8, not the indexes. The loaded status 4
    // therefore shows the fourth caption, and index 4 stores 8.
    const QStringList values = {u("0"), u("1"), u("2"), u("4"), u("8")};
    ASSERT_EQ(status->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(status->itemText(i), captions[i]);
        EXPECT_EQ(status->itemData(i).toString(), values[i]);
    }
    b.user.script = [&] {
        EXPECT_EQ(status->currentText(), u("В РАБОТЕ"));
        auto *date = b.child<QLineEdit>("agrStartDate");
        EXPECT_EQ(date->text(), u("15.01.2026"));
        status->setCurrentIndex(4);
        // setCurrentIndex does not emit activated, which Qt raises only on user choice, so the
        // test emits it to make the form store the value.
        emit status->activated(4);
        date->setText(u("01.02.2026"));
        emit date->textEdited(date->text());
        return b.pressOk();
    };
    EXPECT_EQ(b.run(cmdDocEdit), resChanged);
    // The whole statement is compared, which pins the parameter order, the date format 'yyyyMMdd
    // HH:mm' and the absence of the name fields.
    EXPECT_EQ(b.sent("cmrAgreement_save"),
              u("exec frwd.dbo.cmrAgreement_save @agreement_id=1, @agrNumber='15/2026', @agrStartDate='20260201 00:00', "
                "@agrStatus=8, @client_code=3, @executor_code=2"));
}

// Each case runs on a fresh bench so picks and questions do not accumulate across cases.
TEST(RoadfreightForms, ContractPartnerPickersShowThePickedNames)
{
    const struct
    {
        const char *button;
        const char *edit;
        const char *code;
        int opensOn; // the code the picker opens on; 0 for a new contract
        bool isNew;
    } cases[] = {
        {"dbeClientButton", "dbeClient", "client_code", 3, false},
        {"dbeExecutorButton", "dbeExecutor", "executor_code", 2, false},
        {"dbeClientButton", "dbeClient", "client_code", 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.isNew ? " new" : ""));
        ContractBench b;
        b.nav.pickPacket = packet({intField("partner_id"), textField("partner_rname", 100)}, {{4, u("Korea Trading Co")}});
        // This answer is the reply to the unsaved-changes question that pressCancel raises after
        // the pick.
        b.user.answers = {true};
        b.user.script = [&] {
            b.click(c.button);
            EXPECT_EQ(b.child<QLineEdit>(c.edit)->text(), u("Korea Trading Co"));
            EXPECT_TRUE(b.child<QLineEdit>(c.edit)->isReadOnly());
            EXPECT_EQ(b.form.editor().document().value(u(c.code)).toInt(), 4);
            return b.form.editor().pressCancel(b.user) == DocumentEditor::Close::Ok;
        };
        // The command's result is not checked. Only the pick and the question matter here.
        b.run(c.isNew ? cmdDocNew : cmdDocEdit);
        ASSERT_EQ(b.nav.picks.size(), 1);
        EXPECT_EQ(b.nav.picks[0].entity, DocID_Partners.guid);
        EXPECT_EQ(b.nav.picks[0].keyValue.toInt(), c.opensOn);
        // A new contract has no partner yet, so the picker opens on an invalid key. toInt of an
        // invalid QVariant gives 0, matching opensOn.
        EXPECT_EQ(b.nav.picks[0].keyValue.isValid(), c.opensOn != 0);
        EXPECT_EQ(b.user.questions, QStringList{qv::kUnsavedQuestion}); // the pick is an unsaved change
    }
}

// The grid's column setup is checked on a bare form, without running a command.
TEST(RoadfreightForms, ServiceGridColumns)
{
    TfAgreement form;
    qv::DataGrid *grid = form.servicesGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), u("dbgServices"));
    const struct
    {
        const char *field;
        const char *title;
        bool readOnly, button, visible;
    } expected[] = {
        {"service_rname", "наименование услуги", true, true, true},
        {"comerCargo_name", "груз по договору|наименование", true, true, true},
        {"comerCargo_nativeCode", "груз по договору|код", true, false, true},
        {"serviceAmount", "обьем услуги", false, false, true},
        {"agrService_rem", "примечание", false, false, false},
    };
    const qv::GridColumns &cols = grid->columns();
    ASSERT_EQ(cols.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].field);
        EXPECT_EQ(cols[i].fieldName, u(expected[i].field));
        EXPECT_EQ(cols[i].title, u(expected[i].title));
        EXPECT_EQ(cols[i].readOnly, expected[i].readOnly);
        EXPECT_EQ(cols[i].editButton, expected[i].button);
        EXPECT_EQ(cols[i].visible, expected[i].visible);
    }
}

TEST(RoadfreightForms, GridPickersFillTheCurrentLine)
{
    ContractBench b;
    b.user.script = [&] {
        EXPECT_EQ(b.grid()->model()->rowCount(), 2);
        EXPECT_EQ(b.cell(1, "service_rname"), u("Хранение груза"));
        // Picks apply to the grid's current row, so the second line is selected first.
        b.grid()->setCurrentRow(1);

        // a cancelled service pick changes nothing
        b.nav.pickResult = resCancelled;
        emit b.grid()->editButtonClicked(u("service_rname"));
        EXPECT_EQ(b.cell(1, "service_rname"), u("Хранение груза"));

        b.nav.pickResult = resOk;
        b.nav.pickPacket = packet({intField("service_id"), textField("service_rname", 255)}, {{5, u("Зачистка трюмов")}});
        emit b.grid()->editButtonClicked(u("service_rname"));
        EXPECT_EQ(b.cell(1, "service_rname"), u("Зачистка трюмов"));

        // The cargo picker copies comerCargo_rshort into the line's comerCargo_name, and the
        // native code under the same field name.
        b.nav.pickPacket = packet({intField("comerCargo_id"), textField("comerCargo_rshort", 32),
                                   textField("comerCargo_nativeCode")},
                                  {{2, u("Прокат"), u("7208")}});
        emit b.grid()->editButtonClicked(u("comerCargo_name"));
        EXPECT_EQ(b.cell(1, "comerCargo_name"), u("Прокат"));
        EXPECT_EQ(b.cell(1, "comerCargo_nativeCode"), u("7208"));
        EXPECT_EQ(b.cell(0, "comerCargo_name"), u("Уголь")); // the other line is untouched
        return b.pressOk();
    };
    EXPECT_EQ(b.run(cmdDocEdit), resChanged);
    // There are three picks: the cancelled service pick, the accepted one, and the cargo pick.
    ASSERT_EQ(b.nav.picks.size(), 3);
    EXPECT_EQ(b.nav.picks[0].entity, DocID_CmrServices.guid);
    EXPECT_EQ(b.nav.picks[0].keyValue.toInt(), 2); // opens on the line's own service
    EXPECT_EQ(b.nav.picks[2].entity, DocID_CmrCargoes.guid);
    // The cargo picker opens on the line's own cargo 1.
    EXPECT_EQ(b.nav.picks[2].keyValue.toInt(), 1);
    EXPECT_EQ(b.sent("cmrAgrService_save"),
              u("exec frwd.dbo.cmrAgrService_save @agrService_id=12, @agreement_code = 1, @service_code=5, "
                "@comerCargo_code=2, @serviceAmount=30000.000, @agrService_rem='не более 30 суток'"));
}

TEST(RoadfreightForms, GridEditsAmountsAndPicksIntoANewContract)
{
    ContractBench b;
    b.user.script = [&] {
        // a new contract has no line yet: the first pick makes one
        b.nav.pickPacket = packet({intField("service_id"), textField("service_rname", 255)}, {{1, u("Перевалка груза")}});
        emit b.grid()->editButtonClicked(u("service_rname"));
        EXPECT_EQ(b.grid()->model()->rowCount(), 1);
        EXPECT_EQ(b.cell(0, "service_rname"), u("Перевалка груза"));
        qv::DataSetModel *model = b.grid()->model();
        const int amount = b.grid()->columnIndex(u("serviceAmount"));
        const int name = b.grid()->columnIndex(u("service_rname"));
        // The amount cell can be typed into. The service name can change only through its picker.
        EXPECT_TRUE(model->flags(model->index(0, amount)) & Qt::ItemIsEditable);
        EXPECT_FALSE(model->flags(model->index(0, name)) & Qt::ItemIsEditable);
        // The text "12.5" is accepted by the model and later saved as 12.500.
        EXPECT_TRUE(model->setData(model->index(0, amount), u("12.5")));
        auto *number = b.child<QLineEdit>("agrNumber");
        number->setText(u("1/Н"));
        emit number->textEdited(number->text());
        return b.pressOk();
    };
    EXPECT_EQ(b.run(cmdDocNew), resChanged);
    // A new line goes out with a null id, and null for its unset cargo and remark. Its
    // agreement_code 9 comes from the cmrAgreement_save reply, so the contract's save precedes its
    // lines' save.
    EXPECT_EQ(b.sent("cmrAgrService_save"),
              u("exec frwd.dbo.cmrAgrService_save @agrService_id=null, @agreement_code = 9, @service_code=1, "
                "@comerCargo_code=null, @serviceAmount=12.500, @agrService_rem=null"));
}
