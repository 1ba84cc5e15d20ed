/*
 * Keeps a process-wide map from register numbers to a window factory and an optional summary
 * function, and creates register windows from it. Entries go in through detail::add, which refuses
 * a taken number unless the same source adds it again; replace and remove edit the map directly.
 * CreateRegister and OpenRegister make visible children of the host, while SelectFromRegister and
 * ShowDetailRegister make a grid without a parent, switch it into select mode, run it modally and
 * delete it when they return.
 */
#include "framework/catalogue.h"

#include "framework/childgrid.h"
#include "framework/errors.h"
#include "framework/registerdef.h"

#include <QApplication>
#include <QMap>

#include <memory>
#include <stdexcept>
#include <string>

namespace registers {

namespace {

struct Entry {
    Factory create;
    Summary summary;
    const void* source = nullptr; // the declaration or class it was made from; null: a function of its own
};

QMap<RegisterId, Entry>& entries()
{
    // A function-local static is built on its first use, so registration functions may call add
    // whatever the order of static initialisation.
    static QMap<RegisterId, Entry> map;
    return map;
}

// A register window for modal use: created outside the frame, destroyed by
// the operation that made it.
std::unique_ptr<TfChildGrid> createModal(RegisterId number)
{
    auto it = entries().find(number);
    if (it == entries().end())
        return {};
    TfChild* w = it->create(nullptr);
    auto* grid = qobject_cast<TfChildGrid*>(w);
    // A window that is not a grid cannot serve as a picker: it is deleted and an empty pointer
    // returned.
    if (!grid) {
        delete w;
        return {};
    }
    // Select mode turns the window into a hidden dialog over the active modal or active window,
    // which is how it is later shown modally.
    grid->SetSelectMode(true);
    return std::unique_ptr<TfChildGrid>(grid);
}

} // namespace

namespace detail {

void add(RegisterId number, Factory f, Summary summary, const void* source)
{
    if (!number.isValid())
        throw std::logic_error("registers::add: a register is added under its part's number");
    auto it = entries().find(number);
    // A null source never matches, so a second function registration under a taken number always
    // throws, while adding the same RegisterDef object or the same Window type again only renews
    // the entry.
    if (it != entries().end() && (source == nullptr || it->source != source))
        throw std::logic_error("registers::add: register number " + std::to_string(number.number())
                               + " is already taken by another register");
    // QMap::insert overwrites an existing key, so a renewal replaces both the factory and the
    // summary.
    entries().insert(number, {std::move(f), std::move(summary), source});
}

} // namespace detail

void add(RegisterId number, Factory f, Summary summary)
{
    detail::add(number, std::move(f), std::move(summary), nullptr);
}

void add(const RegisterDef& def, Summary summary)
{
    // The factory captures a copy of def, but the source is the address of the def passed, so
    // adding one declaration object twice renews its entry while a copy at another address counts
    // as another register.
    detail::add(def.number, [def](QWidget* parent) -> TfChild* { return new TfChildGrid(def, parent); },
                std::move(summary), &def);
}

void replace(RegisterId number, Factory f, Summary summary)
{
    // Removing first frees the number, so add's duplicate check passes whatever held it.
    entries().remove(number);
    add(number, std::move(f), std::move(summary));
}

void remove(RegisterId number)
{
    entries().remove(number);
}

bool has(RegisterId number)
{
    return entries().contains(number);
}

TfChild* CreateRegister(RegisterId number)
{
    auto it = entries().find(number);
    if (it == entries().end())
        return nullptr;
    TfChild* w = it->create(nullptr);
    if (w)
        w->showInHost();
    return w;
}

void OpenRegister(RegisterId number)
{
    TfChild* w = CreateRegister(number);
    if (auto* grid = qobject_cast<TfChildGrid*>(w))
        framework::guarded(grid, [&] { grid->OpenByMode(grid->OpenMode, 0); });
}

int SelectFromRegister(RegisterId number, int currentId)
{
    std::unique_ptr<TfChildGrid> w = createModal(number);
    if (!w)
        return -1;
    w->setSelectEnabled(true);
    // A positive currentId opens in mode 2 with LocateId set; otherwise the register opens by its
    // own OpenMode with id 0.
    if (currentId > 0) {
        w->OpenMode = 2;
        w->LocateId = currentId;
    }
    // When guarded reports a failed opening, the caller gets -1 as for a cancel.
    if (!framework::guarded(w.get(), [&] { w->OpenByMode(w->OpenMode, currentId > 0 ? currentId : 0); }))
        return -1;
    if (!w->execModal())
        return -1;
    return w->currentId();
}

QString ShowDetailRegister(RegisterId number, int masterId)
{
    std::unique_ptr<TfChildGrid> w = createModal(number);
    if (!w)
        return {};
    QString result;
    if (!framework::guarded(w.get(), [&] { result = w->ShowForMaster(masterId); }))
        return {};
    // The window is destroyed before the summary is asked for.
    w.reset();
    // The entry exists, since createModal has just found it under this number.
    const Summary& summary = entries()[number].summary;
    if (!summary)
        return result;
    // A summary that throws here is shown as an error and yields empty text; SummaryText, by
    // contrast, lets the exception through to its caller.
    try {
        return summary(masterId);
    } catch (const std::exception& e) {
        framework::showError(QApplication::activeWindow(), e);
        return {};
    }
}

QString SummaryText(RegisterId number, int masterId)
{
    auto it = entries().find(number);
    if (it == entries().end() || !it->summary)
        return {};
    return it->summary(masterId);
}

} // namespace registers
