#include "land/zu.h"

#include "connection/dm.h"
#include "framework/catalogue.h"
#include "framework/errors.h"
#include "land/editzu.h"
#include "land/findzu.h"
#include "land/gridparts.h"
#include "land/plotcardwin.h"
#include "land/plotinfo.h"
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

const RegisterDef kZU{
    .number = Reg::ZU,
    .objectName = u"fZU"_s,
    .caption = u"Земельные участки"_s,
    .title = u"Земельные участки"_s,
    .help = u"Zu.htm"_s,
    .size = {807, 596},
    .hint = u"Список земельных участков"_s,
    .table = u"CAD_ZU"_s,
    .generator = u"GEN_CAD_ZU_ID"_s,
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
    .columns = {{u"FULL_CADNUM"_s, 127, Qt::AlignCenter}, {u"SQUARE"_s, 112, Qt::AlignRight | Qt::AlignVCenter}},
    .recent = u" and cad_zu.id > gen_id(gen_cad_zu_id, 0) - 12"_s,
    .byId = u" and cad_zu.id = "_s,
    .order = u" order by cad_zu.id"_s,
};

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

QWidget* section(const char* header, QWidget* content, int height, QWidget* footer = nullptr)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(land::sectionStrip(S(header)));
    l->addWidget(content, 1);
    if (footer)
        l->addWidget(footer);
    w->setMinimumHeight(20 + 18);
    w->resize(w->width(), height);
    return w;
}

QAction* action(QWidget* owner, const char* name, const char* caption, const char* hint)
{
    auto* a = new QAction(S(caption), owner);
    a->setObjectName(S(name));
    a->setToolTip(S(hint));
    a->setStatusTip(S(hint));
    owner->addAction(a);
    return a;
}

} // namespace

