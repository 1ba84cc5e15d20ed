// Upload and load rates on embedded databases with generated data, each
// next to the bare prepared-insert rate of the client layer, an indexed
// insert ... select copy of the same rows and a gbak -c restore of the
// district database, all in the same run; the loads of the main database's
// global file back into the district and into a fresh district; the peak
// memory of the process (VmHWM) during each load; and the peak of the same
// loads run alone, as a clerk runs them: geolira-repl in a process of its own.
// Beside each time the processor time it took (user + system): the engine is
// embedded, so the process's processor time is the work, and other programs
// on a busy machine disturb it much less than the time on the clock.
//   bench_replication [PLOTS...]   (default: 900, 4500, 9000 plots: about 10k, 50k, 100k rows)
//   BENCH_ROUNDS=N: then N more rounds of the first load and the copy in
//   turns, with the best time of each (default 3).
//   bench_replication --small   (30 plots, a bare rate of 300 rows, one round)
#include "common/benchdb.h"
#include "fb/fb.h"
#include "replication/repldm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The bare rate: register rows of the kind a load writes (SUBJECT, every
// column but ID bound, triggers active, indexes of the schema), through one
// prepared insert returning the new key, in one transaction.
double bareInsertRate(const QString& dir, int rows)
{
    fb::Attachment att;
    att.connect(bench::createDatabase(dir + "/bare.fdb", {.main = true}, QString()));
    fb::Transaction tr(att);
    fb::Statement st(att, tr,
                     "insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID, UPD, DB_ID) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?) returning ID");
    // Values made before the clock starts: the rate is the insert's.
    const QDateTime upd(QDate(2007, 8, 1), QTime(10, 15));
    std::vector<std::vector<QVariant>> values(rows);
    for (int i = 0; i < rows; ++i)
        values[i] = {QStringLiteral("Фамилия %1").arg(i % 997), QStringLiteral("Имя %1").arg(i % 101),
                     QStringLiteral("Отчество %1").arg(i % 89), QDate(1950, 1, 1).addDays(i % 20000),
                     QStringLiteral("%1").arg(100000000000LL + i, 12, 10, QLatin1Char('0')), 1, 1, upd.addSecs(i), 2};
    QElapsedTimer t;
    t.start();
    for (const auto& row : values) {
        for (int c = 0; c < int(row.size()); ++c)
            st.set(c, row[c]);
        st.execute();
    }
    tr.commit();
    const double rate = rows / (t.nsecsElapsed() / 1e9);
    att.close();
    return rate;
}

// A memory line ("VmHWM", "VmRSS") of a process's status file, MB; 0 when
// it cannot be read.
double statusMb(const QString& statusFile, const QByteArray& field)
{
    QFile f(statusFile);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(field + ':'))
                return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Peak resident memory of this process so far, MB.
