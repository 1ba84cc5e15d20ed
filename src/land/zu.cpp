/*
 * Browses land plots with four linked sections beside the list: an eight-row attribute panel, the
 * plot's parts, the holdings of the current part, and the plot's land types. Moving the cursor in
 * the list starts a delayed refresh through a DetailFollower. With a PlotDetails reader, one read
 * loads all three detail lists with openRows and fills the panel. Without one, each list is
 * reopened with its parameter. The holdings list follows the parts list as its master, and the
 * parts grid and the parts cursor keep each other in step. Actions open the parts, land types and
 * holdings registers for the current plot or part.
 */
#include "land/zu.h"

#include "connection/dm.h"
#include "framework/catalogue.h"
#include "framework/errors.h"
#include "framework/gridparts.h"
#include "land/editzu.h"
#include "land/findzu.h"
#include "land/plotcardwin.h"
#include "land/plotinfo.h"
#include "land/registers.h"
#include "land/zudetails.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using data::FieldDef;
using namespace Qt::StringLiterals;

// The select adds KZ, the category code and name, from KZ_SUB. The refresh reads plain CAD_ZU
// columns by :ID. FULL_CADNUM is not in writes. SQUARE is the footer-summed column.
const RegisterDef kZU{
    .number = Reg::ZU,
    .objectName = u"fZU"_s,
    .caption = u"Земельные участки"_s,
    .title = u"Земельные участки"_s,
    .help = u"Zu.htm"_s,
    .size = {807, 596},
    .hint = u"Список земельных участков"_s,
    .table = u"CAD_ZU"_s,
    .select = u"select CAD_ZU.ID, CAD_ZU.CADNUM, CAD_ZU.FULL_CADNUM, CAD_ZU.ADR_OBJECT_ID, CAD_ZU.CAD_KV_ID, "
              "CAD_ZU.SQUARE, CAD_ZU.SQ_POSTR, CAD_ZU.KZ_SUB_KLKOD, CAD_ZU.ZU_CN_ID, "
              "'(' || KZ_SUB.KLKOD || ') ' || KZ_SUB.TEXTNAME as KZ, cad_zu.ocenka from CAD_ZU, KZ_SUB "
              "where kz_sub.klkod = cad_zu.kz_sub_klkod"_s,
    .writes = {u"CADNUM"_s, u"ADR_OBJECT_ID"_s, u"CAD_KV_ID"_s, u"SQUARE"_s, u"SQ_POSTR"_s, u"KZ_SUB_KLKOD"_s,
               u"ZU_CN_ID"_s, u"OCENKA"_s},
    .refresh = u"Select ID, CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, CRT, UPD, DB_ID, KZ_SUB_KLKOD, ZU_CN_ID, OCENKA, "
               "SQ_POSTR, CAD_RAION_NUM, FULL_CADNUM from CAD_ZU where ID = :ID"_s,
    .fields = {{u"CADNUM"_s, u"Кадастровый номер"_s, Required},
               {u"FULL_CADNUM"_s, u"Кадастровый номер"_s},
               {u"ADR_OBJECT_ID"_s, u"Местоположение"_s, Required},
               {u"CAD_KV_ID"_s, u"Кадастровый квартал"_s, Required},
               {u"SQUARE"_s, u"Площадь, кв.м."_s, Required},
               {u"SQ_POSTR"_s, u"под постройками, кв.м."_s},
               {u"KZ_SUB_KLKOD"_s, u"Категория земель"_s, Required},
               {u"ZU_CN_ID"_s, u"Целевое назначение"_s, Required},
               {u"KZ"_s, u"Категория земель"_s},
               {u"OCENKA"_s, u"Кадастровая стоимость"_s}},
    .columns = {{u"FULL_CADNUM"_s, 127, Qt::AlignCenter},
                {u"SQUARE"_s, 112, Qt::AlignRight | Qt::AlignVCenter, {}, FooterSum}},
    .opens = Opening::Recent,
};

