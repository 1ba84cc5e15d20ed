// Subject searches, the holdings of one subject and the duplicate finder on
// a synthetic database, each next to the bare client fetch of the same rows
// in the same run.
//
//   bench_subjects [DATABASE | --synthetic PLOTS] [--subjects N]
//   bench_subjects --small   (--synthetic 2500 --subjects 2600: the fewest plots whose
//                             subjects make a few duplicate groups)
//
// Without a database a synthetic one with 200,000 plots (one subject each)
// is created in a temporary folder first (geolira-initdb --synthetic).
// --subjects N tops the subjects up to N (default 200,000) with copies of
// the synthetic ones (other dates, own tax numbers), so that a smaller
// synthetic database can be measured at full size.
#include "common/bench.h"
#include "common/benchdb.h"
#include "connection/dm.h"
#include "fb/fb.h"
#include "framework/host.h"
#include "land/po.h"
#include "land/registers.h"
#include "subjects/duplicates.h"
#include "subjects/registers.h"
#include "subjects/subject.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

using bench::Host;
using bench::ms;

// Every column of every row read as text, as the grid's dataset reads them.
double bareFetch(TDM& dm, const QString& sql, int* rows)
{
    QElapsedTimer t;
    t.start();
    fb::Transaction tr(dm.DBConn());
    fb::Statement st(dm.DBConn(), tr, sql);
    st.open();
    int n = 0;
    qint64 sum = 0;
    while (st.fetch()) {
        for (int c = 0; c < st.columnCount(); ++c)
            sum += st.value(c).toString().size();
        ++n;
    }
    tr.commit();
    *rows = n;
    return ms(t);
}

int scalar(TDM& dm, const QString& sql)
{
    fb::Transaction tr(dm.DBConn());
    fb::Statement st(dm.DBConn(), tr, sql);
    st.open();
    const int v = st.fetch() ? st.toInt(0) : 0;
    st.close();
    tr.commit();
    return v;
}

// Adds copies of the existing subjects (dates shifted, tax numbers of their
// own) until there are `target` of them: one prepared insert, one commit.
void topUpSubjects(TDM& dm, int target)
{
    const int have = scalar(dm, QStringLiteral("select count(*) from subject"));
    if (have >= target || have == 0)
        return;
    QElapsedTimer t;
    t.start();
    struct Row { QString fam, im, otch; QDate date; int opf, adr; };
    std::vector<Row> base;
    fb::Transaction tr(dm.DBConn());
    {
        fb::Statement st(dm.DBConn(), tr, QStringLiteral("select FAM_NAIM, IM, OTCH, DATARR, SUB_OPF_ID, ADR_OBJECT_ID from SUBJECT"));
        st.open();
        while (st.fetch())
            base.push_back({st.toString(0), st.toString(1), st.toString(2), st.value(3).toDate(), st.toInt(4), st.toInt(5)});
    }
    fb::Statement ins(dm.DBConn(), tr, QStringLiteral(
        "insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
        "values (:FAM_NAIM, :IM, :OTCH, :DATARR, :RNN, :SUB_OPF_ID, :ADR_OBJECT_ID)"));
    const int add = target - have;
    for (int i = 0; i < add; ++i) {
        const Row& r = base[size_t(i) % base.size()];
        ins.setText(QStringLiteral("FAM_NAIM"), r.fam);
        ins.setText(QStringLiteral("IM"), r.im);
        ins.setText(QStringLiteral("OTCH"), r.otch);
        ins.set(QStringLiteral("DATARR"), r.date.addDays(37 * (i / int(base.size()) + 1)));
        ins.setText(QStringLiteral("RNN"), QString::number(900000000000LL + i));
        ins.setInt(QStringLiteral("SUB_OPF_ID"), r.opf);
        ins.setInt(QStringLiteral("ADR_OBJECT_ID"), r.adr);
        ins.execute();
    }
    tr.commit();
    std::printf("added %d subjects (copies with other dates and tax numbers) in %.0f s\n", add, ms(t) / 1000);
}

