// Many clerks on one office server, and the server against embedded access.
//
// Needs a Firebird server on loopback (bench/server/with-server.sh starts
// one as scripts/test does, and stops it): GEOLIRA_TEST_SERVER ("host/port"),
// GEOLIRA_TEST_PASSWORD (SYSDBA), GEOLIRA_TEST_SERVER_DIR (a directory the
// server may write).
//
//   bench_server [PLOTS [ROUNDS [CLIENTS...]]]   (defaults 100000, 20, 1 10 30)
//   bench_server --small                          (300 plots, 3 rounds, 1 and 3 clients)
//   BENCH_ALONE_ROUNDS=N: the rounds of the clerk alone (default 20; --small 5)
//
// 1. A district database of PLOTS generated plots is created; in the same run
//    the plot register's grid open of every plot, one cursor move, a plot
//    search and the duplicate finder are measured embedded, then through
//    the server.
// 2. One clerk works alone for BENCH_ALONE_ROUNDS rounds of a clerk's day
//    (below) while the server's processor time is read around each of its
//    operations: what each kind of operation costs the server, beside what
//    it costs the clerk's process and how long it takes on the clock.
// 3. For each client count, that many processes of this program run a
//    clerk's day, each on its own attachment as its own user of the role
//    DB_EDITOR, ROUNDS rounds of: open the plot register, search by number
//    and by address, move the cursor through five plots, edit and save a
//    plot (every other round one of ten plots that every clerk edits), add
//    a part with a holding, create a subject. A save that finds the plot
//    changed meanwhile is a conflict: reported, the plot read again after a
//    moment (as a clerk reads the message) and the change made again; after
//    50 conflicts the clerk gives up. Figures per operation: median and
//    95th percentile next to the single client's, operations per second,
//    saves attempted, made, refused as conflicts and given up, and the
//    server's processor time over the run.
// 4. Then the database is checked: every save counted (each adds 1 to the
//    plot's cadastral value, so the sums show a lost one or one counted
//    wrongly), every part, holding and subject present, no cadastral number
//    twice, gfix -v -full clean. A clerk that failed, gave up or left a save
//    unmade, or anything missing, makes the run say so and exit 1.
// 5. From the clerk alone: how many clerks a server of 1, 2, 4 and 8
//    processors carries with every operation's 95th percentile under five
//    times the one clerk's (the model: server/capacity.h).
#include "common/bench.h"
#include "common/benchdb.h"
#include "connection/dm.h"
#include "data/dataset.h"
#include "fb/fb.h"
#include "framework/host.h"
#include "land/findzu.h"
#include "land/registers.h"
#include "land/zu.h"
#include "address/registers.h"
#include "server/capacity.h"
#include "server/serverclock.h"
#include "subjects/duplicates.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMdiArea>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using bench::Host;
using bench::ms;
using bench::ProcessClock;

const char* const kOps[] = {"open", "search number", "search address", "cursor move", "save", "part+holding",
                            "subject"};
constexpr int kMovesPerRound = 5;
constexpr int kMaxConflicts = 50;