namespace {

// Wraps a section in a header strip, with the content stretched and an optional footer. The
// minimum height of 20 + 18 keeps at least the strip and one row showing when a splitter is
// dragged.
QWidget* section(const char* header, QWidget* content, int height, QWidget* footer = nullptr)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(framework::sectionStrip(QString::fromUtf8(header)));
    l->addWidget(content, 1);
    if (footer)
        l->addWidget(footer);
    w->setMinimumHeight(20 + 18);
    w->resize(w->width(), height);
    return w;
}

// The action is also added to the owner widget, so its shortcut can work without a menu being
// open.
QAction* action(QWidget* owner, const char* name, const char* caption, const char* hint)
{
    auto* a = new QAction(QString::fromUtf8(caption), owner);
    a->setObjectName(QString::fromUtf8(name));
    a->setToolTip(QString::fromUtf8(hint));
    a->setStatusTip(QString::fromUtf8(hint));
    owner->addAction(a);
    return a;
}

} // namespace

TfZU::TfZU(QWidget* parent) : TfChildGrid(kZU, parent)
{
    purposes = framework::referenceList(this, u"ZU_CN"_s, u"select ID, TEXTNAME from ZU_CN"_s, true);
    partTypes = framework::referenceList(this, u"ZU_PART_TYPE"_s, u"select ID, TEXTNAME from ZU_PART_TYPE"_s);
    // CN turns ZU_CN_ID into the purpose text from the purposes list; fillPanel reads it as the
    // plot's purpose.
    DATASET->addField(FieldDef::lookup(u"CN"_s, u"Целевое назначение"_s, purposes, u"ZU_CN_ID"_s, u"ID"_s,
                                       u"TEXTNAME"_s));
    // An empty built-up area is stored as 0, never as null.
    DATASET->beforePost = [](data::Dataset& ds) {
        if (ds.fieldValue(u"SQ_POSTR"_s).isNull())
            ds.setFieldValue(u"SQ_POSTR"_s, 0);
    };
    model->sort(1, Qt::AscendingOrder);
    dxDBGrid1->setStatusTip(dxDBGrid1->toolTip());

    // Detail datasets: read for the plot (and part) the cursor rests on.
    parts = framework::referenceList(this, u"ZU_PART"_s, land::plotPartsSelect(), true);
    parts->addField(FieldDef::lookup(u"PART_TYPE"_s, u"Тип части"_s, partTypes, u"ZU_PART_TYPE_ID"_s, u"ID"_s,
                                     u"TEXTNAME"_s));
    // Through the master link, the holdings' id parameter takes the ID of the current part.
    holdings = framework::referenceList(this, u"PO"_s, land::partHoldingsSelect(), true);
    holdings->setMaster(parts, u"ID"_s, u"id"_s);
    landTypes = framework::referenceList(this, u"ZU_UG"_s, land::plotLandTypesSelect(), true);
    partsModel = new data::DatasetModel(parts, this);
    partsModel->setColumns({{u"COMMENT"_s, u"№ / Описание"_s, 140},
                            {u"PART_TYPE"_s, u"Тип части"_s, 215},
                            {u"SQUARE"_s, u"Площадь, кв.м."_s, 111, Qt::AlignRight | Qt::AlignVCenter}});
    partsModel->sort(0, Qt::AscendingOrder);
    holdingsModel = new data::DatasetModel(holdings, this);
    holdingsModel->setColumns({{u"FULL_NAME"_s, u"Субъект"_s, 213}, {u"PRAVO"_s, u"Право"_s, 253}});
    holdingsModel->sort(0, Qt::DescendingOrder);
    // Annulled holdings are drawn red, as in the holdings register.
    holdingsModel->setRowColourWhenSet(u"DOC_ANN_ID"_s, Qt::red);
    landTypesModel = new data::DatasetModel(landTypes, this);
    landTypesModel->setColumns({{u"TEXTNAME"_s, u"Угодия"_s, 371},
                                {u"SQUARE"_s, u"Площадь, кв.м."_s, 96, Qt::AlignRight | Qt::AlignVCenter}});

    // Layout: the list with its footer | the four sections.
    clientArea()->layout()->removeWidget(dxDBGrid1);
    auto* left = new QWidget;
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    ll->addWidget(dxDBGrid1, 1);
    lbSquareSum = framework::footerSum(model, u"lbSquareSum"_s, dxDBGrid1);
    ll->addWidget(lbSquareSum);

    // Column 0 holds the captions from plotInfoKeys in bold; column 1 holds the values that
    // fillPanel writes and panelValues reads back.
    zuValues = new QTableWidget(8, 2);
    zuValues->setObjectName(u"zuValues"_s);
    zuValues->setToolTip(u"Атрибуты земельного участка"_s);
    zuValues->setStatusTip(zuValues->toolTip());
    zuValues->horizontalHeader()->hide();
    zuValues->verticalHeader()->hide();
    zuValues->setColumnWidth(0, 156);
    zuValues->setColumnWidth(1, 356);
    zuValues->horizontalHeader()->setStretchLastSection(true);
    zuValues->verticalHeader()->setDefaultSectionSize(18);
    zuValues->setSelectionBehavior(QAbstractItemView::SelectRows);
    zuValues->setSelectionMode(QAbstractItemView::SingleSelection);
    zuValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    zuValues->setContextMenuPolicy(Qt::CustomContextMenu);
    // A panel to read, not a stop of Tab: Tab goes from the list straight to the parts.
    zuValues->setFocusPolicy(Qt::NoFocus);
    // All eight rows at once, the values cut with "…" at the panel's edge rather than scrolled.
    zuValues->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    zuValues->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The minimum height of eight 18-pixel rows plus the frame lets every row show without a
    // scroll bar.
    zuValues->setMinimumHeight(8 * 18 + 2 * zuValues->frameWidth());
    const QStringList keys = land::plotInfoKeys();
    for (int r = 0; r < keys.size(); ++r) {
        auto* k = new QTableWidgetItem(keys[r]);
        QFont f = k->font();
        f.setBold(true);
        k->setFont(f);
        zuValues->setItem(r, 0, k);
        zuValues->setItem(r, 1, new QTableWidgetItem);
        // The key column shows every caption whole.
        zuValues->setColumnWidth(0, std::max(zuValues->columnWidth(0), QFontMetrics(f).horizontalAdvance(keys[r]) + 12));
    }

    dxDBGrid4 = framework::detailGrid(partsModel, u"dxDBGrid4"_s, u"Список частей данного участка"_s);
    dxDBGrid4->setStyleSheet(u"QTableView { selection-background-color: lime; selection-color: black; }"_s);
    dxDBGrid3 = framework::detailGrid(holdingsModel, u"dxDBGrid3"_s, u"Список правоотношений данной части"_s);
    dxDBGrid2 = framework::detailGrid(landTypesModel, u"dxDBGrid2"_s, u"Состав земель данного участка"_s);

    auto* right = new QSplitter(Qt::Vertical);
    right->setObjectName(u"splitRight"_s);
    right->setChildrenCollapsible(false);
    // Starts the panel section at its full table height and the three lists at fixed heights.
    const int panel = 18 + zuValues->minimumHeight();
    right->addWidget(section("Земельный участок", zuValues, panel));
    right->addWidget(section("Части земельного участка", dxDBGrid4, 100));
    right->addWidget(section("Правоотношения", dxDBGrid3, 97));
    right->addWidget(section("Состав земель", dxDBGrid2, 94));
    right->setSizes({panel, 100, 97, 94});
    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName(u"splitMain"_s);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // Each side as wide as its widest list, so that no column (the areas
    // last) is cut at the window's first size.
    auto listWidth = [this](QTableView* g) {
        int w = g->verticalHeader()->width() + 2 * g->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (!g->isColumnHidden(c))
                w += g->columnWidth(c);
        return w;
    };
    // The right side is at least 520 wide and the left at least 268, even when the lists are
    // narrower.
    int rightWidth = 520;
    for (QTableView* g : {dxDBGrid4, dxDBGrid3, dxDBGrid2})
        rightWidth = std::max(rightWidth, listWidth(g));
    const int leftWidth = std::max(268, listWidth(dxDBGrid1));
    right->setMinimumWidth(rightWidth);
    left->setMinimumWidth(leftWidth);
    split->setSizes({leftWidth, rightWidth});
    clientArea()->layout()->addWidget(split);
    // The window grows only when it is narrower than both sides plus the splitter handle and 24
    // pixels; a wider window keeps its size.
    const int wanted = leftWidth + split->handleWidth() + rightWidth + 24;
    if (width() < wanted)
        resize(wanted, height() + panel - 151);

    // Actions.
    chaNewPO = action(this, "chaNewPO", "Правоотношения...", "Список правоотношений участка");
    chaNewPO2 = action(this, "chaNewPO2", "Правоотношения данной части...", "Список правоотношений части участка");
    chaPARTS = action(this, "chaPARTS", "Части ЗУ", "Список частей земельного участка");
    chaUG = action(this, "chaUG", "Состав угодий ЗУ", "Состав земель участка");
    contextMenu()->addSeparator();
    contextMenu()->addAction(chaPARTS);
    contextMenu()->addAction(chaNewPO);
    chaPlotCard = TfPlotCard::makeAction(this);
    contextMenu()->addAction(chaPlotCard);
    childMenu()->addSeparator();
    childMenu()->addAction(chaPlotCard);
    connect(chaPlotCard, &QAction::triggered, this, [this] {
        framework::guarded(this, [&] {
            if (currentId() > 0)
                TfPlotCard::open(currentId(), this);
        });
    });
    // The parts menu offers both the parts list and the holdings of the selected part; the
    // holdings menu offers only the latter.
    auto* partsMenu = new QMenu(this);
    partsMenu->setObjectName(u"pmParts"_s);
    partsMenu->addAction(chaPARTS);
    partsMenu->addAction(chaNewPO2);
    auto* holdingsMenu = new QMenu(this);
    holdingsMenu->setObjectName(u"pmHoldings"_s);
    holdingsMenu->addAction(chaNewPO2);
    connect(zuValues, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { contextMenu()->popup(zuValues->viewport()->mapToGlobal(p)); });
    connect(dxDBGrid4, &QWidget::customContextMenuRequested, this,
            [this, partsMenu](const QPoint& p) { partsMenu->popup(dxDBGrid4->viewport()->mapToGlobal(p)); });
    connect(dxDBGrid3, &QWidget::customContextMenuRequested, this,
            [this, holdingsMenu](const QPoint& p) { holdingsMenu->popup(dxDBGrid3->viewport()->mapToGlobal(p)); });
    // A double click on the panel edits the plot, but only while editing is allowed.
    connect(zuValues, &QTableWidget::cellDoubleClicked, this, [this] {
        if (chaEdit->isEnabled())
            chaEdit->trigger();
    });
    connect(dxDBGrid4, &QTableView::doubleClicked, chaPARTS, &QAction::trigger);
    connect(dxDBGrid3, &QTableView::doubleClicked, chaNewPO2, &QAction::trigger);
    connect(dxDBGrid2, &QTableView::doubleClicked, chaUG, &QAction::trigger);
    connect(chaNewPO, &QAction::triggered, this, [this] { framework::guarded(this, [&] { newPO(); }); });
    connect(chaNewPO2, &QAction::triggered, this, [this] { framework::guarded(this, [&] { newPO2(); }); });
    connect(chaPARTS, &QAction::triggered, this, [this] { framework::guarded(this, [&] { showDetail(Reg::ZuParts); }); });
    connect(chaUG, &QAction::triggered, this, [this] { framework::guarded(this, [&] { showDetail(Reg::Ug); }); });

    // The parts grid moves the parts cursor; the holdings follow it.
    connect(dxDBGrid4->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const int row = current.isValid() ? partsModel->datasetRow(current.row()) : -1;
                if (row >= 0 && row != parts->recNo())
                    framework::guarded(this, [&] { parts->moveTo(row); });
            });
    // The reverse direction: a move of the parts cursor, for example on reopen, selects the
    // matching grid row when it is visible in the model.
    connect(parts, &data::Dataset::scrolled, this, [this] {
        const int view = partsModel->viewRow(parts->recNo());
        if (view >= 0 && dxDBGrid4->currentIndex().row() != view)
            dxDBGrid4->selectionModel()->setCurrentIndex(partsModel->index(view, 0),
                                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });

    // Every detail refresh goes through the follower: afterScroll delays it, OpenDetails runs it
    // at once, and flushDetails forces a pending one.
    follow_ = new framework::DetailFollower(this, [this] { refreshDetails(); });
    if (TDM* dm = TDM::instance()) {
        details_ = std::make_unique<land::PlotDetails>(dm->DBConn(), dm->IBEditTrans());
        // When the connection is closing, the reader's resources are released.
        connect(dm, &TDM::connectionClosing, this, [this] { details_->release(); });
    }

    setEditDialog(new TfEditZU(DATASET, this));
    setFindDialog(new TfFindZU(this));
}

