#pragma once
// Filter expressions of the client dataset: compiled once against a schema,
// then evaluated row by row without allocating for ordinary comparisons.

#include "qv/filterhook.h"

namespace qv {

// Compiles expr against the fields that schema names (field indexes and types are
// taken from schema and must stay valid for every row later passed to matches()).
// caseInsensitive: text comparisons, like and in ignore case (Cyrillic included).
// noPartialCompare: off, a text literal ending in '*' makes = and <> compare a prefix.
// A blank expression accepts every row. On a malformed expression returns nullptr
// and puts a Russian message into *error (when error is given). Never throws.
// The result owns everything it needs and does not refer to expr or schema.
std::unique_ptr<FilterPredicate> compileFilter(const QString &expr, const RecordView &schema,
                                               bool caseInsensitive, bool noPartialCompare,
                                               QString *error);

} // namespace qv
