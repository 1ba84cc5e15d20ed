/*
 * Counts the clerks a server carries. erlangC gives the chance that an operation waits, waitP95
 * turns that chance into a 95th-percentile wait from the exponential tail, and clerksCarried adds
 * clerks one at a time until the processors are full or that wait passes the allowed bound.
 */
#include "server/capacity.h"

#include <cmath>

namespace bench {

double erlangC(int servers, double load)
{
    if (load <= 0)
        return 0;
    if (load >= servers)
        return 1;
    // Erlang B by its recursion, then C from B.
    double b = 1;
    // B(k) = load·B(k−1) / (k + load·B(k−1)), starting from B(0) = 1.
    for (int k = 1; k <= servers; ++k)
        b = load * b / (k + load * b);
    return servers * b / (servers - load * (1 - b));
}

double waitP95(int servers, double load, double meanService)
{
    const double c = erlangC(servers, load);
    // When at most one operation in twenty waits, the 95th-percentile wait is zero.
    if (c <= 0.05)
        return 0;
    if (load >= servers)
        return INFINITY;
    // P(wait > t) = C * exp(-(servers - load) t / meanService)
    return std::log(c / 0.05) * meanService / (servers - load);
}

int clerksCarried(int servers, const Workload& w, int limit)
{
    if (w.serverPerRound <= 0 || w.roundTime <= 0 || w.opsPerRound <= 0 || w.fastestP95 <= 0)
        return 0;
    const double perClerk = w.serverPerRound / (w.roundTime + w.pause); // processors' worth
    const double meanService = w.serverPerRound / w.opsPerRound;
    // The wait may add (factor − 1) times the fastest p95: factor 5 and 10 ms allow 40 ms.
    const double allowed = (w.factor - 1) * w.fastestP95;
    int n = 0;
    while (n < limit) {
        // The load of one more clerk is tested before that clerk is counted.
        const double load = (n + 1) * perClerk;
        if (load >= servers || waitP95(servers, load, meanService) > allowed)
            break;
        ++n;
    }
    return n;
}

} // namespace bench
