// The queue model behind bench_server's count of the clerks a server carries.
#include "server/capacity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Capacity, ErlangCMatchesTheQueueTables)
{
    struct Case {
        int servers;
        double load, chance;
    };
    // M/M/1 waits with the chance of its utilisation; the others by hand
    // from the Erlang C formula.
    for (const Case& c : {Case{1, 0.5, 0.5}, Case{1, 0.9, 0.9}, Case{2, 1.0, 1.0 / 3}, Case{4, 2.0, 0.173913},
                          Case{8, 4.0, 0.059044}, Case{2, 0.0, 0.0}, Case{2, 2.0, 1.0}, Case{2, 3.0, 1.0}})
        EXPECT_NEAR(bench::erlangC(c.servers, c.load), c.chance, 1e-6) << c.servers << " servers, load " << c.load;
}

TEST(Capacity, WaitP95FollowsTheExponentialTail)
{
    // M/M/1 at half load, service 1: P(wait > t) = 0.5 exp(-t / 2).
    EXPECT_NEAR(bench::waitP95(1, 0.5, 1.0), 2 * std::log(10.0), 1e-9);
    // scales with the service time
    EXPECT_NEAR(bench::waitP95(1, 0.5, 0.004), 0.004 * 2 * std::log(10.0), 1e-12);
    // fewer than one operation in twenty waits: no wait at the 95th percentile
    EXPECT_EQ(bench::waitP95(4, 0.5, 1.0), 0.0);
    EXPECT_TRUE(std::isinf(bench::waitP95(2, 2.0, 1.0)));
}

TEST(Capacity, ClerksCarriedStopsWhereTheWaitPassesTheLimit)
{
    // One core; a clerk's round is one operation of 10 ms of server time
    // every 100 ms (a tenth of a core); the fastest p95 alone is 10 ms, so
    // the wait may reach 40 ms. n clerks wait ln(2n) * 10 ms / (1 - n/10)
    // at the 95th percentile: 34.7 ms with 4, 46.1 ms with 5.
    bench::Workload w;
    w.serverPerRound = 0.01;
    w.roundTime = 0.1;
    w.opsPerRound = 1;
    w.fastestP95 = 0.01;
    EXPECT_EQ(bench::clerksCarried(1, w), 4);

    // Without a limit on the wait the processors' capacity is the bound:
    // just under two cores' worth of tenths.
    w.factor = 1e9;
    EXPECT_EQ(bench::clerksCarried(2, w), 19);

    // A pause after each round: the same work spread over a longer time.
    w.factor = 5;
    int last = 0;
    for (double pause : {0.0, 0.9, 9.9}) {
        w.pause = pause;
        const int n = bench::clerksCarried(1, w);
        EXPECT_GT(n, last) << "pause " << pause;
        last = n;
    }
    // more cores, more clerks
    w.pause = 0;
    last = 0;
    for (int cores : {1, 2, 4, 8}) {
        const int n = bench::clerksCarried(cores, w);
        EXPECT_GT(n, last) << cores << " cores";
        last = n;
    }
    // nothing measured: no estimate
    EXPECT_EQ(bench::clerksCarried(2, bench::Workload{}), 0);
}

} // namespace
