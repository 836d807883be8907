#pragma once
// The short words the editor plug-ins write their descriptions in: texts from
// UTF-8 literals, lists of names, and the persistent fields of a dataset by
// their type. One set for every plug-in, so that a field of a given kind is
// made the same way everywhere.
//
// A plug-in's source takes them in with
//   using namespace qv::words;

#include "qv/clientdataset.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace qv::words {

// A text written in the source as UTF-8 (the Russian captions and messages).
inline QString s(const char *utf8) { return QString::fromUtf8(utf8); }

inline QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    out.reserve(int(list.size()));
    for (const char *n : list)
        out << s(n);
    return out;
}
// The names of one text, separated by spaces: names("bll_id bllNumber").
inline QStringList names(const char *spaced) { return s(spaced).split(u' ', Qt::SkipEmptyParts); }

// ---- fields
inline Field num(const char *name) { return Field(s(name), FieldType::Integer); }
inline Field str(const char *name, int size = 20) { return Field(s(name), FieldType::String, size); }
inline Field fixed(const char *name, int size) { return Field(s(name), FieldType::FixedChar, size); }
inline Field when(const char *name) { return Field(s(name), FieldType::DateTime); }
inline Field memo(const char *name) { return Field(s(name), FieldType::Memo); }
// Weights and quantities: by default 12 digits, 3 of them after the point.
inline Field decimal(const char *name, int precision = 12, int scale = 3)
{
    return Field(s(name), FieldType::BCD, scale, precision);
}

} // namespace qv::words
