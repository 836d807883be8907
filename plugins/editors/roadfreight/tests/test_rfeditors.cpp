// The partner card and the contract editor without a window: the statements
// they send, the role bits, copies, rollbacks and drop answers.
#include "fakehost.h"
#include "rfeditors.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace {

// Runs PartnerEditor and AgreementEditor with no window, through a scripted user and a navigator
// that records each statement it is sent. Each test sets what the folder has selected, answers
// statements by matching procedure names in their text, runs one command and then compares the
// exact statements and the result code. The partner tests cover the defaults of a new record, role
// bits packed on post, copying and the positional drop. The contract tests cover line saves inside
// a transaction, the rollback after a failed line, copies that keep one line, a line deleted
// before saving, the status and the drop.
QString u(const char *t) { return QString::fromUtf8(t); }

struct PartnerFixture : ::testing::Test
{
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    ScriptedForm<PartnerEditor> form;
    qv::ClientDataSet &doc() { return form.editor.document(); }
    // One partner row: the key, the roles, a Russian name and the archive sign "Y".
    QByteArray partnerRow(int id, int roles)
    {
        return packet({intField("partner_id"), intField("partner_roles"), textField("partner_rname", 100),
                       textField("partner_archiveSign", 1)},
                      {{id, roles, u("ООО Ромашка"), u("Y")}});
    }
};

