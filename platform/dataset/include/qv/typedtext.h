#pragma once
// A text a user typed or pasted for a field, checked before the dataset gets
// it. The dataset fits what it is given: it cuts a long text to the field and
// rounds decimals the field has no room for. What the user typed is never
// changed so: such a text is refused with a message naming the field as the
// user sees it (a label, a column title).

#include <QString>

namespace qv {

struct Field;

// Empty when text may be stored in the field as it stands; otherwise the
// Russian refusal, "Поле «caption»: ...". A blank text is always accepted
// (it stands for no value). Checked: a line break (every caller is an edit
// of one line; a memo's own edit does not ask), the
// length of a text, integers (form and range), numbers (form, the decimals
// and the digits before the point an exact decimal holds). Other types (dates,
// answers) are left to their own parsing.
QString typedTextRefusal(const Field &field, const QString &text, const QString &caption);

// "Поле «caption»: текст длиннее size знаков.": a text longer than its field.
QString textLongerRefusal(const QString &caption, int size);

// A refusal of the dataset (which names its fields by their internal names)
// worded for the user: "«x» не является числом (поле «name»)" becomes
// "Поле «caption»: «x» не является числом.", any other mention of the field's
// name gives way to caption, and a message that names no field is prefixed
// with "Поле «caption»: ".
QString refusalNaming(const QString &datasetError, const QString &fieldName, const QString &caption);

} // namespace qv
