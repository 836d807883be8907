#pragma once
// The printed forms of the cargo reports, built over the report layer. Each
// takes the datasets in the order they are to print and gives the report to
// prepare and preview.

#include "qv/report.h"

namespace qv::cargo {

// The print header every form may show (firm name).
report::Rows printHeader();

// "Сведения о погрузке судна": the shipment report's rows grouped by port.
report::Report shipmentPrint(ClientDataSet &otchet, ClientDataSet &title);

// "Перечень деклараций на груз": byBill false groups by declaration (frxRepDtKon),
// true by bill and declaration (frxRepKonDt).
report::Report declarationListPrint(ClientDataSet &decl, ClientDataSet &title, bool byBill);

// "Список ДТ": the declaration rows split into the first and the other goods.
report::Report dtListPrint(ClientDataSet &dt, ClientDataSet &title, ClientDataSet &decl);

// "Баланс по ...": a declaration's load orders with the balance after each call.
report::Report balancePrint(ClientDataSet &otchet, ClientDataSet &title);

} // namespace qv::cargo
