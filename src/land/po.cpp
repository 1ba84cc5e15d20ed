#include "land/po.h"

#include "framework/catalogue.h"
#include "framework/errors.h"
#include "land/celllook.h"
#include "land/editpo.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QStyle>
#include <QTableView>

namespace {

const QString kColumns = QStringLiteral(
    "select PO.ID, CAD_ZU.FULL_CADNUM as FULL_CAD_NUM, ZU_PART.comment, ZU_PART.square, SUB_NAME.FULL_NAME, "
    "PO.SUBJECT_ID, PO.ZU_PART_ID, PO.PR_PODVID_KLKOD, PO.SROK, PO.COND, PO.AR_STAV, PO.DOC_ANN_ID, PO.DOC_UD_ID, "
    "PO.DOC_UST_ID, pr_podvid.textname as pravo, zu_cn.textname as CN "
    "from PO, CAD_ZU, SUB_NAME, ZU_PART, pr_podvid, zu_cn ");

enum Column { cFullName, cCadNum, cCn, cPravo, cComment, cSquare, cSrok, cArStav };

} // namespace

TfPO::TfPO(QWidget* parent) : TfChildGrid(parent)
{
    setObjectName(QStringLiteral("fPO"));
    setWindowTitle(QStringLiteral("Правоотношения. Список"));
    setTitle(QStringLiteral("Правоотношения"));
    setHelpTopic(QStringLiteral("Po.htm"));
    const QString joins = QStringLiteral(
        "AND CAD_ZU.ID = ZU_PART.CAD_ZU_ID AND SUB_NAME.SUB_ID = PO.SUBJECT_ID "
        "and pr_podvid.klkod = PO.pr_podvid_klkod and zu_cn.id = cad_zu.zu_cn_id");
    declareStatements({
        kColumns + QStringLiteral("WHERE PO.ZU_PART_ID = :MasterID and ZU_PART.ID = :MasterID ") + joins,
        QStringLiteral("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, SROK, DOC_UST_ID, DOC_UD_ID, "
                       "DOC_ANN_ID, AR_STAV) values (:ZU_PART_ID, :SUBJECT_ID, :PR_PODVID_KLKOD, :COND, :SROK, "
                       ":DOC_UST_ID, :DOC_UD_ID, :DOC_ANN_ID, :AR_STAV)"),
        QStringLiteral("update PO set ZU_PART_ID = :ZU_PART_ID, SUBJECT_ID = :SUBJECT_ID, PR_PODVID_KLKOD = :PR_PODVID_KLKOD, "
                       "COND = :COND, SROK = :SROK, DOC_UST_ID = :DOC_UST_ID, DOC_UD_ID = :DOC_UD_ID, "
                       "DOC_ANN_ID = :DOC_ANN_ID, AR_STAV = :AR_STAV where ID = :OLD_ID"),
        QStringLiteral("delete from PO where ID = :OLD_ID"),
        kColumns + QStringLiteral("WHERE PO.ID = :ID and ZU_PART.ID = PO.ZU_PART_ID ") + joins,
    }, QStringLiteral("GEN_PO_ID"));
    DetailSelectSQL = kColumns + QStringLiteral("WHERE ZU_PART.ID = PO.ZU_PART_ID ") + joins + QLatin1Char(' ');
    OrderClause = QStringLiteral(" order by po.id");

    using data::FieldDef;
    DATASET->addField(FieldDef::data(QStringLiteral("ID"), QStringLiteral("Код")));
    DATASET->addField(FieldDef::data(QStringLiteral("FULL_CAD_NUM"), QStringLiteral("ЗУ")));
    DATASET->addField(FieldDef::data(QStringLiteral("COMMENT"), QStringLiteral("Часть участка")));
    DATASET->addField(FieldDef::data(QStringLiteral("SQUARE"), QStringLiteral("Площадь, кв.м.")));
    DATASET->addField(FieldDef::data(QStringLiteral("FULL_NAME"), QStringLiteral("Субъект")));
    DATASET->addField(FieldDef::data(QStringLiteral("SUBJECT_ID"), QStringLiteral("Субъект"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("ZU_PART_ID"), QStringLiteral("Часть участка")));
    DATASET->addField(FieldDef::data(QStringLiteral("PR_PODVID_KLKOD"), QStringLiteral("Вид права"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("SROK"), QStringLiteral("Срок")));
    DATASET->addField(FieldDef::data(QStringLiteral("COND"), QStringLiteral("Конд.")));
    DATASET->addField(FieldDef::data(QStringLiteral("AR_STAV"), QStringLiteral("Арендная ставка")));
    DATASET->addField(FieldDef::data(QStringLiteral("DOC_ANN_ID"), QStringLiteral("Документ аннулирования")));
    DATASET->addField(FieldDef::data(QStringLiteral("DOC_UD_ID"), QStringLiteral("Правоудостоверяющий документ"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("DOC_UST_ID"), QStringLiteral("Правоустанавливающий документ"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("PRAVO"), QStringLiteral("Право")));
    DATASET->addField(FieldDef::data(QStringLiteral("CN"), QStringLiteral("Целевое назначение")));
    DATASET->onNewRecord = [this](data::Dataset& ds) {
        ds.setFieldValue(QStringLiteral("ZU_PART_ID"), MasterId);
        ds.setFieldValue(QStringLiteral("COND"), 0);
    };

    declareColumns({
        {QStringLiteral("FULL_NAME"), QStringLiteral("Субъект"), 200},
        {QStringLiteral("FULL_CAD_NUM"), QStringLiteral("ЗУ"), 91, Qt::AlignCenter},
        {QStringLiteral("CN"), QStringLiteral("Целевое назначение"), 355},
        {QStringLiteral("PRAVO"), QStringLiteral("Право"), 230},
        {QStringLiteral("COMMENT"), QStringLiteral("Часть участка"), 97},
        {QStringLiteral("SQUARE"), QStringLiteral("Площадь, кв.м."), 100, Qt::AlignRight | Qt::AlignVCenter, true},
        {QStringLiteral("SROK"), QStringLiteral("Срок"), 72, Qt::AlignCenter},
        {QStringLiteral("AR_STAV"), QStringLiteral("Арендная ставка"), 70, Qt::AlignRight | Qt::AlignVCenter},
    });
    // An annulled holding is drawn red in every cell.
    model->setRowColourWhenSet(QStringLiteral("DOC_ANN_ID"), Qt::red);
    dxDBGrid1->setItemDelegateForColumn(cFullName, new CellLookDelegate(CellLook{.bold = true}, dxDBGrid1));
    dxDBGrid1->setItemDelegateForColumn(cCadNum, new CellLookDelegate(CellLook{.background = QColor(0xCC, 0xFF, 0xCC)}, dxDBGrid1));
    dxDBGrid1->setItemDelegateForColumn(cCn, new CellLookDelegate(CellLook{.background = QColor(0xFF, 0xFF, 0xC0)}, dxDBGrid1));
    dxDBGrid1->setItemDelegateForColumn(cPravo, new CellLookDelegate(CellLook{.foreground = Qt::blue}, dxDBGrid1));
    model->sort(cCn, Qt::AscendingOrder);

    lbSum = new QLabel;
    lbSum->setObjectName(QStringLiteral("lbSum"));
    lbSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbSum->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px;"));
    clientArea()->layout()->addWidget(lbSum);
    connect(DATASET, &data::Dataset::reset, this, [this] { updateFooter(); });
    connect(DATASET, &data::Dataset::rowInserted, this, [this] { updateFooter(); });
    connect(DATASET, &data::Dataset::rowRemoved, this, [this] { updateFooter(); });
    connect(DATASET, &data::Dataset::rowChanged, this, [this] { updateFooter(); });

    // The holdings list has no search.
    chaFilter->setVisible(false);
    chaFilter->setEnabled(false);

    chaDetailZU = new QAction(QStringLiteral("Земельный участок"), this);
    chaDetailZU->setObjectName(QStringLiteral("chaDetailZU"));
    chaDetailZU->setToolTip(QStringLiteral("Переход к земельному участку данного правоотношения"));
    chaDetailZU->setStatusTip(chaDetailZU->toolTip());
    connect(chaDetailZU, &QAction::triggered, this, [this] {
        if (DATASET->isEmpty() || !registers::has(20))
            return;
        const int part = DATASET->fieldValue(QStringLiteral("ZU_PART_ID")).toInt();
        OpenFiltered(20, plotOfPartSql(part));
    });
    contextMenu()->addSeparator();
    contextMenu()->addAction(chaDetailZU);
    childMenu()->addSeparator();
    childMenu()->addAction(chaDetailZU);

    EditDialog = new TfEditPO(DATASET, this);
    BindEditDialog();
    resize(711, 550);
    updateActions();
}

QString TfPO::plotOfPartSql(int partId)
{
    return QStringLiteral("select CAD_ZU.ID, CAD_ZU.CADNUM, CAD_ZU.FULL_CADNUM, CAD_ZU.ADR_OBJECT_ID, CAD_ZU.CAD_KV_ID, "
                          "CAD_ZU.SQUARE, CAD_ZU.SQ_POSTR, CAD_ZU.KZ_SUB_KLKOD, CAD_ZU.ZU_CN_ID, "
                          "'(' || KZ_SUB.KLKOD || ') ' || KZ_SUB.TEXTNAME as KZ, cad_zu.ocenka "
                          "from CAD_ZU, KZ_SUB, zu_part where zu_part.id = ")
           + QString::number(partId)
           + QStringLiteral(" and cad_zu.id = zu_part.cad_zu_id  and kz_sub.klkod = cad_zu.kz_sub_klkod");
}

void TfPO::updateActions()
{
    TfChildGrid::updateActions();
    // Holdings are added to a known plot part only: a list opened from a
    // subject or a document has no part to give a new holding.
    chaAdd->setEnabled(chaAdd->isEnabled() && MasterId > 0);
    if (chaDetailZU)
        chaDetailZU->setEnabled(DATASET->isActive() && !DATASET->isEmpty() && registers::has(20));
}

void TfPO::updateFooter()
{
    lbSum->setText(QStringLiteral("Площадь, кв.м.: ") + model->footerText(cSquare));
}
