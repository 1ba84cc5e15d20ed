// Opens the districts and quarters books on a demo database in a frame and
// saves pictures of them: grid_snapshot <folder>.
#include "connection/dm.h"
#include "dbinit/dbinit.h"
#include "framework/catalogue.h"
#include "framework/host.h"
#include "land/cadkv.h"
#include "land/registers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
// Holds only a pointer, because the frame takes ownership of the area through setCentralWidget.
struct Host : ChildHost {
    QMdiArea* area = nullptr;
    QMdiArea* mdiArea() override { return area; }
    void setExportEnabled(bool) override {}
    void showHelpTopic(QWidget*, const QString&) override {}
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Pictures go to the folder given as the first argument, or to the current folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    dbinit::Options o;
    o.path = dir.filePath(QStringLiteral("demo.fdb"));
    o.demo = true;
    dbinit::createDatabase(o);
    fb::ConnectParams p;
    p.database = o.path;
    p.user = QStringLiteral("SYSDBA");
    p.role = QStringLiteral("DB_MANAGER");
    TDM dm;
    dm.connectDirect(p);

    QMainWindow frame;
    Host host;
    host.area = new QMdiArea;
    frame.setCentralWidget(host.area);
    frame.resize(1280, 760);
    frame.show();
    setChildHost(&host);
    registerLandRegisters();
    // The districts window opens first, so subs[0] is districts and subs[1] is quarters; the
    // indexing below relies on this order.
    registers::OpenRegister(Reg::CadRaion);
    registers::OpenRegister(Reg::CadKV);
    const auto subs = host.area->subWindowList();
    subs[0]->move(10, 10);
    subs[0]->resize(520, 480);
    subs[1]->move(560, 10);
    subs[1]->resize(654, 554);
    // Waiting lets both windows lay out and fill before the frame is grabbed.
    QTest::qWait(300);
    frame.grab().save(out + QStringLiteral("/books.png"));
    // Assumes the second window holds a TfCadKV; the cast yields null otherwise.
    auto* kv = qobject_cast<TfCadKV*>(subs[1]->widget());
    // The lookup's popup is opened for the second picture and closed once it is saved.
    kv->dxDBExtLookupEdit1->showPopup();
    QTest::qWait(300);
    frame.grab().save(out + QStringLiteral("/selector.png"));
    kv->dxDBExtLookupEdit1->hidePopup();
    // The quarter count is the rows of the quarters window's dataset, and the district count is
    // the rows of its districts lookup.
    std::printf("%d districts, %d quarters of the first\n", kv->raions->rowCount(), kv->DATASET->rowCount());
    setChildHost(nullptr);
    return 0;
}
