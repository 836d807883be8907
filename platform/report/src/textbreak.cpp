// Where a text cut at a page break ends: at the start of one of its lines,
// or inside a run without blanks when the form lets such a run break.
#include "textbreak_p.h"
#include "report_p.h"

#include <vector>

namespace qv::report {

namespace {

// A run without blanks (coil or heat numbers pasted without spaces) that
// goes on at best: when it may break (breakRuns tells, from the run's
// height set alone and whether anything of the text fits above it), the
// lines it wraps into are break points too: the lines the measurer sets
// the whole value in, when it tells them. Otherwise the run is taken as one
// unbreakable token: the layout moves a run longer than a line to a line of
// its own and then fills line after line, so the longest head that fits ends
// where one of those lines ends; a head whose run part still sits on the
// line before the run is no such end.
template <class HeadFits>
int withinRun(const TextMeasurer &measure, const QString &s, int best, int lineEnd, const QFont &font, double width,
              const std::function<bool(double runHeight, bool nothingAbove)> &breakRuns, const HeadFits &headFits)
{
    if (!breakRuns)
        return best;
    int from = best;
    while (from < lineEnd && s[from].isSpace())
        ++from;
    int to = from;
    while (to < lineEnd && !s[to].isSpace())
        ++to;
    if (to - from < 2 || !breakRuns(measure.height(s.mid(from, to - from), font, width, true), best == 0))
        return best;
    if (measure.knowsLines()) {
        // The layout wraps a run at its break opportunities ("/", ";", ...)
        // and inside a token only where the token alone is wider than a
        // line: the page takes the lines the whole value is set in, so no
        // number is torn at the foot.
        std::vector<int> within;
        for (const int at : measure.lineStarts(s, font, width))
            if (at > from && at < to)
                within.push_back(at);
        int lo = 0, hi = int(within.size()) - 1, found = -1;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            if (headFits(within[size_t(mid)])) {
                found = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return found < 0 ? best : within[size_t(found)];
    }
    int lo = from + 1, hi = to - 1, found = -1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (headFits(mid)) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (found < 0)
        return best;
    const QString before = headOf(s, from);
    const double beforeHeight = before.isEmpty() ? 0 : measure.height(before, font, width, true);
    if (measure.height(s.left(found), font, width, true) <= beforeHeight + 1e-6)
        return best;
    return found;
}

} // namespace

// A text cut at a page break: its blanks and line breaks at the end go with the cut.
QString headOf(const QString &s, int at)
{
    QString head = s.left(at);
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    return head;
}

// Where a text set in width breaks across a page so that no more than fits
// stays above: at the start of one of its lines, the last one whose head
// fits. Lines are the value's own (after a line break) and, where a line
// wraps, the lines it wraps into: with greedy wrapping, a word that makes
// the head one line taller starts a line; inside a run without blanks that
// breakRuns lets break, the lines it wraps into. 0: not one line fits.
int lineBreakFitting(const TextMeasurer &measure, const QString &s, const QFont &font, double width, bool wrap,
                     double fits, const std::function<bool(double runHeight, bool nothingAbove)> &breakRuns)
{
    const auto headFits = [&](int at) {
        const QString head = headOf(s, at);
        return !head.isEmpty() && measure.height(head, font, width, wrap) <= fits + kAir + 1e-6;
    };
    // The last candidate that fits; heads grow with their candidates.
    const auto lastFitting = [&headFits](const std::vector<int> &at) {
        int lo = 0, hi = int(at.size()) - 1, found = -1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (headFits(at[size_t(mid)])) {
                found = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return found < 0 ? 0 : at[size_t(found)];
    };
    std::vector<int> lineStarts;
    for (int i = 0; i + 1 < s.size(); ++i)
        if (s[i] == u'\n')
            lineStarts.push_back(i + 1);
    int best = lastFitting(lineStarts);
    if (!wrap)
        return best;
    // The value line that goes on: the lines it wraps into.
    const int next = s.indexOf(u'\n', best);
    const int end = next < 0 ? int(s.size()) : next;
    std::vector<int> wordStarts;
    bool inked = false; // a word of this line lies before the candidate
    for (int i = best + 1; i < end; ++i) {
        inked = inked || !s[i - 1].isSpace();
        if (inked && s[i - 1].isSpace() && !s[i].isSpace())
            wordStarts.push_back(i);
    }
    if (const int within = lastFitting(wordStarts); within > 0)
        best = within;
    return withinRun(measure, s, best, end, font, width, breakRuns, headFits);
}

} // namespace qv::report
