#pragma once
// Small helpers the command libraries' printed forms share.

#include "qv/report.h"

#include <QString>

namespace qv::cmd {

QFont printFont(const QString &family, double pt, bool bold = false, bool italic = false);

// A text that prints as it stands (document data never acts as a template).
report::TextObject &addFixed(report::Band &band, const QRectF &rect, const QString &text, const QFont &font,
                             Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);

// A text computed when the band prints.
report::TextObject &addExpr(report::Band &band, const QRectF &rect,
                            std::function<QString(const report::Context &)> expr, const QFont &font,
                            Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);

// The text of a field of the current row of a dataset ("" for no value).
QString fieldText(const ClientDataSet &ds, const QString &field);
double fieldNumber(const ClientDataSet &ds, const QString &field);

// Replaces each CR LF (and a lone CR or LF) with one blank.
QString oneLine(const QString &text);

} // namespace qv::cmd
