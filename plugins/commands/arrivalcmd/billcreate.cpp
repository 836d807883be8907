/*
 * Builds the procedure-call text for the reads and saves of bulk bill creation, quoting each value
 * by hand as a text, number or date literal, and runs those statements through the command folder
 * in execute. execute reads the available orders of the first selected vessel call, asks for
 * confirmation and reads the defaults once. It then reads each order and its items outside any
 * transaction. An order with something left gets one transaction holding the bill save and one
 * link per item that still has a quantity. Orders commit one by one, so a failure ends the command
 * while earlier orders keep their bills.
 */
#include "billcreate.h"

#include "db_utils.h"

#include <QDateTime>

namespace qv::arrival {

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Reads the current row only; an inactive or empty set gives a null variant, so the literal falls
// back to its no-value form.
QVariant valueOf(const ClientDataSet &ds, const char *field)
{
    return ds.isActive() && !ds.isEmpty() ? ds.value(s(field)) : QVariant();
}

QString text(const ClientDataSet &ds, const char *field)
{
    return textLiteral(valueOf(ds, field));
}

} // namespace

// The id is appended unquoted, so callers pass it already rendered by keyText; the other two reads
// by id do the same.
QString availableOrdersSql(const QString &catalog, const QString &arrivalId)
{
    return qv::cmd::procCall(catalog, s("expBillOfLading_lOrdersAvailable"), s("@arrival_code =") + arrivalId);
}

QString defaultsSql(const QString &catalog)
{
    return qv::cmd::procCall(catalog, s("expBillOfLading_defVal"));
}

QString loadOrderSql(const QString &catalog, const QString &loadOrderId)
{
    return qv::cmd::procCall(catalog, s("expLoadOrder_get"), s("@loadOrder_id =") + loadOrderId);
}

QString availableItemsSql(const QString &catalog, const QString &loadOrderId)
{
    return qv::cmd::procCall(catalog, s("expBll2loItem_loItemsAvailable"), s("@loadOrder_code =") + loadOrderId);
}

