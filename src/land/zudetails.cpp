#include "land/zudetails.h"

#include "framework/dbedits.h"
#include "land/gridparts.h"

#include <QComboBox>
#include <QLayout>
#include <QTableView>

using data::FieldDef;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

TfPlotDetail::TfPlotDetail(QWidget* parent) : TfChildGrid(parent)
{
    DATASET->onNewRecord = [this](data::Dataset& ds) { ds.setFieldValue(QStringLiteral("CAD_ZU_ID"), MasterId); };
}

// --- 16: previous cadastral numbers ------------------------------------------------

TfEditPredCN::TfEditPredCN(data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(S("fEditPredCN"));
    setHeader(S("Предыдущий кадастровый номер"));
    setHelpTopic(S("Common.htm"));
    setDataSource(ds);
    dxDBMaskEdit1 = addEditor(S("Кадастровый номер"), new DbMaskEdit(S("00-000-000-0009")), S("PRED_CN"),
                              S("dxDBMaskEdit1"), S("Предыдущий кадастровый номер земельного участка"));
    AcceptOnEnter(dxDBMaskEdit1);
    resize(258, 148);
}

TfPredCN::TfPredCN(QWidget* parent) : TfPlotDetail(parent)
{
    setObjectName(S("fPredCN"));
    setWindowTitle(S("Предыдущие кадастровые номера. Список"));
    setTitle(S("Предыдущие кадастровые номера"));
    declareStatements({
        S("select id, CAD_ZU_ID, PRED_CN from CAD_ZU_PREDCN where CAD_ZU_ID = :MasterID"),
        S("insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (:CAD_ZU_ID, :PRED_CN)"),
        S("update CAD_ZU_PREDCN set CAD_ZU_ID = :CAD_ZU_ID, PRED_CN = :PRED_CN where ID = :OLD_ID"),
        S("delete from CAD_ZU_PREDCN where ID = :OLD_ID"),
        S("Select id, CAD_ZU_ID, PRED_CN from CAD_ZU_PREDCN where ID = :ID"),
    }, S("GEN_CAD_ZU_PREDCN_ID"));
    DATASET->addField(FieldDef::data(S("ID"), S("Код"), true));
    DATASET->addField(FieldDef::data(S("CAD_ZU_ID"), S("Участок"), true));
    DATASET->addField(FieldDef::data(S("PRED_CN"), S("Предыдущий кадастровый номер"), true));
    OrderClause = S(" order by cad_zu_predcn.id");
    declareColumns({{S("PRED_CN"), S("Предыдущий кадастровый номер"), 245}});
    chaFilter->setVisible(false);
    chaFilter->setEnabled(false);
    EditDialog = new TfEditPredCN(DATASET, this);
    BindEditDialog();
    resize(704, 400);
}

// --- 17: land types ------------------------------------------------------------------------

