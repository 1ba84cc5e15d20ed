// Opening a grid browser over a large register, against fetching the same
// rows with the bare client layer, and the memory the browser keeps per row.
#include "connection/dm.h"
#include "dbinit/dbinit.h"
#include "fb/fb.h"
#include "framework/childgrid.h"
#include "framework/host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct BenchHost : ChildHost {
    QMdiArea area;
    QMdiArea* mdiArea() override { return &area; }
    void setExportEnabled(bool) override {}
    void showHelpTopic(QWidget*, const QString&) override {}
};

// The purposes book with every row listed.
class TfBenchCN : public TfChildGrid {
public:
    explicit TfBenchCN(QWidget* parent = nullptr) : TfChildGrid(parent)
    {
        setWindowTitle(QStringLiteral("Целевые назначения"));
        declareStatements({QStringLiteral("select ID, TEXTNAME, DB_ID, UPD from ZU_CN"),
                           QStringLiteral("insert into ZU_CN (TEXTNAME) values (:TEXTNAME)"),
                           QStringLiteral("update ZU_CN set TEXTNAME = :TEXTNAME where ID = :OLD_ID"),
                           QStringLiteral("delete from ZU_CN where ID = :OLD_ID"),
                           QStringLiteral("select ID, TEXTNAME, DB_ID, UPD from ZU_CN where ID = :ID")},
                          QStringLiteral("GEN_ZU_CN_ID"));
        OrderClause = QStringLiteral(" order by zu_cn.id");
        declareColumns({{QStringLiteral("TEXTNAME"), QStringLiteral("Наименование"), 400},
                        {QStringLiteral("ID"), QStringLiteral("Код"), 60}});
    }
};

// Resident memory of this process in kilobytes.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    dbinit::Options opt;
    opt.path = dir.filePath(QStringLiteral("grid.fdb"));
    opt.number = 2;
    dbinit::createDatabase(opt);

    fb::ConnectParams params;
    params.database = opt.path;
    params.user = QStringLiteral("SYSDBA");
    params.role = QStringLiteral("DB_MANAGER");
    {
        fb::Attachment att;
        att.connect(params);
        fb::Transaction tr(att);
        fb::Statement ins(att, tr, "insert into ZU_CN (TEXTNAME) values (:TEXTNAME)");
        for (int i = 1; i <= rows; ++i) {
            ins.setText("TEXTNAME", QStringLiteral("Для ведения крестьянского хозяйства, участок %1").arg(i));
            ins.execute();
        }
        tr.commit();
    }

    TDM dm;
    dm.connectDirect(params);
    QElapsedTimer t;

    // Bare client layer: the same select, every column read as typed values.
    qint64 bareNs = 0;
    {
        fb::Transaction tr(dm.DBConn());
        t.start();
        fb::Statement sel(dm.DBConn(), tr, "select ID, TEXTNAME, DB_ID, UPD from ZU_CN order by zu_cn.id");
        sel.open();
        qint64 n = 0;
        while (sel.fetch()) {
            (void)sel.toInt(0);
            (void)sel.toString(1);
            (void)sel.toInt(2);
            (void)sel.toDateTime(3);
            ++n;
        }
        bareNs = t.nsecsElapsed();
        std::printf("bare fetch (client layer)            %8lld rows %8.3f s\n", static_cast<long long>(n), bareNs / 1e9);
        tr.commit();
    }

    BenchHost host;
    setChildHost(&host);
    host.area.resize(1200, 800);
    host.area.show();
    const long before = residentKb();
    t.start();
    auto* w = new TfBenchCN;
    w->showInHost();
    w->OpenByMode(0, 0);
    QApplication::processEvents(); // first screen painted
    const qint64 firstNs = t.nsecsElapsed();
    const int shown = w->findChild<QTableView*>(QStringLiteral("dxDBGrid1"))->model()->rowCount();
    const qint64 openNs = t.nsecsElapsed();
    const long after = residentKb();
    std::printf("grid browser: first screen shown     %8d rows %8.3f s\n", shown, firstNs / 1e9);
    std::printf("grid browser: all rows fetched       %8d rows %8.3f s (%.2fx the bare fetch)\n", shown, openNs / 1e9,
                static_cast<double>(openNs) / static_cast<double>(bareNs));
    std::printf("memory kept by the browser           %8.0f bytes per row (resident %ld -> %ld kB)\n",
                shown ? (after - before) * 1024.0 / shown : 0.0, before, after);
    w->close();
    QApplication::processEvents();
    setChildHost(nullptr);
    return 0;
}
