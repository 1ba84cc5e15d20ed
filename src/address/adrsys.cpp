/*
 * Implements the address register window and its edit dialog. kAdrSys describes the register's
 * query, written fields and column for the base grid browser. TfAdrSys hides the inherited grid
 * and shows the dataset as an AddressTreeModel, beside a details panel, a grid of child objects
 * and a grid of land plots. Cursor moves update the labels, keep the tree on the current row and,
 * through a DetailFollower, reopen both detail queries with the current ID. TfEditAdr offers a
 * type combo and a dependent kind combo, and writes the chosen kind code into the edited record.
 */
#include "address/adrsys.h"

#include "address/addresstree.h"
#include "address/registers.h"
#include "connection/dm.h"
#include "framework/catalogue.h"
#include "framework/dbedits.h"
#include "framework/errors.h"
#include "framework/find.h"
#include "framework/gridparts.h"
#include "land/registers.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

using data::FieldDef;
using namespace Qt::StringLiterals;

// The select leaves out the row with ID 1 and joins each object to its kind for the kind's name,
// abbreviation and short_pos. The NAMEWITHSHORT column named here is added as a calculated field
// by TfAdrSys's constructor.
const RegisterDef kAdrSys{
    .number = Reg::AdrSys,
    .objectName = u"fAdrSys"_s,
    .caption = u"Адреса. Справочник"_s,
    .title = u"       Адресная система"_s,
    .help = u"Adr_sys.htm"_s,
    .size = {840, 560},
    .table = u"ADR_OBJECT"_s,
    .select = u"select \nADR_OBJECT.ID, \nPARENT_ID, \nADR_OBJECT.TEXTNAME, \nFULL_NAME, \nADR_OBJTYPE_klkod,\n"
              "ADR_OBJTYPE.TEXTNAME as OBJTYPE,\nADR_OBJTYPE.SHORTNAME as OBJTYPE_SHORT,\nshort_pos\n"
              "from ADR_OBJECT, ADR_OBJTYPE\nwhere id <> 1\nand ADR_OBJTYPE.KLKOD = ADR_OBJECT.ADR_OBJTYPE_klkod"_s,
    .writes = {u"PARENT_ID"_s, u"TEXTNAME"_s, u"FULL_NAME"_s, u"ADR_OBJTYPE_KLKOD"_s},
    .refresh = u"Select \n  ID,\n  TEXTNAME,\n  PARENT_ID,\n  FULL_NAME,\n  CRT,\n  UPD,\n  DB_ID,\n  TEXTNAME_U,\n"
               "  ADR_OBJTYPE_KLKOD\nfrom ADR_OBJECT \nwhere\n  ID = :ID"_s,
    .fields = {{u"PARENT_ID"_s, u"Родитель"_s},
               {u"TEXTNAME"_s, u"Адресная единица"_s, Required},
               {u"FULL_NAME"_s, u"Полный адрес"_s},
               {u"ADR_OBJTYPE_KLKOD"_s, u"Вид адресной единицы"_s, Required},
               {u"OBJTYPE"_s, u"Вид"_s},
               {u"SHORT_POS"_s, u"Положение сокращения"_s},
               {u"OBJTYPE_SHORT"_s, u"Сокращение"_s}},
    .columns = {{u"NAMEWITHSHORT"_s, 240, Qt::AlignLeft | Qt::AlignVCenter, u"Наименование"_s}},
    .textSearch = {u"Поиск адреса"_s, u"ADR_OBJECT.textname"_s},
};

namespace {

// Converts UTF-8 literals for queries written line by line; callers join the result with newlines.
QStringList lines(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l)
        out << QString::fromUtf8(s);
    return out;
}

// Wraps detailGrid and sets the selection background from the given CSS colour, with black
// selected text.
QTableView* grid(data::DatasetModel* model, const char* name, const char* hint, const char* highlight)
{
    QTableView* g = framework::detailGrid(model, QString::fromUtf8(name), QString::fromUtf8(hint));
    g->setStyleSheet(u"QTableView { selection-background-color: %1; selection-color: black; }"_s.arg(QString::fromUtf8(highlight)));
    return g;
}

