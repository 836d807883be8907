#pragma once
// The statements a folder sends: its list and the fetch of rows by key.

#include <QString>
#include <QStringList>
#include <QVariant>

class TEntity;

namespace qv {

// "select * from c.o.v[ where <where>]" for a view, "exec c.o.p[ <where>]" for
// a procedure; an empty text for any other entity.
QString folderListStatement(const TEntity &entity, const QString &where);

// The fetch of the rows whose key fields have the given values. keyFields: the
// folder's key fields, in order; names: the names the values are given for;
// keyValue: one value, or a QVariantList in the order of names. False when the
// values do not fit the names (the statement is then not built).
bool folderFetchStatement(const TEntity &entity, const QStringList &keyFields, const QStringList &names,
                          const QVariant &keyValue, QString &sql);

// A procedure parameter's name without the one leading "@" the metadata may store.
QString withoutAt(const QString &name);

// Whether a QVariant holds a list of values.
bool isValueArray(const QVariant &value);

} // namespace qv