double peakMb()
{
    if (const double mb = statusMb(QStringLiteral("/proc/self/status"), "VmHWM"))
        return mb;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Resident memory of this process now, MB.
double residentMb()
{
    return statusMb(QStringLiteral("/proc/self/status"), "VmRSS");
}

// Lets the peak be measured again from here (Linux: clear_refs 5).
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Processor time (user + system) of a usage record, seconds.
double cpuOf(const rusage& u)
{
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor time of this process so far (all its threads), or of its
// finished children, seconds.
double cpuSecs(int who = RUSAGE_SELF)
{
    rusage u{};
    getrusage(who, &u);
    return cpuOf(u);
}

// A time on the clock and the processor time of the same work.
struct Took {
    double secs = -1, cpu = -1;
};

struct ChildRun {
    double secs = -1, cpu = -1, peakMb = -1;
};

// Runs a program beside this one (geolira-repl) and follows its own peak
// resident memory while it runs. (The kernel's figure for a finished child
// also counts what this process held when it was started.)
ChildRun runAlone(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString& a : arguments)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ChildRun run;
    if (started != 0)
        return run;
    int status = 0;
    double peak = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            return run;
        peak = std::max(peak, statusMb(QStringLiteral("/proc/%1/status").arg(pid), "VmHWM"));
        usleep(20000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
        return run;
    }
    run.secs = t.nsecsElapsed() / 1e9;
    run.cpu = cpuOf(usage);
    run.peakMb = peak;
    return run;
}

// The same rows copied by the server into a fresh database carrying every
// key and index: one insert ... select per table (through an external data
// source), in table order, the load's mark set so that no whole-plot part
// is added. The external source is opened by the engine inside this
// process, so its processor time is this process's. -1 when the server
// cannot do it.
Took indexedCopy(const QString& dir, const QString& source, const std::vector<repl::ReplRule>& rules,
                 const QString& name = QStringLiteral("copy"))
{
    fb::Attachment att;
    att.connect(bench::createDatabase(dir + "/" + name + ".fdb", {.main = true}, QString()));
    fb::Transaction tr(att);
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuSecs();
    try {
        for (const auto& r : rules) {
            QStringList cols;
            {
                fb::Statement st(att, tr, "select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? "
                                          "order by RDB$FIELD_POSITION");
                st.set(0, r.table);
                st.open();
                while (st.fetch())
                    cols << st.toString(0);
            }
            QStringList decl, into, vals;
            for (int i = 0; i < cols.size(); ++i) {
                decl << QStringLiteral("declare v%1 type of column %2.%3;").arg(i).arg(r.table, cols[i]);
                into << QStringLiteral(":v%1").arg(i);
            }
            const QString sql =
                QStringLiteral("execute block as %1 begin "
                               "rdb$set_context('USER_TRANSACTION', '%2', '1'); "
                               "for execute statement 'select %3 from %4 where DB_ID = 2' on external '%5' "
                               "as user 'SYSDBA' password '' into %6 do "
                               "insert into %4 (%3) values (%6); end")
                    .arg(decl.join(' '), repl::kLoadContext, cols.join(", "), r.table, source, into.join(", "));
            att.executeImmediate(tr, sql);
        }
        tr.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "indexed copy: %s\n", e.what());
        return {};
    }
    const Took took{t.nsecsElapsed() / 1e9, cpuSecs() - cpu0};
    att.close();
    return took;
}

// gbak -c of the district database: the server's own restore of the same
// data with every index built (its processor time: the finished child's).
Took gbakRestore(const QString& dir, const QString& source)
{
    const QString fbk = dir + "/d2.fbk";
    if (QProcess::execute("gbak", {"-b", "-user", "SYSDBA", source, fbk}) != 0)
        return {};
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuSecs(RUSAGE_CHILDREN);
    if (QProcess::execute("gbak", {"-c", "-user", "SYSDBA", fbk, dir + "/restored.fdb"}) != 0)
        return {};
    return {t.nsecsElapsed() / 1e9, cpuSecs(RUSAGE_CHILDREN) - cpu0};
}

double ratio(double a, double b)
{
    return a > 0 && b > 0 ? a / b : 0.0;
}