// Each item shows TEXTNAME and carries the trimmed KLKOD as data, so findData can match a trimmed
// code. An empty code, or one not found, leaves nothing selected (index -1). The box is cleared
// even when the dataset is inactive.
void fillCombo(QComboBox* box, data::Dataset* ds, const QString& code)
{
    box->clear();
    if (ds->isActive()) {
        const int k = ds->requireField(u"KLKOD"_s), t = ds->requireField(u"TEXTNAME"_s);
        for (int r = 0; r < ds->rowCount(); ++r)
            box->addItem(ds->displayText(r, t), ds->displayText(r, k).trimmed());
    }
    box->setCurrentIndex(code.isEmpty() ? -1 : box->findData(code));
}

} // namespace

// --- TfEditAdr ------------------------------------------------------------------------------

TfEditAdr::TfEditAdr(data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(u"fEditAdr"_s);
    setWindowTitle(u"Адрес"_s);
    setHeader(u"Адресная единица"_s);
    setHelpTopic(u"Adr_sys.htm"_s);
    setDataSource(ds);
    // Only types that have kinds to choose from (the root of the address
    // system has none a clerk may use).
    types_ = framework::referenceList(this, u"ADR_TYPE"_s,
                  u"select KLKOD, TEXTNAME from ADR_TYPE t where exists (select 1 from ADR_OBJTYPE k "
                  "where k.ADR_TYPE_KLKOD = t.KLKOD and k.TEXTNAME <> 'ROOT')"_s,
                  false);
    // The kinds query takes the type code as :klkod, and is closed, rebound and reopened whenever
    // the type changes.
    kinds_ = framework::referenceList(this, u"ADR_OBJTYPE"_s,
                  u"select ADR_TYPE_KLKOD, KLKOD, TEXTNAME \nfrom ADR_OBJTYPE\nwhere ADR_TYPE_KLKOD = :klkod\n"
                    "and TEXTNAME <> 'ROOT'"_s,
                  false);
    dxDBLookupEdit1 = new QComboBox;
    dxDBLookupEdit1->setMaxVisibleItems(10);
    addRow(u"Тип адреса"_s, dxDBLookupEdit1, u"dxDBLookupEdit1"_s, u"1. Выберите тип адресной единицы"_s);
    edAdrType = new QComboBox;
    edAdrType->setMaxVisibleItems(10);
    addRow(u"Вид адресной единицы"_s, edAdrType, u"edAdrType"_s, u"2. Выберите вид адресной единицы"_s);
    edAdrObjName = addEditor(u"Наименование"_s, new DbEdit, u"TEXTNAME"_s, u"edAdrObjName"_s,
                             u"3. Введите наименование адресной единицы"_s);
    edAdrObjName->setMaxLength(50);
    edFullAddress = addEditor(u"Полный адрес"_s, new DbEdit, u"FULL_NAME"_s, u"edFullAddress"_s,
                              u"Полный адрес формируется автоматически после сохранения"_s);
    edFullAddress->setReadOnly(true);
    if (auto* form = qobject_cast<QFormLayout*>(body()->layout()))
        if (QWidget* l = form->labelForField(edFullAddress))
            l->setStyleSheet(QString());
    // Enter steps through the fields in order and accepts the dialog from the last, read-only one.
    FocusNextOnEnter(dxDBLookupEdit1);
    FocusNextOnEnter(edAdrType);
    FocusNextOnEnter(edAdrObjName);
    AcceptOnEnter(edFullAddress);

    // filling_ blocks both handlers while the combos are refilled in code. Otherwise a refill
    // would trigger typeChanged or overwrite the remembered codes and the record's field.
    connect(dxDBLookupEdit1, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_)
            return;
        adr_type_klkod = i < 0 ? QString() : dxDBLookupEdit1->itemData(i).toString();
        framework::guarded(this, [&] { typeChanged(); });
    });
    connect(edAdrType, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_)
            return;
        adr_objtype_klkod = i < 0 ? QString() : edAdrType->itemData(i).toString();
        // The kind is written only while the record is not in Browse state. An empty choice writes
        // null.
        if (dsEditDlg && dsEditDlg->state() != data::Dataset::State::Browse)
            dsEditDlg->setFieldValue(u"ADR_OBJTYPE_KLKOD"_s,
                                     adr_objtype_klkod.isEmpty() ? QVariant() : QVariant(adr_objtype_klkod));
    });
    resize(420, 260);
}