QString textLiteral(const QVariant &value)
{
    QString t = hasNoValue(value) ? QString() : value.toString();
    // Without doubling, an apostrophe in a shipper name would end the literal early.
    t.replace(QLatin1Char('\''), s("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString numberLiteral(const ClientDataSet &ds, const QString &field)
{
    // A column the set lacks also gives null, so the link is still built with null for that
    // parameter; a whole 12.0 prints as 12.
    if (!ds.isActive() || ds.isEmpty() || ds.fieldIndex(field) < 0)
        return s("null");
    const QVariant v = ds.value(field);
    if (hasNoValue(v))
        return s("null");
    // The shortest form of the value ("12.5", "25000"), whatever scale the column has.
    return QString::number(v.toDouble(), 'g', 15);
}

QString dateLiteral(const QVariant &value)
{
    QDateTime dt(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // A QDate is taken as midnight UTC, anything else goes through toDateTime; seconds are
    // dropped, so 15:57:42 on 15 Feb 2016 gives '20160215 15:57'.
    if (!hasNoValue(value))
        dt = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0), Qt::UTC) : value.toDateTime();
    return QLatin1Char('\'') + dt.toString(s("yyyyMMdd hh:mm")) + QLatin1Char('\'');
}

QString billSaveSql(const QString &catalog, const ClientDataSet &arrival, const ClientDataSet &defaults,
                    const ClientDataSet &order)
{
    // Each set contributes its current row; absent texts become '' and the load port repeats the
    // defaults' place of issue. The unit test compares the whole string, so parameter order and
    // spacing are fixed by it.
    QString sql = qv::cmd::procCall(catalog, s("expBillOfLading_save"));
    sql += s("  @bll_id=null");
    sql += s(", @arrival_code=") + qv::cmd::keyText(valueOf(arrival, "arrival_id"));
    sql += s(", @loadInst_code=null");
    sql += s(", @bll_type=") + text(defaults, "bll_type");
    sql += s(", @bllNumber=") + text(order, "loadOrder_number");
    sql += s(", @bllRefNo=null");
    sql += s(", @bllMarked=null");
    sql += s(", @bllPlaceOfIssue=") + text(defaults, "bllPlaceOfIssue");
    sql += s(", @bllDateOfIssue=") + dateLiteral(valueOf(arrival, "manifest_date"));
    sql += s(", @bllShipper=") + text(order, "bllShipper");
    sql += s(", @bllConsignee=") + text(order, "bllConsignee");
    sql += s(", @bllGoodsDescr=") + text(order, "bllGoodsDescr");
    sql += s(", @bllNotifyAddress=") + text(order, "bllNotifyAddress");
    sql += s(", @freightPay_code=null");
    sql += s(", @freightChapterParty_date=null");
    sql += s(", @dischargePort_descr=") + text(order, "dischargePort_ename");
    sql += s(", @dischargePort_code=null");
    sql += s(", @loadPort_descr=") + text(defaults, "bllPlaceOfIssue");
    sql += s(", @countryOfOrigin_a2code=null");
    sql += s(", @countryOfDestin_a2code=null");
    sql += s(", @masterRemarks=null");
    sql += s(", @numberOfOriginal=") + text(defaults, "numberOfOriginal");
    return sql;
}

QString linkSaveSql(const QString &catalog, const QString &bllId, const ClientDataSet &items)
{
    QString sql = qv::cmd::procCall(catalog, s("expBll2loItem_save"));
    sql += s("   @exp_bll_items_id=null");
    // bllId is appended as given; createBill passes it through keyText.
    sql += s(", @bll_code =") + bllId;
    sql += s(", @loItem_code=") + numberLiteral(items, s("loItem_code"));
    // What is still available of the item: the part of it other bills hold
    // already must not be counted twice.
    sql += s(", @bliWghtGr=") + numberLiteral(items, s("bliWghtGr"));
    sql += s(", @bliWghtNt=") + numberLiteral(items, s("bliWghtNt"));
    sql += s(", @bliPktCnt=") + numberLiteral(items, s("bliPktCnt"));
    sql += s(", @bliPkgCnt=") + numberLiteral(items, s("bliPkgCnt"));
    sql += s(", @bliTtlLng=") + numberLiteral(items, s("bliTtlLng"));
    sql += s(", @bliTtlVlm=") + numberLiteral(items, s("bliTtlVlm"));
    return sql;
}

bool hasSomethingLeft(const ClientDataSet &items)
{
    // Null, zero and negative all mean nothing left; a row with no length but 12.5 gross still
    // counts.
    for (const char *f : {"bliWghtGr", "bliWghtNt", "bliPktCnt", "bliPkgCnt", "bliTtlLng", "bliTtlVlm"}) {
        const QVariant v = valueOf(items, f);
        if (!hasNoValue(v) && v.toDouble() > 0)
            return true;
    }
    return false;
}

namespace {

// One load order's bill and links inside its transaction; false stops the command.
bool createBill(qv::cmd::CommandFolder &f, const ClientDataSet &arrival, const ClientDataSet &defaults,
                const ClientDataSet &order, ClientDataSet &items)
{
    ClientDataSet saved;
    if (!f.open(billSaveSql(f.catalog(), arrival, defaults, order), saved))
        return false;
    // A save that names no bill is refused: the items are not linked to nothing.
    const QVariant bllId = saved.isEmpty() ? QVariant() : saved.value(u"bll_id");
    if (hasNoValue(bllId))
        return false;
    // Rewinds first, since anythingLeft may have left the cursor mid-set; the first failed link
    // returns false so execute rolls the whole order back.
    for (items.first(); !items.eof(); items.next())
        if (hasSomethingLeft(items) && !f.execute(linkSaveSql(f.catalog(), qv::cmd::keyText(bllId), items)))
            return false;
    return true;
}

// Leaves the cursor on the first row with something left, or at the end.
bool anythingLeft(ClientDataSet &items)
{
    for (items.first(); !items.eof(); items.next())
        if (hasSomethingLeft(items))
            return true;
    return false;
}

} // namespace

void execute(int32_t cmd, IQvUnknown *folder, ArrivalUi &ui)
{
    if (cmd != cmdDocSaveToFile)
        return;
    qv::cmd::CommandFolder f(folder);
    if (!f.isValid())
        return;
    ClientDataSet selected, orders, defaults;
    // Without a selection the command ends silently; only the first selected row is used.
    if (!f.loadSelected(selected) || selected.isEmpty())
        return;
    selected.first();
    if (!f.open(availableOrdersSql(f.catalog(), qv::cmd::keyText(selected.value(u"arrival_id"))), orders))
        return;
    // The message comes before confirmation, so an empty call never asks.
    if (orders.isEmpty()) {
        ui.message(s("На т/х нет поручений без коносаментов."));
        return;
    }
    // Declining leaves the orders read as the only statement issued.
    if (!ui.confirm())
        return;
    if (!f.open(defaultsSql(f.catalog()), defaults))
        return;
    for (orders.first(); !orders.eof(); orders.next()) {
        const QString id = qv::cmd::keyText(orders.value(u"loadOrder_code"));
        ClientDataSet order, items;
        // Both reads run outside any transaction; a failure ends the command, with earlier orders
        // already committed.
        if (!f.open(loadOrderSql(f.catalog(), id), order) || !f.open(availableItemsSql(f.catalog(), id), items))
            return;
        // An order whose items went on other bills in full gets no empty bill.
        if (!anythingLeft(items))
            continue;
        if (!f.beginTran())
            return;
        bool ok = false;
        // An exception rolls back the open transaction before it propagates.
        try {
            ok = createBill(f, selected, defaults, order, items);
        } catch (...) {
            f.execute(s("rollback"), false);
            throw;
        }
        // Whatever the order wrote before a failure goes; the orders before it keep their bills.
        if (!ok) {
            f.execute(s("rollback"), false);
            return;
        }
        f.execute(s("commit"));
    }
}

} // namespace qv::arrival
