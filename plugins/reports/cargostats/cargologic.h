#pragma once
// The rules of the cargo reports that need no window: the statements they send,
// the calculated columns, the regrouping and numbering of rows, and the texts
// of the filter panel. The report windows (cargostats.h) only call these.

#include "qv/clientdataset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv::cargo {

// Every message of the reports: the text with 10 blanks in front and 14 behind.
QString padded(const QString &text);

// The fixed domain catalog the reports address.
inline constexpr const char *kCatalog = "frwd";

// ---- statements
QString vesselText(const QString &procedure, const QVariant &arrivalId); // "exec frwd.dbo.<p> @arrival_code=<id>"
QString arrivalsByConsigneeText(const QDate &start, const QDate &end);
QString stockOnDateText(const QDate &date);
QString manifestInfoText(const QDate &start, const QDate &end);
QString loadInfoText(const QDate &start, const QDate &end);
QString stockByShipperText(const QVariant &partnerId, const QDate &today);
QString stockByShipperTermText(const QVariant &partnerId, int srok, const QDate &start);
QString cargoOnHandText();
QString declarationTotalsText(const QVariant &declId);
// The balance of a declaration; an invalid date leaves its parameter out.
QString declarationBalanceText(const QVariant &declId, const QDate &start, const QDate &end);
QString shippedRegisterText();

// A key value as the statement carries it (unquoted); empty when it is no number.
QString keyText(const QVariant &v);
// A date typed as "dd.mm.yyyy"; invalid when the text is no such date.
QDate dateOfText(const QString &text);

// ---- calculated columns
QString wagonOrContainer(const QString &containerN, const QString &carrierNumber);  // NWAG, VAG_KONT (trimmed)
QString packageShort(const QString &packageRShort);                                // UPAK
QString portOf(const QString &dischargePortDescr);                                 // PORT
QString billText(const QString &bllNumber, const QString &loadOrderNumber);        // BL
QString deliveryText(const QString &term, const QString &place);                   // POSTAVKA
QString customsOfficeOf(const QString &declNumber);                                // DTtam
QString declSerialOf(const QString &declNumber);                                   // DTnum
// lStoim: srok times the typed cost; Null when the cost is blank or no number.
QVariant storageCost(const QVariant &srok, const QString &costText);
// A shipper name without "ОАО" and its quotes: trimmed, the first "ОАО" removed,
// the first two double quotes removed, trimmed again.
QString cleanShipperName(const QString &name);

// A calculated field over the row's own fields.
Field calcField(const QString &name, FieldType type, int size,
                std::function<QVariant(const ClientDataSet &)> calc);
QString trimmedText(const ClientDataSet &ds, const char *field);

// Loads a packet into ds with further fields (calculated, or stored and empty).
// storeCalculated: the calculated ones are computed once and stored, so that an
// index can order by them. False (ds unchanged) when the packet is malformed.
bool loadWithFields(ClientDataSet &ds, const QByteArray &packet, const QList<Field> &more,
                    bool storeCalculated = false);
// Orders ds by "a;b;c" (an index of its own, made current); trailing ";" ignored.
bool orderBy(ClientDataSet &ds, const QString &fields);

// A vessel call without an arrival date has not arrived yet: `notArrived` is 1
// for it and 0 for a dated call, so that an order by it puts such calls after
// every dated one (a bare date order would put them first).
Field notArrivedField();
// The order the declaration balance prints its calls in.
inline const QString kBalancePrintOrder = QStringLiteral("notArrived;arive_date;vessel_ename;loadOrder_number");

// ---- regroupings
// TfSudnoSpisokDT1: the rows of src (in its order) gathered per load order
// (byLoadOrder) or per load order and declaration, weights in tonnes.
QList<Field> shipperListFields();
void regroupDeclarations(ClientDataSet &src, ClientDataSet &dst, bool byLoadOrder);

// TfSudnoVagon, third tab: lNumTov numbered 1, 2, ... per change of rai_cstmCodes
// in that order; then ordered by cstmDocNumber;rai_cstmCodes.
void numberDeclarationGoods(ClientDataSet &decl);
// The distinct trimmed values of valueField, walked in the order of orderField, joined by ", ".
QString gatherList(ClientDataSet &ds, const QString &orderField, const QString &valueField);
// "Список ДТ": one row per declaration row, the first goods in m1/n1/b1, the others in m2/n2/b2.
QList<Field> dtFields();
void fillDtRows(ClientDataSet &decl, ClientDataSet &dt);



// ---- vessel call picker
struct VesselShown
{
    QString rname, ename, arrive, sailing;
};
// The picked row's texts (dates as dd.mm.yyyy, as the edits show them).
VesselShown vesselOf(const ClientDataSet &picked);

} // namespace qv::cargo
