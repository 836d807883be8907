#pragma once
// The conditions packet (one dataset row per filter condition) in and out of
// FilterCondition values, the expression built straight from a packet, and the
// line edits of a list value.

#include "filterconditions.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qv {

class ClientDataSet;

// An empty text gives no conditions. A malformed packet gives false and a Russian
// message; rows keep their order.
bool conditionsFromPacket(const QString &conditionsXml, std::vector<FilterCondition> *conditions,
                          QString *error = nullptr);
// Reads every row of an open conditions dataset (as the folder page keeps it).
std::vector<FilterCondition> conditionsFromDataSet(const ClientDataSet &conditions);
// The packet of these conditions, with the fields of the conditions packet.
QString conditionsToPacket(const std::vector<FilterCondition> &conditions);
// Opens ds with the fields of the conditions packet and these rows.
bool conditionsToDataSet(const std::vector<FilterCondition> &conditions, ClientDataSet &ds);

// Opens ds with the rows of a conditions packet and two calculated columns the
// conditions grid shows: "operWord" (the operator's name) and "valueText" (the
// value as shown). A malformed packet leaves ds closed and gives false.
bool loadConditionsForGrid(const QString &conditionsXml, ClientDataSet &ds);
// The filter expression of an open conditions dataset; empty when it is closed.
QString conditionsFilterExpr(const ClientDataSet &conditions);

// The filter expression of a conditions packet; a malformed packet gives an empty
// expression and false.
bool BuildFilterExpr(const QString &ConditionsXml, QString &Filter);

// Why the condition cannot filter these rows (a value that does not fit its
// column, "abc" for a number), as the dataset's filter says it; empty when it
// can. Checked where the condition is made, so that a condition that is listed
// is always one that filters.
QString conditionRefusedBy(const FilterCondition &condition, const ClientDataSet &rows);

// Lines of a list value as its memo shows them, and back.
QStringList listValueLines(const QString &listOfValue);
QString listValueText(const QStringList &lines);
// The memo's line edits; a line number past the last changes nothing.
QString listValueAdd(const QString &listOfValue, const QString &value);
QString listValueReplace(const QString &listOfValue, int line, const QString &value);
QString listValueDelete(const QString &listOfValue, int line);

} // namespace qv