void report(const char* what, int rows, double window, double bare)
{
    std::printf("%-34s %7d rows  window %8.1f ms  bare fetch %8.1f ms  ratio %.2f\n", what, rows, window, bare,
                bare > 0 ? window / bare : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool small = bench::takeSmall(args);

    QTemporaryDir dir;
    fb::ConnectParams params;
    const QString arg1 = args.value(1);
    if (!arg1.isEmpty() && arg1 != QLatin1String("--synthetic") && arg1 != QLatin1String("--subjects")) {
        params = bench::embedded(arg1);
    } else {
        const int plots = arg1 == QLatin1String("--synthetic") ? args.value(2).toInt() : small ? 2500 : 200000;
        std::printf("creating a synthetic database with %d plots...\n", plots);
        std::fflush(stdout);
        params = bench::createDatabase(dir.filePath(QStringLiteral("bench.fdb")), {.plots = plots});
    }

    int target = small ? 2600 : 200000;
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--subjects"))
            target = args[i + 1].toInt();

    TDM dm;
    dm.connectDirect(params);
    topUpSubjects(dm, target);
    registerLandRegisters();
    registerSubjectRegisters();
    Host host;
    setChildHost(&host);
    host.area.resize(1000, 700);
    host.area.show();

    std::printf("subjects: %d, holdings: %d\n", scalar(dm, QStringLiteral("select count(*) from subject")),
                scalar(dm, QStringLiteral("select count(*) from po")));

    auto* subjects = new TfSubject;
    subjects->showInHost();
    subjects->OpenByMode(0, 0);

    // A search through the register (the same path as the search dialog).
    auto search = [&](const char* what, const QString& condition) {
        int rows = 0;
        const double bare = bareFetch(dm, subjects->fragments().applyCondition(condition), &rows);
        QElapsedTimer t;
        t.start();
        subjects->ApplyCondition(condition);
        QApplication::processEvents();
        report(what, subjects->DATASET->rowCount(), ms(t), bare);
    };
    // The warm-up reads the table into the page cache once.
    int warm = 0;
    bareFetch(dm, QStringLiteral("select * from subject"), &warm);

    const int someRnnSubject = scalar(dm, QStringLiteral("select max(id) / 2 from subject"));
    fb::Transaction tr(dm.DBConn());
    fb::Statement rnnOf(dm.DBConn(), tr, QStringLiteral("select trim(rnn) from subject where id = %1").arg(someRnnSubject));
    rnnOf.open();
    const QString rnn = rnnOf.fetch() ? rnnOf.toString(0) : QStringLiteral("1");
    rnnOf.close();
    tr.commit();

    for (int run = 0; run < 2; ++run) {
        std::printf("-- run %d\n", run + 1);
        search("surname fragment 'ова'", subjects::subjectCondition(QStringLiteral("ова"), {}, {}, {}));
        search("surname + first name", subjects::subjectCondition(QStringLiteral("жумаб"), QStringLiteral("ерлан"), {}, {}));
        search("RNN fragment (8 digits)", subjects::subjectCondition({}, {}, rnn.right(8), {}));

        // Holdings of the subject with the most holdings.
        const int holder = scalar(dm, QStringLiteral("select first 1 subject_id from po group by subject_id order by count(*) desc"));
        {
            TfPO probe;
            const QString condition = QStringLiteral(" and subject_id = ") + QString::number(holder);
            int rows = 0;
            const double bare = bareFetch(dm, probe.fragments().openFiltered(condition), &rows);
            subjects->ApplyCondition(QStringLiteral("id = ") + QString::number(holder));
            QElapsedTimer t;
            t.start();
            subjects->chaDetailPO->trigger();
            QApplication::processEvents();
            const double window = ms(t);
            auto* po = qobject_cast<TfPO*>(host.area.subWindowList().last()->widget());
            report("holdings of one subject", po ? po->DATASET->rowCount() : 0, window, bare);
            if (po)
                po->close();
        }

        // The duplicate finder: the groups, then the members of one group.
        {
            int rows = 0;
            const double bare = bareFetch(dm, subjects::duplicateGroupsSql(), &rows);
            QElapsedTimer t;
            t.start();
            TfDuplicates d;
            d.load();
            report("duplicate finder (groups)", d.dsDup->rowCount(), ms(t), bare);
            qint64 members = 0;
            for (int r = 0; r < d.dsDup->rowCount(); ++r)
                members += d.dsDup->intValue(r, d.dsDup->fieldIndex(QStringLiteral("GROUP_SIZE")));
            std::printf("  subjects in the groups: %lld\n", (long long)members);
            // Showing one group's subjects: the last group (a name group,
            // read through the date index).
            const int last = d.dsDup->rowCount() - 1;
            if (last > 0) {
                t.restart();
                d.grid->selectRow(last);
                std::printf("  members of one group: %d rows in %.1f ms\n", d.dsMembers->rowCount(), ms(t));
            }
        }
    }
    host.area.closeAllSubWindows();
    QApplication::processEvents();
    setChildHost(nullptr);
    return 0;
}
