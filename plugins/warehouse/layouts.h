#pragma once
// Named column layouts of the receiving act's item grid, kept by each user as
// one INI text (one section per layout): reading the section names, writing a
// layout into a section and restoring a grid's columns from one. No widgets.

#include "qv/gridcolumn.h"

#include <QString>
#include <QStringList>

namespace warehouse {

inline const QString kLayoutVariable = QStringLiteral("RaItem_cols");
inline const QString kDefaultLayout = QStringLiteral("< default >");

// Section names in their order.
QStringList layoutSections(const QString &ini);
// Whether a section of that name exists, letter case ignored.
bool hasLayoutIgnoringCase(const QString &ini, const QString &name);
// The INI text with the section replaced (or added at the end) by the columns' layout.
QString storeLayout(const QString &ini, const QString &section, const qv::GridColumns &columns);
// Restores order, width, sort marker and visibility of each column named in the
// section; columns the section does not name keep their settings and follow.
// False (columns untouched) when there is no such section.
bool restoreLayout(const QString &ini, const QString &section, qv::GridColumns &columns);

} // namespace warehouse
