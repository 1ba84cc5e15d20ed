/*
 * Helpers that build and wire the register windows' grids. styleGrid and detailGrid shape a
 * QTableView over a DatasetModel. footerSum makes a label that recomputes a column's sum on each
 * model change and, through FooterAligner, follows that column's position on screen. referenceList
 * creates a read-only dataset tied to the TDM connection. DetailFollower delays refreshes with a
 * single-shot timer.
 */
#include "framework/gridparts.h"

#include "connection/dm.h"
#include "framework/errors.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace framework {

namespace {

// Keeps a footer label's text under one column of its grid: the label spans
// the grid, and its indent puts the right-aligned text at the column's right
// edge, whatever the widths, the scrolling and the window's size.
class FooterAligner : public QObject {
public:
    // The aligner is parented to the label, so it is deleted with it. The grid is held through a
    // QPointer because it may be destroyed first.
    FooterAligner(QLabel* label, QTableView* grid, int column)
        : QObject(label), label_(label), grid_(grid), column_(column)
    {
        // Section resizes, header geometry changes and horizontal scrolling all move the column's
        // right edge. Resize, show and move events of the grid or the label change where the label
        // sits relative to that edge.
        QHeaderView* h = grid->horizontalHeader();
        connect(h, &QHeaderView::sectionResized, this, &FooterAligner::align);
        connect(h, &QHeaderView::geometriesChanged, this, &FooterAligner::align);
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FooterAligner::align);
        grid->installEventFilter(this);
        label->installEventFilter(this);
        align();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Move)
            align();
        // Events are never consumed; align only reacts to them.
        return QObject::eventFilter(watched, event);
    }

private:
    void align()
    {
        // Once the grid is destroyed, the label keeps its last indent.
        if (!grid_)
            return;
        QHeaderView* h = grid_->horizontalHeader();
        // Computes the column's right edge in grid coordinates: the viewport's offset, plus the
        // section's position in the viewport (negative once scrolled past), plus its width. That
        // point is mapped through global coordinates into the label, and the indent is the
        // distance from there to the label's right side plus 4 pixels of padding. For a label 600
        // wide with the edge at x = 450, the indent is 150 + 4 = 154; an edge beyond the label
        // gives 0 + 4.
        const int right = grid_->viewport()->x() + h->sectionViewportPosition(column_) + h->sectionSize(column_);
        const int inLabel = label_->mapFromGlobal(grid_->mapToGlobal(QPoint(right, 0))).x();
        label_->setIndent(std::max(0, label_->width() - inLabel) + kCellPadding);
    }

    static constexpr int kCellPadding = 4;
    QLabel* label_;
    QPointer<QTableView> grid_;
    int column_;
};

} // namespace

void styleGrid(QTableView* grid, RowIndicator indicator)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(20);
    // Hidden returns before the header styling, so those grids keep the default header look.
    if (indicator == RowIndicator::Hidden) {
        grid->verticalHeader()->hide();
        return;
    }
    grid->verticalHeader()->setFixedWidth(14);
    grid->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { color: navy; font-weight: bold; }"));
}

int columnOf(const data::DatasetModel* model, const QString& field)
{
    // Fields are matched case-insensitively, and the first matching column wins.
    const auto& columns = model->columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int footerColumn(const data::DatasetModel* model)
{
    // Only the first column flagged footerSum counts.
    const auto& columns = model->columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].footerSum)
            return int(i);
    return -1;
}

