// What the change log costs a load: one district file loaded into three
// fresh main databases, whose log triggers write the changed columns'
// values, only one entry a row without values, or are dropped.
//   bench_load_log [PLOTS]   (default 9000 plots: about 100k rows; --small: 30)
#include "common/benchdb.h"
#include "dbinit/changelog.h"
#include "dbinit/dbinit.h"
#include "fb/fb.h"
#include "replication/repldm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The enumerators' values (Values 0, NoValues 1, None 2) index best[] in main.
enum class Log { Values, NoValues, None };

double loadSecs(const QString& dir, const QString& file, Log mode, qint64* rows)
{
    // Each call counts up n, so it gets its own main database file and load folder; the six calls
    // in main use main1 to main6.
    static int n = 0;
    fb::Attachment ma;
    ma.connect(bench::createDatabase(QStringLiteral("%1/main%2.fdb").arg(dir).arg(++n), {.main = true}, QString()));
    if (mode == Log::NoValues)
        dbinit::installChangeLog(ma, dbinit::LoadEntries::WithoutValues);
    if (mode == Log::Values)
        dbinit::installChangeLog(ma, dbinit::LoadEntries::WithValues);
    // Drops each logged table's TABLE_LOG trigger, each in a committed transaction of its own,
    // before the load starts.
    if (mode == Log::None)
        for (const dbinit::LoggedTable& t : dbinit::loggedTables()) {
            fb::Transaction tr(ma);
            ma.executeImmediate(tr, QStringLiteral("drop trigger %1_LOG").arg(QLatin1String(t.table)));
            tr.commit();
        }
    TReplDM load(ma, 1, true);
    load.setLoadWorkFolder(QStringLiteral("%1/load%2").arg(dir).arg(n));
    QElapsedTimer t;
    // The clock covers only Load: creating the database and setting up the triggers are not timed.
    t.start();
    load.Load(file);
    const double secs = t.nsecsElapsed() / 1e9;
    *rows = load.totalRows();
    ma.close();
    return secs;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool small = bench::takeSmall(args);
    // The first argument left after takeSmall sets the number of plots; toInt gives 0 when it is
    // not a number.
    const int plots = args.size() > 1 ? args[1].toInt() : small ? 30 : 9000;
    try {
        QTemporaryDir dir;
        fb::Attachment da;
        da.connect(bench::createDatabase(dir.path() + "/d2.fdb", {.plots = plots}, QString()));
        // District 2's file is made once and its database closed, and all six loads read that one
        // file.
        TReplDM up(da, 2, false);
        const QString file = up.Upload(dir.path(), "UPL", QDate(2000, 1, 1), QDate::currentDate());
        da.close();
        qint64 rows = 0;
        // each twice, alternating, the better of two kept
        double best[3] = {1e9, 1e9, 1e9};
        // The modes take turns within each round, so slow spells on the machine fall on all three
        // alike.
        for (int round = 0; round < 2; ++round)
            for (Log mode : {Log::None, Log::Values, Log::NoValues})
                best[int(mode)] = std::min(best[int(mode)], loadSecs(dir.path(), file, mode, &rows));
        const double none = best[int(Log::None)];
        std::printf("%d plots, %lld rows loaded into a fresh main database (best of two):\n", plots, (long long)rows);
        // Percentages are relative to no log: 11 s against 10 s prints +10.0%.
        std::printf("  no change log                    %6.2f s  %8.0f rows/s\n", none, rows / none);
        std::printf("  log, one entry a row, no values  %6.2f s  %8.0f rows/s  (%+.1f%%)\n", best[int(Log::NoValues)],
                    rows / best[int(Log::NoValues)], (best[int(Log::NoValues)] / none - 1) * 100);
        std::printf("  log with the columns' values     %6.2f s  %8.0f rows/s  (%+.1f%%)\n", best[int(Log::Values)],
                    rows / best[int(Log::Values)], (best[int(Log::Values)] / none - 1) * 100);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
