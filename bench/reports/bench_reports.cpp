// bench_reports: times form 22 (per-cell and grouped) and the period forms
// on synthetic databases, and prints the figures.
//
//   bench_reports [--plots N] [--cell-plots N] [--cache DIR] [--no-per-cell] [--pages N]
//                 [--saves N] [--load-plots N] [--small]
//
// The databases (--synthetic N of geolira-initdb) are made once in the cache
// folder (default: the temporary folder) and reused by later runs; a reused
// database made before the registration facts gets them (the table, its
// triggers and a rebuild, as an upgrade does), and the report procedures of
// this build are put into it before the run. Defaults: per-cell and grouped
// form 22 on 10,000 plots (--cell-plots 0 skips it), grouped form 22 and every
// period form (all dates and one month) on --plots 100,000 plots. Each period
// form runs over the facts (REP_FORM_NN) and as the reference procedure over
// the holdings' join (REP_REF_FORM_NN), next to the natural scans of the
// tables the forms read and the bare fetch of the join, in the same run, with
// the process's resident memory (the embedded engine's cache included) now
// and at its peak. The month forms run once more with the engine's default
// page cache and with the cache set in the database's header
// (dbinit::setPageBuffersForSize). --pages: the page cache of the large
// database's main run (pages of 8 KB; default: the database's own).
// --saves N (default 200): N saves of a plot and of a holding on the large
// database with the facts' triggers on and off, in turns. --load-plots N
// (default 50,000; 0 skips): a district of N plots loaded into a fresh main
// database with and without the facts, the better of two each.
#include "common/benchdb.h"
#include "dbinit/dbinit.h"
#include "reports/xlsxbook.h"
#include "fb/fb.h"
#include "reports/form22.h"
#include "reports/periodforms.h"
#include "replication/repldm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Resident memory of the process now and at its peak, in MB.
QString memory()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return u"mem %1 MB (peak %2 MB)"_s.arg(double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0, 0, 'f', 0)
        .arg(double(ru.ru_maxrss) / 1024.0, 0, 'f', 0);
}

QStringList scriptStatements(const QString& name)
{
    QFile f(QDir(dbinit::defaultScriptsDir()).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString& sql : dbinit::splitScript(QString::fromUtf8(f.readAll()))) {
        QString head = sql.trimmed();
        while (head.startsWith(u"--"_s))
            head = head.mid(head.indexOf(u'\n') + 1).trimmed();
        out << head;
    }
    return out;
}

void run(fb::Attachment& att, const QString& sql)
{
    fb::Transaction tr(att, fb::TransactionOptions::snapshot(false));
    att.executeImmediate(tr, sql);
    tr.commit();
}

bool hasRelation(fb::Attachment& att, const QString& name)
{
    fb::Transaction tr(att, fb::TransactionOptions::snapshot());
    fb::Statement st(att, tr, u"select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :N"_s);
    st.setText(u"N"_s, name);
    st.open();
    const bool found = st.fetch();
    st.close();
    tr.commit();
    return found;
}

// A database made by an earlier build gets the registration facts as an
// upgrade gives them: every statement of 65_facts.sql, then the facts
// rebuilt from the holdings and the statistics of the new indexes. The
// facts' triggers and the report procedures of this build (65_facts.sql,
// 70_reports.sql, 75_report_facts.sql) are put in every time (the tables and
// views are the same; a trigger or procedure may have changed).
void upgrade(const QString& path)
{
    fb::Attachment att;
    att.connect({path, u"SYSDBA"_s, QString(), QString(), u"WIN1251"_s});
    if (!hasRelation(att, u"REP_FACT"_s)) {
        std::printf("adding the registration facts to %s ...\n", qPrintable(path));
        std::fflush(stdout);
        QElapsedTimer t;
        t.start();
        for (const QString& sql : scriptStatements(u"65_facts.sql"_s))
            run(att, sql);
        run(att, u"execute procedure REP_FACT_REBUILD"_s);
        run(att, u"set statistics index PK_REP_FACT"_s);
        run(att, u"set statistics index IDX_REP_FACT_DATAV"_s);
        std::printf("facts added in %.1f s\n", t.nsecsElapsed() / 1e9);
    }
    for (const QString& file : {u"65_facts.sql"_s, u"70_reports.sql"_s, u"75_report_facts.sql"_s})
        for (const QString& sql : scriptStatements(file))
            if (sql.startsWith(u"create or alter procedure"_s, Qt::CaseInsensitive)
                || sql.startsWith(u"create or alter trigger"_s, Qt::CaseInsensitive))
                run(att, sql);
    att.close();
}