// The follower is deleted first, so a pending refresh cannot run on members that are partly
// destroyed.
TfZU::~TfZU()
{
    delete follow_; // no refresh of a half-destroyed window
}

TfEditZU* TfZU::editDialog() const
{
    return static_cast<TfEditZU*>(TfChildGrid::editDialog());
}

TfFindZU* TfZU::findDialog() const
{
    return static_cast<TfFindZU*>(TfChildGrid::findDialog());
}

// Both lookup lists are opened before the plots are read; lists that are already open are kept.
void TfZU::prepareOpen()
{
    if (!purposes->isActive())
        purposes->open();
    if (!partTypes->isActive())
        partTypes->open();
}

void TfZU::OpenDetails()
{
    follow_->now();
}

// An empty or closed list schedules no refresh, so the details keep what they last showed.
void TfZU::afterScroll()
{
    TfChildGrid::afterScroll();
    if (DATASET->isActive() && !DATASET->isEmpty())
        follow_->follow(followDelay);
}

void TfZU::flushDetails()
{
    follow_->flush();
}

// rounds_ counts every refresh that reaches this point. An id of 0 or less binds a null key, so
// the detail lists come back empty.
void TfZU::refreshDetails()
{
    if (!DATASET->isActive())
        return;
    ++rounds_;
    const int id = currentId();
    const QVariant key = id > 0 ? QVariant(id) : QVariant();
    // Without a reader, each list reopens with its own statement. holdings is opened only when
    // closed, because as the master-linked list it follows the parts on its own.
    if (!details_) {
        parts->close();
        parts->setParam(u"ID"_s, key);
        parts->open();
        if (!holdings->isActive())
            holdings->open();
        landTypes->close();
        landTypes->setParam(u"id"_s, key);
        landTypes->open();
        return;
    }
    const bool any = !DATASET->isEmpty();
    // Reads all details in one go. With an empty list the address object passed is 0.
    const land::PlotDetails::Rows r = details_->read(id, any ? DATASET->fieldInt(u"ADR_OBJECT_ID"_s) : 0);
    // The holdings belong to the part the parts list starts on: closed while
    // the parts are replaced (an open list would re-read itself on the
    // parts' move), then opened on the rows read for that part.
    holdings->close();
    // r.parts is taken to be in the order the parts list starts on: the holdings' id is the first
    // column of the first part row, or null when the plot has no parts.
    parts->setParam(u"ID"_s, key);
    parts->openRows(r.parts);
    holdings->setParam(u"id"_s, r.parts.empty() ? QVariant() : r.parts.front().value(0));
    holdings->openRows(r.holdings);
    landTypes->setParam(u"id"_s, key);
    landTypes->openRows(r.landTypes);
    // The panel shows values only for an existing plot; otherwise every value and its hint are
    // cleared.
    if (any) {
        fillPanel(r);
    } else {
        // No plot (a search that found nothing): the panel shows none either.
        for (int row = 0; row < zuValues->rowCount(); ++row) {
            zuValues->item(row, 1)->setText(QString());
            zuValues->item(row, 1)->setToolTip(QString());
        }
    }
}

