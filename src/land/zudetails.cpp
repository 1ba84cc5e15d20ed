/*
 * Reads a plot's area figures, formats areas, and defines the four registers of a plot's detail
 * rows (previous numbers, land types, parts and encumbrances) with their lists and dialogs. The
 * land-type and part dialogs check the row being saved against plotAreas, which sums the plot's
 * other rows, using the edit transaction when one is active. The land-type dialog chains three
 * combo boxes (type, kind, subkind), each refilled from the code chosen above it. The subkind
 * finally chosen is written into UG_PODVID_KLKOD just before the row is posted.
 */
#include "land/zudetails.h"

#include "connection/dm.h"
#include "framework/dbedits.h"
#include "framework/gridparts.h"
#include "framework/unitofwork.h"
#include "land/registers.h"

#include <QComboBox>
#include <QLayout>
#include <QTableView>

#include <optional>

using namespace Qt::StringLiterals;
using namespace editors;

namespace land {

// All figures stay zero when there is no connection, plotId is not positive, or the plot has no
// row. A zero square turns off every area check in the dialogs. exceptId leaves the row under edit
// out of every sum, so it is not counted against itself.
PlotAreas plotAreas(int plotId, int exceptId)
{
    PlotAreas a;
    TDM* dm = TDM::instance();
    if (!dm || !dm->isConnected() || plotId <= 0)
        return a;
    // The edit transaction, when active, is used so that changes it has not yet committed are
    // counted. Otherwise a transaction of its own is opened here and committed after the read.
    fb::Transaction* tr = UnitOfWork::editTransaction();
    std::optional<fb::Transaction> own;
    if (!tr || !tr->isActive())
        own.emplace(dm->DBConn());
    fb::Transaction& t = own ? *own : *tr;
    // One row: the plot's area, the sum of its land types, the sum of its parts of types 2 and 3,
    // and the count of its parts of type 1. coalesce turns an empty sum into 0.
    fb::Statement st(dm->DBConn(), t,
                     u"select z.SQUARE, "
                     "(select coalesce(sum(u.SQUARE), 0) from ZU_UG u where u.CAD_ZU_ID = z.ID and u.ID <> :EXCEPT_ID), "
                     "(select coalesce(sum(p.SQUARE), 0) from ZU_PART p where p.CAD_ZU_ID = z.ID and p.ID <> :EXCEPT_ID "
                     "and p.ZU_PART_TYPE_ID in (2, 3)), "
                     "(select count(*) from ZU_PART p where p.CAD_ZU_ID = z.ID and p.ID <> :EXCEPT_ID "
                     "and p.ZU_PART_TYPE_ID = 1) "
                     "from CAD_ZU z where z.ID = :PLOT_ID"_s);
    st.setInt(u"PLOT_ID"_s, plotId);
    st.setInt(u"EXCEPT_ID"_s, exceptId);
    st.open();
    if (st.fetch()) {
        a.square = st.toInt(0);
        a.landTypes = st.toInt(1);
        a.divisions = st.toInt(2);
        a.wholeParts = st.toInt(3);
    }
    st.close();
    if (own)
        own->commit();
    return a;
}

// Groups the digits by threes from the right with a no-break space and keeps the sign outside the
// groups. For example, 1234567 gives "1 234 567", -1234 gives "-1 234", and 123 stays as it is.
QString squareText(qint64 v)
{
    QString digits = QString::number(v < 0 ? -v : v);
    // The loop stops before position 0, so no separator leads. For "1234567" (size 7) it inserts
    // at 4, then at 1.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QChar(0x00A0));
    return (v < 0 ? u"-"_s : QString()) + digits;
}

} // namespace land

// The dialog has a single masked editor for PRED_CN. Its label is replaced after the spec is
// built.
const RegisterDef kPredCN{
    .number = Reg::PredCN,
    .objectName = u"fPredCN"_s,
    .caption = u"Предыдущие кадастровые номера. Список"_s,
    .title = u"Предыдущие кадастровые номера"_s,
    .size = {704, 400},
    .table = u"CAD_ZU_PREDCN"_s,
    .select = u"select id, CAD_ZU_ID, PRED_CN from CAD_ZU_PREDCN where CAD_ZU_ID = :MasterID"_s,
    .writes = {u"CAD_ZU_ID"_s, u"PRED_CN"_s},
    .refresh = u"Select id, CAD_ZU_ID, PRED_CN from CAD_ZU_PREDCN where ID = :ID"_s,
    .fields = {{u"CAD_ZU_ID"_s, u"Участок"_s, Required},
               {u"PRED_CN"_s, u"Предыдущий кадастровый номер"_s, Required}},
    .columns = {{u"PRED_CN"_s, 245}},
    .inertSearch = true,
    .dialog = {u"fEditPredCN"_s, u"Предыдущий кадастровый номер"_s, {258, 148},
               {[] {
                   // An immediately invoked lambda lets the spec be changed inside the braced
                   // initializer.
                   EditorSpec e = mask(u"PRED_CN"_s, u"00-000-000-0009"_s, u"dxDBMaskEdit1"_s,
                                       u"Предыдущий кадастровый номер земельного участка"_s);
                   e.label = u"Кадастровый номер"_s;
                   return e;
               }()},
               u"Vvod_Zu.htm"_s},
};

