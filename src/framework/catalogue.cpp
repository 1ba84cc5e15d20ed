#include "framework/catalogue.h"

#include "connection/dm.h"
#include "framework/childgrid.h"
#include "framework/errors.h"

#include <QApplication>
#include <QMap>

#include <memory>

namespace registers {

namespace {

QMap<int, Factory>& factories()
{
    static QMap<int, Factory> map;
    return map;
}

// A register window for modal use: created outside the frame, destroyed by
// the operation that made it.
std::unique_ptr<TfChildGrid> createModal(int number)
{
    auto it = factories().find(number);
    if (it == factories().end())
        return {};
    TfChild* w = (*it)(nullptr);
    auto* grid = qobject_cast<TfChildGrid*>(w);
    if (!grid) {
        delete w;
        return {};
    }
    grid->SetSelectMode(true);
    return std::unique_ptr<TfChildGrid>(grid);
}

} // namespace

void add(int number, Factory f)
{
    factories().insert(number, std::move(f));
}

bool has(int number)
{
    return factories().contains(number);
}

TfChild* CreateRegister(int number)
{
    auto it = factories().find(number);
    if (it == factories().end())
        return nullptr;
    TfChild* w = (*it)(nullptr);
    if (w)
        w->showInHost();
    return w;
}

void OpenRegister(int number)
{
    TfChild* w = CreateRegister(number);
    if (auto* grid = qobject_cast<TfChildGrid*>(w))
        framework::guarded(grid, [&] { grid->OpenByMode(grid->OpenMode, 0); });
}

int SelectFromRegister(int number, int currentId)
{
    std::unique_ptr<TfChildGrid> w = createModal(number);
    if (!w)
        return -1;
    w->setSelectEnabled(true);
    if (currentId > 0) {
        w->OpenMode = 2;
        w->LocateId = currentId;
    }
    if (!framework::guarded(w.get(), [&] { w->OpenByMode(w->OpenMode, currentId > 0 ? currentId : 0); }))
        return -1;
    if (!w->execModal())
        return -1;
    return w->currentId();
}

QString ShowDetailRegister(int number, int masterId)
{
    std::unique_ptr<TfChildGrid> w = createModal(number);
    if (!w)
        return {};
    QString result;
    if (!framework::guarded(w.get(), [&] { result = w->ShowForMaster(masterId); }))
        return {};
    w.reset();
    TDM* dm = TDM::instance();
    if (!dm)
        return result;
    try {
        switch (number) {
        case 11: return dm->SubjectDocumentsText(masterId);
        case 15:
        case 19: return dm->PlotEncumbrancesText(masterId);
        case 16: return dm->PlotPreviousNumbersText(masterId);
        default: return result;
        }
    } catch (const std::exception& e) {
        framework::showError(QApplication::activeWindow(), e);
        return {};
    }
}

} // namespace registers
