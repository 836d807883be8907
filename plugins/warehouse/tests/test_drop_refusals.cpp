// Drops of rows that documents still use, over the embedded database: each is
// refused naming the document that uses the row as the clerk knows it (its
// kind and number), never the server's table names, and the row stays.
#include "embeddedtest.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace {

// Reads a C string as UTF-8, so the Cyrillic messages compare as text.
QString u(const char *t) { return QString::fromUtf8(t); }

class DropRefusals : public EmbeddedDbTest
{
protected:
    // Test data that only the procedures may write for the operator.
    void admin(const char *sql)
    {
        // Setup rows go through the administrator's gate; the statement under test runs through
        // the ordinary gate in refusal.
        IDbGate *gate = db->adminGate();
        ASSERT_NE(gate, nullptr);
        const char *data = nullptr, *err = nullptr;
        ASSERT_TRUE(gate->Execute(sql, data, err, gateModeExecute, true)) << sql << ": " << (err ? err : "");
    }
    // The error a statement fails with; empty when it succeeds.
    QString refusal(const QString &sql)
    {
        // The UTF-8 bytes are held in a local, so the pointer passed to Execute stays valid for
        // the whole call.
        const QByteArray text = sql.toUtf8();
        const char *data = nullptr, *err = nullptr;
        // Runs the statement on the ordinary gate; success yields an empty string.
        if (db->gate()->Execute(text.constData(), data, err, gateModeOpen, true))
            return {};
        // A failure with no error text reads as "?", so it never looks like success.
        return QString::fromUtf8(err ? err : "?");
    }
};

} // namespace

