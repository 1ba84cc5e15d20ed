/*
 * Builds and fills the plot card dialog. The constructor opens a snapshot transaction of its own
 * on the attachment, builds a PlotCardQuery on it, and lays out the information panel (one row per
 * plotInfoKeys() key), the three pages and the bottom band's actions. showPlot reads the plot's
 * row, then fills the panel, the holdings grid, the lineage tree and the change tree from that
 * query, in that order. Lineage items carry plot IDs under kPlotIdRole; activating one emits
 * plotRequested, which opens a nested modal card on the same attachment. The extract handler is
 * one function-local static shared by every card.
 */
#include "land/plotcardwin.h"

#include "connection/dm.h"
#include "framework/bands.h"
#include "framework/errors.h"
#include "framework/gridparts.h"
#include "framework/host.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Created on first use and shared by every card; each constructor reads it once to enable
// daExtract, but a trigger calls whatever handler is set at that moment.
TfPlotCard::ExtractHandler& extractHandler()
{
    static TfPlotCard::ExtractHandler handler;
    return handler;
}

// An invalid (null) date gives an empty cell, not text.
QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Starts with no rows; Tab key navigation is off so Tab moves focus out of the grid instead of
// from cell to cell.
QTableWidget* makeTable(const QString& name, const QStringList& headers)
{
    auto* t = new QTableWidget(0, int(headers.size()));
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headers);
    framework::styleGrid(t, framework::RowIndicator::Hidden);
    t->setTabKeyNavigation(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Tab and Shift+Tab leave the tree and the grids; the arrows move inside.
QTreeWidget* makeTree(const QString& name, const QStringList& headers)
{
    // Read-only, with one item selected at a time; uniform row heights spare the view from
    // measuring each row.
    auto* t = new QTreeWidget;
    t->setObjectName(name);
    t->setHeaderLabels(headers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setUniformRowHeights(true);
    return t;
}

} // namespace

// Cards built later enable their extract action from this; a card already open keeps the enabled
// state it was built with.
void TfPlotCard::setExtractHandler(ExtractHandler handler)
{
    extractHandler() = std::move(handler);
}

// The transaction is made in the initializer list before query_, because the query keeps a
// reference to *tr_; the destructor drops them in the opposite order.
TfPlotCard::TfPlotCard(fb::Attachment& att, QWidget* parent)
    : QDialog(parent), tr_(std::make_unique<fb::Transaction>(att, fb::TransactionOptions::snapshot()))
{
    query_ = std::make_unique<land::PlotCardQuery>(att, *tr_);
    setObjectName(u"fPlotCard"_s);
    setWindowTitle(u"Карточка участка"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(900, 640);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    header_ = addHeaderBand(outer, 33, u"aqua"_s);

    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(8, 8, 8, 8);

    const QStringList keys = land::plotInfoKeys();
    // One row per panel key: the bold key in column 0, its value (filled by showPlot) in column 1.
    cardValues = new QTableWidget(int(keys.size()), 2);
    cardValues->setObjectName(u"cardValues"_s);
    cardValues->horizontalHeader()->hide();
    cardValues->verticalHeader()->hide();
    cardValues->verticalHeader()->setDefaultSectionSize(18);
    cardValues->horizontalHeader()->setStretchLastSection(true);
    cardValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cardValues->setSelectionBehavior(QAbstractItemView::SelectRows);
    cardValues->setSelectionMode(QAbstractItemView::SingleSelection);
    cardValues->setTabKeyNavigation(false);
    int keyWidth = 0;
    for (int r = 0; r < keys.size(); ++r) {
        auto* k = new QTableWidgetItem(keys[r]);
        QFont f = k->font();
        f.setBold(true);
        k->setFont(f);
        // The widest key plus 12 pixels of padding, so column 0 fits every key.
        keyWidth = std::max(keyWidth, QFontMetrics(f).horizontalAdvance(keys[r]) + 12);
        cardValues->setItem(r, 0, k);
        cardValues->setItem(r, 1, new QTableWidgetItem);
    }
    cardValues->setColumnWidth(0, keyWidth);
    // 18 pixels per row, matching the default section size, plus 4 for the frame: eight keys give
    // 148 pixels, so the panel never scrolls.
    cardValues->setFixedHeight(int(keys.size()) * 18 + 4);
    bl->addWidget(cardValues);

    pcPages = new QTabWidget;
    pcPages->setObjectName(u"pcPages"_s);
    gridHoldings = makeTable(u"gridHoldings"_s,
                             {u"Состояние"_s, u"Правообладатель"_s, u"Право"_s, u"Часть"_s, u"Вид документа"_s,
                              u"Номер"_s, u"Дата"_s, u"Правоудостоверяющий документ"_s,
                              u"Документ аннулирования"_s, u"Дата аннулирования"_s});
    // Wide enough for the longer of the two state words the grid shows.
    gridHoldings->setColumnWidth(0, gridHoldings->fontMetrics().horizontalAdvance(u"аннулировано"_s) + 16);
    gridHoldings->setColumnWidth(1, 200);
    gridHoldings->setColumnWidth(2, 200);
    // The other columns are at least as wide as their titles.
    for (int c = 3; c < gridHoldings->columnCount(); ++c)
        gridHoldings->setColumnWidth(c, std::max(gridHoldings->columnWidth(c),
                                                 gridHoldings->horizontalHeader()->sectionSizeHint(c) + 8));
    pcPages->addTab(gridHoldings, u"&Правообладатели во времени"_s);
    treeLineage = makeTree(u"treeLineage"_s, {u"Кадастровый номер"_s, u""_s});
    treeLineage->setColumnWidth(0, 320);
    pcPages->addTab(treeLineage, u"Пр&оисхождение"_s);
    treeChanges = makeTree(u"treeChanges"_s, {u"Когда / поле"_s, u"Что"_s, u"Было"_s, u"Стало"_s, u"Пользователь"_s,
                                              u"Роль"_s, u"БД"_s});
    treeChanges->setColumnWidth(0, 220);
    treeChanges->setColumnWidth(1, 220);
    treeChanges->setColumnWidth(2, 190);
    treeChanges->setColumnWidth(3, 190);
    pcPages->addTab(treeChanges, u"&Изменения"_s);
    bl->addWidget(pcPages, 1);
    outer->addWidget(body, 1);

    QHBoxLayout* band = addBottomBand(outer);
    daExtract = new QAction(u"Выписка по участку"_s, this);
    daExtract->setObjectName(u"daExtract"_s);
    daExtract->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    daExtract->setToolTip(u"Выписка по участку в таблицу (Ctrl+P)"_s);
    // Disabled when no handler was set before this card was built.
    daExtract->setEnabled(bool(extractHandler()));
    addAction(daExtract);
    addBandButton(band, daExtract, 150);
    daClose = new QAction(u"Закрыть"_s, this);
    daClose->setObjectName(u"daClose"_s);
    daClose->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(daClose);
    addBandButton(band, daClose, 90);
    daHelp = new QAction(u"Справка"_s, this);
    daHelp->setObjectName(u"daHelp"_s);
    daHelp->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(daHelp);

    // Ctrl+1 .. Ctrl+3 turn to a page and put the keyboard into it.
    for (int i = 0; i < pcPages->count(); ++i) {
        auto* a = new QAction(this);
        a->setObjectName(u"daPage%1"_s.arg(i + 1));
        a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        connect(a, &QAction::triggered, this, [this, i] {
            pcPages->setCurrentIndex(i);
            pcPages->currentWidget()->setFocus();
        });
        addAction(a);
    }

    connect(daClose, &QAction::triggered, this, &QDialog::reject);
    connect(daHelp, &QAction::triggered, this, [this] {
        if (ChildHost* host = childHost())
            host->showHelpTopic(this, u"Zu_card.htm"_s);
    });
    // plotId_ is positive only after a successful showPlot; the handler runs inside
    // framework::guarded with this window.
    connect(daExtract, &QAction::triggered, this, [this] {
        if (plotId_ > 0 && extractHandler())
            framework::guarded(this, [&] { extractHandler()(plotId_, this); });
    });
    connect(treeLineage, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { openLineageItem(item); });
    // The nested card shares this card's attachment but reads in its own new snapshot, and exec
    // blocks here until it is closed; it may emit plotRequested in turn, stacking cards.
    connect(this, &TfPlotCard::plotRequested, this, [this](int id) {
        framework::guarded(this, [&] {
            TfPlotCard card(tr_->attachment(), this);
            if (card.showPlot(id))
                card.exec();
        });
    });
}

// The query and its prepared statements on tr_ go first, then the transaction is rolled back, as
// the card only reads.
TfPlotCard::~TfPlotCard()
{
    query_.reset();
    if (tr_)
        tr_->rollbackQuietly();
}

// Without a data module or with a non-positive ID nothing opens; when showPlot fails it has
// already warned and the card is not shown.
void TfPlotCard::open(int plotId, QWidget* parent)
{
    TDM* dm = TDM::instance();
    if (!dm || plotId <= 0)
        return;
    TfPlotCard card(dm->DBConn(), parent);
    if (card.showPlot(plotId))
        card.exec();
}

void TfPlotCard::openForPart(int partId, QWidget* parent)
{
    TDM* dm = TDM::instance();
    if (!dm || partId <= 0)
        return;
    TfPlotCard card(dm->DBConn(), parent);
    // A part with no plot gives 0 and nothing opens, without the warning a deleted plot gets.
    const int plot = card.query_->plotOfPart(partId);
    if (plot > 0 && card.showPlot(plot))
        card.exec();
}

// WidgetWithChildrenShortcut makes Ctrl+K fire only while focus is in the owner or its children;
// nothing is connected to triggered here, so the caller connects it.
QAction* TfPlotCard::makeAction(QWidget* owner)
{
    auto* a = new QAction(u"Карточка участка..."_s, owner);
    a->setObjectName(u"chaPlotCard"_s);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setToolTip(u"Карточка участка: правообладатели во времени, происхождение, изменения (Ctrl+K)"_s);
    a->setStatusTip(a->toolTip());
    owner->addAction(a);
    return a;
}

// On failure the warning is shown and plotId_, cadnum_ and every page keep what they held before.
bool TfPlotCard::showPlot(int plotId)
{
    land::PlotRow row;
    if (!query_->plot(plotId, row)) {
        framework::showWarning(this, u"Участок не найден: он удален."_s);
        return false;
    }
    plotId_ = plotId;
    cadnum_ = row.fullCadnum;
    header_->setText(u"  Участок %1"_s.arg(cadnum_));
    setWindowTitle(u"Карточка участка %1"_s.arg(cadnum_));
    const QStringList values = query_->panel(row);
    // Bounded by both counts, so a shorter or longer value list cannot overrun the panel's rows.
    for (int r = 0; r < values.size() && r < cardValues->rowCount(); ++r)
        cardValues->item(r, 1)->setText(values[r]);
    fillHoldings(plotId);
    fillLineage(plotId);
    fillChanges(plotId);
    pcPages->setCurrentIndex(0);
    gridHoldings->setFocus();
    return true;
}

void TfPlotCard::fillHoldings(int plotId)
{
    // setRowCount replaces the rows left from a previous plot; every cell gets a new item.
    const QList<land::CardHolding> list = query_->holdings(plotId);
    gridHoldings->setRowCount(int(list.size()));
    for (int r = 0; r < list.size(); ++r) {
        const land::CardHolding& h = list[r];
        const QStringList cells = {h.annulled() ? u"аннулировано"_s : u"действует"_s,
                                   h.holder,
                                   h.right,
                                   h.part,
                                   h.titleType,
                                   h.titleNumber,
                                   dateText(h.titleDate),
                                   h.certifying,
                                   h.annulling,
                                   dateText(h.annulDate)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]);
            // Annulled holdings are red in every cell; current ones show only their state cell in
            // bold.
            if (h.annulled()) {
                item->setForeground(Qt::red); // the registers' colour of an annulled holding
            } else if (c == 0) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            // The holding's ID sits on the state cell under Qt::UserRole.
            if (c == 0)
                item->setData(Qt::UserRole, h.id);
            gridHoldings->setItem(r, c, item);
        }
    }
    if (!list.isEmpty())
        gridHoldings->setCurrentCell(0, 0);
}

