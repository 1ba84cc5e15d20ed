#include "server/serverclock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace bench {

namespace {

// The file's first bytes as text; empty when it cannot be read.
std::string readSmall(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

} // namespace

bool ProcessClock::readable() const
{
    return pid_ > 0 && processSecs() >= 0;
}

double ProcessClock::processSecs() const
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", (long long)pid_);
    const std::string text = readSmall(path);
    // pid (comm) state ppid ...: the name may hold blanks and parentheses,
    // so the fields are counted from its last ')'; utime and stime are the
    // 14th and 15th fields of the line, the 12th and 13th after the name.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    const char* p = text.c_str() + close + 1;
    unsigned long long field[13] = {};
    for (int i = 0; i < 13; ++i) {
        while (*p == ' ')
            ++p;
        if (i >= 1) {
            char* end = nullptr;
            field[i] = std::strtoull(p, &end, 10);
            if (end == p)
                return -1;
            p = end;
        } else {
            while (*p && *p != ' ')
                ++p; // the state letter
        }
    }
    const long tick = sysconf(_SC_CLK_TCK);
    return tick > 0 ? double(field[11] + field[12]) / double(tick) : -1;
}

ProcessClock::Threads ProcessClock::threads() const
{
    Threads out;
    char dirPath[64];
    std::snprintf(dirPath, sizeof dirPath, "/proc/%lld/task", (long long)pid_);
    DIR* dir = opendir(dirPath);
    if (!dir)
        return out;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        char path[sizeof dirPath + sizeof e->d_name + 16];
        std::snprintf(path, sizeof path, "%s/%s/schedstat", dirPath, e->d_name);
        const std::string text = readSmall(path);
        char* end = nullptr;
        const long long ns = std::strtoll(text.c_str(), &end, 10);
        if (end == text.c_str()) {
            out.clear(); // no scheduler figures on this system
            break;
        }
        out.emplace_back(std::atoi(e->d_name), ns);
    }
    closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

qint64 ProcessClock::since(const Threads& before) const
{
    const Threads now = threads();
    if (now.empty() || before.empty())
        return -1;
    qint64 grew = 0;
    auto b = before.begin();
    for (const auto& [tid, ns] : now) {
        while (b != before.end() && b->first < tid)
            ++b;
        grew += b != before.end() && b->first == tid ? std::max<qint64>(0, ns - b->second) : ns;
    }
    return grew;
}

qint64 ownProcessorNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace bench
