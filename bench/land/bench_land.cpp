// The plot and address registers on generated databases (the synthetic set
// of geolira-initdb), each figure next to the bare client fetch of the same
// rows in the same run:
//  - opening the address register (tree built) over its objects;
//  - a plot search by area over the plot register;
//  - the cost of one cursor move in the plot register, in statements and ms,
//    for a single move and for a held arrow key.
//
//   bench_land [ADDRESS_PLOTS [PLOTS]]   (defaults 29500 and 100000)
//   bench_land --small                   (300 and 300)
#include "common/bench.h"
#include "common/benchdb.h"
#include "address/addresstree.h"
#include "address/adrsys.h"
#include "address/registers.h"
#include "connection/dm.h"
#include "fb/fb.h"
#include "framework/host.h"
#include "land/findzu.h"
#include "land/registers.h"
#include "land/zu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTableView>
#include <QTreeView>

#include <cstdio>

namespace {

using bench::Host;
using bench::ms;

// Fetches every row of a statement with the bare client layer; ms.
double bareFetch(TDM& dm, const QString& sql, qint64* rows = nullptr)
{
    QElapsedTimer t;
    t.start();
    fb::Transaction tr(dm.DBConn());
    fb::Statement st(dm.DBConn(), tr, sql);
    st.open();
    qint64 n = 0, sum = 0;
    const int cols = st.columnCount();
    while (st.fetch()) {
        for (int c = 0; c < cols; ++c)
            sum += st.isNull(c) ? 0 : st.toString(c).size();
        ++n;
    }
    tr.commit();
    if (rows)
        *rows = n;
    return ms(t);
}

void addressBench(Host& host, const fb::ConnectParams& params)
{
    TDM dm;
    dm.connectDirect(params);
    const QString sql = TfAdrSys().fragments().openDefault();
    bareFetch(dm, sql); // warm the page cache
    const int runs = 3;
    double bare = 0, reg = 0;
    qint64 rows = 0;
    for (int i = 0; i < runs; ++i) {
        bare += bareFetch(dm, sql, &rows);
        QElapsedTimer t;
        t.start();
        auto* w = new TfAdrSys;
        w->showInHost();
        w->OpenByMode(0, 0);
        w->flushDetails();
        QApplication::processEvents();
        reg += ms(t);
        if (i == 0)
            std::printf("address register: %d objects, %d at the top level\n", w->DATASET->rowCount(),
                        w->treeModel->rowCount());
        host.area.closeAllSubWindows();
        QApplication::processEvents();
    }
    std::printf("address register open (tree built, shown): %8.1f ms   bare fetch of %lld rows: %8.1f ms   ratio %.2f\n",
                reg / runs, rows, bare / runs, reg / bare);
}

void plotBench(Host& host, const fb::ConnectParams& params)
{
    TDM dm;
    dm.connectDirect(params);
    // Search by area: a range that catches a few percent of the plots.
    land::PlotSearch s;
    s.comparison = QStringLiteral("от");
    s.lower = QStringLiteral("1000");
    s.upper = QStringLiteral("1200");
    const QString condition = land::plotSearchCondition(s);
    auto* w = new TfZU;
    w->showInHost();
    w->OpenByMode(0, 0);
    const QString sql = w->fragments().applyCondition(condition);
    bareFetch(dm, sql);
    const int runs = 3;
    double bare = 0, search = 0;
    qint64 rows = 0;
    for (int i = 0; i < runs; ++i) {
        bare += bareFetch(dm, sql, &rows);
        QElapsedTimer t;
        t.start();
        w->ApplyCondition(condition);
        QApplication::processEvents();
        search += ms(t);
    }
    std::printf("plot search by area (%s): %lld plots found of %d; register %8.1f ms, bare fetch %8.1f ms, ratio %.2f\n",
                qPrintable(condition.trimmed()), rows,
                [&] {
                    fb::Transaction tr(dm.DBConn());
                    fb::Statement st(dm.DBConn(), tr, QStringLiteral("select count(*) from cad_zu"));
                    st.open();
                    st.fetch();
                    return st.toInt(0);
                }(),
                search / runs, bare / runs, search / bare);

    // One cursor move: the panel and the three detail grids for the new row.
    w->flushDetails();
    const int moves = std::min(200, w->DATASET->rowCount() - 1);
    w->followDelay = 0;
    QElapsedTimer t;
    t.start();
    int rounds = w->detailRounds();
    for (int i = 0; i < moves; ++i) {
        w->DATASET->next();
        w->flushDetails();
    }
    const double perMove = ms(t) / moves;
    rounds = w->detailRounds() - rounds;
    std::printf("one cursor move in the plot register: %d statements, %.2f ms (mean of %d moves, %d rounds)\n",
                TfZU::detailQueriesPerRound * rounds / moves, perMove, moves, rounds);
    // A held arrow key: moves as fast as key repeat, then rest.
    w->followDelay = 120;
    w->dxDBGrid1->setFocus();
    rounds = w->detailRounds();
    t.restart();
    for (int i = 0; i < 50; ++i) {
        QTest::keyClick(w->dxDBGrid1, Qt::Key_Down);
        QTest::qWait(30); // about the key repeat rate
    }
    QTest::qWait(200);
    std::printf("held arrow key over 50 rows: %d round(s) of %d statements, %.0f ms in all\n",
                w->detailRounds() - rounds, TfZU::detailQueriesPerRound, ms(t));
    host.area.closeAllSubWindows();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures as they come
    QStringList args = app.arguments();
    const bool small = bench::takeSmall(args);
    const int addressPlots = args.size() > 1 ? args[1].toInt() : small ? 300 : 29500;
    const int plots = args.size() > 2 ? args[2].toInt() : small ? 300 : 100000;
    registerLandRegisters();
    registerAddressRegisters();
    Host host;
    setChildHost(&host);
    host.area.resize(1000, 700);
    host.area.show();

    QTemporaryDir dir;
    addressBench(host, bench::createDatabase(dir.filePath(QStringLiteral("address.fdb")), {.plots = addressPlots}));
    plotBench(host, bench::createDatabase(dir.filePath(QStringLiteral("plots.fdb")), {.plots = plots}));
    setChildHost(nullptr);
    return 0;
}
