// Opening a grid browser over 100,000 rows (first screen shown, every row
// fetched) against fetching the same rows with the bare client layer, and
// the memory the dataset keeps per row.
//   bench_grid [ROWS | --small]   (default 100000; --small: 300)
#include "common/bench.h"
#include "common/benchdb.h"
#include "connection/dm.h"
#include "fb/fb.h"
#include "framework/host.h"
#include "land/cadraion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTableView>

#include <malloc.h>

#include <cstdio>

namespace {

using bench::Host;

// Heap bytes in use according to glibc: uordblks counts allocated arena space, and hblkhd counts
// blocks taken by mmap.
size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is set, so widgets can open without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool small = bench::takeSmall(args);
    const int rows = args.size() > 1 ? args[1].toInt() : small ? 300 : 100000;

    QTemporaryDir dir;
    const fb::ConnectParams params = bench::createDatabase(dir.filePath(QStringLiteral("bench.fdb")));

    {
        fb::Attachment att;
        att.connect(params);
        fb::Transaction tr(att);
        // A district number is unique within its region: spread the rows over regions.
        fb::Statement obl(att, tr, QStringLiteral("insert into CAD_OBL (ID, CADNUM) values (:ID, :CADNUM)"));
        // Inserts regions 2 to rows/1000 + 1; the district loop below also uses region 1 for i <
        // 1000. The region number is two digits of r mod 100, so r = 100 gives "00".
        for (int r = 2; r <= rows / 1000 + 1; ++r) {
            obl.setInt(QStringLiteral("ID"), r);
            obl.setText(QStringLiteral("CADNUM"), QString::number(r % 100).rightJustified(2, QLatin1Char('0')));
            obl.execute();
        }
        fb::Statement ins(att, tr, QStringLiteral("insert into CAD_RAION (CAD_OBL_ID, CADNUM, TEXTNAME) values (:OBL, :CADNUM, :TEXTNAME)"));
        for (int i = 0; i < rows; ++i) {
            ins.setInt(QStringLiteral("OBL"), 1 + i / 1000);
            // Within each region, district numbers run 000 to 999, so the pair stays unique. Row
            // 1234, for example, goes to region 2 as "234".
            ins.setText(QStringLiteral("CADNUM"), QString::number(i % 1000).rightJustified(3, QLatin1Char('0')));
            ins.setText(QStringLiteral("TEXTNAME"), QStringLiteral("Район №%1 Актюбинской области").arg(i));
            ins.execute();
        }
        tr.commit();
    }

    TDM dm;
    dm.connectDirect(params);
    const QString sql = QStringLiteral("select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION\n\n order by cad_raion.id");

    // Each call opens its own transaction on the TDM connection and converts every column into the
    // sum, so the fetch does the same conversions as the grid; it returns milliseconds.
    auto bare = [&] {
        QElapsedTimer t;
        t.start();
        fb::Transaction tr(dm.DBConn());
        fb::Statement st(dm.DBConn(), tr, sql);
        st.open();
        qint64 n = 0, sum = 0;
        while (st.fetch()) {
            sum += st.toInt(0) + st.toInt(1) + st.toString(2).size() + st.toString(3).size();
            ++n;
        }
        tr.commit();
        std::printf("bare client fetch:      %7lld rows in %7.1f ms (checksum %lld)\n", n, t.nsecsElapsed() / 1e6, sum);
        return t.nsecsElapsed() / 1e6;
    };

    Host host;
    // TfChildGrid windows open inside host.area once it is registered here.
    setChildHost(&host);
    host.area.resize(900, 700);
    host.area.show();
    auto grid = [&] {
        QElapsedTimer t;
        t.start();
        // The heap difference also counts the window and its widgets, so bytes per row is an upper
        // figure; max(1, …) avoids dividing by zero on an empty dataset.
        const size_t before = heapInUse();
        auto* w = new TfChildGrid(kCadRaion);
        w->showInHost();
        w->OpenByMode(0, 0);
        // Events are processed so the first screen is shown within the timed span.
        QApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        const size_t after = heapInUse();
        std::printf("grid browser open+show: %7d rows in %7.1f ms, %.0f bytes per row held\n",
                    w->DATASET->rowCount(), ms, double(after - before) / std::max(1, w->DATASET->rowCount()));
        // The windows are closed and their deletion processed, so each run starts from the same
        // heap.
        host.area.closeAllSubWindows();
        QApplication::processEvents();
        return ms;
    };

    // This run is not counted.
    bare(); // warm the page cache
    double b = 0, g = 0;
    const int runs = 3;
    for (int i = 0; i < runs; ++i) {
        b += bare();
        g += grid();
    }
    // The ratio of sums equals the ratio of the means over the three runs.
    std::printf("ratio grid/bare (mean of %d): %.2f\n", runs, g / b);
    // Unregisters the host before it is destroyed at the end of main.
    setChildHost(nullptr);
    return 0;
}
