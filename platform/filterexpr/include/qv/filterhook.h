/*
 * Interface between a dataset and its filter engine: RecordView exposes one row by field index
 * (the schema is given as one too), FilterPredicate tests such rows, and FilterCompiler is the
 * callable shape of a compile function.
 */
#pragma once
#include "qv/fieldtype.h"
#include <QString>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <memory>
namespace qv {
class RecordView { public: virtual ~RecordView() = default; virtual int fieldIndex(QStringView name) const = 0; /* -1 if none */ virtual QVariant value(int field) const = 0; /* invalid QVariant = Empty, null QVariant = Null */ virtual FieldType fieldType(int field) const = 0; };
class FilterPredicate { public: virtual ~FilterPredicate() = default; virtual bool matches(const RecordView &row) const = 0; };
using FilterCompiler = std::function<std::unique_ptr<FilterPredicate>(const QString &expr, const RecordView &schema, bool caseInsensitive, bool noPartialCompare, QString *error)>;
}
