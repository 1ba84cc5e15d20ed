// How many clerks a server of N processors carries: a queue of operations
// in front of the server's processors (M/M/c, Erlang C).
#pragma once

namespace bench {

// Erlang C: the chance that an operation has to wait for a processor, with
// `servers` processors and an offered load of `load` processors' worth of
// work (load < servers; 1 at or above).
double erlangC(int servers, double load);

// The 95th percentile of the wait for a processor, in the unit of
// meanService, of the M/M/c queue with that load; 0 when fewer than one
// operation in twenty waits.
double waitP95(int servers, double load, double meanService);

struct Workload {
    double serverPerRound = 0; // the server's processor time for one clerk's round, s
    double roundTime = 0;      // one clerk's round alone, on the clock, s
    double pause = 0;          // the clerk's pause after each round, s
    double opsPerRound = 0;    // operations of a round
    double fastestP95 = 0;     // the lowest p95 of an operation kind alone, s
    double factor = 5;         // the p95 allowed: factor times the one-clerk p95
};

// The most clerks whose every operation kind keeps its p95 within factor
// times one clerk's: a clerk adds operations at the rate of a clerk that
// never waits (an open queue: more than a closed office sends, so the
// count is on the safe side), each operation waits once for a processor
// and then takes the server's processor time it took alone. At most limit.
int clerksCarried(int servers, const Workload& w, int limit = 100000);

} // namespace bench