void run(int plots, double bare, int rounds)
{
    QTemporaryDir dir;
    const fb::ConnectParams d = bench::createDatabase(dir.path() + "/d2.fdb", {.plots = plots}, QString());
    const fb::ConnectParams m = bench::createDatabase(dir.path() + "/main.fdb", {.main = true}, QString());

    fb::Attachment da, ma;
    da.connect(d);
    ma.connect(m);
    TReplDM up(da, 2, false);
    QElapsedTimer t;
    t.start();
    const QString file = up.Upload(dir.path(), "UPL", QDate(2000, 1, 1), QDate::currentDate());
    const double upSecs = t.nsecsElapsed() / 1e9;
    const qint64 rows = up.totalRows();

    TReplDM load(ma, 1, true);
    load.setLoadWorkFolder(dir.path() + "/load");
    const double peakBefore = peakMb();
    resetPeak();
    t.restart();
    double cpu0 = cpuSecs();
    load.Load(file);
    const double firstSecs = t.nsecsElapsed() / 1e9;
    const double firstCpu = cpuSecs() - cpu0;
    const double loadPeak = peakMb();
    const qint64 loaded = load.totalRows();
    const qint64 inserted = load.newRows();
    t.restart();
    cpu0 = cpuSecs();
    load.Load(file);
    const double repeatSecs = t.nsecsElapsed() / 1e9;
    const double repeatCpu = cpuSecs() - cpu0;

    // The global file back to the districts: district 2 takes its own rows
    // back (known by the key translations the file carries), a fresh
    // district 3 takes its first global file.
    const QString global = load.Upload(dir.path(), "GLB", QDate(2000, 1, 1), QDate::currentDate());
    fb::Attachment d3a;
    d3a.connect(bench::createDatabase(dir.path() + "/d3.fdb", {.number = 3}, QString()));
    double ownBackSecs = 0, firstGlobalSecs = 0, ownBackPeak = 0, firstGlobalPeak = 0, ownBackBase = 0,
           firstGlobalBase = 0, ownBackCpu = 0, firstGlobalCpu = 0;
    {
        TReplDM own(da, 2, false);
        own.setLoadWorkFolder(dir.path() + "/load");
        ownBackBase = residentMb();
        resetPeak();
        t.restart();
        cpu0 = cpuSecs();
        own.Load(global);
        ownBackSecs = t.nsecsElapsed() / 1e9;
        ownBackCpu = cpuSecs() - cpu0;
        ownBackPeak = peakMb();
        TReplDM other(d3a, 3, false);
        other.setLoadWorkFolder(dir.path() + "/load");
        firstGlobalBase = residentMb();
        resetPeak();
        t.restart();
        cpu0 = cpuSecs();
        other.Load(global);
        firstGlobalSecs = t.nsecsElapsed() / 1e9;
        firstGlobalCpu = cpuSecs() - cpu0;
        firstGlobalPeak = peakMb();
    }
    d3a.close();

    // The first load of the district's file and a fresh district's first
    // global file, each in a process of its own on a fresh database.
    const QString repl = QCoreApplication::applicationDirPath() + QStringLiteral("/geolira-repl");
    const QString m2 = bench::createDatabase(dir.path() + "/main2.fdb", {.main = true}).database;
    const QString d4 = bench::createDatabase(dir.path() + "/d4.fdb", {.number = 4}).database;
    const ChildRun mainAlone = runAlone(repl, {QStringLiteral("load"), QStringLiteral("--database"), m2, file});
    const ChildRun districtAlone = runAlone(repl, {QStringLiteral("load"), QStringLiteral("--database"), d4, global});

    const auto rules = load.rules();
    da.close();
    ma.close();
    const Took copy = indexedCopy(dir.path(), d.database, rules);
    const Took gbak = gbakRestore(dir.path(), d.database);

    std::printf("%7d plots %8lld rows | upload %9.0f rows/s | first load %8.0f rows/s (%.2f of bare, %lld new) "
                "| repeat load %8.0f rows/s (%.2f of bare, %lld new) | %.1f s + %.1f s + %.1f s\n",
                plots, (long long)rows, rows / upSecs, loaded / firstSecs, loaded / firstSecs / bare,
                (long long)inserted, loaded / repeatSecs, loaded / repeatSecs / bare, (long long)load.newRows(),
                upSecs, firstSecs, repeatSecs);
    std::printf("        first load %.1f s | indexed insert...select copy %.1f s (load %.2fx) | gbak -c %.1f s (load %.2fx) "
                "| peak memory during the first load %.0f MB (process peak before it %.0f MB)\n",
                firstSecs, copy.secs, ratio(firstSecs, copy.secs), gbak.secs, ratio(firstSecs, gbak.secs), loadPeak,
                peakBefore);
    std::printf("        processor time: first load %.1f s | indexed insert...select copy %.1f s (load %.2fx) "
                "| gbak -c %.1f s (load %.2fx) | repeat load %.1f s\n",
                firstCpu, copy.cpu, ratio(firstCpu, copy.cpu), gbak.cpu, ratio(firstCpu, gbak.cpu), repeatCpu);
    std::printf("        global file: district 2 takes its rows back %.1f s (processor %.1f s), peak %.0f MB "
                "(resident before it %.0f MB) | a fresh district's first global file %.1f s (processor %.1f s), "
                "peak %.0f MB (resident before it %.0f MB)\n",
                ownBackSecs, ownBackCpu, ownBackPeak, ownBackBase, firstGlobalSecs, firstGlobalCpu, firstGlobalPeak,
                firstGlobalBase);
    std::printf("        alone (geolira-repl load, a process of its own): main's first load %.1f s (processor %.1f s, "
                "%.2fx the copy's), peak %.0f MB | a fresh district's first global file %.1f s (processor %.1f s), "
                "peak %.0f MB\n",
                mainAlone.secs, mainAlone.cpu, ratio(mainAlone.cpu, copy.cpu), mainAlone.peakMb, districtAlone.secs,
                districtAlone.cpu, districtAlone.peakMb);
    std::fflush(stdout);

    // Other programs on a shared machine move single times by a fifth or
    // more: the first load and the copy again, in turns on fresh databases,
    // and the best of each (the least disturbed run of the same work).
    Took bestLoad, bestCopy;
    auto better = [](Took& best, const Took& t) {
        if (t.cpu > 0 && (best.cpu < 0 || t.cpu < best.cpu))
            best.cpu = t.cpu;
        if (t.secs > 0 && (best.secs < 0 || t.secs < best.secs))
            best.secs = t.secs;
    };
    for (int i = 0; i < rounds; ++i) {
        const fb::ConnectParams mi =
            bench::createDatabase(QStringLiteral("%1/main_r%2.fdb").arg(dir.path()).arg(i), {.main = true}, QString());
        {
            fb::Attachment a;
            a.connect(mi);
            TReplDM l(a, 1, true);
            l.setLoadWorkFolder(dir.path() + "/load");
            t.restart();
            cpu0 = cpuSecs();
            l.Load(file);
            better(bestLoad, {t.nsecsElapsed() / 1e9, cpuSecs() - cpu0});
        }
        QFile::remove(mi.database);
        better(bestCopy, indexedCopy(dir.path(), d.database, rules, QStringLiteral("copy_r%1").arg(i)));
        QFile::remove(QStringLiteral("%1/copy_r%2.fdb").arg(dir.path()).arg(i));
    }
    if (rounds > 0) {
        std::printf("        best of %d rounds (first load and copy in turns): processor time first load %.1f s | "
                    "copy %.1f s (load %.2fx) | clock first load %.1f s | copy %.1f s (load %.2fx)\n",
                    rounds, bestLoad.cpu, bestCopy.cpu, ratio(bestLoad.cpu, bestCopy.cpu), bestLoad.secs,
                    bestCopy.secs, ratio(bestLoad.secs, bestCopy.secs));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool small = bench::takeSmall(args);
    QList<int> plots;
    for (int i = 1; i < args.size(); ++i)
        plots << args[i].toInt();
    bool set = false;
    const int asked = qEnvironmentVariableIntValue("BENCH_ROUNDS", &set);
    const int rounds = set ? std::max(0, asked) : small ? 1 : 3;
    try {
        QTemporaryDir dir;
        const int bareRows = small ? 300 : 100000;
        const double bare = bareInsertRate(dir.path(), bareRows);
        std::printf("bare prepared insert (client layer, %d SUBJECT rows): %.0f rows/s\n", bareRows, bare);
        std::fflush(stdout);
        if (plots.isEmpty())
            plots = small ? QList<int>{30} : QList<int>{900, 4500, 9000};
        for (int p : plots)
            run(p, bare, rounds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
