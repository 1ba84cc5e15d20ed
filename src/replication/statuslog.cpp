#include "replication/statuslog.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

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
    grid->setColumnWidth(0, 333);
    grid->setColumnWidth(1, 103);
    // Both columns visible without scrolling sideways.
    grid->setMinimumWidth(333 + 103 + 2 * grid->frameWidth()
                          + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
}

void StatusLog::ClearStatus()
{
    removeRows(0, rowCount());
    breathe(true);
}

void StatusLog::AddStatus(const QString& text, const QString& status)
{
    auto* t = new QStandardItem(text);
    auto* s = new QStandardItem(status);
    s->setTextAlignment(Qt::AlignCenter);
    appendRow({t, s});
    lastText_ = text;
    breathe(immediate_);
}

void StatusLog::SetStatus(const QString& status)
{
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
        progress_->setMaximum(max > 0 ? max : 100);
        progress_->setValue(0);
    }
    breathe(true);
}

void StatusLog::StepProgress()
{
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
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void placeBody(QWidget* clientArea, QWidget* body)
{
    QLayout* l = clientArea->layout();
    if (!l)
        l = new QVBoxLayout(clientArea);
    l->addWidget(body);
}

QLabel* setupRunBand(QWidget* window, QHBoxLayout* bottom, QAction* select, QAction* cancel,
                     const QString& caption, const QString& hint)
{
    auto* lbRows = new QLabel(window);
    lbRows->setObjectName(QStringLiteral("lbRows"));
    lbRows->setStyleSheet(QStringLiteral("color: blue"));
    bottom->insertWidget(0, lbRows);
    select->setText(caption);
    select->setToolTip(hint);
    select->setStatusTip(hint);
    select->disconnect(window);
    cancel->disconnect(window);
    QObject::connect(cancel, &QAction::triggered, window, &QWidget::close);
    return lbRows;
}

