// Upload and load rates on embedded databases with generated data, each
// next to the bare prepared-insert rate of the client layer in the same run.
//   bench_replication [PLOTS...]   (default: 900, 4500, 9000 plots: about 10k, 50k, 100k rows)
#include "dbinit/dbinit.h"
#include "fb/fb.h"
#include "replication/repldm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// The bare rate: register rows of the kind a load writes (SUBJECT, every
// column but ID bound, triggers active, indexes of the schema), through one
// prepared insert returning the new key, in one transaction.
double bareInsertRate(const QString& dir, int rows)
{
    dbinit::Options o;
    o.path = dir + "/bare.fdb";
    o.main = true;
    dbinit::createDatabase(o);
    fb::Attachment att;
    att.connect({o.path, "SYSDBA", "", "", "WIN1251"});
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

void run(int plots, double bare)
{
    QTemporaryDir dir;
    dbinit::Options d;
    d.path = dir.path() + "/d2.fdb";
    d.number = 2;
    d.syntheticPlots = plots;
    dbinit::createDatabase(d);
    dbinit::Options m;
    m.path = dir.path() + "/main.fdb";
    m.main = true;
    dbinit::createDatabase(m);

    fb::Attachment da, ma;
    da.connect({d.path, "SYSDBA", "", "", "WIN1251"});
    ma.connect({m.path, "SYSDBA", "", "", "WIN1251"});
    TReplDM up(da, 2, false);
    QElapsedTimer t;
    t.start();
    const QString file = up.Upload(dir.path(), "UPL", QDate(2000, 1, 1), QDate::currentDate());
    const double upSecs = t.nsecsElapsed() / 1e9;
    const qint64 rows = up.totalRows();

    TReplDM load(ma, 1, true);
    load.setLoadWorkFolder(dir.path() + "/load");
    t.restart();
    load.Load(file);
    const double firstSecs = t.nsecsElapsed() / 1e9;
    const qint64 loaded = load.totalRows();
    const qint64 inserted = load.newRows();
    t.restart();
    load.Load(file);
    const double repeatSecs = t.nsecsElapsed() / 1e9;

    std::printf("%7d plots %8lld rows | upload %9.0f rows/s | first load %8.0f rows/s (%.2f of bare, %lld new) "
                "| repeat load %8.0f rows/s (%.2f of bare, %lld new) | %.1f s + %.1f s + %.1f s\n",
                plots, (long long)rows, rows / upSecs, loaded / firstSecs, loaded / firstSecs / bare,
                (long long)inserted, loaded / repeatSecs, loaded / repeatSecs / bare, (long long)load.newRows(),
                upSecs, firstSecs, repeatSecs);
    std::fflush(stdout);
    da.close();
    ma.close();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> plots;
    for (int i = 1; i < argc; ++i)
        plots << QString::fromLocal8Bit(argv[i]).toInt();
    try {
        QTemporaryDir dir;
        const double bare = bareInsertRate(dir.path(), 100000);
        std::printf("bare prepared insert (client layer, 100000 SUBJECT rows): %.0f rows/s\n", bare);
        std::fflush(stdout);
        if (plots.isEmpty())
            plots = {900, 4500, 9000};
        for (int p : plots)
            run(p, bare);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