TfZU::TfZU(QWidget* parent) : TfChildGrid(kZU, parent)
{
    purposes = land::referenceList(this, S("ZU_CN"), S("select ID, TEXTNAME from ZU_CN"), true);
    partTypes = land::referenceList(this, S("ZU_PART_TYPE"), S("select ID, TEXTNAME from ZU_PART_TYPE"));
    DATASET->addField(FieldDef::lookup(S("CN"), S("Целевое назначение"), purposes, S("ZU_CN_ID"), S("ID"),
                                       S("TEXTNAME")));
    DATASET->beforePost = [](data::Dataset& ds) {
        if (ds.fieldValue(S("SQ_POSTR")).isNull())
            ds.setFieldValue(S("SQ_POSTR"), 0);
    };
    model->sort(1, Qt::AscendingOrder);
    dxDBGrid1->setStatusTip(dxDBGrid1->toolTip());

    // Detail datasets: read for the plot (and part) the cursor rests on.
    parts = land::referenceList(this, S("ZU_PART"), land::plotPartsSelect(), true);
    parts->addField(FieldDef::lookup(S("PART_TYPE"), S("Тип части"), partTypes, S("ZU_PART_TYPE_ID"), S("ID"),
                                     S("TEXTNAME")));
    holdings = land::referenceList(this, S("PO"), land::partHoldingsSelect(), true);
    holdings->setMaster(parts, S("ID"), S("id"));
    landTypes = land::referenceList(this, S("ZU_UG"), land::plotLandTypesSelect(), true);
    partsModel = new data::DatasetModel(parts, this);
    partsModel->setColumns({{S("COMMENT"), S("№ / Описание"), 140},
                            {S("PART_TYPE"), S("Тип части"), 215},
                            {S("SQUARE"), S("Площадь, кв.м."), 111, Qt::AlignRight | Qt::AlignVCenter}});
    partsModel->sort(0, Qt::AscendingOrder);
    holdingsModel = new data::DatasetModel(holdings, this);
    holdingsModel->setColumns({{S("FULL_NAME"), S("Субъект"), 213}, {S("PRAVO"), S("Право"), 253}});
    holdingsModel->sort(0, Qt::DescendingOrder);
    holdingsModel->setRowColourWhenSet(S("DOC_ANN_ID"), Qt::red);
    landTypesModel = new data::DatasetModel(landTypes, this);
    landTypesModel->setColumns({{S("TEXTNAME"), S("Угодия"), 371},
                                {S("SQUARE"), S("Площадь, кв.м."), 96, Qt::AlignRight | Qt::AlignVCenter}});

    // Layout: the list with its footer | the four sections.
    clientArea()->layout()->removeWidget(dxDBGrid1);
    auto* left = new QWidget;
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    ll->addWidget(dxDBGrid1, 1);
    lbSquareSum = land::footerSum(model, 1, S("lbSquareSum"), dxDBGrid1);
    ll->addWidget(lbSquareSum);

    zuValues = new QTableWidget(8, 2);
    zuValues->setObjectName(S("zuValues"));
    zuValues->setToolTip(S("Атрибуты земельного участка"));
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

    dxDBGrid4 = land::detailGrid(partsModel, S("dxDBGrid4"), S("Список частей данного участка"));
    dxDBGrid4->setStyleSheet(S("QTableView { selection-background-color: lime; selection-color: black; }"));
    dxDBGrid3 = land::detailGrid(holdingsModel, S("dxDBGrid3"), S("Список правоотношений данной части"));
    dxDBGrid2 = land::detailGrid(landTypesModel, S("dxDBGrid2"), S("Состав земель данного участка"));

    auto* right = new QSplitter(Qt::Vertical);
    right->setObjectName(S("splitRight"));
    right->setChildrenCollapsible(false);
    const int panel = 18 + zuValues->minimumHeight();
    right->addWidget(section("Земельный участок", zuValues, panel));
    right->addWidget(section("Части земельного участка", dxDBGrid4, 100));
    right->addWidget(section("Правоотношения", dxDBGrid3, 97));
    right->addWidget(section("Состав земель", dxDBGrid2, 94));
    right->setSizes({panel, 100, 97, 94});
    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName(S("splitMain"));
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // The right side as wide as its widest list, so that no column (the
    // areas last) is cut at the window's first size.
    int rightWidth = 520;
    for (QTableView* g : {dxDBGrid4, dxDBGrid3, dxDBGrid2}) {
        int w = g->verticalHeader()->width() + 2 * g->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            w += g->columnWidth(c);
        rightWidth = std::max(rightWidth, w);
    }
    right->setMinimumWidth(rightWidth);
    // The list keeps its number and area columns whole too.
    int leftWidth = dxDBGrid1->verticalHeader()->sizeHint().width() + 2 * dxDBGrid1->frameWidth()
                    + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    for (int c = 0; c < model->columnCount(); ++c)
        leftWidth += dxDBGrid1->columnWidth(c);
    leftWidth = std::max(268, leftWidth);
    split->setSizes({leftWidth, rightWidth});
    clientArea()->layout()->addWidget(split);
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
    auto* partsMenu = new QMenu(this);
    partsMenu->setObjectName(S("pmParts"));
    partsMenu->addAction(chaPARTS);
    partsMenu->addAction(chaNewPO2);
    auto* holdingsMenu = new QMenu(this);
    holdingsMenu->setObjectName(S("pmHoldings"));
    holdingsMenu->addAction(chaNewPO2);
    connect(zuValues, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { contextMenu()->popup(zuValues->viewport()->mapToGlobal(p)); });
    connect(dxDBGrid4, &QWidget::customContextMenuRequested, this,
            [this, partsMenu](const QPoint& p) { partsMenu->popup(dxDBGrid4->viewport()->mapToGlobal(p)); });
    connect(dxDBGrid3, &QWidget::customContextMenuRequested, this,
            [this, holdingsMenu](const QPoint& p) { holdingsMenu->popup(dxDBGrid3->viewport()->mapToGlobal(p)); });
    connect(zuValues, &QTableWidget::cellDoubleClicked, this, [this] {
        if (chaEdit->isEnabled())
            chaEdit->trigger();
    });
    connect(dxDBGrid4, &QTableView::doubleClicked, chaPARTS, &QAction::trigger);
    connect(dxDBGrid3, &QTableView::doubleClicked, chaNewPO2, &QAction::trigger);
    connect(dxDBGrid2, &QTableView::doubleClicked, chaUG, &QAction::trigger);
    connect(chaNewPO, &QAction::triggered, this, [this] { framework::guarded(this, [&] { newPO(); }); });
    connect(chaNewPO2, &QAction::triggered, this, [this] { framework::guarded(this, [&] { newPO2(); }); });
    connect(chaPARTS, &QAction::triggered, this, [this] { framework::guarded(this, [&] { showDetail(18); }); });
    connect(chaUG, &QAction::triggered, this, [this] { framework::guarded(this, [&] { showDetail(17); }); });

    // The parts grid moves the parts cursor; the holdings follow it.
    connect(dxDBGrid4->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const int row = current.isValid() ? partsModel->datasetRow(current.row()) : -1;
                if (row >= 0 && row != parts->recNo())
                    framework::guarded(this, [&] { parts->moveTo(row); });
            });
    connect(parts, &data::Dataset::scrolled, this, [this] {
        const int view = partsModel->viewRow(parts->recNo());
        if (view >= 0 && dxDBGrid4->currentIndex().row() != view)
            dxDBGrid4->selectionModel()->setCurrentIndex(partsModel->index(view, 0),
                                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });

    follow_ = new QTimer(this);
    follow_->setSingleShot(true);
    connect(follow_, &QTimer::timeout, this, [this] { framework::guarded(this, [&] { refreshDetails(); }); });
    if (TDM* dm = TDM::instance()) {
        details_ = std::make_unique<land::PlotDetails>(dm->DBConn(), dm->IBEditTrans());
        connect(dm, &TDM::connectionClosing, this, [this] { details_->release(); });
    }

    EditDialog = new TfEditZU(DATASET, this);
    FindDialog = new TfFindZU(this);
    BindEditDialog();
}

TfZU::~TfZU()
{
    follow_->stop();
}

TfEditZU* TfZU::editDialog() const
{
    return static_cast<TfEditZU*>(EditDialog);
}

TfFindZU* TfZU::findDialog() const
{
    return static_cast<TfFindZU*>(FindDialog);
}

