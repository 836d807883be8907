#pragma once
// What every benchmark prints with: the best of several timed runs, and one
// line per figure against its limit, counting the figures over their limits.

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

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

inline void ratio(const char *what, double value, double limit)
{
    const bool ok = value <= limit;
    failures += !ok;
    std::printf("%-58s %6.2fx (limit %.0fx) %s\n", what, value, limit, ok ? "ok" : "OVER");
}

inline void millis(const char *what, double value, double limit)
{
    const bool ok = value <= limit;
    failures += !ok;
    std::printf("%-58s %6.1f ms (limit %.0f ms) %s\n", what, value, limit, ok ? "ok" : "OVER");
}

} // namespace bench
