// bench_reports: times form 22 (per-cell and grouped) and the period forms
// on synthetic databases, and prints the figures.
//
//   bench_reports [--plots N] [--cell-plots N] [--cache DIR] [--no-per-cell] [--pages N] [--small]
//
// The databases (--synthetic N of geolira-initdb) are made once in the cache
// folder (default: the temporary folder) and reused by later runs; the
// report procedures of this build are put into a reused database before the
// run. Defaults: per-cell and grouped form 22 on 10,000 plots (--cell-plots 0
// skips it), grouped form 22 and every period form (all dates and one month)
// on --plots 100,000 plots, each next to the bare fetch of its main join in
// the same run, with the process's resident memory (the embedded engine's
// cache included) now and at its peak. --pages: the page cache of the large
// database (pages of 8 KB; default: the engine's). --small: 300 plots for
// both, in a cache folder of this run only.
#include "common/benchdb.h"
#include "dbinit/dbinit.h"
#include "reports/xlsxbook.h"
#include "fb/fb.h"
#include "reports/form22.h"
#include "reports/periodforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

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

// The report procedures of this build, put into a database made by an
// earlier run (the tables and views are the same; a procedure may have changed).
void refreshProcedures(const QString& path)
{
    QFile f(QDir(dbinit::defaultScriptsDir()).filePath(u"70_reports.sql"_s));
    if (!f.open(QIODevice::ReadOnly))
        return;
    fb::Attachment att;
    att.connect({path, u"SYSDBA"_s, QString(), QString(), u"WIN1251"_s});
    for (const QString& sql : dbinit::splitScript(QString::fromUtf8(f.readAll()))) {
        QString head = sql.trimmed();
        while (head.startsWith(u"--"_s))
            head = head.mid(head.indexOf(u'\n') + 1).trimmed();
        if (!head.startsWith(u"create or alter procedure"_s, Qt::CaseInsensitive))
            continue;
        fb::Transaction tr(att, fb::TransactionOptions::snapshot(false));
        att.executeImmediate(tr, sql);
        tr.commit();
    }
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
        refreshProcedures(path);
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool smallRun = bench::takeSmall(args);
    int small = smallRun ? 300 : 10000, large = smallRun ? 300 : 100000;
    bool perCell = true;
    int pages = 0;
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
        for (int kind = 1; kind <= 8; ++kind) {
            const reports::PeriodForm& f = *reports::periodFormByKind(kind);
            // The view the form reads its holdings from, fetched bare over the same period.
            const QString view = f.number == 71                                     ? u"REP_HOLDINGS_ENDED"_s
                : (f.number == 27 || f.number == 68 || f.number == 70) ? u"REP_HOLDINGS_REGISTERED"_s
                                                                                     : u"REP_PARTS_REGISTERED"_s;
            const QString bare = u"select PO_ID, PSQ, ZID, CAT, PR from %1 where DATAV between :ds and :de"_s.arg(view);
            int allRows = 0, monthRows = 0;
            qint64 allJoin = 0, monthJoin = 0;
            const double all = periodForm(att, f, allFrom, allTo, out.filePath(u"a.xlsx"_s), &allRows);
            const double allBare = bareFetch(att, bare, allFrom, allTo, &allJoin);
            const double month = periodForm(att, f, monthStart, monthEnd, out.filePath(u"m.xlsx"_s), &monthRows);
            const double monthBare = bareFetch(att, bare, monthStart, monthEnd, &monthJoin);
            std::printf("form %d: all dates %6.2f s (%d rows) | bare %s %6.2f s (%lld rows) || %s %5.2f s (%d rows) | "
                        "bare %5.2f s (%lld rows) | %s\n",
                        f.number, all, allRows, qPrintable(view), allBare, (long long)allJoin,
                        qPrintable(monthStart.toString(u"MM.yyyy"_s)), month, monthRows, monthBare, (long long)monthJoin,
                        qPrintable(memory()));
            std::fflush(stdout);
        }
    }
    return 0;
}