TfEditUg::TfEditUg(data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(S("fEditUg"));
    setHeader(S("Угодия"));
    setHelpTopic(S("ug.htm"));
    setDataSource(ds);
    types_ = land::referenceList(this, S("UG"), S("select KLKOD, TEXTNAME from UG"));
    kinds_ = land::referenceList(this, S("UG_VID"),
                                 S("select KLKOD, TEXTNAME, UG_KLKOD from UG_VID where UG_KLKOD = :MasterID"));
    subkinds_ = land::referenceList(
        this, S("UG_PODVID"), S("select KLKOD, TEXTNAME, UG_VID_KLKOD from UG_PODVID where UG_VID_KLKOD = :MasterId"));
    auto combo = [this](const char* label, const char* name, const char* hint) {
        auto* c = new QComboBox;
        c->setMaxVisibleItems(12);
        addRow(S(label), c, S(name), S(hint));
        FocusNextOnEnter(c);
        return c;
    };
    edUG = combo("Тип угодия", "edUG", "1. Выберите тип угодия");
    edUG_VID = combo("Вид угодия", "edUG_VID", "2. Выберите вид угодия");
    edUG_PODVID = combo("Подвид угодия", "edUG_PODVID", "3. Выберите подвид угодия");
    dxDBEdit1 = addEditor(S("Площадь, кв.м."), new DbIntEdit, S("SQUARE"), S("dxDBEdit1"),
                          S("Площадь угодия этого подвида"));
    AcceptOnEnter(dxDBEdit1);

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

void TfEditUg::fill(QComboBox* box, data::Dataset* list, const QString& code)
{
    box->clear();
    if (list->isActive()) {
        const int k = list->requireField(S("KLKOD")), t = list->requireField(S("TEXTNAME"));
        for (int r = 0; r < list->rowCount(); ++r)
            box->addItem(list->displayText(r, t), list->displayText(r, k).trimmed());
    }
    box->setCurrentIndex(code.isEmpty() ? -1 : box->findData(code));
}

void TfEditUg::typeChanged()
{
    kinds_->close();
    kinds_->setParam(S("MasterID"), ug_id);
    kinds_->open();
    ug_vid_id.clear();
    ug_podvid_id.clear();
    filling_ = true;
    fill(edUG_VID, kinds_, {});
    subkinds_->close();
    edUG_PODVID->clear();
    filling_ = false;
}

void TfEditUg::kindChanged()
{
    subkinds_->close();
    subkinds_->setParam(S("MasterId"), ug_vid_id);
    subkinds_->open();
    ug_podvid_id.clear();
    filling_ = true;
    fill(edUG_PODVID, subkinds_, {});
    filling_ = false;
}

void TfEditUg::afterShow()
{
    const QString code = dsEditDlg->fieldText(S("UG_PODVID_KLKOD")).trimmed();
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

TfUg::TfUg(QWidget* parent) : TfPlotDetail(parent)
{
    setObjectName(S("fUg"));
    setWindowTitle(S("Угодия. Список"));
    setTitle(S("Состав земель"));
    setHelpTopic(S("Ug.htm"));
    declareStatements({
        S("select ZU_UG.ID, ZU_UG.CAD_ZU_ID, ZU_UG.SQUARE, ZU_UG.UG_PODVID_KLKOD, UG_PODVID.TEXTNAME AS UG_NAME "
          "from ZU_UG, UG_PODVID WHERE ZU_UG.CAD_ZU_ID = :MasterId and UG_PODVID.KLKOD = ZU_UG.UG_PODVID_KLKOD"),
        S("insert into ZU_UG (CAD_ZU_ID, SQUARE, UG_PODVID_KLKOD) values (:CAD_ZU_ID, :SQUARE, :UG_PODVID_KLKOD)"),
        S("update ZU_UG set CAD_ZU_ID = :CAD_ZU_ID, SQUARE = :SQUARE, UG_PODVID_KLKOD = :UG_PODVID_KLKOD "
          "where ID = :OLD_ID"),
        S("delete from ZU_UG where ID = :OLD_ID"),
        S("Select CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE, CRT, UPD, DB_ID, ID from ZU_UG where ID = :ID"),
    }, S("GEN_ZU_UG_ID"));
    DATASET->addField(FieldDef::data(S("ID"), S("Код"), true));
    DATASET->addField(FieldDef::data(S("CAD_ZU_ID"), S("Участок"), true));
    DATASET->addField(FieldDef::data(S("SQUARE"), S("Площадь, кв.м."), true));
    DATASET->addField(FieldDef::data(S("UG_PODVID_KLKOD"), S("Подвид угодия"), true));
    DATASET->addField(FieldDef::data(S("UG_NAME"), S("Подвид угодия")));
    OrderClause = S(" order by zu_ug.id");
    declareColumns({{S("SQUARE"), S("Площадь, кв.м."), 106, Qt::AlignRight | Qt::AlignVCenter, true},
                    {S("UG_NAME"), S("Подвид угодия"), 364}});
    clientArea()->layout()->addWidget(land::footerSum(model, 0, S("lbFooter")));
    chaFilter->setVisible(false);
    chaFilter->setEnabled(false);
    auto* dialog = new TfEditUg(DATASET, this);
    EditDialog = dialog;
    BindEditDialog();
    DATASET->beforePost = [dialog](data::Dataset& ds) {
        ds.setFieldValue(S("UG_PODVID_KLKOD"),
                         dialog->ug_podvid_id.isEmpty() ? QVariant() : QVariant(dialog->ug_podvid_id));
    };
    resize(545, 402);
}

// --- 18: parts ------------------------------------------------------------------------------

TfEditZuParts::TfEditZuParts(data::Dataset* ds, data::Dataset* partTypes, QWidget* parent) : TfDialog(parent)
{
    setObjectName(S("fEditZuParts"));
    setHeader(S("Часть земельного участка"));
    setHelpTopic(S("zu_parts.htm"));
    setDataSource(ds);
    dxDBEdit2 = addEditor(S("№ части / описание"), new DbEdit, S("COMMENT"), S("dxDBEdit2"),
                          S("Номер или наименование части ЗУ"));
    dxDBEdit2->setMaxLength(50);
    dxDBLookupEdit1 = addEditor(S("Тип части"), new DbLookupCombo(partTypes, S("ID"), S("TEXTNAME")),
                                S("ZU_PART_TYPE_ID"), S("dxDBLookupEdit1"), S("Тип части ЗУ"));
    dxDBEdit1 = addEditor(S("Площадь, кв.м."), new DbIntEdit, S("SQUARE"), S("dxDBEdit1"), S("Площадь части ЗУ"));
    FocusNextOnEnter(dxDBEdit2);
    FocusNextOnEnter(dxDBLookupEdit1);
    AcceptOnEnter(dxDBEdit1);
    resize(360, 240);
}

TfZuParts::TfZuParts(QWidget* parent) : TfPlotDetail(parent)
{
    setObjectName(S("fZuParts"));
    setWindowTitle(S("Части участка. Список"));
    setTitle(S("Части земельного участка"));
    setHelpTopic(S("Zu_parts.htm"));
    partTypes = land::referenceList(this, S("ZU_PART_TYPE"), S("select ID, TEXTNAME from ZU_PART_TYPE"));
    declareStatements({
        S("select ID, CAD_ZU_ID, SQUARE, ZU_PART_TYPE_ID, comment from ZU_PART where CAD_ZU_ID = :MasterID"),
        S("insert into ZU_PART (CAD_ZU_ID, SQUARE, ZU_PART_TYPE_ID, COMMENT) "
          "values (:CAD_ZU_ID, :SQUARE, :ZU_PART_TYPE_ID, :COMMENT)"),
        S("update ZU_PART set CAD_ZU_ID = :CAD_ZU_ID, SQUARE = :SQUARE, ZU_PART_TYPE_ID = :ZU_PART_TYPE_ID, "
          "COMMENT = :COMMENT where ID = :OLD_ID"),
        S("delete from ZU_PART where ID = :OLD_ID"),
        S("Select ID, ZU_PART_TYPE_ID, CAD_ZU_ID, SQUARE, CRT, UPD, DB_ID, COMMENT from ZU_PART where ID = :ID"),
    }, S("GEN_ZU_PART_ID"));
    DATASET->addField(FieldDef::data(S("ID"), S("Код"), true));
    DATASET->addField(FieldDef::data(S("CAD_ZU_ID"), S("Участок"), true));
    DATASET->addField(FieldDef::data(S("SQUARE"), S("Площадь, кв.м."), true));
    DATASET->addField(FieldDef::data(S("ZU_PART_TYPE_ID"), S("Тип части"), true));
    DATASET->addField(FieldDef::data(S("COMMENT"), S("№ / Описание")));
    DATASET->addField(FieldDef::lookup(S("PART_TYPE"), S("Тип части"), partTypes, S("ZU_PART_TYPE_ID"), S("ID"),
                                       S("TEXTNAME")));
    OrderClause = S(" order by zu_part.id");
    declareColumns({{S("COMMENT"), S("№ / Описание"), 134},
                    {S("PART_TYPE"), S("Тип части"), 289},
                    {S("SQUARE"), S("Площадь, кв.м."), 96, Qt::AlignRight | Qt::AlignVCenter, true}});
    clientArea()->layout()->addWidget(land::footerSum(model, 2, S("lbFooter")));
    chaFilter->setVisible(false);
    chaFilter->setEnabled(false);
    EditDialog = new TfEditZuParts(DATASET, partTypes, this);
    BindEditDialog();
    resize(600, 400);
}

void TfZuParts::OpenDetails()
{
    if (LocateId > 0)
        DATASET->locate(S("ID"), LocateId);
}

void TfZuParts::prepareOpen()
{
    if (!partTypes->isActive())
        partTypes->open();
}

// --- 19: encumbrance links ------------------------------------------------------------------

TfEditZuObrem::TfEditZuObrem(data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(S("fEditZuObrem"));
    setHeader(S("Обременение земельного участка"));
    setHelpTopic(S("obrem.htm"));
    setDataSource(ds);
    edObrem = addLookup(S("Обременение / ограничение"), S("edObrem"), S("Наименование обременения земельных участков"),
                        15, S("OBREM"), S("textname"), S("obrem_id"));
    AcceptOnEnter(edObrem);
    LookupOnF3(edObrem);
    resize(388, 153);
}

TfZuObrem::TfZuObrem(QWidget* parent) : TfPlotDetail(parent)
{
    setObjectName(S("fZuObrem"));
    setWindowTitle(S("Обременения. Список"));
    setTitle(S("Обременения земельного участка"));
    setHelpTopic(S("Obrem.htm"));
    declareStatements({
        S("select ZU_OBREM.ID, ZU_OBREM.CAD_ZU_ID, ZU_OBREM.OBREM_ID, OBREM.textname as OBREM from ZU_OBREM, OBREM "
          "where ZU_OBREM.cad_zu_id = :MasterId and obrem.id = ZU_OBREM.obrem_id"),
        S("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (:CAD_ZU_ID, :OBREM_ID)"),
        S("update ZU_OBREM set CAD_ZU_ID = :CAD_ZU_ID, OBREM_ID = :OBREM_ID where ID = :OLD_ID"),
        S("delete from ZU_OBREM where ID = :OLD_ID"),
        S("Select CAD_ZU_ID, OBREM_ID, CRT, UPD, DB_ID, ID from ZU_OBREM where ID = :ID"),
    }, S("GEN_ZU_OBREM_ID"));
    DATASET->addField(FieldDef::data(S("ID"), S("Код"), true));
    DATASET->addField(FieldDef::data(S("CAD_ZU_ID"), S("Участок"), true));
    DATASET->addField(FieldDef::data(S("OBREM_ID"), S("Обременение / ограничение"), true));
    DATASET->addField(FieldDef::data(S("OBREM"), S("Обременение / ограничение")));
    OrderClause = S(" order by zu_obrem.id");
    declareColumns({{S("OBREM"), S("Обременение / ограничение"), 460}});
    chaFilter->setVisible(false);
    chaFilter->setEnabled(false);
    EditDialog = new TfEditZuObrem(DATASET, this);
    BindEditDialog();
    resize(559, 415);
}