void TfZU::prepareOpen()
{
    if (!purposes->isActive())
        purposes->open();
    if (!partTypes->isActive())
        partTypes->open();
}

void TfZU::OpenDetails()
{
    follow_->stop();
    refreshDetails();
}

void TfZU::afterScroll()
{
    TfChildGrid::afterScroll();
    if (DATASET->isActive() && !DATASET->isEmpty())
        follow_->start(followDelay);
}

void TfZU::flushDetails()
{
    if (follow_->isActive()) {
        follow_->stop();
        refreshDetails();
    }
}

void TfZU::refreshDetails()
{
    if (!DATASET->isActive())
        return;
    ++rounds_;
    const int id = currentId();
    const QVariant key = id > 0 ? QVariant(id) : QVariant();
    if (!details_) {
        parts->close();
        parts->setParam(S("ID"), key);
        parts->open();
        if (!holdings->isActive())
            holdings->open();
        landTypes->close();
        landTypes->setParam(S("id"), key);
        landTypes->open();
        return;
    }
    const bool any = !DATASET->isEmpty();
    const land::PlotDetails::Rows r = details_->read(id, any ? DATASET->fieldInt(S("ADR_OBJECT_ID")) : 0);
    // The holdings belong to the part the parts list starts on: closed while
    // the parts are replaced (an open list would re-read itself on the
    // parts' move), then opened on the rows read for that part.
    holdings->close();
    parts->setParam(S("ID"), key);
    parts->openRows(r.parts);
    holdings->setParam(S("id"), r.parts.empty() ? QVariant() : r.parts.front().value(0));
    holdings->openRows(r.holdings);
    landTypes->setParam(S("id"), key);
    landTypes->openRows(r.landTypes);
    if (any)
        fillPanel(r);
}

void TfZU::fillPanel(const land::PlotDetails::Rows& read)
{
    land::PlotRow row;
    row.id = currentId();
    row.fullCadnum = DATASET->fieldText(S("FULL_CADNUM"));
    row.adrObjectId = DATASET->fieldInt(S("ADR_OBJECT_ID"));
    row.purpose = DATASET->fieldText(S("CN"));
    row.kz = DATASET->fieldText(S("KZ"));
    row.square = DATASET->fieldValue(S("SQUARE"));
    row.ocenka = DATASET->fieldValue(S("OCENKA"));
    const QStringList values = land::panelValues(row, read.address, read.obrem, read.predcn);
    for (int r = 0; r < values.size(); ++r)
    {
        zuValues->item(r, 1)->setText(values[r]);
        zuValues->item(r, 1)->setToolTip(values[r]); // a long address or list is read whole in the hint
    }
}

QStringList TfZU::panelValues() const
{
    QStringList l;
    for (int r = 0; r < zuValues->rowCount(); ++r)
        l << zuValues->item(r, 1)->text();
    return l;
}

void TfZU::doAdd()
{
    if (!DATASET->isActive())
        return;
    TDM* dm = TDM::instance();
    if (dm && dm->isConnected() && !dm->IBEditTrans().isActive())
        dm->IBEditTrans().start();
    DATASET->insert();
    const int kv = registers::SelectFromRegister(1, -1);
    DATASET->setFieldValue(S("CAD_KV_ID"), kv);
    if (kv <= 0) {
        DATASET->cancel();
        if (kv != -1)
            QMessageBox::critical(this, S("Ошибка!"), S("Выберите кадастровый квартал"));
    } else {
        if (EditDialog->ShowNew())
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

void TfZU::doFilter()
{
    land::PlotSearch search;
    if (!findDialog()->Ask(S("Поиск земельного участка"), search))
        return;
    ApplyCondition(land::plotSearchCondition(search));
}

int TfZU::currentPartId() const
{
    if (!parts->isActive() || parts->isEmpty())
        return 0;
    return parts->fieldInt(S("ID"));
}

void TfZU::rereadHoldings()
{
    if (holdings->isActive())
        holdings->reopen();
    else
        holdings->open();
}

void TfZU::newPO()
{
    const int plot = currentId();
    if (plot <= 0)
        return;
    flushDetails();
    int part = 0;
    if (parts->rowCount() == 1) {
        part = parts->intValue(0, parts->requireField(S("ID")));
    } else {
        TfZuParts list;
        list.setSelectEnabled(true);
        list.LocateId = currentPartId();
        bool chosen = false;
        connect(&list, &TfChild::modalFinished, this, [&chosen](bool ok) { chosen = ok; });
        part = list.ShowForMaster(plot).toInt();
        if (chosen && part == 0) {
            framework::showWarning(this, S("Часть участка не выбрана: у участка нет частей. "
                                           "Добавьте часть в списке частей и выберите её."));
        }
    }
    if (part != 0)
        registers::ShowDetailRegister(4, part);
    rereadHoldings();
}

void TfZU::newPO2()
{
    const int part = currentPartId();
    if (part == 0)
        return;
    registers::ShowDetailRegister(4, part);
    rereadHoldings();
}

void TfZU::showDetail(int number)
{
    const int plot = currentId();
    if (plot <= 0)
        return;
    registers::ShowDetailRegister(number, plot);
}
