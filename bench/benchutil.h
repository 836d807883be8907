#pragma once
// What every benchmark prints with: the best of several timed runs, figures
// measured side by side with their baseline (medians of several rounds, since
// the machines are shared), and one line per figure against its limit,
// counting the figures over their limits.

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

inline int failures = 0;

template <class F>
double bestMs(int runs, F &&f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A measured path and its baseline, each run once per round right after the
// other; every function answers its own milliseconds, so set-up stays out.
struct SideBySide {
    double baseMs = 0;     // median of the baseline
    double measuredMs = 0; // median of the measured path
    double ratio = 0;      // median of the per-round ratios
};

template <class Base, class Measured>
SideBySide sideBySide(int rounds, Base &&base, Measured &&measured)
{
    std::vector<double> b, m, r;
    for (int i = 0; i < rounds; ++i) {
        b.push_back(base());
        m.push_back(measured());
        r.push_back(b.back() > 0 ? m.back() / b.back() : 0);
    }
    return SideBySide{median(b), median(m), median(r)};
}

inline void ratio(const char *what, double value, double limit)
{
    const bool ok = value <= limit;
    failures += !ok;
    std::printf("%-68s %6.2fx (limit %.1fx) %s\n", what, value, limit, ok ? "ok" : "OVER");
}

inline void millis(const char *what, double value, double limit)
{
    const bool ok = value <= limit;
    failures += !ok;
    std::printf("%-68s %6.1f ms (limit %.0f ms) %s\n", what, value, limit, ok ? "ok" : "OVER");
}

inline void megabytes(const char *what, double value, double limit)
{
    const bool ok = value <= limit;
    failures += !ok;
    std::printf("%-68s %6.0f MB (limit %.0f MB) %s\n", what, value, limit, ok ? "ok" : "OVER");
}

// A figure printed for where the time goes, with no limit of its own.
inline void note(const char *what, double value, const char *unit)
{
    std::printf("%-68s %6.2f%s\n", what, value, unit);
}

} // namespace bench