TEST_F(DropRefusals, ARowInUseIsRefusedNamingTheDocumentThatUsesIt)
{
    // Each setup puts the row to be dropped in use by a single document. New ids (storage 9,
    // partners 9 to 11, contract 9) are made for this purpose, so the refusal can only name that
    // document.
    const struct
    {
        const char *what;
        std::vector<const char *> setup; // as the administrator
        const char *drop;
        const char *message;
        const char *stays; // the row, counted
    } cases[] = {
        {"cargo of an act", {}, "exec frwd.dbo.refCargo_drop @cargo_id = 2",
         "Груз нельзя удалить: он указан в приемном акте № 1201.", "frwd.dbo.refCargo where cargo_id = 2"},
        {"packing of an act item", {}, "exec frwd.dbo.refPacket_drop @packet_id = 3",
         "Упаковку нельзя удалить: она указана в приемном акте № 1201.", "frwd.dbo.refPacket where packet_id = 3"},
        {"packing of a bill's goods", {"update frwd.dbo.expBllGood set package_code = 1 where bllGood_id = 1"},
         "exec frwd.dbo.refPacket_drop @packet_id = 1", "Упаковку нельзя удалить: она указана в коносаменте № ZRL-001.",
         "frwd.dbo.refPacket where packet_id = 1"},
        {"storage area of an act item", {}, "exec frwd.dbo.refStoragePlace_drop @splace_id = 2",
         "Складскую площадку нельзя удалить: она указана в приемном акте № 1201.",
         "frwd.dbo.refStoragePlace where splace_id = 2"},
        {"warehouse of an act",
         {"insert into frwd.dbo.refStorage (storage_id, storage_sname, storage_name, region_code) values (9, 'С-9', 'Новый', 1)",
          "update frwd.dbo.expRecAct set storage_code = 9 where recAct_id = 1"},
         "exec frwd.dbo.refStorage_drop @storage_id = 9", "Склад нельзя удалить: он указан в приемном акте № 1201.",
         "frwd.dbo.refStorage where storage_id = 9"},
        {"trader of an act", {}, "exec frwd.dbo.refPartner_drop @partner_id = 4",
         "Партнера нельзя удалить: он указан в приемном акте № 1201.", "frwd.dbo.refPartner where partner_id = 4"},
        {"agent of a vessel call",
         {"insert into frwd.dbo.refPartner (partner_id, partner_roles, partner_rname) values (9, 16, 'Агент')",
          "update frwd.dbo.dspVesselArrival set expAgent_code = 9 where arrival_id = 1"},
         "exec frwd.dbo.refPartner_drop @partner_id = 9", "Партнера нельзя удалить: он указан в судозаходе КАПИТАН ЛУХМАНОВ.",
         "frwd.dbo.refPartner where partner_id = 9"},
        {"shipper of a load instruction",
         {"insert into frwd.dbo.refPartner (partner_id, partner_roles, partner_rname) values (10, 2, 'Отправитель')",
          "update frwd.dbo.expLoadInstruction set shipper_code = 10 where loadInst_id = 1"},
         "exec frwd.dbo.refPartner_drop @partner_id = 10", "Партнера нельзя удалить: он указан в инструкции № И-1.",
         "frwd.dbo.refPartner where partner_id = 10"},
        {"shipper of a load order",
         {"insert into frwd.dbo.refPartner (partner_id, partner_roles, partner_rname) values (11, 2, 'Отправитель')",
          "update frwd.dbo.expLoadOrder set shipper_code = 11 where loadOrder_id = 1"},
         "exec frwd.dbo.refPartner_drop @partner_id = 11", "Партнера нельзя удалить: он указан в поручении № П-101.",
         "frwd.dbo.refPartner where partner_id = 11"},
        {"GU-12 of an act", {}, "exec frwd.dbo.rwGU12doc_drop @gu12doc_id = 1",
         "Заявку ГУ-12 нельзя удалить: она указана в приемном акте № 1201.", "frwd.dbo.rwGU12doc where gu12doc_id = 1"},
        {"declaration of an act item", {}, "exec frwd.dbo.cstmDeclDoc_drop @cstmDeclDoc_id = 1",
         "Таможенную декларацию нельзя удалить: она указана в приемном акте № 1201.",
         "frwd.dbo.cstmDeclDoc where cstmDeclDoc_id = 1"},
        {"declared goods of an act item", {}, "exec frwd.dbo.cstmDeclCargo_drop @cstmDeclCargo_id = 1",
         "Товар декларации нельзя удалить: он указан в приемном акте № 1201.",
         "frwd.dbo.cstmDeclCargo where cstmDeclCargo_id = 1"},
        {"contract of an act", {}, "exec frwd.dbo.cmrAgreement_drop @agreement_id = 1",
         "Договор нельзя удалить: он указан в приемном акте № 1201.", "frwd.dbo.cmrAgreement where agreement_id = 1"},
        {"contract of a load order",
         {"insert into frwd.dbo.cmrAgreement (agreement_id, agrNumber) values (9, '9/2026')",
          "update frwd.dbo.expLoadOrder set frwdAgr_code = 9 where loadOrder_id = 1"},
         "exec frwd.dbo.cmrAgreement_drop @agreement_id = 9", "Договор нельзя удалить: он указан в поручении № П-101.",
         "frwd.dbo.cmrAgreement where agreement_id = 9"},
        {"contract service of an act item", {}, "exec frwd.dbo.cmrAgrService_drop @agrService_id = 1",
         "Услугу договора нельзя удалить: она указана в приемном акте № 1201.",
         "frwd.dbo.cmrAgrService where agrService_id = 1"},
        {"act a load order ships from", {}, "exec frwd.dbo.expRecAct_drop @recAct_id = 1",
         "Приемный акт нельзя удалить: его груз включен в поручение № П-101.", "frwd.dbo.expRecAct where recAct_id = 1"},
        {"port of a load order", {"update frwd.dbo.expLoadOrder set intermedPort_code = 3 where loadOrder_id = 1"},
         "exec frwd.dbo.refDockPlace_drop @dockPlace_id = 3",
         "Место погрузки/выгрузки нельзя удалить: оно указано в поручении № П-101.",
         "frwd.dbo.refDockPlace where dockPlace_id = 3"},
        {"shipping place of an act", {"update frwd.dbo.expRecAct set shippingPlace_code = 2 where recAct_id = 1"},
         "exec frwd.dbo.refDockPlace_drop @dockPlace_id = 2",
         "Место погрузки/выгрузки нельзя удалить: оно указано в приемном акте № 1201.",
         "frwd.dbo.refDockPlace where dockPlace_id = 2"},
    };
    // Setups add up across cases, because nothing is reset between them; this is why each case
    // that inserts a row uses an id of its own.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *sql : c.setup)
            admin(sql);
        const QString error = refusal(u(c.drop));
        EXPECT_TRUE(error.contains(u(c.message))) << error.toStdString();
        // The refusal may not expose server terms: conflict wording, the frwd.dbo schema prefix or
        // FOREIGN.
        EXPECT_FALSE(error.contains(u("Конфликт")) || error.contains(u("frwd.dbo")) || error.contains(u("FOREIGN")))
            << error.toStdString();
        // The row is still there, counted exactly once.
        EXPECT_EQ(scalar(u("select count(*) as n from ") + u(c.stays)).toInt(), 1);
    }
}

TEST_F(DropRefusals, AMissingActItemIsNotReportedRemoved)
{
    // No item has id 999, so the refusal must say that the item was not found.
    const QString error = refusal(u("exec frwd.dbo.expRecActItem_drop @raItem_id = 999"));
    EXPECT_TRUE(error.contains(u("Позиция приемного акта не найдена"))) << error.toStdString();
    // An item the act no longer holds is as good as missing: a second drop is refused too.
    admin("delete from frwd.dbo.expLoadOrderItem where raItem_code = 2");
    EXPECT_TRUE(refusal(u("exec frwd.dbo.expRecActItem_drop @raItem_id = 2")).isEmpty());
    EXPECT_TRUE(refusal(u("exec frwd.dbo.expRecActItem_drop @raItem_id = 2")).contains(u("не найдена")));
}
