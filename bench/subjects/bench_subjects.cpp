// Subject searches, the holdings of one subject and the duplicate finder on
// a synthetic database, each next to the bare client fetch of the same rows
// in the same run.
//
//   bench_subjects [DATABASE | --synthetic PLOTS]
//
// Without a database a synthetic one with 200,000 plots (one subject each)
// is created in a temporary folder first (geolira-initdb --synthetic).
#include "connection/dm.h"
#include "dbinit/dbinit.h"
#include "fb/fb.h"
#include "framework/host.h"
#include "land/po.h"
#include "land/registers.h"
#include "subjects/duplicates.h"
#include "subjects/registers.h"
#include "subjects/subject.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

struct Host : ChildHost {
    QMdiArea area;
    QMdiArea* mdiArea() override { return &area; }
    void setExportEnabled(bool) override {}
    void showHelpTopic(QWidget*, const QString&) override {}
};

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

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

    QTemporaryDir dir;
    fb::ConnectParams params;
    params.user = QStringLiteral("SYSDBA");
    params.role = QStringLiteral("DB_MANAGER");
    const QString arg1 = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!arg1.isEmpty() && arg1 != QLatin1String("--synthetic")) {
        params.database = arg1;
    } else {
        dbinit::Options o;
        o.path = dir.filePath(QStringLiteral("bench.fdb"));
        o.syntheticPlots = argc > 2 ? std::atoi(argv[2]) : 200000;
        QElapsedTimer t;
        t.start();
        std::printf("creating a synthetic database with %d plots...\n", o.syntheticPlots);
        std::fflush(stdout);
        dbinit::createDatabase(o);
        std::printf("created in %.0f s\n", ms(t) / 1000);
        params.database = o.path;
    }

    TDM dm;
    dm.connectDirect(params);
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
            QElapsedTimer t;
            t.start();
            subjects->ApplyCondition(QStringLiteral(" where id = ") + QString::number(holder));
            subjects->chaDetailPO->trigger();
            QApplication::processEvents();
            const double window = ms(t);
            auto* po = qobject_cast<TfPO*>(host.area.subWindowList().last()->widget());
            report("holdings of one subject", po ? po->DATASET->rowCount() : 0, window, bare);
            if (po)
                po->close();
        }

        // The duplicate finder.
        {
            int rows = 0;
            const double bare = bareFetch(dm, subjects::duplicateSubjectsSql(), &rows);
            QElapsedTimer t;
            t.start();
            TfDuplicates d;
            d.load();
            report("duplicate finder", d.dsDup->rowCount(), ms(t), bare);
        }
    }
    host.area.closeAllSubWindows();
    QApplication::processEvents();
    setChildHost(nullptr);
    return 0;
}
