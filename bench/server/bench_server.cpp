// Many clerks on one office server, and the server against embedded access.
//
// Needs a Firebird server on loopback (bench/server/with-server.sh starts
// one as scripts/test does, and stops it): GEOLIRA_TEST_SERVER ("host/port"),
// GEOLIRA_TEST_PASSWORD (SYSDBA), GEOLIRA_TEST_SERVER_DIR (a directory the
// server may write).
//
//   bench_server [PLOTS [ROUNDS [CLIENTS...]]]   (defaults 100000, 20, 1 10 30)
//
// 1. A district database of PLOTS generated plots is created; in the same run
//    the plot register's grid open of every plot, one cursor move, a plot
//    search and the duplicate finder are measured embedded, then through
//    the server.
// 2. For each client count, that many processes of this program run a
//    clerk's day, each on its own attachment as its own user of the role
//    DB_EDITOR, ROUNDS rounds of: open the plot register, search by number
//    and by address, move the cursor through five plots, edit and save a
//    plot (every other round one of ten plots that every clerk edits), add
//    a part with a holding, create a subject. A save that finds the plot
//    changed meanwhile is a conflict: reported, the plot read again and the
//    change made again. Figures per operation: median and 95th percentile
//    next to the single client's, operations per second, conflicts.
// 3. Then the database is checked: every save counted (each adds 1 to the
//    plot's cadastral value, so the sum shows a lost one), every part,
//    holding and subject present, no cadastral number twice, gfix -v -full
//    clean.
#include "common/bench.h"
#include "connection/dm.h"
#include "data/dataset.h"
#include "dbinit/dbinit.h"
#include "fb/fb.h"
#include "framework/host.h"
#include "land/findzu.h"
#include "land/registers.h"
#include "land/zu.h"
#include "address/registers.h"
#include "subjects/duplicates.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMdiArea>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using bench::Host;
using bench::ms;

const char* const kOps[] = {"open", "search number", "search address", "cursor move", "save", "part+holding",
                            "subject"};

// --- one clerk -------------------------------------------------------------

struct Clerk {
    TDM& dm;
    int index;
    std::map<QString, std::vector<double>> times;
    std::map<int, int> saved; // plot id -> saves
    int conflicts = 0, parts = 0, holdings = 0, subjects = 0;

    template <class Fn>
    void timed(const char* op, Fn&& fn)
    {
        QElapsedTimer t;
        t.start();
        fn();
        times[QString::fromLatin1(op)].push_back(ms(t));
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
    return ids;
}

// Edits the plot: its cadastral value goes up by one. Another clerk's save
// in between is a conflict: the plot is read again and the change made again.
void savePlot(Clerk& c, TfZU* w, int plotId)
{
    data::Dataset* ds = w->DATASET;
    fb::Transaction& tr = c.dm.IBEditTrans();
    for (int attempt = 0; attempt < 20; ++attempt) {
        w->ApplyCondition(QStringLiteral(" and cad_zu.id = %1").arg(plotId));
        if (ds->isEmpty())
            return;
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
            ++c.saved[plotId];
            return;
        }
        ++c.conflicts;
    }
    std::fprintf(stderr, "clerk %d: plot %d not saved after 20 conflicts\n", c.index, plotId);
}

int runClerk(int index, int rounds)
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
    for (int r = 0; r < rounds; ++r) {
        const int k = (index * 37 + r * 11) % n;
        c.timed("open", [&] { w->OpenByMode(0, 0); w->flushDetails(); });
        land::PlotSearch s;
        s.byNumber = true;
        s.number = ids.numbers[size_t(k)];
        c.timed("search number", [&] { w->ApplyCondition(land::plotSearchCondition(s)); w->flushDetails(); });
        c.timed("search address", [&] {
            w->ApplyCondition(QStringLiteral(" and cad_zu.adr_object_id = %1").arg(ids.addresses[size_t(k)]));
            w->flushDetails();
        });
        w->ApplyCondition(QStringLiteral(" and cad_zu.id between %1 and %2").arg(ids.plots[size_t(k)]).arg(ids.plots[size_t(k)] + 40));
        w->flushDetails();
        for (int m = 0; m < 5; ++m)
            c.timed("cursor move", [&] { w->DATASET->next(); w->flushDetails(); });
        // Every other round one of ten plots that every clerk edits; else a
        // plot of this clerk's own.
        const int plot = r % 2 == 0 ? ids.plots[size_t(r / 2 % 10)] : ids.plots[size_t(10 + (index * 7 + r) % (n - 10))];
        savePlot(c, w, plot);
        c.timed("part+holding", [&] {
            tr.start();
            part.set(0, plot);
            part.set(1, ids.partType);
            part.set(2, 10 + r);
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
            subject.set(2, QDate(1970, 1, 1).addDays(index * 100 + r));
            subject.set(3, QStringLiteral("9%1%2").arg(index, 3, 10, QLatin1Char('0')).arg(r, 8, 10, QLatin1Char('0')));
            subject.set(4, ids.opf);
            subject.set(5, ids.address);
            subject.execute();
            tr.commitRetaining();
        });
        ++c.subjects;
    }
    tr.commit();
    for (const auto& [op, v] : c.times) {
        std::printf("T %s", qPrintable(QString(op).replace(QLatin1Char(' '), QLatin1Char('_'))));
        for (double x : v)
            std::printf(" %.3f", x);
        std::printf("\n");
    }
    for (const auto& [id, count] : c.saved)
        std::printf("SAVED %d %d\n", id, count);
    std::printf("COUNTS %d %d %d %d\n", c.conflicts, c.parts, c.holdings, c.subjects);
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
    double wall = 0;
    std::map<QString, std::vector<double>> times;
    std::map<int, int> saved;
    int conflicts = 0, parts = 0, holdings = 0, subjects = 0;
    bool failed = false;
};

