// The plot card on a large database: a 100,000-plot district with about a
// million change-log rows, one plot with 50 holdings and a lineage of 200
// plots (100 before it in a chain, 100 cut from it in a tree). Prints the
// time to fill the card (queries and widgets), its queries alone, and the
// bare fetch of the same rows with plain statements.
//   bench_card [DB]   (default: a new --synthetic 100000 database)
//   bench_card --small   (300 plots, 3,000 log rows; the same holdings and lineage)
#include "common/bench.h"
#include "common/benchdb.h"
#include "fb/fb.h"
#include "land/plotcard.h"
#include "land/plotcardwin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::ms;

qint64 scalar(fb::Attachment& att, fb::Transaction& tr, const QString& sql)
{
    fb::Statement st(att, tr, sql);
    st.open();
    const qint64 v = st.fetch() ? st.toInt64(0) : 0;
    st.close();
    return v;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The plot, its holdings, lineage and log (logRows over every plot); returns
// the plot's ID.
int prepare(fb::Attachment& att, qint64 logRows)
{
    fb::Transaction tr(att);
    const int plot = int(scalar(att, tr, "select min(ID) from CAD_ZU"));
    const int part = int(scalar(att, tr, QStringLiteral("select min(ID) from ZU_PART where CAD_ZU_ID = %1").arg(plot)));
    const qint64 had = scalar(att, tr, QStringLiteral("select count(*) from PO join ZU_PART on ZU_PART.ID = PO.ZU_PART_ID "
                                                      "where ZU_PART.CAD_ZU_ID = %1").arg(plot));
    att.executeImmediate(tr, QStringLiteral("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID) "
                                            "select first %1 %2, SUBJECT_ID, PR_PODVID_KLKOD, 0, DOC_UST_ID, DOC_UD_ID, "
                                            "iif(mod(ID, 3) = 0, DOC_UST_ID, null) from PO where ZU_PART_ID <> %2")
                                 .arg(std::max<qint64>(0, 50 - had))
                                 .arg(part));
    // lineage: plots plot+1 .. plot+100 a chain of previous numbers, plot+101
    // .. plot+200 a binary tree of plots cut from the plot
    // (made once: a database given on the command line may have them)
    const bool made = scalar(att, tr, QStringLiteral("select count(*) from CAD_ZU_PREDCN where CAD_ZU_ID = %1").arg(plot)) > 0;
    fb::Statement pred(att, tr, "insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) "
                                "select ?, FULL_CADNUM from CAD_ZU where ID = ?");
    for (int i = 0; i < 100 && !made; ++i) {
        pred.set(0, plot + i);
        pred.set(1, plot + i + 1);
        pred.execute();
    }
    for (int i = 1; i <= 100 && !made; ++i) {
        pred.set(0, plot + 100 + i);
        pred.set(1, i == 1 ? plot : plot + 100 + i / 2);
        pred.execute();
    }
    // the log rows over every plot (a million: a district's years of work)
    const qint64 logged = scalar(att, tr, "select count(*) from CHANGE_LOG");
    const qint64 plots = scalar(att, tr, "select count(*) from CAD_ZU");
    att.executeImmediate(tr, QStringLiteral(
        "execute block as declare i integer = 0; begin "
        "while (i < %1) do begin "
        "insert into CHANGE_LOG (ID, TABLE_NAME, ROW_ID, CAD_ZU_ID, OPERATION, CHANGED, USER_NAME, ROLE_NAME, DB_ID, CHANGES) "
        "values (next value for GEN_CHANGE_LOG_ID, 'CAD_ZU', %2 + mod(:i, %3), %2 + mod(:i, %3), 'U', "
        "dateadd(-mod(:i, 3000) day to current_timestamp), 'CLERK' || mod(:i, 7), 'DB_EDITOR', 2, "
        "'SQUARE' || ascii_char(31) || :i || ascii_char(31) || (:i + 1) || ascii_char(30)); "
        "i = i + 1; end end")
                                 .arg(std::max<qint64>(0, logRows - logged))
                                 .arg(plot)
                                 .arg(plots));
    tr.commit();
    return plot;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool small = bench::takeSmall(args);
    const int plots = small ? 300 : 100000;
    const qint64 logTarget = small ? 3000 : 1000000;
    QTemporaryDir dir;
    QString path = args.size() > 1 ? args[1] : dir.filePath("card.fdb");
    try {
        if (!QFileInfo::exists(path))
            bench::createDatabase(path, {.plots = plots});
        fb::Attachment att;
        att.connect(bench::embedded(path, QString()));
        QElapsedTimer t;
        t.start();
        const int plot = prepare(att, logTarget);
        std::printf("prepared the plot, its lineage and the log in %.0f s\n", ms(t) / 1000);
        {
            fb::Transaction tr(att);
            std::printf("%lld plots, %lld log rows; the plot: %lld holdings, %lld log rows\n",
                        scalar(att, tr, "select count(*) from CAD_ZU"), scalar(att, tr, "select count(*) from CHANGE_LOG"),
                        scalar(att, tr, QStringLiteral("select count(*) from PO join ZU_PART on ZU_PART.ID = PO.ZU_PART_ID "
                                                       "where ZU_PART.CAD_ZU_ID = %1").arg(plot)),
                        scalar(att, tr, QStringLiteral("select count(*) from CHANGE_LOG where CAD_ZU_ID = %1").arg(plot)));
            tr.commit();
        }

        // The card: a new window each time (its statements prepared anew).
        std::vector<double> card, queries, changes, bare;
        int lineage = 0, holdings = 0, logRows = 0;
        for (int round = 0; round < 6; ++round) {
            {
                QElapsedTimer c;
                c.start();
                TfPlotCard w(att);
                w.showPlot(plot);
                card.push_back(ms(c));
            }
            {
                fb::Transaction tr(att, fb::TransactionOptions::snapshot());
                land::PlotCardQuery q(att, tr);
                QElapsedTimer c;
                c.start();
                land::PlotRow row;
                q.plot(plot, row);
                q.panel(row);
                holdings = int(q.holdings(plot).size());
                lineage = int(q.previous(plot).size() + q.derived(plot).size() - 2);
                QElapsedTimer l;
                l.start();
                logRows = int(q.changes(plot).size());
                changes.push_back(ms(l));
                queries.push_back(ms(c));
                tr.commit();
            }
            {
                // the same rows fetched bare: the holdings, the 200 previous-number
                // rows of the lineage by key range, the plot's log
                fb::Transaction tr(att, fb::TransactionOptions::snapshot());
                QElapsedTimer c;
                c.start();
                for (const QString& sql :
                     {QStringLiteral("select PO.* from ZU_PART join PO on PO.ZU_PART_ID = ZU_PART.ID where ZU_PART.CAD_ZU_ID = %1").arg(plot),
                      QStringLiteral("select p.*, z.FULL_CADNUM from CAD_ZU_PREDCN p join CAD_ZU z on z.ID = p.CAD_ZU_ID "
                                     "where p.CAD_ZU_ID between %1 and %2").arg(plot).arg(plot + 200),
                      QStringLiteral("select * from CHANGE_LOG where CAD_ZU_ID = %1").arg(plot)}) {
                    fb::Statement st(att, tr, sql);
                    st.open();
                    while (st.fetch())
                        for (int i = 0; i < st.columnCount(); ++i)
                            (void)st.value(i);
                }
                bare.push_back(ms(c));
                tr.commit();
            }
        }
        std::printf("card of a plot with %d holdings, a lineage of %d plots and %d log rows:\n", holdings, lineage, logRows);
        std::printf("  open (queries + widgets)   first %7.1f ms, median of the next five %7.1f ms\n", card[0],
                    median({card.begin() + 1, card.end()}));
        std::printf("  its queries alone          first %7.1f ms, median %7.1f ms\n", queries[0],
                    median({queries.begin() + 1, queries.end()}));
        std::printf("  of which the change log    first %7.1f ms, median %7.1f ms\n", changes[0],
                    median({changes.begin() + 1, changes.end()}));
        std::printf("  bare fetch of the same rows first %6.1f ms, median %7.1f ms\n", bare[0],
                    median({bare.begin() + 1, bare.end()}));
        att.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
