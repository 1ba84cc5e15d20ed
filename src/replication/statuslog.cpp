/*
 * Turns what the replication engine reports through ReplObserver into lines of a two-column model,
 * and also updates the summary label and progress bar given to attach. Repeated steps fold into a
 * single line that carries a count. Every call ends in breathe, which scrolls the grid and lets
 * the window repaint, but at most once every 50 ms unless the call forces it. setupGrid binds a
 * view to the model and keeps a guarded pointer to it for scrolling.
 */
#include "replication/statuslog.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

// The model starts with no rows and two columns. The timer starts here, so an unforced breathe
// within the first 50 ms does nothing.
StatusLog::StatusLog(QObject* parent) : QStandardItemModel(0, 2, parent)
{
    setObjectName(QStringLiteral("Output"));
    setHorizontalHeaderLabels({QStringLiteral("Действие"), QStringLiteral("Статус")});
    sinceRepaint_.start();
}

void StatusLog::setupGrid(QTableView* grid)
{
    grid->setModel(this);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->verticalHeader()->hide();
    // Compact rows; the newest line always in view.
    grid->verticalHeader()->setMinimumSectionSize(grid->fontMetrics().height() + 2);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->setWordWrap(false);
    grid_ = grid;
    grid->setColumnWidth(0, 333);
    grid->setColumnWidth(1, 103);
    // Both columns visible without scrolling sideways.
    grid->setMinimumWidth(333 + 103 + 2 * grid->frameWidth()
                          + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
}

void StatusLog::ClearStatus()
{
    // lastText_ is cleared too, so the next AddStatus starts a new line instead of counting onto a
    // removed one.
    removeRows(0, rowCount());
    lastText_.clear();
    lastCount_ = 0;
    breathe(true);
}

QString StatusLog::countedText(const QString& text, int count)
{
    // A count of 1 gives the bare text; 1234 gives "text (1 234)" with Russian digit grouping.
    return count > 1 ? QStringLiteral("%1 (%2)").arg(text, QLocale(QLocale::Russian).toString(count)) : text;
}

void StatusLog::AddStatus(const QString& text, const QString& status)
{
    // A run of the same step (one per loaded row) is one line with its count.
    if (rowCount() > 0 && text == lastText_) {
        const QString last = item(rowCount() - 1, 1)->text();
        // A line is folded only when its status equals the new one or is "Выполнено". For example,
        // three AddStatus("Строка", kDone) calls leave one line, "Строка (3)".
        if (last == status || last == QStringLiteral("Выполнено")) {
            ++lastCount_;
            item(rowCount() - 1, 0)->setText(countedText(text, lastCount_));
            item(rowCount() - 1, 1)->setText(status);
            breathe(false);
            return;
        }
    }
    // A new line restarts the count at one and forces a repaint only in immediate mode.
    lastCount_ = 1;
    auto* t = new QStandardItem(text);
    auto* s = new QStandardItem(status);
    s->setTextAlignment(Qt::AlignCenter);
    appendRow({t, s});
    lastText_ = text;
    breathe(immediate_);
}

void StatusLog::SetStatus(const QString& status)
{
    // Only the newest line's status changes; on an empty log nothing is set.
    if (rowCount() > 0)
        item(rowCount() - 1, 1)->setText(status);
    breathe(false);
}

void StatusLog::SetSummary(const QString& text)
{
    if (summary_)
        summary_->setText(text);
    breathe(true);
}

void StatusLog::SetProgressMax(int max)
{
    progressValue_ = 0;
    if (progress_) {
        // A maximum of zero or less shows a bar from 0 to 100.
        progress_->setMaximum(max > 0 ? max : 100);
        progress_->setValue(0);
    }
    breathe(true);
}

void StatusLog::StepProgress()
{
    // The value is counted even without a bar, and SetProgressMax sets it back to zero.
    ++progressValue_;
    if (progress_)
        progress_->setValue(progressValue_);
    breathe(false);
}

void StatusLog::breathe(bool force)
{
    // Repainting after each of a hundred thousand rows would cost more than
    // the load itself: the window is repainted at most every 50 ms.
    if (!force && sinceRepaint_.elapsed() < 50)
        return;
    sinceRepaint_.restart();
    if (grid_)
        grid_->scrollToBottom();
    // Paint and timer events run, while clicks and keys are held back until a later processEvents
    // call without this flag.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