// Combines the current plot row with the address, encumbrances and previous numbers that were
// read, and formats them with land::panelValues. Row r of the result goes into panel row r.
void TfZU::fillPanel(const land::PlotDetails::Rows& read)
{
    land::PlotRow row;
    row.id = currentId();
    row.fullCadnum = DATASET->fieldText(u"FULL_CADNUM"_s);
    row.adrObjectId = DATASET->fieldInt(u"ADR_OBJECT_ID"_s);
    row.purpose = DATASET->fieldText(u"CN"_s);
    row.kz = DATASET->fieldText(u"KZ"_s);
    row.square = DATASET->fieldValue(u"SQUARE"_s);
    row.ocenka = DATASET->fieldValue(u"OCENKA"_s);
    const QStringList values = land::panelValues(row, read.address, read.obrem, read.predcn);
    for (int r = 0; r < values.size(); ++r)
    {
        zuValues->item(r, 1)->setText(values[r]);
        zuValues->item(r, 1)->setToolTip(values[r]); // a long address or list is read whole in the hint
    }
}

// Returns the shown value texts in row order, not the captions.
QStringList TfZU::panelValues() const
{
    QStringList l;
    for (int r = 0; r < zuValues->rowCount(); ++r)
        l << zuValues->item(r, 1)->text();
    return l;
}