QString opKey(const QString& op)
{
    return QString(op).replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString opName(const QString& key)
{
    return QString(key).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// What became of a clerk's saves.
struct SaveCounts {
    int attempted = 0;  // saves begun (one a round)
    int made = 0;       // committed
    int conflicts = 0;  // refusals because another clerk changed the plot (each tried again)
    int givenUp = 0;    // saves abandoned after kMaxConflicts refusals
    int notFound = 0;   // the plot was not there to edit
};

// --- one clerk -------------------------------------------------------------

struct Clerk {
    TDM& dm;
    int index;
    const ProcessClock* server = nullptr; // the clerk works alone: the server's time per operation
    std::map<QString, std::vector<double>> times;
    std::map<QString, qint64> serverNs, clientNs;
    std::map<int, int> saved; // plot id -> saves
    SaveCounts saves;
    int parts = 0, holdings = 0, subjects = 0;

    template <class Fn>
    void timed(const char* op, Fn&& fn)
    {
        const ProcessClock::Threads before = server ? server->threads() : ProcessClock::Threads{};
        const qint64 cpu0 = bench::ownProcessorNs();
        QElapsedTimer t;
        t.start();
        fn();
        const double wall = ms(t);
        const QString name = QString::fromLatin1(op);
        clientNs[name] += bench::ownProcessorNs() - cpu0;
        if (server)
            serverNs[name] += std::max<qint64>(0, server->since(before));
        times[name].push_back(wall);
    }
};

struct Ids {
    std::vector<int> plots;
    std::vector<QString> numbers;
    std::vector<int> addresses;
    int partType = 0, subject = 0, docUst = 0, docUd = 0, opf = 0, address = 0;
    QString right;
};

Ids readIds(TDM& dm)
{
    Ids ids;
    fb::Transaction tr(dm.DBConn());
    fb::Statement st(dm.DBConn(), tr,
                     QStringLiteral("select first 400 ID, FULL_CADNUM, ADR_OBJECT_ID from CAD_ZU order by ID"));
    st.open();
    while (st.fetch()) {
        ids.plots.push_back(st.toInt(0));
        ids.numbers.push_back(st.toString(1).trimmed());
        ids.addresses.push_back(st.toInt(2));
    }
    const auto one = [&](const QString& sql) {
        fb::Statement s(dm.DBConn(), tr, sql);
        s.open();
        s.fetch();
        return s.value(0);
    };
    ids.partType = one(QStringLiteral("select min(ID) from ZU_PART_TYPE where ID <> 1")).toInt(); // a plot has one whole part
    ids.subject = one(QStringLiteral("select min(ID) from SUBJECT")).toInt();
    ids.docUst = one(QStringLiteral("select min(ID) from DOC_UST")).toInt();
    ids.docUd = one(QStringLiteral("select min(ID) from DOC_UD")).toInt();
    ids.opf = one(QStringLiteral("select min(ID) from SUB_OPF")).toInt();
    ids.address = ids.addresses.empty() ? 0 : ids.addresses.front();
    ids.right = one(QStringLiteral("select min(KLKOD) from PR_PODVID where char_length(trim(KLKOD)) = 14")).toString();
    tr.commit();
    if (ids.plots.size() < 20)
        throw std::runtime_error("the database holds fewer than 20 plots");
    return ids;
}

// Edits the plot: its cadastral value goes up by one. Another clerk's save
// in between is a conflict: after a moment the plot is read again and the
// change made again.
void savePlot(Clerk& c, TfZU* w, int plotId)
{
    data::Dataset* ds = w->DATASET;
    fb::Transaction& tr = c.dm.IBEditTrans();
    ++c.saves.attempted;
    for (int attempt = 0; attempt < kMaxConflicts; ++attempt) {
        w->ApplyCondition(QStringLiteral("cad_zu.id = %1").arg(plotId));
        if (ds->isEmpty()) {
            ++c.saves.notFound;
            std::fprintf(stderr, "plot %d not found to edit\n", plotId);
            return;
        }
        bool conflict = false;
        c.timed("save", [&] {
            tr.start();
            ds->edit();
            ds->setFieldValue(QStringLiteral("OCENKA"), ds->fieldValue(QStringLiteral("OCENKA")).toLongLong() + 1);
            try {
                ds->post();
                tr.commitRetaining();
            } catch (const data::RowChanged&) {
                conflict = true;
            } catch (const fb::ServerError& e) {
                if (!e.hasCode(fb::codes::UpdateConflict) && !e.hasCode(fb::codes::LockConflict)
                    && !e.hasCode(fb::codes::Deadlock))
                    throw;
                conflict = true;
            }
            if (conflict) {
                tr.rollbackRetaining();
                ds->cancel();
            }
        });
        if (!conflict) {
            ++c.saves.made;
            ++c.saved[plotId];
            return;
        }
        ++c.saves.conflicts;
        // The clerk reads the message and saves again: a moment that grows
        // with the refusals, so that thirty clerks on one plot take turns.
        QThread::msleep(QRandomGenerator::global()->bounded(5, 25) * std::min(attempt + 1, 20));
    }
    ++c.saves.givenUp;
    std::fprintf(stderr, "plot %d not saved after %d conflicts\n", plotId, kMaxConflicts);
}

// firstRound: the number of the first round, so that the subjects of
// different runs are told apart.
int runClerk(int index, int firstRound, int rounds)
{
    TDM dm;
    fb::ConnectParams p;
    p.database = qEnvironmentVariable("BENCH_DATABASE");
    p.user = QStringLiteral("CLERK%1").arg(index, 2, 10, QLatin1Char('0'));
    p.password = qEnvironmentVariable("BENCH_CLERK_PASSWORD");
    p.role = QStringLiteral("DB_EDITOR");
    dm.connectDirect(p);
    const Ids ids = readIds(dm);
    Clerk c{dm, index};
    const ProcessClock server(qEnvironmentVariableIntValue("BENCH_SERVER_PID"));
    if (server.pid() > 0)
        c.server = &server;
    auto* w = new TfZU;
    w->showInHost();
    w->followDelay = 0;
    fb::Transaction& tr = dm.IBEditTrans();
    fb::Statement part(dm.DBConn(), tr,
                       QStringLiteral("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE) values (?, ?, ?) returning ID"));
    fb::Statement po(dm.DBConn(), tr,
                     QStringLiteral("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, DOC_UST_ID, DOC_UD_ID) "
                                    "values (?, ?, ?, 0, ?, ?)"));
    fb::Statement subject(dm.DBConn(), tr,
                          QStringLiteral("insert into SUBJECT (FAM_NAIM, IM, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                                         "values (?, ?, ?, ?, ?, ?)"));
    const int n = int(ids.plots.size());
    QElapsedTimer day;
    day.start();
    const ProcessClock::Threads dayStart = c.server ? server.threads() : ProcessClock::Threads{};
    for (int r = firstRound; r < firstRound + rounds; ++r) {
        const int k = (index * 37 + r * 11) % n;
        c.timed("open", [&] { w->OpenByMode(0, 0); w->flushDetails(); });
        land::PlotSearch s;
        s.byNumber = true;
        s.number = ids.numbers[size_t(k)];
        c.timed("search number", [&] { w->ApplyCondition(land::plotSearchCondition(s)); w->flushDetails(); });
        c.timed("search address", [&] {
            w->ApplyCondition(QStringLiteral("cad_zu.adr_object_id = %1").arg(ids.addresses[size_t(k)]));
            w->flushDetails();
        });
        w->ApplyCondition(QStringLiteral("cad_zu.id between %1 and %2").arg(ids.plots[size_t(k)]).arg(ids.plots[size_t(k)] + 40));
        w->flushDetails();
        for (int m = 0; m < kMovesPerRound; ++m)
            c.timed("cursor move", [&] { w->DATASET->next(); w->flushDetails(); });
        // Every other round one of ten plots that every clerk edits; else a
        // plot of this clerk's own.
        const int plot = r % 2 == 0 ? ids.plots[size_t(r / 2 % 10)] : ids.plots[size_t(10 + (index * 7 + r) % (n - 10))];
        savePlot(c, w, plot);
        c.timed("part+holding", [&] {
            tr.start();
            part.set(0, plot);
            part.set(1, ids.partType);
            part.set(2, 10 + r % 1000);
            part.execute();
            const int partId = part.toInt(0);
            po.set(0, partId);
            po.set(1, ids.subject);
            po.set(2, ids.right);
            po.set(3, ids.docUst);
            po.set(4, ids.docUd);
            po.execute();
            tr.commitRetaining();
        });
        ++c.parts;
        ++c.holdings;
        c.timed("subject", [&] {
            tr.start();
            subject.set(0, QStringLiteral("Клерков-%1-%2").arg(index).arg(r));
            subject.set(1, QStringLiteral("Тест"));
            subject.set(2, QDate(1970, 1, 1).addDays(index * 100 + r % 10000));
            subject.set(3, QStringLiteral("9%1%2").arg(index, 3, 10, QLatin1Char('0')).arg(r, 8, 10, QLatin1Char('0')));
            subject.set(4, ids.opf);
            subject.set(5, ids.address);
            subject.execute();
            tr.commitRetaining();
        });
        ++c.subjects;
    }
    const double dayMs = ms(day);
    const qint64 dayServerNs = c.server ? server.since(dayStart) : -1;
    tr.commit();
    for (const auto& [op, v] : c.times) {
        std::printf("T %s", qPrintable(opKey(op)));
        for (double x : v)
            std::printf(" %.3f", x);
        std::printf("\n");
        std::printf("CPU %s %lld %lld\n", qPrintable(opKey(op)), (long long)c.clientNs[op],
                    c.server ? (long long)c.serverNs[op] : -1LL);
    }
    for (const auto& [id, count] : c.saved)
        std::printf("SAVED %d %d\n", id, count);
    std::printf("SAVES %d %d %d %d %d\n", c.saves.attempted, c.saves.made, c.saves.conflicts, c.saves.givenUp,
                c.saves.notFound);
    std::printf("ROWS %d %d %d\n", c.parts, c.holdings, c.subjects);
    std::printf("DAY %.3f %lld\n", dayMs, (long long)dayServerNs);
    return 0;
}

// --- the parent --------------------------------------------------------------

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

struct Run {
    int clients = 0;
    int rounds = 0;
    double wall = 0;      // s, the first clerk started to the last one done
    double dayMs = 0;     // the clerks' rounds, summed over the clerks
    qint64 dayServerNs = 0; // the server's processor time in them (clerks that read it)
    double serverSecs = -1; // the server process's processor time over the run
    std::map<QString, std::vector<double>> times;
    std::map<QString, qint64> clientNs, serverNs;
    std::map<int, int> saved;
    SaveCounts saves;
    int parts = 0, holdings = 0, subjects = 0;
    int failed = 0; // clerks that failed or did not report
    bool clean = false; // every save made and found, every row present, no clerk failed

    int operations() const
    {
        int ops = 0;
        for (const auto& [op, v] : times)
            ops += int(v.size());
        return ops;
    }
};

Run runClients(int clients, int firstRound, int rounds, const QString& database, const QString& password,
               const ProcessClock& server, bool measureEach)
{
    Run run;
    run.clients = clients;
    run.rounds = rounds;
    QTemporaryDir out;
    std::vector<std::unique_ptr<QProcess>> procs;
    const double server0 = server.processSecs();
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= clients; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BENCH_DATABASE"), database);
        env.insert(QStringLiteral("BENCH_CLERK_PASSWORD"), password); // never on the command line
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (measureEach)
            env.insert(QStringLiteral("BENCH_SERVER_PID"), QString::number(server.pid()));
        p->setProcessEnvironment(env);
        // Files, not pipes: a clerk never waits for the parent to read it.
        p->setStandardOutputFile(out.filePath(QStringLiteral("%1.out").arg(i)));
        p->setStandardErrorFile(out.filePath(QStringLiteral("%1.err").arg(i)));
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--clerk"), QString::number(i),
                                                           QString::number(firstRound), QString::number(rounds)});
        procs.push_back(std::move(p));
    }
    for (int i = 1; i <= clients; ++i) {
        QProcess& p = *procs[size_t(i - 1)];
        p.waitForFinished(-1);
        QFile err(out.filePath(QStringLiteral("%1.err").arg(i)));
        QByteArray complaints;
        if (err.open(QIODevice::ReadOnly))
            for (const QByteArray& line : err.readAll().split('\n'))
                if (!line.trimmed().isEmpty() && !line.startsWith("QStandardPaths:"))
                    complaints += "  clerk " + QByteArray::number(i) + ": " + line + '\n';
        bool reported = false;
        QFile f(out.filePath(QStringLiteral("%1.out").arg(i)));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                const QStringList v = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                const QString kind = v.value(0);
                if (kind == QLatin1String("T")) {
                    auto& times = run.times[opName(v.value(1))];
                    for (qsizetype k = 2; k < v.size(); ++k)
                        times.push_back(v[k].toDouble());
                } else if (kind == QLatin1String("CPU")) {
                    run.clientNs[opName(v.value(1))] += v.value(2).toLongLong();
                    run.serverNs[opName(v.value(1))] += std::max(0LL, v.value(3).toLongLong());
                } else if (kind == QLatin1String("SAVED")) {
                    run.saved[v.value(1).toInt()] += v.value(2).toInt();
                } else if (kind == QLatin1String("SAVES")) {
                    run.saves.attempted += v.value(1).toInt();
                    run.saves.made += v.value(2).toInt();
                    run.saves.conflicts += v.value(3).toInt();
                    run.saves.givenUp += v.value(4).toInt();
                    run.saves.notFound += v.value(5).toInt();
                    reported = true;
                } else if (kind == QLatin1String("ROWS")) {
                    run.parts += v.value(1).toInt();
                    run.holdings += v.value(2).toInt();
                    run.subjects += v.value(3).toInt();
                } else if (kind == QLatin1String("DAY")) {
                    run.dayMs += v.value(1).toDouble();
                    run.dayServerNs += std::max(0LL, v.value(2).toLongLong());
                }
            }
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !reported) {
            ++run.failed;
            std::printf("  CLERK %d FAILED (exit %d%s)\n", i, p.exitCode(),
                        reported ? "" : ", no figures reported");
        }
        if (!complaints.isEmpty())
            std::printf("%s", complaints.constData());
    }
    run.wall = ms(t) / 1000;
    if (server0 >= 0)
        run.serverSecs = server.processSecs() - server0;
    return run;
}