namespace {

// Node 0 maps to the given header item; each later node goes under its parent's item, or under the
// header when that parent's item has not been made yet. Nodes {root, A parent 0, B parent 1} give
// header > A > B.
void addLineage(QTreeWidgetItem* top, const QList<land::LineageNode>& nodes)
{
    std::vector<QTreeWidgetItem*> items(size_t(nodes.size()), nullptr);
    items[0] = top;
    for (int i = 1; i < nodes.size(); ++i) {
        const land::LineageNode& n = nodes[i];
        QTreeWidgetItem* parent = items[size_t(n.parent)] ? items[size_t(n.parent)] : top;
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, n.cadnum);
        if (n.repeated)
            item->setText(1, u"уже показан выше"_s);
        else if (n.plotId == 0)
            item->setText(1, u"нет в базе"_s);
        else
            item->setText(1, u"Enter: карточка"_s);
        // Absent plots are grey and store ID 0, so activating them opens nothing.
        if (n.plotId == 0)
            item->setForeground(0, Qt::gray);
        // Repeated nodes keep their plot ID, so they still open that plot's card.
        item->setData(0, TfPlotCard::kPlotIdRole, n.plotId);
        items[size_t(i)] = item;
    }
}

} // namespace

void TfPlotCard::fillLineage(int plotId)
{
    treeLineage->clear();
    const QList<land::LineageNode> before = query_->previous(plotId);
    const QList<land::LineageNode> after = query_->derived(plotId);
    auto* prev = new QTreeWidgetItem(treeLineage, {u"Образован из участков (прежние номера)"_s});
    // Headers store 0 so activating them opens nothing.
    prev->setData(0, kPlotIdRole, 0);
    // A list of just the root node means no plots on that side, so a placeholder line is shown.
    if (before.size() > 1)
        addLineage(prev, before);
    else
        new QTreeWidgetItem(prev, {u"прежних номеров нет"_s});
    auto* next = new QTreeWidgetItem(treeLineage, {u"Из него образованы участки"_s});
    next->setData(0, kPlotIdRole, 0);
    if (after.size() > 1)
        addLineage(next, after);
    else
        new QTreeWidgetItem(next, {u"таких участков нет"_s});
    QFont f = prev->font(0);
    f.setBold(true);
    prev->setFont(0, f);
    next->setFont(0, f);
    treeLineage->expandAll();
    // Starts on the first header after the tree is fully expanded.
    treeLineage->setCurrentItem(prev);
}