// The fetch of a statement's every row, counted, without the form's grouping.
double bareFetch(fb::Attachment& att, const QString& sql, QDate from, QDate to, qint64* rows)
{
    fb::Transaction tr(att, fb::TransactionOptions::snapshot());
    QElapsedTimer t;
    t.start();
    fb::Statement st(att, tr, sql);
    if (from.isValid()) {
        st.setDate(u"ds"_s, from);
        st.setDate(u"de"_s, to);
    }
    st.open();
    *rows = 0;
    while (st.fetch())
        ++*rows;
    const double secs = t.nsecsElapsed() / 1e9;
    st.close();
    tr.commit();
    return secs;
}

QString database(const QString& cache, int plots)
{
    const QString path = QDir(cache).filePath(u"synthetic%1.fdb"_s.arg(plots));
    if (QFileInfo::exists(path)) {
        upgrade(path);
    } else {
        std::printf("making %s (--synthetic %d) ...\n", qPrintable(path), plots);
        std::fflush(stdout);
        bench::createDatabase(path, {.plots = plots});
    }
    return path;
}

struct Timed {
    double secs;
    reports::Form22Result result;
};

Timed form22(fb::Attachment& att, const reports::Form22Template& tpl, bool perCell)
{
    fb::Transaction tr(att, fb::TransactionOptions::snapshot());
    QElapsedTimer t;
    t.start();
    reports::Form22Result r = perCell ? reports::computeForm22PerCell(att, tr, tpl) : reports::computeForm22Grouped(att, tr, tpl);
    const double secs = t.nsecsElapsed() / 1e9;
    tr.commit();
    return {secs, std::move(r)};
}

double periodForm(fb::Attachment& att, const reports::PeriodForm& form, QDate from, QDate to, const QString& out, int* rows)
{
    fb::Transaction tr(att, fb::TransactionOptions::snapshot());
    QElapsedTimer t;
    t.start();
    *rows = reports::producePeriodForm(att, tr, form, from, to, QString(), reports::templateFolder(), out);
    const double secs = t.nsecsElapsed() / 1e9;
    tr.commit();
    QFile::remove(out);
    return secs;
}

// A period procedure's every row fetched, without the workbook.
double procedure(fb::Attachment& att, const QString& name, QDate from, QDate to, int* rows)
{
    fb::Transaction tr(att, fb::TransactionOptions::snapshot());
    QElapsedTimer t;
    t.start();
    fb::Statement st(att, tr, u"select * from %1 (:ds, :de, '')"_s.arg(name));
    st.setDate(u"ds"_s, from);
    st.setDate(u"de"_s, to);
    st.open();
    *rows = 0;
    while (st.fetch())
        ++*rows;
    const double secs = t.nsecsElapsed() / 1e9;
    st.close();
    tr.commit();
    return secs;
}

// A natural-order scan of a whole table (every row read, counted).
double naturalScan(fb::Attachment& att, const QString& table, qint64* rows)
{
    return bareFetch(att, u"select 1 from %1"_s.arg(table), {}, {}, rows);
}

// The facts' triggers of this build, switched on or off.
void factTriggers(fb::Attachment& att, bool on)
{
    for (const char* name : {"PO_AIUD_FACT", "DOC_UD_AU_FACT", "DOC_UST_AU_FACT", "ZU_PART_AU_FACT", "CAD_ZU_AU_FACT",
                             "CAD_KV_AU_FACT", "SUBJECT_AU_FACT"})
        run(att, u"alter trigger %1 %2"_s.arg(QLatin1String(name), on ? u"active"_s : u"inactive"_s));
}

