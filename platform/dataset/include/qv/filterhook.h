#pragma once
// The seam between the dataset and an expression library: the dataset hands a
// compiler the expression text and a view of its schema, and later asks the
// compiled predicate about one row at a time through the same kind of view.

#include "qv/fieldtype.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

namespace qv {

class RecordView;

// Compiled filter expression supplied by an expression library. The dataset
// owns it and calls matches() once per row while it rebuilds its visible rows.
class FilterPredicate
{
public:
    virtual ~FilterPredicate() = default;
    virtual bool matches(const RecordView &row) const = 0;
};

// Resolves names to field indexes and reads typed values of one row. The view
// given to matches() is valid only during that call.
class RecordView
{
public:
    virtual ~RecordView() = default;
    virtual int fieldIndex(QStringView name) const = 0;  // -1 if none; names are case-insensitive
    virtual QVariant value(int field) const = 0;         // invalid QVariant = Empty, null QVariant = Null
    virtual FieldType fieldType(int field) const = 0;
};

// Compiles expr against schema (whose value() must not be called). Returns null and
// sets *error (a Russian message) when the text is malformed or names an unknown field.
using FilterCompiler = std::function<std::unique_ptr<FilterPredicate>(
    const QString &expr, const RecordView &schema, bool caseInsensitive, bool noPartialCompare, QString *error)>;

} // namespace qv