// Reloads the kinds of the new type and leaves the kind combo with no selection. The old kind does
// not belong to the new type, so both the remembered code and the record's field are cleared.
void TfEditAdr::typeChanged()
{
    kinds_->close();
    kinds_->setParam(u"klkod"_s, adr_type_klkod);
    kinds_->open();
    filling_ = true;
    fillCombo(edAdrType, kinds_, {});
    filling_ = false;
    adr_objtype_klkod.clear();
    if (dsEditDlg && dsEditDlg->state() != data::Dataset::State::Browse)
        dsEditDlg->setFieldValue(u"ADR_OBJTYPE_KLKOD"_s, QVariant());
}

// The type is the first two characters of the record's kind code; for example, a kind "0103" gives
// type "01". Both combos are filled under filling_, so restoring the type does not run typeChanged
// and wipe the kind. An empty kind leaves both combos unselected.
void TfEditAdr::afterShow()
{
    framework::guarded(this, [&] {
        if (!types_->isActive())
            types_->open();
        const QString code = dsEditDlg->fieldText(u"ADR_OBJTYPE_KLKOD"_s).trimmed();
        adr_type_klkod = code.left(2);
        filling_ = true;
        fillCombo(dxDBLookupEdit1, types_, adr_type_klkod);
        kinds_->close();
        kinds_->setParam(u"klkod"_s, adr_type_klkod);
        kinds_->open();
        adr_objtype_klkod = code;
        fillCombo(edAdrType, kinds_, code);
        filling_ = false;
    });
}

// --- TfAdrSys ---------------------------------------------------------------------------------

