// What the benchmark programs share: a window host for the lists they open
// and the milliseconds of a timer.
#pragma once

#include "framework/host.h"

#include <QElapsedTimer>
#include <QMdiArea>

namespace bench {

struct Host : ChildHost {
    QMdiArea area;
    QMdiArea* mdiArea() override { return &area; }
    void setExportEnabled(bool) override {}
    void showHelpTopic(QWidget*, const QString&) override {}
};

inline double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace bench