// The select joins ZU_UG to UG_PODVID on the subkind code, so it lists only rows whose code
// matches a subkind. The SQUARE column carries a footer sum.
const RegisterDef kUg{
    .number = Reg::Ug,
    .objectName = u"fUg"_s,
    .caption = u"Угодия. Список"_s,
    .title = u"Состав земель"_s,
    .help = u"Ug.htm"_s,
    .size = {545, 402},
    .table = u"ZU_UG"_s,
    .select = u"select ZU_UG.ID, ZU_UG.CAD_ZU_ID, ZU_UG.SQUARE, ZU_UG.UG_PODVID_KLKOD, UG_PODVID.TEXTNAME AS UG_NAME "
              "from ZU_UG, UG_PODVID WHERE ZU_UG.CAD_ZU_ID = :MasterId and UG_PODVID.KLKOD = ZU_UG.UG_PODVID_KLKOD"_s,
    .writes = {u"CAD_ZU_ID"_s, u"SQUARE"_s, u"UG_PODVID_KLKOD"_s},
    .refresh = u"Select CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE, CRT, UPD, DB_ID, ID from ZU_UG where ID = :ID"_s,
    .fields = {{u"CAD_ZU_ID"_s, u"Участок"_s, Required},
               {u"SQUARE"_s, u"Площадь, кв.м."_s, Required},
               {u"UG_PODVID_KLKOD"_s, u"Подвид угодия"_s, Required},
               {u"UG_NAME"_s, u"Подвид угодия"_s}},
    .columns = {{u"SQUARE"_s, 106, Qt::AlignRight | Qt::AlignVCenter, {}, FooterSum}, {u"UG_NAME"_s, 364}},
    .inertSearch = true,
};

// PART_TYPE is not in the select. It is the lookup field that TfZuParts adds to the dataset.
const RegisterDef kZuParts{
    .number = Reg::ZuParts,
    .objectName = u"fZuParts"_s,
    .caption = u"Части участка. Список"_s,
    .title = u"Части земельного участка"_s,
    .help = u"Zu_parts.htm"_s,
    .size = {600, 400},
    .table = u"ZU_PART"_s,
    .select = u"select ID, CAD_ZU_ID, SQUARE, ZU_PART_TYPE_ID, comment from ZU_PART where CAD_ZU_ID = :MasterID"_s,
    .writes = {u"CAD_ZU_ID"_s, u"SQUARE"_s, u"ZU_PART_TYPE_ID"_s, u"COMMENT"_s},
    .refresh = u"Select ID, ZU_PART_TYPE_ID, CAD_ZU_ID, SQUARE, CRT, UPD, DB_ID, COMMENT from ZU_PART where ID = :ID"_s,
    .fields = {{u"CAD_ZU_ID"_s, u"Участок"_s, Required},
               {u"SQUARE"_s, u"Площадь, кв.м."_s, Required},
               {u"ZU_PART_TYPE_ID"_s, u"Тип части"_s, Required},
               {u"COMMENT"_s, u"№ / Описание"_s}},
    .columns = {{u"COMMENT"_s, 134}, {u"PART_TYPE"_s, 289, Qt::AlignLeft | Qt::AlignVCenter, u"Тип части"_s},
                {u"SQUARE"_s, 96, Qt::AlignRight | Qt::AlignVCenter, {}, FooterSum}},
    .hideSearch = true,
};