TfAdrSys::TfAdrSys(QWidget* parent) : TfChildGrid(kAdrSys, parent)
{
    // Computed per row from TEXTNAME, OBJTYPE_SHORT and SHORT_POS, all supplied by the register's
    // select.
    DATASET->addField(FieldDef::calculated(u"NAMEWITHSHORT"_s, u"Наименование"_s, fb::Type::Varchar,
                                           [](const data::Dataset& ds, int row) -> QVariant {
                                               return nameWithShort(
                                                   ds.displayText(row, ds.fieldIndex(u"TEXTNAME"_s)),
                                                   ds.displayText(row, ds.fieldIndex(u"OBJTYPE_SHORT"_s)),
                                                   ds.value(row, ds.fieldIndex(u"SHORT_POS"_s)));
                                           }));
    // A new record takes PARENT_ID from lastId_, the object that was current before the insert, so
    // "Создать внутри..." creates a child of it.
    DATASET->onNewRecord = [this](data::Dataset& ds) { ds.setFieldValue(u"PARENT_ID"_s, lastId_); };
    chaAdd->setText(u"Создать внутри..."_s);

    // The grid browser's own grid gives way to the tree and the details.
    clientArea()->layout()->removeWidget(dxDBGrid1);
    dxDBGrid1->hide();
    treeModel = new AddressTreeModel(DATASET, u"NAMEWITHSHORT"_s, u"Наименование"_s, this);
    dxDBTreeList1 = new QTreeView;
    dxDBTreeList1->setObjectName(u"dxDBTreeList1"_s);
    dxDBTreeList1->setToolTip(u"Адресные объекты"_s);
    dxDBTreeList1->setStatusTip(dxDBTreeList1->toolTip());
    dxDBTreeList1->setUniformRowHeights(true);
    dxDBTreeList1->setModel(treeModel);
    dxDBTreeList1->setColumnWidth(0, 240);
    dxDBTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxDBTreeList1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxDBTreeList1->setStyleSheet(u"QTreeView { selection-background-color: lime; selection-color: black; }"_s);
    dxDBTreeList1->setContextMenuPolicy(Qt::CustomContextMenu);
    dxDBTreeList1->installEventFilter(this);

    // Both detail queries are bound by :id to the current object. The first lists its child
    // objects, the second the land plots at this address.
    tblCHILD_ADR = framework::referenceList(this, u"tblCHILD_ADR"_s,
                        lines({"select ", "ID, ", "PARENT_ID, ", "ADR_OBJECT.TEXTNAME, ", "ADR_OBJTYPE_klkod, ",
                               "FULL_NAME, ", "ADR_OBJTYPE.textname as objtype", "from ADR_OBJECT, ADR_OBJTYPE",
                               "where parent_id = :id", "and ADR_OBJTYPE.klkod = ADR_OBJECT.ADR_OBJTYPE_klkod "})
                            .join(QLatin1Char('\n')),
                        true);
    tblCHILD_ADR->addField(FieldDef::data(u"TEXTNAME"_s, u"Наименование"_s));
    tblCHILD_ADR->addField(FieldDef::data(u"FULL_NAME"_s, u"Полный адрес"_s));
    tblCHILD_ADR->addField(FieldDef::data(u"OBJTYPE"_s, u"Вид"_s));
    ZU = framework::referenceList(this, u"ZU"_s,
              lines({"select ", "CAD_ZU.ID, ", "vcad_zu_nom.full_cad_num,", "CAD_ZU.SQUARE, ", "zu_cn.textname as cn",
                     "from CAD_ZU, vcad_zu_nom, zu_cn ", "where  adr_object_id = :id", "and vcad_zu_nom.id = CAD_ZU.ID",
                     "and  zu_cn.id = CAD_ZU.zu_cn_id"})
                  .join(QLatin1Char('\n')),
              true);
    ZU->addField(FieldDef::data(u"FULL_CAD_NUM"_s, u"Кадастровый номер"_s));
    ZU->addField(FieldDef::data(u"SQUARE"_s, u"Площадь, кв.м."_s));
    ZU->addField(FieldDef::data(u"CN"_s, u"Целевое назначение"_s));
    childModel = new data::DatasetModel(tblCHILD_ADR, this);
    childModel->setColumns({{u"OBJTYPE"_s, u"Вид"_s, 150}, {u"TEXTNAME"_s, u"Наименование"_s, 189},
                            {u"FULL_NAME"_s, u"Полный адрес"_s, 363}});
    zuModel = new data::DatasetModel(ZU, this);
    zuModel->setColumns({{u"FULL_CAD_NUM"_s, u"Кадастровый номер"_s, 136},
                         {u"SQUARE"_s, u"Площадь, кв.м."_s, 117, Qt::AlignRight | Qt::AlignVCenter},
                         {u"CN"_s, u"Целевое назначение"_s, 296}});
    // The plot grid starts ordered by its second column, the area, ascending.
    zuModel->sort(1, Qt::AscendingOrder);
    dxDBGrid2 = grid(childModel, "dxDBGrid2", "Адресные единицы в составе текущей", "#C0DCC0");
    dxDBGrid3 = grid(zuModel, "dxDBGrid3", "Земельные участки по данному адресу", "#C0DCC0");

    auto* details = new QWidget;
    details->setObjectName(u"pnDetails"_s);
    details->setAutoFillBackground(true);
    details->setStyleSheet(u"#pnDetails { background: white; } QLabel[role=\"key\"] { color: gray; }"_s);
    auto* dl = new QGridLayout(details);
    auto key = [](const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text));
        l->setProperty("role", u"key"_s);
        return l;
    };
    lbObjType = new QLabel;
    lbObjType->setObjectName(u"lbObjType"_s);
    lbTextName = new QLabel;
    lbTextName->setObjectName(u"lbTextName"_s);
    lbTextName->setStyleSheet(u"font-weight: bold;"_s);
    lbFullName = new QLabel;
    lbFullName->setObjectName(u"lbFullName"_s);
    lbFullName->setStyleSheet(u"font-weight: bold; color: blue;"_s);
    lbFullName->setWordWrap(true);
    dl->addWidget(key("Вид адресной единицы:"), 0, 0);
    dl->addWidget(lbObjType, 0, 1);
    dl->addWidget(key("Наименование:"), 1, 0);
    dl->addWidget(lbTextName, 1, 1);
    dl->addWidget(key("Полный адрес:"), 2, 0, Qt::AlignTop);
    dl->addWidget(lbFullName, 2, 1);
    dl->setColumnMinimumWidth(0, 90);
    dl->setColumnStretch(1, 1);

    auto* top = new QWidget;
    auto* tl = new QVBoxLayout(top);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    tl->addWidget(framework::sectionStrip(u"Адресная единица"_s));
    tl->addWidget(details);
    tl->addWidget(framework::sectionStrip(u"Дочерние адресные единицы"_s));
    tl->addWidget(dxDBGrid2, 1);
    auto* bottom = new QWidget;
    auto* bl = new QVBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    bl->addWidget(framework::sectionStrip(u"Земельные участки"_s));
    bl->addWidget(dxDBGrid3, 1);
    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(top);
    right->addWidget(bottom);
    right->setSizes({300, 160});
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(dxDBTreeList1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 560});
    clientArea()->layout()->addWidget(split);

    chaGoToZU = new QAction(u"Открыть ЗУ"_s, this);
    chaGoToZU->setObjectName(u"chaGoToZU"_s);
    addAction(chaGoToZU);
    connect(chaGoToZU, &QAction::triggered, this, [this] { framework::guarded(this, [&] { goToZU(); }); });
    connect(dxDBGrid3, &QTableView::doubleClicked, chaGoToZU, &QAction::trigger);
    dxDBGrid3->installEventFilter(this); // Enter on a plot opens it too
    connect(dxDBGrid2, &QTableView::doubleClicked, this, [this] { goToChild(); });
    // The tree and the child grid share the window's context menu, which pops up at the click
    // point.
    for (QWidget* w : {static_cast<QWidget*>(dxDBTreeList1), static_cast<QWidget*>(dxDBGrid2)}) {
        auto* view = static_cast<QAbstractItemView*>(w);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& p) { contextMenu()->popup(view->viewport()->mapToGlobal(p)); });
    }
    // A new current row in a detail grid moves that grid's dataset cursor. The check skips the
    // move when the cursor is already there.
    connect(dxDBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                const int row = childModel->datasetRow(cur.row());
                if (cur.isValid() && row >= 0 && row != tblCHILD_ADR->recNo())
                    tblCHILD_ADR->moveTo(row);
            });
    connect(dxDBGrid3->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                const int row = zuModel->datasetRow(cur.row());
                if (cur.isValid() && row >= 0 && row != ZU->recNo())
                    ZU->moveTo(row);
            });
    // A tree click moves the main cursor only in Browse state, with errors reported through
    // guarded. syncing_ skips the changes that syncTreeToCursor itself makes, so the two do not
    // feed each other.
    connect(dxDBTreeList1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur) {
                if (syncing_)
                    return;
                const int row = treeModel->datasetRow(cur);
                if (row >= 0 && row != DATASET->recNo() && DATASET->state() == data::Dataset::State::Browse)
                    framework::guarded(this, [&] { DATASET->moveTo(row); });
            });
    // A model reset clears the tree's current index, so after each rebuild the current dataset row
    // is selected again.
    connect(treeModel, &QAbstractItemModel::modelReset, this, [this] { syncTreeToCursor(); });

    // afterScroll asks the follower to follow with followDelay; OpenDetails and flushDetails use
    // its now and flush.
    follow_ = new framework::DetailFollower(this, [this] { refreshDetails(); });

    setEditDialog(new TfEditAdr(DATASET, this));
}

