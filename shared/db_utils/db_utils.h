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

namespace qv {
// The one literal writer of statement texts: "null" for no value, an empty text
// or a type that has no literal form; texts quoted with their quotes doubled,
// numbers with ".", dates in dateFormat and quoted. A BCD may come as its exact
// text with ".". Refuses, with a Russian message naming `what`, a number that is
// not finite and a text holding a NUL character: neither can be sent as it is.
bool sqlLiteral(const QVariant &value, FieldType type, const QString &dateFormat, QString *literal, QString *error,
                const QString &what = QString());
} // namespace qv

// The literal of the field's current value through qv::sqlLiteral; false with
// the message in *error for a value no statement may carry.
bool FieldValueToSQL(const qv::ClientDataSet &data, int field, const QString &dateFormat, QString *literal,
                     QString *error);
bool FieldValueToSQL(const qv::ClientDataSet &data, QStringView field, const QString &dateFormat, QString *literal,
                     QString *error);
// The same, for values a dataset can hold: the dataset refuses a number that is
// not finite and a text holding NUL when they are set, so only a calculated field
// or a binary can still give such a value; its literal is then empty, so that the
// statement fails at the server instead of saving something else.
QString FieldValueToSQL(const qv::ClientDataSet &data, int field, const QString &dateFormat = kSqlDateFormat);
QString FieldValueToSQL(const qv::ClientDataSet &data, QStringView field, const QString &dateFormat = kSqlDateFormat);

// "@" + field name + "=" + FieldValueToSQL, without blanks.
bool FieldToSQLParam(const qv::ClientDataSet &data, int field, const QString &dateFormat, QString *param,
                     QString *error);
bool FieldToSQLParam(const qv::ClientDataSet &data, QStringView field, const QString &dateFormat, QString *param,
                     QString *error);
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