// Inserts first, then asks for a quarter. A result of -1 cancels quietly; 0 or any other
// non-positive value cancels with an error. The list is reread only when the new-plot dialog
// returns true, and last() moves to the end in either case. Purposes and holdings are reread on
// every path.
void TfZU::doAdd()
{
    if (!DATASET->isActive())
        return;
    DATASET->insert();
    const int kv = registers::SelectFromRegister(Reg::CadKV, -1);
    DATASET->setFieldValue(u"CAD_KV_ID"_s, kv);
    if (kv <= 0) {
        DATASET->cancel();
        if (kv != -1)
            QMessageBox::critical(this, u"Ошибка!"_s, u"Выберите кадастровый квартал"_s);
    } else {
        if (editDialog()->ShowNew())
            reopenDataset();
        DATASET->last();
    }
    purposes->reopen();
    holdings->reopen();
}

void TfZU::doEdit()
{
    TfChildGrid::doEdit();
    purposes->reopen();
}

// A cancelled search leaves the current condition in place.
void TfZU::doFilter()
{
    land::PlotSearch search;
    if (!findDialog()->Ask(u"Поиск земельного участка"_s, search))
        return;
    ApplyCondition(land::plotSearchCondition(search));
}

// Gives 0 when the parts list is closed or empty, which stops newPO2 and serves as the picker's
// starting row.
int TfZU::currentPartId() const
{
    if (!parts->isActive() || parts->isEmpty())
        return 0;
    return parts->fieldInt(u"ID"_s);
}

