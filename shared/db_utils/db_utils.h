#pragma once
// SQL literals of dataset field values and the named parameters every saving
// statement is built from, plus moving a record between two datasets.
// Every value that reaches a statement text goes through FieldValueToSQL, so
// texts are always quoted with their quotes doubled and numbers never carry a
// locale's decimal comma.

#include "qv/clientdataset.h"

#include <QString>

// The date format every document form passes.
inline const QString kSqlDateFormat = QStringLiteral("yyyymmdd hh:nn");

// The literal of the field's current value: "null" for no value, an empty text
// or a type that has no literal form.
QString FieldValueToSQL(const qv::ClientDataSet &data, int field, const QString &dateFormat = kSqlDateFormat);
QString FieldValueToSQL(const qv::ClientDataSet &data, QStringView field, const QString &dateFormat = kSqlDateFormat);

// "@" + field name + "=" + FieldValueToSQL, without blanks.
QString FieldToSQLParam(const qv::ClientDataSet &data, int field, const QString &dateFormat = kSqlDateFormat);
QString FieldToSQLParam(const qv::ClientDataSet &data, QStringView field, const QString &dateFormat = kSqlDateFormat);

// Appends source's current record to dest (creating dest empty from its field
// definitions when it is closed), copying the fields both have, then deletes the
// record from source. False with the dataset's message when a step fails.
bool MoveRecord(qv::ClientDataSet &source, qv::ClientDataSet &dest, QString *error = nullptr);

namespace qv {
// A date/time format written with the letters yyyy, yy, mm, m, dd, d, hh, h, nn,
// n, ss, s and zzz (minutes are "nn"), turned into the Qt form.
QString qtDateFormat(const QString &format);
// True for a plain SQL identifier: a letter or "_" first, then letters, digits or "_".
bool isSqlIdentifier(const QString &name);
} // namespace qv