// The dialog's one lookup fills OBREM_ID from the Obrem register and shows the name in OBREM.
const RegisterDef kZuObrem{
    .number = Reg::ZuObrem,
    .objectName = u"fZuObrem"_s,
    .caption = u"Обременения. Список"_s,
    .title = u"Обременения земельного участка"_s,
    .help = u"Obrem.htm"_s,
    .size = {559, 415},
    .table = u"ZU_OBREM"_s,
    .select = u"select ZU_OBREM.ID, ZU_OBREM.CAD_ZU_ID, ZU_OBREM.OBREM_ID, OBREM.textname as OBREM from ZU_OBREM, OBREM "
              "where ZU_OBREM.cad_zu_id = :MasterId and obrem.id = ZU_OBREM.obrem_id"_s,
    .writes = {u"CAD_ZU_ID"_s, u"OBREM_ID"_s},
    .refresh = u"Select CAD_ZU_ID, OBREM_ID, CRT, UPD, DB_ID, ID from ZU_OBREM where ID = :ID"_s,
    .fields = {{u"CAD_ZU_ID"_s, u"Участок"_s, Required},
               {u"OBREM_ID"_s, u"Обременение / ограничение"_s, Required},
               {u"OBREM"_s, u"Обременение / ограничение"_s}},
    .columns = {{u"OBREM"_s, 460}},
    .hideSearch = true,
    .dialog = {u"fEditZuObrem"_s, u"Обременение земельного участка"_s, {388, 153},
               {lookup(u"OBREM_ID"_s, Reg::Obrem, u"OBREM"_s, u"textname"_s, u"edObrem"_s,
                       u"Наименование обременения земельных участков"_s)},
               u"obrem_dlg.htm"_s},
};

namespace {

} // namespace

TfPlotDetail::TfPlotDetail(const RegisterDef& def, QWidget* parent) : TfChildGrid(def, parent)
{
    // Every new row gets the list's MasterId as CAD_ZU_ID, so it belongs to the plot the list was
    // opened for.
    DATASET->onNewRecord = [this](data::Dataset& ds) { ds.setFieldValue(QStringLiteral("CAD_ZU_ID"), MasterId); };
}

// --- 17: land types ------------------------------------------------------------------------

TfEditUg::TfEditUg(data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(u"fEditUg"_s);
    setHeader(u"Угодия"_s);
    setHelpTopic(u"ug_dlg.htm"_s);
    setDataSource(ds);
    // Kinds and subkinds are parameterised by their parent's code. typeChanged and kindChanged
    // close them, set the parameter and reopen them.
    types_ = framework::referenceList(this, u"UG"_s, u"select KLKOD, TEXTNAME from UG"_s);
    kinds_ = framework::referenceList(this, u"UG_VID"_s,
                                 u"select KLKOD, TEXTNAME, UG_KLKOD from UG_VID where UG_KLKOD = :MasterID"_s);
    subkinds_ = framework::referenceList(
        this, u"UG_PODVID"_s, u"select KLKOD, TEXTNAME, UG_VID_KLKOD from UG_PODVID where UG_VID_KLKOD = :MasterId"_s);
    // Adds a labelled combo row in which Enter moves focus to the next editor.
    auto combo = [this](const char* label, const char* name, const char* hint) {
        auto* c = new QComboBox;
        c->setMaxVisibleItems(12);
        addRow(QString::fromUtf8(label), c, QString::fromUtf8(name), QString::fromUtf8(hint));
        FocusNextOnEnter(c);
        return c;
    };
    edUG = combo("Тип угодия", "edUG", "1. Выберите тип угодия");
    edUG_VID = combo("Вид угодия", "edUG_VID", "2. Выберите вид угодия");
    edUG_PODVID = combo("Подвид угодия", "edUG_PODVID", "3. Выберите подвид угодия");
    dxDBEdit1 = addEditor(u"Площадь, кв.м."_s, new DbIntEdit, u"SQUARE"_s, u"dxDBEdit1"_s,
                          u"Площадь угодия этого подвида"_s);
    AcceptOnEnter(dxDBEdit1);

    // Each handler returns early while filling_ is set. This keeps the refills and clears done in
    // code from cascading and wiping codes that are being restored. A -1 index stores an empty
    // code.
    connect(edUG, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_)
            return;
        ug_id = i < 0 ? QString() : edUG->itemData(i).toString();
        typeChanged();
    });
    connect(edUG_VID, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_)
            return;
        ug_vid_id = i < 0 ? QString() : edUG_VID->itemData(i).toString();
        kindChanged();
    });
    connect(edUG_PODVID, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_)
            return;
        ug_podvid_id = i < 0 ? QString() : edUG_PODVID->itemData(i).toString();
    });
    resize(403, 290);
}