qint64 scalar(fb::Attachment& att, const QString& sql)
{
    fb::Transaction tr(att);
    fb::Statement st(att, tr, sql);
    st.open();
    const qint64 v = st.fetch() ? st.toInt64(0) : -1;
    st.close();
    tr.commit();
    return v;
}

// The four figures of one access mode; ms.
struct Figures {
    double gridOpen = 0, cursorMove = 0, cursorMedian = 0, search = 0, duplicates = 0;
    int rows = 0, statements = 0;
};

Figures measure(const fb::ConnectParams& params)
{
    Figures f;
    TDM dm;
    dm.connectDirect(params);
    auto* w = new TfZU;
    w->showInHost();
    w->followDelay = 0;
    w->OpenByMode(0, 0);
    w->flushDetails();
    QElapsedTimer t;
    const int runs = 3;
    for (int i = 0; i < runs; ++i) {
        t.restart();
        w->ApplyCondition(QString());
        QApplication::processEvents();
        f.gridOpen += ms(t) / runs;
    }
    f.rows = w->DATASET->rowCount();
    w->flushDetails();
    const int moves = std::min(200, f.rows - 1);
    int rounds = w->detailRounds();
    std::vector<double> each;
    QElapsedTimer one;
    t.restart();
    for (int i = 0; i < moves; ++i) {
        one.restart();
        w->DATASET->next();
        w->flushDetails();
        each.push_back(ms(one));
    }
    f.cursorMove = ms(t) / moves;
    std::sort(each.begin(), each.end());
    f.cursorMedian = each[each.size() / 2];
    f.statements = TfZU::detailQueriesPerRound * (w->detailRounds() - rounds) / moves;
    land::PlotSearch s;
    s.comparison = QStringLiteral("от");
    s.lower = QStringLiteral("1000");
    s.upper = QStringLiteral("1200");
    for (int i = 0; i < runs; ++i) {
        t.restart();
        w->ApplyCondition(land::plotSearchCondition(s));
        w->flushDetails();
        f.search += ms(t) / runs;
    }
    w->close();
    delete w;
    for (int i = 0; i < runs; ++i) {
        t.restart();
        TfDuplicates d;
        d.load();
        f.duplicates += ms(t) / runs;
    }
    return f;
}

