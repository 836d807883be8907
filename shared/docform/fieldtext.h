#pragma once
// What a user types into an edit and what the edit shows, for a field of a
// given type. Dates are typed and shown as "dd.mm.yyyy", with " hh:nn" where
// the field keeps a time; numbers take a point or a comma. A text that does
// not convert is refused with a Russian message, never cut down to what fits.

#include "qv/fieldtype.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qv {

struct Field;

// "dd.MM.yyyy" or "dd.MM.yyyy HH:mm".
QString dateFormat(bool withTime);
// "dd.MM.yyyy HH:mm" read as a date and time with no zone; invalid for any other text.
QDateTime typedDateTime(const QString &typed);

// The value of text for the field: null for a blank text; an invalid QVariant
// with *error set when the text is no value of the field's type or does not
// fit it. caption names the field in the message.
QVariant parseFieldText(const Field &field, const QString &text, bool withTime, const QString &caption,
                        QString *error);

// The text an edit shows for a value of the field.
QString fieldText(const Field &field, const QVariant &value, bool withTime);

} // namespace qv
