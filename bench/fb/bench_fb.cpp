// Baseline of the client layer: inserting rows through one prepared statement
// with bound values, against a statement built as text for every row, and
// fetching the rows back. Later benchmarks compare themselves with these.
//   bench_fb [ROWS | --small]   (default 100000; --small: 300)
#include "common/benchdb.h"
#include "fb/fb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The second table is made from this same text with the name replaced, so both insert methods
// write identical column layouts.
const char* kTable =
    "create table ROWS_T (ID integer not null primary key, NAME varchar(100), SQUARE integer, "
    "KLKOD char(5), DT date, UPD timestamp)";

// Throughput divides rows by seconds: 100,000 rows in 2.5e9 ns is 2.5 s and 40,000 rows/s.
void report(const char* what, qint64 rows, qint64 ns)
{
    const double s = ns / 1e9;
    std::printf("%-48s %8lld rows %9.3f s %12.0f rows/s\n", what, static_cast<long long>(rows), s, rows / s);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool small = bench::takeSmall(args);
    // takeSmall has already removed --small, so args[1], when present, is the row count and wins
    // over both defaults.
    const int rows = args.size() > 1 ? args[1].toInt() : small ? 300 : 100000;
    QTemporaryDir dir;
    fb::ConnectParams p;
    p.database = dir.filePath(QStringLiteral("bench.fdb"));
    p.user = QStringLiteral("SYSDBA");
    fb::Attachment att;
    att.create(p, 8192, false);
    {
        // The DDL is committed before any insert statement is prepared against the new tables.
        fb::Transaction ddl(att);
        att.executeImmediate(ddl, QString::fromLatin1(kTable));
        att.executeImmediate(ddl, QString::fromLatin1(kTable).replace("ROWS_T", "ROWS_TEXT"));
        ddl.commit();
    }
    const QDateTime now = QDateTime::currentDateTime();
    QElapsedTimer t;

    {
        fb::Transaction tr(att);
        t.start();
        // Prepared once, outside the loop; each row rebinds all six parameters. The single commit
        // is inside the timed span.
        fb::Statement ins(att, tr,
            "insert into ROWS_T (ID, NAME, SQUARE, KLKOD, DT, UPD) values (:ID, :NAME, :SQUARE, :KLKOD, :DT, :UPD)");
        for (int i = 1; i <= rows; ++i) {
            ins.setInt("ID", i);
            ins.setText("NAME", QStringLiteral("Участок №%1, ул. Абая").arg(i));
            ins.setInt("SQUARE", 500 + i % 9000);
            // For i = 10, 10 mod 7 + 1 = 4 gives "02004", five characters to fit KLKOD char(5).
            ins.setText("KLKOD", QStringLiteral("02%1").arg(i % 7 + 1, 3, 10, QLatin1Char('0')));
            ins.setDate("DT", QDate(2007, 1, 1).addDays(i % 3000));
            ins.setTimestamp("UPD", now);
            ins.execute();
        }
        tr.commit();
        report("insert, one prepared statement, bound values", rows, t.nsecsElapsed());
    }
    {
        fb::Transaction tr(att);
        t.start();
        // The timestamp text is formatted once. The per-row values are generated without
        // apostrophes, so they can be quoted inline as they are.
        const QString stamp = now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        for (int i = 1; i <= rows; ++i) {
            const QString sql = QStringLiteral("insert into ROWS_TEXT (ID, NAME, SQUARE, KLKOD, DT, UPD) values "
                                               "(%1, '%2', %3, '%4', '%5', '%6')")
                                    .arg(i)
                                    .arg(QStringLiteral("Участок №%1, ул. Абая").arg(i))
                                    .arg(500 + i % 9000)
                                    .arg(QStringLiteral("02%1").arg(i % 7 + 1, 3, 10, QLatin1Char('0')))
                                    .arg(QDate(2007, 1, 1).addDays(i % 3000).toString(QStringLiteral("dd.MM.yyyy")))
                                    .arg(stamp);
            // A new statement per row prepares the text again each time, which is the cost this
            // loop measures against the prepared one.
            fb::Statement st(att, tr, sql);
            st.execute();
        }
        tr.commit();
        report("insert, statement text built and prepared per row", rows, t.nsecsElapsed());
    }
    {
        fb::Transaction tr(att, fb::TransactionOptions::snapshot());
        t.start();
        fb::Statement sel(att, tr, "select ID, NAME, SQUARE, KLKOD, DT, UPD from ROWS_T order by ID");
        sel.open();
        qint64 n = 0, sum = 0;
        while (sel.fetch()) {
            // Reads ID, name length, area and date; the sum is only there to give the reads a use.
            sum += sel.toInt(0) + sel.toString(1).size() + sel.toInt(2);
            (void)sel.toDate(4);
            ++n;
        }
        report("fetch with typed reads of every column", n, t.nsecsElapsed());
        // Gives the checksum an observable use, so the reads above are not dropped as dead.
        if (sum == 42)
            std::puts("");
    }
    return 0;
}