TfAdrSys::~TfAdrSys()
{
    delete follow_; // no refresh of a half-destroyed window
}

void TfAdrSys::OpenDetails()
{
    follow_->now();
}

void TfAdrSys::flushDetails()
{
    follow_->flush();
}

void TfAdrSys::refreshDetails()
{
    if (!DATASET->isActive())
        return;
    // An id of zero or less binds null, so the child and plot queries compare against null and
    // return no rows.
    const int id = currentId();
    for (data::Dataset* ds : {tblCHILD_ADR, ZU}) {
        ds->close();
        ds->setParam(u"id"_s, id > 0 ? QVariant(id) : QVariant());
        ds->open();
    }
}

void TfAdrSys::showDetails()
{
    // Labels are cleared when the dataset is inactive or has no rows.
    const bool rows = DATASET->isActive() && !DATASET->isEmpty();
    lbObjType->setText(rows ? DATASET->fieldText(u"OBJTYPE"_s) : QString());
    lbTextName->setText(rows ? DATASET->fieldText(u"TEXTNAME"_s) : QString());
    lbFullName->setText(rows ? DATASET->fieldText(u"FULL_NAME"_s) : QString());
}

void TfAdrSys::afterScroll()
{
    TfChildGrid::afterScroll();
    // lastId_ changes only in Browse state, so scrolling during an insert or edit keeps the
    // remembered object that onNewRecord uses as parent.
    if (DATASET->state() == data::Dataset::State::Browse)
        lastId_ = currentId();
    showDetails();
    syncTreeToCursor();
    if (DATASET->isActive())
        follow_->follow(followDelay);
}