// The server process behind an attachment: the engine names it in its
// monitoring tables. Empty when it is not a process of this machine.
ProcessClock serverProcess(fb::Attachment& att)
{
    const qint64 pid = scalar(att, QStringLiteral("select MON$SERVER_PID from MON$ATTACHMENTS "
                                                  "where MON$ATTACHMENT_ID = current_connection"));
    const ProcessClock clock(pid);
    return clock.readable() && !clock.threads().empty() ? clock : ProcessClock();
}

// Prints the one clerk's operations with their cost to the server; returns
// the workload of the capacity model.
bench::Workload printAlone(const Run& r)
{
    std::printf("\none clerk alone, %d rounds: the cost of each operation\n", r.rounds);
    std::printf("%-16s %8s %8s %16s %16s\n", "operation", "p50 ms", "p95 ms", "server cpu ms", "clerk cpu ms");
    bench::Workload w;
    w.fastestP95 = 1e9;
    double perOps = 0;
    for (const char* op : kOps) {
        const auto it = r.times.find(QString::fromLatin1(op));
        if (it == r.times.end() || it->second.empty()) {
            std::printf("%-16s no operations\n", op);
            continue;
        }
        const double count = double(it->second.size());
        const double server = double(r.serverNs.at(it->first)) / 1e6 / count;
        const double client = double(r.clientNs.at(it->first)) / 1e6 / count;
        const double p95 = percentile(it->second, 0.95);
        std::printf("%-16s %8.2f %8.2f %16.3f %16.3f\n", op, percentile(it->second, 0.5), p95, server, client);
        w.fastestP95 = std::min(w.fastestP95, p95 / 1000);
        perOps += server * count;
    }
    const double rounds = r.rounds;
    w.opsPerRound = r.operations() / rounds;
    w.roundTime = r.dayMs / 1000 / rounds;
    w.serverPerRound = double(r.dayServerNs) / 1e9 / rounds;
    std::printf("a round (%.1f operations): %.1f ms on the clock; server processor time %.2f ms in its operations, "
                "%.2f ms in the whole round (with the untimed positioning before the cursor moves and the save's "
                "reading of the plot)\n",
                w.opsPerRound, w.roundTime * 1000, perOps / rounds, w.serverPerRound * 1000);
    return w;
}