// Items show TEXTNAME and carry the trimmed KLKOD as data. An inactive list leaves the box empty.
// An empty code, or one findData does not find, leaves nothing selected.
void TfEditUg::fill(QComboBox* box, data::Dataset* list, const QString& code)
{
    box->clear();
    if (list->isActive()) {
        const int k = list->requireField(u"KLKOD"_s), t = list->requireField(u"TEXTNAME"_s);
        for (int r = 0; r < list->rowCount(); ++r)
            box->addItem(list->displayText(r, t), list->displayText(r, k).trimmed());
    }
    box->setCurrentIndex(code.isEmpty() ? -1 : box->findData(code));
}

// Reopens the kinds for ug_id, clears the kind and subkind codes, refills the kinds with nothing
// chosen and empties the subkinds. All of this runs under filling_, because clear() also emits an
// index change.
void TfEditUg::typeChanged()
{
    kinds_->close();
    kinds_->setParam(u"MasterID"_s, ug_id);
    kinds_->open();
    ug_vid_id.clear();
    ug_podvid_id.clear();
    filling_ = true;
    fill(edUG_VID, kinds_, {});
    subkinds_->close();
    edUG_PODVID->clear();
    filling_ = false;
}

// Does the same one level down: it reopens the subkinds for ug_vid_id and drops the chosen
// subkind.
void TfEditUg::kindChanged()
{
    subkinds_->close();
    subkinds_->setParam(u"MasterId"_s, ug_vid_id);
    subkinds_->open();
    ug_podvid_id.clear();
    filling_ = true;
    fill(edUG_PODVID, subkinds_, {});
    filling_ = false;
}

// Rebuilds the chain from the stored subkind code c: the type code is c.left(2) and the kind code
// is c.left(5). Each code is set only after the refill above it, because typeChanged and
// kindChanged clear the codes below. For a new row the code is empty and no box has a selection.
void TfEditUg::afterShow()
{
    const QString code = dsEditDlg->fieldText(u"UG_PODVID_KLKOD"_s).trimmed();
    if (!types_->isActive())
        types_->open();
    filling_ = true;
    ug_id = code.left(2);
    fill(edUG, types_, ug_id);
    filling_ = false;
    typeChanged();
    ug_vid_id = code.left(5);
    filling_ = true;
    edUG_VID->setCurrentIndex(ug_vid_id.isEmpty() ? -1 : edUG_VID->findData(ug_vid_id));
    filling_ = false;
    kindChanged();
    ug_podvid_id = code;
    filling_ = true;
    edUG_PODVID->setCurrentIndex(code.isEmpty() ? -1 : edUG_PODVID->findData(code));
    filling_ = false;
}

// The focus target is set first, so every refusal points at the area editor.
bool TfEditUg::checkValues(QString* error, QWidget** where)
{
    const qint64 square = dsEditDlg->fieldValue(u"SQUARE"_s).toLongLong();
    *where = dxDBEdit1;
    if (square < 0) {
        *error = u"Площадь угодия не может быть отрицательной: %1 кв.м."_s.arg(land::squareText(square));
        return false;
    }
    const int id = dsEditDlg->fieldInt(u"ID"_s);
    const land::PlotAreas a = land::plotAreas(dsEditDlg->fieldInt(u"CAD_ZU_ID"_s), id);
    // Only a plot with a positive area is checked. Example: a plot of 10 000, other land types 7
    // 000 and this row 4 000 give 11 000 > 10 000, so the row is refused.
    if (a.square > 0 && a.landTypes + square > a.square) {
        *error = u"Угодья участка в сумме больше его площади: %1 + %2 = %3 кв.м. при площади участка %4 кв.м."_s
                     .arg(land::squareText(a.landTypes), land::squareText(square), land::squareText(a.landTypes + square),
                          land::squareText(a.square));
        return false;
    }
    return true;
}

TfUg::TfUg(QWidget* parent) : TfPlotDetail(kUg, parent)
{
    // A footer under the grid shows the area sum.
    clientArea()->layout()->addWidget(framework::footerSum(model, u"lbFooter"_s, dxDBGrid1));
    auto* dialog = new TfEditUg(DATASET, this);
    setEditDialog(dialog);
    // The combo boxes are not bound to the dataset, so the chosen subkind is copied in before
    // posting. With no subkind chosen, the field is set to null.
    DATASET->beforePost = [dialog](data::Dataset& ds) {
        ds.setFieldValue(u"UG_PODVID_KLKOD"_s,
                         dialog->ug_podvid_id.isEmpty() ? QVariant() : QVariant(dialog->ug_podvid_id));
    };
}

// --- 18: parts ------------------------------------------------------------------------------