Run runClients(int clients, int rounds, const QString& database, const QString& password)
{
    Run run;
    run.clients = clients;
    std::vector<std::unique_ptr<QProcess>> procs;
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= clients; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BENCH_DATABASE"), database);
        env.insert(QStringLiteral("BENCH_CLERK_PASSWORD"), password); // never on the command line
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--clerk"), QString::number(i), QString::number(rounds)});
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) {
        p->waitForFinished(-1);
        if (p->exitCode() != 0 || p->exitStatus() != QProcess::NormalExit) {
            run.failed = true;
            std::fprintf(stderr, "a clerk failed: %s\n", p->readAllStandardError().constData());
        }
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (f.value(0) == QLatin1String("T")) {
                auto& v = run.times[f.value(1).replace(QLatin1Char('_'), QLatin1Char(' '))];
                for (qsizetype i = 2; i < f.size(); ++i)
                    v.push_back(f[i].toDouble());
            } else if (f.value(0) == QLatin1String("SAVED")) {
                run.saved[f.value(1).toInt()] += f.value(2).toInt();
            } else if (f.value(0) == QLatin1String("COUNTS")) {
                run.conflicts += f.value(1).toInt();
                run.parts += f.value(2).toInt();
                run.holdings += f.value(3).toInt();
                run.subjects += f.value(4).toInt();
            }
        }
    }
    run.wall = ms(t) / 1000;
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
    const int moves = 200;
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

int runParent(int plots, int rounds, const std::vector<int>& counts)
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
    QElapsedTimer t;
    t.start();
    dbinit::Options o;
    o.path = file;
    o.number = 2;
    o.syntheticPlots = plots;
    for (int i = 1; i <= maxClients; ++i)
        o.grants.append({QStringLiteral("CLERK%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("DB_EDITOR")});
    dbinit::createDatabase(o);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                    | QFile::ReadOther | QFile::WriteOther);
    std::printf("generated %d plots in %.0f s\n", plots, ms(t) / 1000);

    fb::ConnectParams embedded{file, QStringLiteral("SYSDBA"), QString(), QStringLiteral("DB_MANAGER")};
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
    // clerks' processes in their environment.
    const QString clerkPassword = QString::number(QRandomGenerator::system()->generate64(), 36);
    fb::Attachment admin;
    admin.connect(remote);
    {
        fb::Transaction tr(admin);
        for (int i = 1; i <= maxClients; ++i)
            admin.executeImmediate(tr, QStringLiteral("create or alter user CLERK%1 password '%2'")
                                           .arg(i, 2, 10, QLatin1Char('0'))
                                           .arg(clerkPassword));
        tr.commit();
    }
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
    const auto counts4 = [&] {
        return std::array<qint64, 3>{scalar(admin, QStringLiteral("select count(*) from ZU_PART")),
                                     scalar(admin, QStringLiteral("select count(*) from PO")),
                                     scalar(admin, QStringLiteral("select count(*) from SUBJECT"))};
    };

    std::vector<Run> runs;
    bool lost = false;
    for (int clients : counts) {
        const auto before = sumOcenka();
        const auto rowsBefore = counts4();
        Run r = runClients(clients, rounds, remote.database, clerkPassword);
        const auto after = sumOcenka();
        const auto rowsAfter = counts4();
        int lostSaves = 0;
        for (const auto& [id, n] : r.saved)
            if (after.at(id) - before.at(id) != n)
                lostSaves += int(n - (after.at(id) - before.at(id)));
        const bool rowsOk = rowsAfter[0] - rowsBefore[0] == r.parts && rowsAfter[1] - rowsBefore[1] == r.holdings
                            && rowsAfter[2] - rowsBefore[2] == r.subjects;
        int ops = 0;
        for (const auto& [op, v] : r.times)
            ops += int(v.size());
        int saves = 0;
        for (const auto& [id, n] : r.saved)
            saves += n;
        std::printf("\n%d client(s), %d rounds each: %.1f s, %.0f operations/s, %d saves, %d conflicts reported%s\n",
                    clients, rounds, r.wall, ops / r.wall, saves, r.conflicts, r.failed ? ", A CLIENT FAILED" : "");
        std::printf("  saves missing from the database: %d; parts/holdings/subjects all present: %s\n", lostSaves,
                    rowsOk ? "yes" : "NO");
        lost = lost || lostSaves != 0 || !rowsOk || r.failed;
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

    const qint64 dup = scalar(admin, QStringLiteral("select count(*) from (select FULL_CADNUM from CAD_ZU "
                                                    "group by FULL_CADNUM having count(*) > 1)"));
    admin.close();
    std::printf("\ncadastral numbers held by more than one plot: %lld\n", (long long)dup);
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
    std::printf("nothing lost: %s\n", lost ? "NO" : "yes");
    QFile::remove(file);
    return lost || dup != 0 || gfix.exitCode() != 0 || !out.isEmpty() ? 1 : 0;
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
    const QStringList args = app.arguments();
    int rc = 0;
    try {
        if (args.value(1) == QLatin1String("--clerk")) {
            rc = runClerk(args.value(2).toInt(), args.value(3).toInt());
        } else {
            const int plots = args.size() > 1 ? args[1].toInt() : 100000;
            const int rounds = args.size() > 2 ? args[2].toInt() : 20;
            std::vector<int> counts;
            for (qsizetype i = 3; i < args.size(); ++i)
                counts.push_back(args[i].toInt());
            if (counts.empty())
                counts = {1, 10, 30};
            rc = runParent(plots, rounds, counts);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    host.area.closeAllSubWindows();
    setChildHost(nullptr);
    return rc;
}
