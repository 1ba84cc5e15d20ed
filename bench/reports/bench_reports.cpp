// bench_reports: times form 22 (per-cell and grouped) and the period forms
// on synthetic databases, and prints the figures.
//
//   bench_reports [--small N] [--large N] [--cache DIR] [--no-per-cell]
//
// The databases (--synthetic N of geolira-initdb) are made once in the cache
// folder (default: the temporary folder) and reused by later runs. Defaults:
// per-cell and grouped form 22 on 10,000 plots, grouped form 22 and every
// period form (all dates and one month) on 100,000 plots.
#include "dbinit/dbinit.h"
#include "fb/fb.h"
#include "reports/form22.h"
#include "reports/periodforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString database(const QString& cache, int plots)
{
    const QString path = QDir(cache).filePath(u"synthetic%1.fdb"_s.arg(plots));
    if (!QFileInfo::exists(path)) {
        std::printf("making %s (--synthetic %d) ...\n", qPrintable(path), plots);
        std::fflush(stdout);
        dbinit::Options o;
        o.path = path;
        o.number = 2;
        o.syntheticPlots = plots;
        dbinit::createDatabase(o);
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
    int small = 10000, large = 100000;
    bool perCell = true;
    QString cache = QDir::tempPath() + u"/geolira-bench-reports"_s;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--small"_s && i + 1 < args.size())
            small = args[++i].toInt();
        else if (args[i] == u"--large"_s && i + 1 < args.size())
            large = args[++i].toInt();
        else if (args[i] == u"--cache"_s && i + 1 < args.size())
            cache = args[++i];
        else if (args[i] == u"--no-per-cell"_s)
            perCell = false;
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
        att.connect({database(cache, large), u"SYSDBA"_s, QString(), QString(), u"WIN1251"_s});
        const Timed g = form22(att, tpl, false);
        qint64 biggest = 0;
        for (const auto& row : g.result.matrix)
            for (qint64 v : row)
                biggest = std::max(biggest, v);
        std::printf("form 22, %6d plots: grouped %6.1f s (%d statements), largest cell %lld\n", large, g.secs,
                    g.result.statements, (long long)biggest);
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
        for (int kind = 1; kind <= 8; ++kind) {
            const reports::PeriodForm& f = *reports::periodFormByKind(kind);
            int allRows = 0, monthRows = 0;
            const double all = periodForm(att, f, QDate(1900, 1, 1), QDate(2100, 1, 1), out.filePath(u"a.xlsx"_s), &allRows);
            const double month = periodForm(att, f, monthStart, monthEnd, out.filePath(u"m.xlsx"_s), &monthRows);
            std::printf("form %d, %6d plots: all dates %5.2f s (%d rows) | %s %5.2f s (%d rows)\n", f.number, large, all,
                        allRows, qPrintable(monthStart.toString(u"MM.yyyy"_s)), month, monthRows);
            std::fflush(stdout);
        }
    }
    return 0;
}