void TfAdrSys::syncTreeToCursor()
{
    if (!DATASET->isActive() || DATASET->isEmpty())
        return;
    // recNo is the dataset row, the same numbering the tree model uses for its internal ids.
    // Nothing is done when the row is not in the tree or is already current, which avoids needless
    // scrolling.
    const QModelIndex idx = treeModel->indexOfRow(DATASET->recNo());
    if (!idx.isValid() || dxDBTreeList1->currentIndex() == idx)
        return;
    // While syncing_ is set, the tree's currentChanged handler does not move the dataset back.
    syncing_ = true;
    dxDBTreeList1->setCurrentIndex(idx);
    dxDBTreeList1->scrollTo(idx);
    syncing_ = false;
}

void TfAdrSys::goToChild()
{
    if (!tblCHILD_ADR->isActive() || tblCHILD_ADR->isEmpty())
        return;
    const int id = tblCHILD_ADR->fieldInt(u"ID"_s);
    // Locating by ID moves the main cursor; the tree and details then follow through afterScroll.
    DATASET->locate(u"ID"_s, id);
}

void TfAdrSys::goToZU()
{
    if (!ZU->isActive() || ZU->isEmpty())
        return;
    const int id = ZU->fieldInt(u"ID"_s);
    // Opens the plot register and passes mode 2 with the plot's ID. If the created window is not a
    // TfChildGrid, nothing more happens.
    auto* w = qobject_cast<TfChildGrid*>(registers::CreateRegister(Reg::ZU));
    if (w)
        framework::guarded(w, [&] { w->OpenByMode(2, id); });
}

bool TfAdrSys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dxDBTreeList1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // In the tree, Enter triggers Select only while Select is enabled. In the plot grid, Enter
        // opens the plot only while Select is disabled. Every other key or object falls through to
        // the base filter.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && chaSelect->isEnabled()) {
            chaSelect->trigger();
            return true;
        }
    }
    if (watched == dxDBGrid3 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !chaSelect->isEnabled()) {
            chaGoToZU->trigger();
            return true;
        }
    }
    return TfChildGrid::eventFilter(watched, event);
}
