#pragma once
// Bills of lading made in bulk for a vessel call: one bill per load order that
// still has quantities on no bill, linked to the order's available items with
// what is still available of each; one transaction per load order, rolled
// back in full when any of its statements fails.

#include "cmdfolder.h"

namespace qv::arrival {

QString availableOrdersSql(const QString &catalog, const QString &arrivalId);
QString defaultsSql(const QString &catalog);
QString loadOrderSql(const QString &catalog, const QString &loadOrderId);
QString availableItemsSql(const QString &catalog, const QString &loadOrderId);

// Literals of the bill statements: a text between apostrophes (inner ones
// doubled; no value gives ''), a number with "." or null, a date "yyyymmdd hh:mm"
// between apostrophes (no value: the zero date, 30.12.1899 00:00).
QString textLiteral(const QVariant &value);
QString numberLiteral(const ClientDataSet &ds, const QString &field);
QString dateLiteral(const QVariant &value);

// The bill save of a load order: the vessel call's current row, the defaults
// and the load order.
QString billSaveSql(const QString &catalog, const ClientDataSet &arrival, const ClientDataSet &defaults,
                    const ClientDataSet &order);
// The link of the new bill to an available item (current row of items): the
// item's available quantities, which the available-items reply proposes.
QString linkSaveSql(const QString &catalog, const QString &bllId, const ClientDataSet &items);

// The current item has a quantity left for a bill.
bool hasSomethingLeft(const ClientDataSet &items);

class ArrivalUi
{
public:
    virtual ~ArrivalUi() = default;
    // "Создать коносаменты на основе поручений?"; true for "Создать".
    virtual bool confirm() = 0;
    virtual void message(const QString &text) = 0;
};

// 16384 creates the bills for the current (first) selected vessel call; any
// other command does nothing.
void execute(int32_t cmd, IQvUnknown *folder, ArrivalUi &ui);

} // namespace qv::arrival