TfEditZuParts::TfEditZuParts(data::Dataset* ds, data::Dataset* partTypes, QWidget* parent) : TfDialog(parent)
{
    setObjectName(u"fEditZuParts"_s);
    setHeader(u"Часть земельного участка"_s);
    setHelpTopic(u"zu_parts_dlg.htm"_s);
    setDataSource(ds);
    dxDBEdit2 = addEditor(u"№ части / описание"_s, new DbEdit, u"COMMENT"_s, u"dxDBEdit2"_s,
                          u"Номер или наименование части ЗУ"_s);
    dxDBEdit2->setMaxLength(50);
    // The lookup combo reads partTypes, which TfZuParts opens in prepareOpen.
    dxDBLookupEdit1 = addEditor(u"Тип части"_s, new DbLookupCombo(partTypes, u"ID"_s, u"TEXTNAME"_s),
                                u"ZU_PART_TYPE_ID"_s, u"dxDBLookupEdit1"_s, u"Тип части ЗУ"_s);
    dxDBEdit1 = addEditor(u"Площадь, кв.м."_s, new DbIntEdit, u"SQUARE"_s, u"dxDBEdit1"_s, u"Площадь части ЗУ"_s);
    FocusNextOnEnter(dxDBEdit2);
    FocusNextOnEnter(dxDBLookupEdit1);
    AcceptOnEnter(dxDBEdit1);
    resize(360, 240);
}

// Checks run in this order: negative area, a second part of type 1, a part larger than the plot,
// then the sum of divisible and indivisible parts. A part of type 1 skips both area checks.
bool TfEditZuParts::checkValues(QString* error, QWidget** where)
{
    const qint64 square = dsEditDlg->fieldValue(u"SQUARE"_s).toLongLong();
    *where = dxDBEdit1;
    if (square < 0) {
        *error = u"Площадь части не может быть отрицательной: %1 кв.м."_s.arg(land::squareText(square));
        return false;
    }
    const int type = dsEditDlg->fieldInt(u"ZU_PART_TYPE_ID"_s);
    const land::PlotAreas a = land::plotAreas(dsEditDlg->fieldInt(u"CAD_ZU_ID"_s), dsEditDlg->fieldInt(u"ID"_s));
    // wholeParts leaves this row's ID out, so editing the only part of type 1 still passes.
    if (type == 1 && a.wholeParts > 0) {
        *where = dxDBLookupEdit1;
        *error = u"У участка уже есть часть «Весь участок»: вторая такая часть не сохраняется"_s;
        return false;
    }
    if (a.square > 0 && type != 1 && square > a.square) {
        *error = u"Площадь части (%1 кв.м.) больше площади участка (%2 кв.м.)"_s
                     .arg(land::squareText(square), land::squareText(a.square));
        return false;
    }
    // Divisible and indivisible parts share the plot between them.
    if (a.square > 0 && (type == 2 || type == 3) && a.divisions + square > a.square) {
        *error = u"Делимые и неделимые части участка в сумме больше его площади: %1 + %2 = %3 кв.м. "
                  "при площади участка %4 кв.м."_s
                     .arg(land::squareText(a.divisions), land::squareText(square), land::squareText(a.divisions + square),
                          land::squareText(a.square));
        return false;
    }
    return true;
}

TfZuParts::TfZuParts(QWidget* parent) : TfPlotDetail(kZuParts, parent)
{
    // PART_TYPE shows the TEXTNAME of the ZU_PART_TYPE row whose ID equals ZU_PART_TYPE_ID. It
    // feeds the PART_TYPE column of kZuParts.
    partTypes = framework::referenceList(this, u"ZU_PART_TYPE"_s, u"select ID, TEXTNAME from ZU_PART_TYPE"_s);
    DATASET->addField(data::FieldDef::lookup(u"PART_TYPE"_s, u"Тип части"_s, partTypes, u"ZU_PART_TYPE_ID"_s, u"ID"_s,
                                             u"TEXTNAME"_s));
    clientArea()->layout()->addWidget(framework::footerSum(model, u"lbFooter"_s, dxDBGrid1));
    setEditDialog(new TfEditZuParts(DATASET, partTypes, this));
}

void TfZuParts::OpenDetails()
{
    // A LocateId of zero or less leaves the cursor where the open put it.
    if (LocateId > 0)
        DATASET->locate(u"ID"_s, LocateId);
}

void TfZuParts::prepareOpen()
{
    // Opens partTypes if it is not already active, so that the lookup field and the dialog combo
    // have rows.
    if (!partTypes->isActive())
        partTypes->open();
}

