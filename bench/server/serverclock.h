// The processor time of another process on this machine (the database
// server), read from /proc.
#pragma once

#include <QtGlobal>

#include <utility>
#include <vector>

namespace bench {

class ProcessClock {
public:
    // The run time of each live thread, ns, by thread id.
    using Threads = std::vector<std::pair<int, qint64>>;

    explicit ProcessClock(qint64 pid = 0) : pid_(pid) {}

    qint64 pid() const { return pid_; }
    // True when the process is there and its times can be read.
    bool readable() const;
    // User + system time of the whole process, its finished threads
    // included, seconds (in steps of the kernel's clock tick); -1 when it
    // cannot be read. For spans of seconds.
    double processSecs() const;
    // The run time of its live threads now, to the nanosecond (the
    // scheduler's figures); empty when they cannot be read.
    Threads threads() const;
    // The run time the process spent since `before` was taken, ns: the
    // growth of every thread that is still there and the whole time of the
    // threads started since. A thread that ended in between takes its
    // share with it; for spans of one operation that is nothing. -1 when
    // the threads cannot be read.
    qint64 since(const Threads& before) const;

private:
    qint64 pid_;
};

// This process's processor time (every thread), ns.
qint64 ownProcessorNs();

} // namespace bench
