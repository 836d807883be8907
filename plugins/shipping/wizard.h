#pragma once
// The choice of load order items for a bill of lading or an underload list,
// apart from its window: the available load orders of a vessel call, the items
// of one of them, and the items chosen so far, walked page by page.

#include "qv/clientdataset.h"
#include "sqllink.h"

#include <QList>
#include <QString>

namespace shipping {

class ItemChoice
{
public:
    enum class Kind { Bill, Underload };
    explicit ItemChoice(Kind kind);

    qv::ClientDataSet &orders() { return m_orders; }  // cdsLO
    qv::ClientDataSet &items() { return m_items; }    // cdsItem
    qv::ClientDataSet &chosen() { return m_chosen; }  // cdsLoiSel
    qv::SqlLink &sql() { return m_sql; }

    int page() const { return m_page; }
    int lastPage() const { return m_kind == Kind::Bill ? 2 : 1; }
    QString nextCaption() const;
    bool backVisible() const { return m_page > 0; }

    // The start of a run: page 0, nothing chosen.
    void start();
    enum class Step { Stay, Moved, Finished };
    // "Далее >>": page 0 reads the items of the current order (warning set when
    // it has none), page 1 moves the given rows (or the current one) into the
    // choice; the last page finishes.
    Step next(const QList<qv::Bookmark> &selectedItems);
    void back();
    QString warning() const { return m_warning; }
    // The item filter from the three edits.
    void filterItems(const QString &recAct, const QString &waybill, const QString &carrier);
    bool finished() const { return m_chosen.isActive() && m_chosen.recordCount() > 0; }

private:
    // The items read again for an order already chosen from: what the choice
    // holds is taken off their available and proposed quantities, and items
    // with nothing left go.
    void takeOffChosen();

    Kind m_kind;
    int m_page = 0;
    QString m_warning;
    qv::SqlLink m_sql;
    qv::ClientDataSet m_orders, m_items, m_chosen;
};

} // namespace shipping