void TfPlotCard::openLineageItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int id = item->data(0, kPlotIdRole).toInt();
    // The card's own plot, met in its lineage, does not open a second card.
    if (id > 0 && id != plotId_)
        emit plotRequested(id);
}

void TfPlotCard::fillChanges(int plotId)
{
    treeChanges->clear();
    const QList<land::CardChange> list = query_->changes(plotId);
    for (const land::CardChange& c : list) {
        // One top-level item per logged change; its children are the changed columns.
        auto* item = new QTreeWidgetItem(treeChanges);
        item->setText(0, c.when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        // Column 1 reads "table caption, row ID: operation caption".
        item->setText(1, u"%1 %2: %3"_s
                             .arg(land::PlotCardQuery::tableCaption(c.table),
                                  QString::number(c.rowId), land::PlotCardQuery::operationCaption(c.operation)));
        item->setText(4, c.user);
        item->setText(5, c.role);
        item->setText(6, QString::number(c.db));
        for (const land::ColumnChange& col : c.columns) {
            auto* sub = new QTreeWidgetItem(item);
            sub->setText(0, land::PlotCardQuery::columnCaption(c.table, col.column));
            // valueText turns references into the names they point to, marking rows that are gone.
            sub->setText(2, query_->valueText(col.column, col.before));
            sub->setText(3, query_->valueText(col.column, col.after));
            // Tooltips cover columns 0 to 3, so long before and after values can be read whole.
            for (int column = 0; column < 4; ++column)
                sub->setToolTip(column, sub->text(column));
        }
    }
    treeChanges->expandAll();
    // Field names and what changed are read whole: the columns grow to them.
    const int least[] = {220, 220};
    for (int column = 0; column < 2; ++column) {
        treeChanges->resizeColumnToContents(column);
        treeChanges->setColumnWidth(column, std::max(least[column], treeChanges->columnWidth(column)));
    }
    // The cursor starts on the newest change, which the query lists first.
    if (treeChanges->topLevelItemCount() > 0)
        treeChanges->setCurrentItem(treeChanges->topLevelItem(0));
}