// n saves of a plot (its value and built-up area) or of a holding (its rent),
// each a transaction of its own as a clerk's save; the values go back and
// forth, so the database is the same afterwards. Seconds per save.
double saves(fb::Attachment& att, bool plot, int n)
{
    int plotId = 0, holdingId = 0;
    {
        fb::Transaction tr(att, fb::TransactionOptions::snapshot());
        // a holding of temporary land use (only those carry a rent) in the middle of the table
        fb::Statement st(att, tr, u"select first 1 p.CAD_ZU_ID, po.ID from PO po join ZU_PART p on p.ID = po.ZU_PART_ID "
                                  "where po.ID >= (select max(ID) / 2 from PO) and po.PR_PODVID_KLKOD starting with '02002' "
                                  "order by po.ID"_s);
        st.open();
        if (st.fetch()) {
            plotId = st.toInt(0);
            holdingId = st.toInt(1);
        }
        st.close();
        tr.commit();
    }
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        fb::Transaction tr(att, fb::TransactionOptions{});
        fb::Statement st(att, tr, plot ? u"update CAD_ZU set OCENKA = coalesce(OCENKA, 0) + :D, SQ_POSTR = coalesce(SQ_POSTR, 0) + :D "
                                         "where ID = :ID"_s
                                       : u"update PO set AR_STAV = coalesce(AR_STAV, 0) + :D where ID = :ID"_s);
        st.setInt(u"D"_s, i % 2 ? -1 : 1);
        st.setInt(u"ID"_s, plot ? plotId : holdingId);
        st.execute();
        tr.commit();
    }
    return t.nsecsElapsed() / 1e9 / std::max(n, 1);
}

// A district of plots generated once, uploaded whole, loaded into a fresh
// main database with or without the facts. Seconds.
double firstLoad(const QString& dir, const QString& file, bool facts, qint64* rows)
{
    static int n = 0;
    dbinit::Options m;
    m.path = u"%1/main%2.fdb"_s.arg(dir).arg(++n);
    m.main = true;
    dbinit::createDatabase(m);
    fb::Attachment ma;
    ma.connect({m.path, u"SYSDBA"_s, QString(), QString(), u"WIN1251"_s});
    if (!facts)
        for (const char* name : {"PO_AIUD_FACT", "DOC_UD_AU_FACT", "DOC_UST_AU_FACT", "ZU_PART_AU_FACT",
                                 "CAD_ZU_AU_FACT", "CAD_KV_AU_FACT", "SUBJECT_AU_FACT"})
            run(ma, u"drop trigger %1"_s.arg(QLatin1String(name)));
    TReplDM load(ma, 1, true);
    load.setLoadWorkFolder(u"%1/load%2"_s.arg(dir).arg(n));
    QElapsedTimer t;
    t.start();
    load.Load(file);
    const double secs = t.nsecsElapsed() / 1e9;
    *rows = load.totalRows();
    ma.close();
    QFile::remove(m.path);
    return secs;
}

} // namespace

int runBench(QCoreApplication& app);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return runBench(app);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