void TfZU::rereadHoldings()
{
    if (holdings->isActive())
        holdings->reopen();
    else
        holdings->open();
}

// flushDetails runs first, so the parts counted belong to the current plot and not to the previous
// one. With exactly one part its id is used directly; otherwise, including no parts, a part picker
// opens on the current part. A confirmed pick that returns 0 means the plot has no parts, and a
// warning is shown. The holdings are reread even when no part was chosen.
void TfZU::newPO()
{
    const int plot = currentId();
    if (plot <= 0)
        return;
    flushDetails();
    int part = 0;
    if (parts->rowCount() == 1) {
        part = parts->intValue(0, parts->requireField(u"ID"_s));
    } else {
        TfZuParts list;
        list.setSelectEnabled(true);
        list.LocateId = currentPartId();
        bool chosen = false;
        connect(&list, &TfChild::modalFinished, this, [&chosen](bool ok) { chosen = ok; });
        part = list.ShowForMaster(plot).toInt();
        if (chosen && part == 0) {
            framework::showWarning(this, u"Часть участка не выбрана: у участка нет частей. "
                                           "Добавьте часть в списке частей и выберите её."_s);
        }
    }
    if (part != 0)
        registers::ShowDetailRegister(Reg::PO, part);
    rereadHoldings();
}

// Uses the part selected in the parts grid and skips the picker; nothing opens when there is no
// part.
void TfZU::newPO2()
{
    const int part = currentPartId();
    if (part == 0)
        return;
    registers::ShowDetailRegister(Reg::PO, part);
    rereadHoldings();
}

// The register opens as a detail of the current plot; nothing happens when no plot is selected.
void TfZU::showDetail(RegisterId number)
{
    const int plot = currentId();
    if (plot <= 0)
        return;
    registers::ShowDetailRegister(number, plot);
}