void printCapacity(const bench::Workload& alone)
{
    std::printf("\nclerks a server carries with every operation's p95 under %.0fx the clerk alone's\n", alone.factor);
    std::printf("(model: the operations queue for the server's processors, M/M/c with Erlang C; each clerk sends\n"
                " its round's %.1f operations at the pace it kept alone, each operation waits once and then takes\n"
                " the server's %.2f ms of processor time a round took alone, divided evenly; p95 under load = the\n"
                " p95 alone + the queue's 95th-percentile wait, which may grow by at most %.0fx the fastest kind's\n"
                " p95 alone, %.2f ms; the server's processors as fast as this machine's; the disk's waits for\n"
                " commits are in the p95 alone but not queued)\n",
                alone.opsPerRound, alone.serverPerRound * 1000, alone.factor - 1, alone.fastestP95 * 1000);
    bench::Workload paced = alone;
    paced.pause = std::max(0.0, 60 - alone.roundTime);
    std::printf("%-10s %28s %30s\n", "cores", "clerks working without pause", "clerks at one round a minute");
    for (int cores : {1, 2, 4, 8})
        std::printf("%-10d %28d %30d\n", cores, bench::clerksCarried(cores, alone), bench::clerksCarried(cores, paced));
}

int runParent(int plots, int rounds, int aloneRounds, const std::vector<int>& counts)
{
    const QString server = qEnvironmentVariable("GEOLIRA_TEST_SERVER");
    const QString sysdba = qEnvironmentVariable("GEOLIRA_TEST_PASSWORD");
    const QString dir = qEnvironmentVariable("GEOLIRA_TEST_SERVER_DIR");
    if (server.isEmpty() || dir.isEmpty()) {
        std::fprintf(stderr, "GEOLIRA_TEST_SERVER and GEOLIRA_TEST_SERVER_DIR must name a running server "
                             "(bench/server/with-server.sh starts one)\n");
        return 2;
    }
    const QString file = QDir(dir).filePath(QStringLiteral("bench_server.fdb"));
    QFile::remove(file);
    const int maxClients = *std::max_element(counts.begin(), counts.end());
    bench::DatabaseSpec spec;
    spec.plots = plots;
    for (int i = 1; i <= maxClients; ++i)
        spec.grants.append({QStringLiteral("CLERK%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("DB_EDITOR")});
    const fb::ConnectParams embedded = bench::createDatabase(file, spec);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                    | QFile::ReadOther | QFile::WriteOther);

    fb::ConnectParams remote{server + QLatin1Char(':') + file, QStringLiteral("SYSDBA"), sysdba,
                             QStringLiteral("DB_MANAGER")};
    const Figures e = measure(embedded);
    const Figures s = measure(remote);
    std::printf("\n%-34s %12s %12s %8s\n", "plot register, same run", "embedded", "server", "ratio");
    const auto row = [](const char* what, double a, double b) {
        std::printf("%-34s %9.1f ms %9.1f ms %8.2f\n", what, a, b, a > 0 ? b / a : 0);
    };
    row(qPrintable(QStringLiteral("grid open of %1 plots").arg(e.rows)), e.gridOpen, s.gridOpen);
    row(qPrintable(QStringLiteral("cursor move (%1 statements), mean").arg(s.statements)), e.cursorMove, s.cursorMove);
    row("cursor move, median", e.cursorMedian, s.cursorMedian);
    row("plot search by area", e.search, s.search);
    row("duplicate finder (subjects)", e.duplicates, s.duplicates);

    // The clerks' users, with one password made here and passed to the
    // clerks' processes in their environment; dropped again at the end.
    const QString clerkPassword = QString::number(QRandomGenerator::system()->generate64(), 36);
    fb::Attachment admin;
    admin.connect(remote);
    const auto users = [&](bool create) {
        fb::Transaction tr(admin);
        for (int i = 1; i <= maxClients; ++i) {
            const QString user = QStringLiteral("CLERK%1").arg(i, 2, 10, QLatin1Char('0'));
            admin.executeImmediate(tr, create ? QStringLiteral("create or alter user %1 password '%2'").arg(user, clerkPassword)
                                              : QStringLiteral("drop user %1").arg(user));
        }
        tr.commit();
    };
    users(true);
    struct DropUsers {
        std::function<void()> drop;
        ~DropUsers()
        {
            try {
                drop();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "the clerks' users were not dropped: %s\n", e.what());
            }
        }
    } dropUsers{[&] { users(false); }};

    const ProcessClock clock = serverProcess(admin);
    if (clock.pid() == 0)
        std::printf("\nthe server's processor time cannot be read here (not a process of this machine)\n");
    else
        std::printf("\nserver process %lld: its processor time read from /proc\n", (long long)clock.pid());

    const auto sumOcenka = [&] {
        std::map<int, qint64> v;
        fb::Transaction tr(admin);
        fb::Statement st(admin, tr, QStringLiteral("select first 400 ID, coalesce(OCENKA, 0) from CAD_ZU order by ID"));
        st.open();
        while (st.fetch())
            v[st.toInt(0)] = st.toInt64(1);
        tr.commit();
        return v;
    };
    const auto rowCounts = [&] {
        return std::array<qint64, 3>{scalar(admin, QStringLiteral("select count(*) from ZU_PART")),
                                     scalar(admin, QStringLiteral("select count(*) from PO")),
                                     scalar(admin, QStringLiteral("select count(*) from SUBJECT"))};
    };

    // One run of clerks, checked against the database.
    int firstRound = 0;
    const auto runChecked = [&](const char* label, int clients, int n, bool measureEach) {
        const auto before = sumOcenka();
        const auto rowsBefore = rowCounts();
        Run r = runClients(clients, firstRound, n, remote.database, clerkPassword, clock, measureEach);
        firstRound += n;
        const auto after = sumOcenka();
        const auto rowsAfter = rowCounts();
        int missing = 0, uncounted = 0;
        for (const auto& [id, value] : after) {
            const qint64 grew = value - before.at(id);
            const auto it = r.saved.find(id);
            const qint64 counted = it == r.saved.end() ? 0 : it->second;
            missing += int(std::max<qint64>(0, counted - grew));
            uncounted += int(std::max<qint64>(0, grew - counted));
        }
        for (const auto& [id, count] : r.saved)
            if (!after.count(id))
                missing += count;
        const bool rowsOk = rowsAfter[0] - rowsBefore[0] == r.parts && rowsAfter[1] - rowsBefore[1] == r.holdings
                            && rowsAfter[2] - rowsBefore[2] == r.subjects;
        const bool savesOk = r.saves.attempted == clients * n && r.saves.made == r.saves.attempted
                             && r.saves.givenUp == 0 && r.saves.notFound == 0;
        r.clean = r.failed == 0 && savesOk && missing == 0 && uncounted == 0 && rowsOk;
        std::printf("\n%d client(s)%s, %d rounds each: %.1f s, %.0f operations/s%s\n", clients, label, n, r.wall,
                    r.operations() / r.wall, r.failed ? ", A CLIENT FAILED" : "");
        std::printf("  saves attempted %d, made %d, refused as conflicts %d (each tried again), given up %d, "
                    "plot not found %d%s\n",
                    r.saves.attempted, r.saves.made, r.saves.conflicts, r.saves.givenUp, r.saves.notFound,
                    savesOk ? "" : "  <- SAVES NOT MADE");
        std::printf("  in the database: saves missing %d, saves not counted %d; parts/holdings/subjects all present: %s\n",
                    missing, uncounted, rowsOk ? "yes" : "NO");
        if (r.serverSecs >= 0)
            std::printf("  server processor time %.2f s over %.1f s (%.0f%% of one core): %.2f ms per operation, "
                        "%.2f ms per clerk round\n",
                        r.serverSecs, r.wall, 100 * r.serverSecs / r.wall, 1000 * r.serverSecs / std::max(1, r.operations()),
                        1000 * r.serverSecs / (clients * n));
        return r;
    };

    // The clerk alone, its every operation's cost to the server measured.
    bench::Workload alone;
    bool clean = true;
    if (clock.pid() > 0) {
        const Run r = runChecked(" alone, the server's time read around each operation", 1, aloneRounds, true);
        clean = r.clean;
        alone = printAlone(r);
    }

    std::vector<Run> runs;
    for (int clients : counts) {
        Run r = runChecked("", clients, rounds, false);
        clean = clean && r.clean;
        runs.push_back(std::move(r));
    }

    std::printf("\n%-16s", "operation");
    for (const Run& r : runs)
        std::printf(" %8d cl. p50/p95 ms  ", r.clients);
    std::printf(" p95 vs 1 client\n");
    for (const char* op : kOps) {
        const QString name = QString::fromLatin1(op);
        std::printf("%-16s", op);
        double base = 0, last = 0;
        for (const Run& r : runs) {
            const auto it = r.times.find(name);
            const std::vector<double> v = it == r.times.end() ? std::vector<double>{} : it->second;
            const double p50 = percentile(v, 0.5), p95 = percentile(v, 0.95);
            if (&r == &runs.front())
                base = p95;
            last = p95;
            std::printf(" %10.1f / %-10.1f  ", p50, p95);
        }
        std::printf(" %.1fx\n", base > 0 ? last / base : 0);
    }
    if (clock.pid() > 0)
        printCapacity(alone);

    const qint64 dup = scalar(admin, QStringLiteral("select count(*) from (select FULL_CADNUM from CAD_ZU "
                                                    "group by FULL_CADNUM having count(*) > 1)"));
    std::printf("\ncadastral numbers held by more than one plot: %lld\n", (long long)dup);
    // gfix validates only a database nobody else is attached to.
    dropUsers.drop();
    dropUsers.drop = [] {};
    admin.close();
    QProcess gfix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), sysdba);
    gfix.setProcessEnvironment(env);
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), remote.database});
    gfix.waitForFinished(-1);
    const QByteArray out = gfix.readAll().trimmed();
    std::printf("gfix -v -full: exit %d, %s\n", gfix.exitCode(), out.isEmpty() ? "no findings" : out.constData());
    std::printf("nothing lost: %s\n", clean ? "yes" : "NO");
    QFile::remove(file);
    return !clean || dup != 0 || gfix.exitCode() != 0 || !out.isEmpty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    registerLandRegisters();
    registerAddressRegisters();
    Host host;
    setChildHost(&host);
    QStringList args = app.arguments();
    const bool small = bench::takeSmall(args);
    int rc = 0;
    try {
        if (args.value(1) == QLatin1String("--clerk")) {
            rc = runClerk(args.value(2).toInt(), args.value(3).toInt(), args.value(4).toInt());
        } else {
            const int plots = args.size() > 1 ? args[1].toInt() : small ? 300 : 100000;
            const int rounds = args.size() > 2 ? args[2].toInt() : small ? 3 : 20;
            std::vector<int> counts;
            for (qsizetype i = 3; i < args.size(); ++i)
                counts.push_back(args[i].toInt());
            if (counts.empty())
                counts = small ? std::vector<int>{1, 3} : std::vector<int>{1, 10, 30};
            bool set = false;
            const int asked = qEnvironmentVariableIntValue("BENCH_ALONE_ROUNDS", &set);
            const int aloneRounds = set && asked > 0 ? asked : small ? 5 : 20;
            rc = runParent(plots, rounds, aloneRounds, counts);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    host.area.closeAllSubWindows();
    setChildHost(nullptr);
    return rc;
}
