#pragma once
// Where a text breaks across a page: the layout asks here how much of a
// value stays above the foot and where the rest goes on.
#include "qv/report.h"

#include <QFont>
#include <QString>
#include <functional>

namespace qv::report {

// A text cut at a page break: its blanks and line breaks at the end go with the cut.
QString headOf(const QString &s, int at);

// The start of the line of s (set in width) the page breaks before, so that
// no more than fits stays above; breakRuns tells whether a run without blanks
// may break (from the run's height set alone and whether anything of the text
// fits above it). 0: not one line fits.
int lineBreakFitting(const TextMeasurer &measure, const QString &s, const QFont &font, double width, bool wrap,
                     double fits, const std::function<bool(double runHeight, bool nothingAbove)> &breakRuns = {});

} // namespace qv::report