QLabel* footerSum(data::DatasetModel* model, const QString& objectName, QTableView* grid)
{
    const int column = footerColumn(model);
    // Precondition: one of the model's columns carries footerSum.
    Q_ASSERT(column >= 0);
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("font-weight: bold; border-top: 1px solid gray;"));
    label->setIndent(4);
    // The sum is truncated to a whole number through qint64, so 1234.8 shows as 1234.
    auto update = [label, model, column] {
        label->setText(QString::number(qint64(model->columnSum(column))));
    };
    // Resets, inserted and removed rows, and changed cells each recompute the whole sum. The label
    // is the context object, so these connections end when the label is deleted.
    QObject::connect(model, &QAbstractItemModel::modelReset, label, update);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, label, update);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, label, update);
    QObject::connect(model, &QAbstractItemModel::dataChanged, label, update);
    update();
    // Without a grid, the label keeps its fixed indent of 4 and is not aligned to any column.
    if (grid)
        new FooterAligner(label, grid, column);
    return label;
}

QTableView* detailGrid(data::DatasetModel* model, const QString& objectName, const QString& hint)
{
    auto* grid = new QTableView;
    grid->setObjectName(objectName);
    grid->setToolTip(hint);
    grid->setStatusTip(hint);
    grid->setModel(model);
    styleGrid(grid);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Shift+F10 opens the list's menu at its current cell, as the Menu key does.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), grid, nullptr, nullptr, Qt::WidgetShortcut);
    // The menu opens at the current cell's centre, or at (8, 8) when no cell is current. It
    // reaches the same handler as a right click through customContextMenuRequested.
    QObject::connect(menuKey, &QShortcut::activated, grid, [grid] {
        const QRect cell = grid->visualRect(grid->currentIndex());
        emit grid->customContextMenuRequested(cell.isValid() ? cell.center() : QPoint(8, 8));
    });
    grid->setTabKeyNavigation(false); // Tab goes on to the next list, not to the next cell
    // Never narrower than the column's bold title ("Площадь, кв.м.").
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Each column gets its declared width or, when that is wider, the bold header title's width
    // plus 16 pixels of margin.
    for (int c = 0; c < int(model->columns().size()); ++c)
        grid->setColumnWidth(c, std::max(model->columns()[size_t(c)].width,
                                         metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 16));
    return grid;
}

data::Dataset* referenceList(QObject* owner, const QString& objectName, const QString& select, bool edit)
{
    // The dataset is owned by owner. With no TDM instance it has SQL but no database. Otherwise it
    // uses the edit or view transaction and releases itself when the connection starts closing.
    auto* ds = new data::Dataset(owner);
    ds->setObjectName(objectName);
    if (TDM* dm = TDM::instance()) {
        ds->setDatabase(&dm->DBConn(), edit ? &dm->IBEditTrans() : &dm->IBViewTrans());
        QObject::connect(dm, &TDM::connectionClosing, ds, &data::Dataset::release);
    }
    // Only the select statement is given, so the dataset has no insert, update, delete or refresh.
    ds->setSql({select, {}, {}, {}, {}});
    ds->setReadOnly(true);
    return ds;
}

QLabel* sectionStrip(const QString& text)
{
    auto* l = new QLabel(text);
    l->setFixedHeight(18);
    l->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold; background: palette(window); "
                                    "background-color: #808080; padding-left: 4px;"));
    return l;
}

DetailFollower::DetailFollower(QWidget* owner, std::function<void()> refresh)
    : QObject(owner), owner_(owner), timer_(new QTimer(this)), refresh_(std::move(refresh))
{
    timer_->setSingleShot(true);
    // A timed refresh runs under guarded, so its exception is shown in the owner. now() calls
    // refresh_ directly and lets an exception reach its caller.
    connect(timer_, &QTimer::timeout, this, [this] { guarded(owner_, refresh_); });
}

DetailFollower::~DetailFollower()
{
    timer_->stop();
}

void DetailFollower::follow(int delay)
{
    // Each call restarts the wait, so only the last of several quick calls refreshes. Moving
    // across 10 rows 50 ms apart with a delay of 200 refreshes once, 200 ms after the last move.
    timer_->start(delay);
}

void DetailFollower::now()
{
    timer_->stop();
    refresh_();
}

void DetailFollower::flush()
{
    // Nothing happens when no wait is pending, so a refresh that has already run is not repeated.
    if (timer_->isActive())
        now();
}

} // namespace framework