TEST_F(PartnerFixture, NewPartnerSendsDefaultsAndNulls)
{
    // Every statement is answered as a save that returns key 41.
    nav.answer = [](const QString &) { return Answer{true, saveReply("partner_id", 41)}; };
    form.user.script = [&] {
        doc().edit();
        doc().setValue(u("partner_rname"), u("Новый"));
        return form.editor.pressOk(form.user) == qv::DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    EXPECT_EQ(form.run(&folder, cmdDocNew, &res), resChanged);
    ASSERT_EQ(nav.statements.size(), 1);
    // The save is the only statement; each parameter the user left empty goes out as null, the
    // afterInsert defaults fill the roles and the archive sign, and partner_1Cid is absent.
    EXPECT_EQ(nav.statements[0],
              u("exec frwd.dbo.refPartner_save @partner_id=null, @partner_roles=0, @partner_archiveSign='N', "
                "@holding_code=null, @partner_ITN=null, @partner_cstmDeptName=null, @partner_cstmDeptCode=null, "
                "@partner_cstmStrgName=null, @partner_rname='Новый', @partner_raddress=null, @partner_rsname=null, "
                "@partner_rsaddress=null, @partner_ename=null, @partner_eaddress=null, @partner_esname=null, "
                "@partner_esaddress=null"));
    // The new key from the save reply is the changed key passed back in res.
    EXPECT_EQ(keysOf(res, "partner_id"), QList<int>{41});
}

TEST_F(PartnerFixture, RolesPackedOnPost)
{
    struct Case
    {
        int loaded;
        QList<partner_roles::Role> ticked;
        const char *sent;
    };
    // Each case gives the loaded roles, the roles ticked and the fragment expected in the save: 0
    // with Agent 32 and ShipOwner 64 sends 96, and 130 keeps only Shipper 2.
    const Case cases[] = {
        {0, {partner_roles::Agent, partner_roles::ShipOwner}, "@partner_roles=96"},
        {130, {}, "@partner_roles=2"}, // bits beyond the seven roles do not survive
        {127, {}, "@partner_roles=127"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.loaded);
        nav.statements.clear();
        folder.select(partnerRow(7, c.loaded));
        // The load returns the same row again; any other statement is taken as the save.
        nav.answer = [&](const QString &sql) {
            if (sql.contains(u("_get")))
                return Answer{true, partnerRow(7, c.loaded)};
            return Answer{true, saveReply("partner_id", 7)};
        };
        form.user.script = [&] {
            // Before any change, icf_shipper shows bit 2 of the loaded roles.
            EXPECT_EQ(doc().value(u("icf_shipper")).toInt(), (c.loaded & 2) ? 1 : 0);
            for (auto r : c.ticked)
                form.editor.setRole(r, true);
            doc().edit();
            // partner_1Cid is edited, yet the save below must not carry it.
            doc().setValue(u("partner_1Cid"), u("X1"));
            return form.editor.pressOk(form.user) == qv::DocumentEditor::Close::Ok;
        };
        EXPECT_EQ(form.run(&folder, cmdDocEdit), resChanged);
        // Exactly two statements: the load, then the save.
        ASSERT_EQ(nav.statements.size(), 2);
        EXPECT_EQ(nav.statements[0], u("exec frwd.dbo.refPartner_get @partner_id = 7"));
        EXPECT_TRUE(nav.statements[1].contains(u(c.sent))) << nav.statements[1].toStdString();
        EXPECT_FALSE(nav.statements[1].contains(u("1Cid")));
    }
}

TEST_F(PartnerFixture, CopyKeepsEverythingButTheKey)
{
    folder.select(partnerRow(7, 6));
    nav.answer = [&](const QString &sql) {
        return sql.contains(u("_get")) ? Answer{true, partnerRow(7, 6)} : Answer{true, saveReply("partner_id", 8)};
    };
    form.user.script = [&] { return form.editor.pressOk(form.user) == qv::DocumentEditor::Close::Ok; };
    const char *res = nullptr;
    EXPECT_EQ(form.run(&folder, cmdDocCopy, &res), resChanged);
    ASSERT_EQ(nav.statements.size(), 2);
    // The copy is saved with a null key, keeping roles 6 and the archive sign 'Y' of its source
    // instead of the new-record defaults.
    EXPECT_TRUE(nav.statements[1].startsWith(u("exec frwd.dbo.refPartner_save @partner_id=null, @partner_roles=6, "
                                               "@partner_archiveSign='Y'")));
    EXPECT_EQ(keysOf(res, "partner_id"), QList<int>{8});
}

TEST_F(PartnerFixture, DropIsPositionalAndAnyNonZeroAnswerCounts)
{
    // Each drop reply is paired with its result: 5 and 1 delete the partner, 0 cancels.
    const std::pair<int, int> cases[] = {{5, resDeleted}, {1, resDeleted}, {0, resCancelled}};
    for (auto [answer, code] : cases) {
        nav.statements.clear();
        folder.select(partnerRow(7, 0) + QByteArray()); // one row
        nav.answer = [answer](const QString &) { return Answer{true, dropReply(answer)}; };
        EXPECT_EQ(form.run(&folder, cmdDocDelete), code) << answer;
        // The key 7 goes out bare after the procedure name.
        EXPECT_EQ(nav.statements, QStringList{u("exec frwd.dbo.refPartner_drop 7")});
    }
}

// ---------------------------------------------------------------- contracts

QByteArray header(int id)
{
    // Contract 1 with status 4, a number and client 3.
    return packet({intField("agreement_id"), intField("agrStatus"), textField("agrNumber"), intField("client_code"),
                   textField("client_rname", 100)},
                  {{id, 4, u("15/2026"), 3, u("Уголь")}});
}
QByteArray lines(int agreement, int count)
{
    std::vector<std::vector<QVariant>> rows;
    // Line i has key i, service 1 and amount 100 * i; a count of 0 gives a packet with no rows.
    for (int i = 1; i <= count; ++i)
        rows.push_back({i, agreement, 1, u("Перевалка"), 100 * i});
    return packet({intField("agrService_id"), intField("agreement_code"), intField("service_code"),
                   textField("service_rname", 255), intField("serviceAmount")},
                  rows);
}

struct AgreementFixture : ::testing::Test
{
    RecordingNavigator nav;
    FakeFolder folder{&nav};
    ScriptedForm<AgreementEditor> form;
    qv::ClientDataSet &doc() { return form.editor.document(); }
    qv::ClientDataSet &items() { return form.editor.items(); }
    // Replies by procedure; the line saves answer lineResult.
    int lineResult = 1;
    // Each line save answers a new key, counting up from 50.
    int nextLine = 50;
    void serve(int count)
    {
        // Replies by procedure name: the contract save answers key 9, the contract drop answers 2,
        // and any other statement gets an empty Answer.
        nav.answer = [this, count](const QString &sql) {
            if (sql.contains(u("cmrAgreement_get")))
                return Answer{true, header(1)};
            if (sql.contains(u("cmrAgrService_list")))
                return Answer{true, lines(1, count)};
            if (sql.contains(u("cmrAgreement_save")))
                return Answer{true, saveReply("agreement_id", 9)};
            if (sql.contains(u("cmrAgrService_save")))
                return Answer{true, packet({intField("result"), intField("agrService_id")}, {{lineResult, nextLine++}})};
            if (sql.contains(u("cmrAgrService_drop")))
                return Answer{true, saveReply("agrService_id", 1)};
            if (sql.contains(u("cmrAgreement_drop")))
                return Answer{true, dropReply(2)};
            return Answer{};
        };
    }
};

TEST_F(AgreementFixture, AmountEditSendsOneLineInATransaction)
{
    folder.select(header(1));
    serve(2);
    form.user.script = [&] {
        items().first();
        items().edit();
        items().setValue(u("serviceAmount"), 7);
        return form.editor.pressOk(form.user) == qv::DocumentEditor::Close::Ok;
    };
    const char *res = nullptr;
    EXPECT_EQ(form.run(&folder, cmdDocEdit, &res), resChanged);
    // Both sides are joined into one string, so a mismatch prints the whole sequence.
    EXPECT_EQ(nav.statements.join(u("\n")).toStdString(),
              (QStringList{u("exec frwd.dbo.cmrAgreement_get @agreement_id =1"),
                           u("exec frwd.dbo.cmrAgrService_list @agreement_code =1"), u("begin tran"),
                           u("exec frwd.dbo.cmrAgrService_save @agrService_id=1, @agreement_code = 1, @service_code=1, "
                             "@comerCargo_code=null, @serviceAmount=7.000, @agrService_rem=null"),
                           u("commit")}).join(u("\n")).toStdString());
    EXPECT_EQ(keysOf(res, "agreement_id"), QList<int>{1});
}

TEST_F(AgreementFixture, NewContractLinesCarryTheNewKeyAndAFailedLineRollsBack)
{
    // Line saves answer 1 in the first pass and 0 in the second, where the first line fails and
    // the whole save rolls back.
    for (int result : {1, 0}) {
        SCOPED_TRACE(result);
        nav.statements.clear();
        lineResult = result;
        serve(0);
        form.user.script = [&] {
            doc().edit();
            doc().setValue(u("agrNumber"), u("1/A"));
            for (int s : {1, 2}) {
                items().append();
                items().setValue(u("service_code"), s);
                items().post();
            }
            // Apply saves without closing; after a rollback the header key is still null, both
            // lines are still there and the editor still has unsaved data, so the user's input is
            // kept.
            const bool saved = form.editor.pressApply(form.user);
            EXPECT_EQ(saved, result != 0);
            if (!saved) {
                EXPECT_TRUE(doc().isNull(doc().fieldIndex(u("agreement_id"))));
                EXPECT_EQ(items().recordCount(), 2);
                EXPECT_TRUE(form.editor.hasUnsavedData());
            }
            return false;
        };
        form.user.answers = {true};
        const int code = form.run(&folder, cmdDocNew);
        // A saved contract gives resChanged; a rolled-back one gives resCancelled.
        EXPECT_EQ(code, result ? resChanged : resCancelled);
        ASSERT_GE(nav.statements.size(), 4);
        EXPECT_EQ(nav.statements[0], u("begin tran"));
        EXPECT_TRUE(nav.statements[1].startsWith(u("exec frwd.dbo.cmrAgreement_save @agreement_id=null, @agrNumber='1/A'")));
        // The first line carries agreement_code = 9, the key that the header save in the same
        // transaction has just answered.
        EXPECT_TRUE(nav.statements[2].contains(u("@agrService_id=null, @agreement_code = 9, @service_code=1")));
        if (result) {
            EXPECT_TRUE(nav.statements[3].contains(u("@agreement_code = 9, @service_code=2")));
            EXPECT_EQ(nav.statements.last(), u("commit"));
        } else {
            EXPECT_EQ(nav.statements.last(), u("rollback"));
        }
    }
}

TEST_F(AgreementFixture, CopyKeepsTheFirstLineOnly)
{
    // The source has three lines; when the script runs only the first is left and the number is
    // cleared.
    folder.select(header(1));
    serve(3);
    form.user.script = [&] {
        EXPECT_EQ(items().recordCount(), 1);
        EXPECT_TRUE(doc().isNull(doc().fieldIndex(u("agrNumber"))));
        return form.editor.pressOk(form.user) == qv::DocumentEditor::Close::Ok;
    };
    EXPECT_EQ(form.run(&folder, cmdDocCopy), resChanged);
    // Six statements: load, line list, begin tran, the header save, one line save and commit.
    ASSERT_EQ(nav.statements.size(), 6);
    EXPECT_TRUE(nav.statements[3].startsWith(u("exec frwd.dbo.cmrAgreement_save @agreement_id=null, @agrNumber=null")));
    EXPECT_TRUE(nav.statements[4].contains(u("@agrService_id=null, @agreement_code = 9, @service_code=1")));
}

// A line appended and removed before any save exists only on the client, so no cmrAgrService_drop
// is sent.
TEST_F(AgreementFixture, UnsavedLineDeletionSendsNoDrop)
{
    folder.select(header(1));
    serve(1);
    form.user.script = [&] {
        items().append();
        items().setValue(u("service_code"), 2);
        items().post();
        items().remove();
        return form.editor.pressOk(form.user) == qv::DocumentEditor::Close::Ok;
    };
    form.run(&folder, cmdDocEdit);
    for (const QString &sql : nav.statements)
        EXPECT_FALSE(sql.contains(u("cmrAgrService_drop"))) << sql.toStdString();
}

TEST_F(AgreementFixture, StatusAndDrop)
{
    // Two contracts selected: the status reports the count, and editing is refused with
    // resBadSelection.
    folder.select(packet({intField("agreement_id")}, {{1}, {2}}));
    const char *res = nullptr;
    EXPECT_EQ(form.run(&folder, cmdGetStatus, &res), resOk);
    EXPECT_EQ(form.status().Commands, cmdDocNew | 0xA0);
    EXPECT_STREQ(form.status().InfoHtml, "<p><b>выбранно элементов: 2</b></p><p></p>");
    EXPECT_EQ(form.run(&folder, cmdDocEdit), resBadSelection);
    serve(0);
    EXPECT_EQ(form.run(&folder, cmdDocDelete), resCancelled); // the answer 2 is no success
    // The drop is sent for the first selected key, 1, and its reply 2 leaves the result
    // resCancelled.
    EXPECT_EQ(nav.statements.last(), u("exec frwd.dbo.cmrAgreement_drop @agreement_id =1"));
}

} // namespace