int runBench(QCoreApplication& app)
{
    QStringList args = app.arguments();
    const bool smallRun = bench::takeSmall(args);
    int small = smallRun ? 300 : 10000, large = smallRun ? 300 : 100000;
    bool perCell = true;
    int pages = 0;
    int saveCount = smallRun ? 20 : 200, loadPlots = smallRun ? 300 : 50000;
    QTemporaryDir ownCache;
    QString cache = smallRun ? ownCache.path() : QDir::tempPath() + u"/geolira-bench-reports"_s;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--cell-plots"_s && i + 1 < args.size())
            small = args[++i].toInt();
        else if ((args[i] == u"--plots"_s || args[i] == u"--large"_s) && i + 1 < args.size())
            large = args[++i].toInt();
        else if (args[i] == u"--cache"_s && i + 1 < args.size())
            cache = args[++i];
        else if (args[i] == u"--no-per-cell"_s)
            perCell = false;
        else if (args[i] == u"--pages"_s && i + 1 < args.size())
            pages = args[++i].toInt();
        else if (args[i] == u"--saves"_s && i + 1 < args.size())
            saveCount = args[++i].toInt();
        else if (args[i] == u"--load-plots"_s && i + 1 < args.size())
            loadPlots = args[++i].toInt();
    }
    QDir().mkpath(cache);
    const auto tpl = reports::readForm22Template(QDir(reports::templateFolder()).filePath(u"Form22.txt"_s));
    QTemporaryDir out;

    if (small > 0) {
        fb::Attachment att;
        att.connect({database(cache, small), u"SYSDBA"_s, QString(), QString(), u"WIN1251"_s});
        const Timed g = form22(att, tpl, false);
        if (!perCell) {
            std::printf("form 22, %6d plots: grouped %6.1f s (%d statements)\n", small, g.secs, g.result.statements);
            std::fflush(stdout);
        }
    }
    if (small > 0 && perCell) {
        fb::Attachment att;
        att.connect({database(cache, small), u"SYSDBA"_s, QString(), QString(), u"WIN1251"_s});
        const Timed g = form22(att, tpl, false);
        const Timed p = form22(att, tpl, true);
        std::printf("form 22, %6d plots: per-cell %7.1f s (%d statements) | grouped %6.1f s (%d statements) | "
                    "ratio %.1f | equal cell for cell: %s | failed cells %zu/%zu\n",
                    small, p.secs, p.result.statements, g.secs, g.result.statements, p.secs / g.secs,
                    p.result.matrix == g.result.matrix ? "yes" : "NO", p.result.failures.size(), g.result.failures.size());
        std::fflush(stdout);
    }
    if (large > 0) {
        fb::Attachment att;
        fb::ConnectParams params{database(cache, large), u"SYSDBA"_s, QString(), QString(), u"WIN1251"_s};
        params.cachePages = pages;
        att.connect(params);
        std::printf("%d plots, page cache %s; %s\n", large,
                    pages > 0 ? qPrintable(u"%1 pages"_s.arg(pages)) : "default", qPrintable(memory()));
        // Form 22's widest join (head 1): land types of plots with holdings and holders.
        qint64 joinRows = 0;
        const double join22 = bareFetch(att,
                                        u"select u.SQUARE, z.KZ_SUB_KLKOD, u.UG_PODVID_KLKOD, o.ID from ZU_UG u "
                                        "join CAD_ZU z on z.ID = u.CAD_ZU_ID join ZU_PART p on p.CAD_ZU_ID = z.ID "
                                        "join PO on PO.ZU_PART_ID = p.ID join SUBJECT s on s.ID = PO.SUBJECT_ID "
                                        "join SUB_OPF o on o.ID = s.SUB_OPF_ID"_s,
                                        {}, {}, &joinRows);
        const Timed g = form22(att, tpl, false);
        qint64 biggest = 0;
        for (const auto& row : g.result.matrix)
            for (qint64 v : row)
                biggest = std::max(biggest, v);
        std::printf("form 22: grouped %6.1f s (%d statements), largest cell %lld | bare join %6.1f s (%lld rows) | %s\n",
                    g.secs, g.result.statements, (long long)biggest, join22, (long long)joinRows, qPrintable(memory()));
        std::fflush(stdout);

        // The month of the latest certifying document: a one-month period with data.
        QDate last;
        {
            fb::Transaction tr(att, fb::TransactionOptions::snapshot());
            fb::Statement st(att, tr, u"select max(DATAV) from DOC_UD"_s);
            st.open();
            if (st.fetch())
                last = st.toDate(0);
            st.close();
            tr.commit();
        }
        const QDate monthStart(last.year(), last.month(), 1);
        const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
        const QDate allFrom(1900, 1, 1), allTo(2100, 1, 1);
        // The natural scans of the tables the forms read: the facts, and the
        // tables of the reference procedures' join.
        std::printf("natural scans:");
        for (const QString& table : {u"REP_FACT"_s, u"PO"_s, u"DOC_UD"_s, u"ZU_PART"_s, u"CAD_ZU"_s, u"ZU_UG"_s}) {
            qint64 n = 0;
            const double secs = naturalScan(att, table, &n);
            std::printf(" %s %.2f s (%lld rows);", qPrintable(table), secs, (long long)n);
        }
        std::printf(" %s\n", qPrintable(memory()));
        std::fflush(stdout);
        qint64 factRows = 0;
        const double factScan = naturalScan(att, u"REP_FACT"_s, &factRows);
        for (int kind = 1; kind <= 8; ++kind) {
            const reports::PeriodForm& f = *reports::periodFormByKind(kind);
            // The view the reference procedure reads its holdings from, fetched bare over the same period.
            const QString view = f.number == 71                                     ? u"REP_HOLDINGS_ENDED"_s
                : (f.number == 27 || f.number == 68 || f.number == 70) ? u"REP_HOLDINGS_REGISTERED"_s
                                                                                     : u"REP_PARTS_REGISTERED"_s;
            const QString bare = u"select PO_ID, PSQ, ZID, CAT, PR from %1 where DATAV between :ds and :de"_s.arg(view);
            const QString facts = u"REP_FORM_%1"_s.arg(f.number), ref = u"REP_REF_FORM_%1"_s.arg(f.number);
            int allRows = 0, refRows = 0, monthRows = 0, refMonthRows = 0, bookRows = 0;
            qint64 allJoin = 0;
            const double all = procedure(att, facts, allFrom, allTo, &allRows);
            const double book = periodForm(att, f, allFrom, allTo, out.filePath(u"a.xlsx"_s), &bookRows);
            const double refAll = procedure(att, ref, allFrom, allTo, &refRows);
            const double allBare = bareFetch(att, bare, allFrom, allTo, &allJoin);
            const double month = procedure(att, facts, monthStart, monthEnd, &monthRows);
            const double refMonth = procedure(att, ref, monthStart, monthEnd, &refMonthRows);
            std::printf("form %d: all dates %6.2f s (%d rows; workbook %.2f s), %.1fx the facts' scan | reference %6.2f s "
                        "(%d rows) | bare join %6.2f s (%lld rows) || %s %5.3f s (%d rows) | reference %5.3f s (%d rows) | %s\n",
                        f.number, all, allRows, book, all / std::max(factScan, 1e-9), refAll, refRows, allBare,
                        (long long)allJoin, qPrintable(monthStart.toString(u"MM.yyyy"_s)), month, monthRows, refMonth,
                        refMonthRows, qPrintable(memory()));
            std::fflush(stdout);
        }

        // Saves of a plot and of a holding, the facts' triggers on and off in turns.
        if (saveCount > 0) {
            double best[2][2] = {{1e9, 1e9}, {1e9, 1e9}}; // [plot?][facts?]
            for (int round = 0; round < 3; ++round)
                for (int on = 0; on < 2; ++on) {
                    factTriggers(att, on == 1);
                    for (int plot = 0; plot < 2; ++plot)
                        best[plot][on] = std::min(best[plot][on], saves(att, plot == 1, saveCount));
                }
            factTriggers(att, true);
            std::printf("save of a plot: %.2f ms with the facts, %.2f ms without (%+.1f%%); of a holding: %.2f ms with, "
                        "%.2f ms without (%+.1f%%) (best of 3 x %d saves)\n",
                        best[1][1] * 1e3, best[1][0] * 1e3, (best[1][1] / best[1][0] - 1) * 100, best[0][1] * 1e3,
                        best[0][0] * 1e3, (best[0][1] / best[0][0] - 1) * 100, saveCount);
            std::fflush(stdout);
        }
        att.close();

        // The month forms with the engine's default page cache and with the
        // cache set in the database's header for its size.
        const int set = dbinit::setPageBuffersForSize({params.database, u"SYSDBA"_s, QString(), QString(), u"WIN1251"_s});
        for (int cachePages : {2048, 0}) {
            fb::ConnectParams p = params;
            p.cachePages = cachePages;
            fb::Attachment a;
            a.connect(p);
            double first = 0, second = 0;
            for (int pass = 0; pass < 2; ++pass)
                for (int kind = 1; kind <= 8; ++kind) {
                    int rows = 0;
                    const double secs = procedure(a, u"REP_FORM_%1"_s.arg(reports::periodFormByKind(kind)->number),
                                                  monthStart, monthEnd, &rows);
                    (pass ? second : first) += secs;
                }
            std::printf("month forms, page cache %s: all eight %.3f s on first run, %.3f s again | %s\n",
                        cachePages ? "2048 pages (engine default)" : qPrintable(u"%1 pages (set for the size)"_s.arg(set)),
                        first, second, qPrintable(memory()));
            std::fflush(stdout);
            a.close();
        }
    }

    // A district's first load into a fresh main database, with and without the facts.
    if (loadPlots > 0) {
        QTemporaryDir dir;
        dbinit::Options d;
        d.path = dir.path() + u"/d2.fdb"_s;
        d.number = 2;
        d.syntheticPlots = loadPlots;
        dbinit::createDatabase(d);
        fb::Attachment da;
        da.connect({d.path, u"SYSDBA"_s, QString(), QString(), u"WIN1251"_s});
        TReplDM up(da, 2, false);
        const QString file = up.Upload(dir.path(), u"UPL"_s, QDate(2000, 1, 1), QDate::currentDate());
        da.close();
        qint64 rows = 0;
        double best[2] = {1e9, 1e9};
        for (int round = 0; round < 2; ++round)
            for (int facts = 0; facts < 2; ++facts)
                best[facts] = std::min(best[facts], firstLoad(dir.path(), file, facts == 1, &rows));
        std::printf("first load of %d plots (%lld rows): %.2f s with the facts, %.2f s without (%+.1f%%) (best of 2) | %s\n",
                    loadPlots, (long long)rows, best[1], best[0], (best[1] / best[0] - 1) * 100, qPrintable(memory()));
        std::fflush(stdout);
    }
    return 0;
}
