#include "subjects/docs.h"

#include "data/selectsql.h"
#include "framework/dbedits.h"
#include "subjects/searchdate.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace subjects {

const DocSet kTitleDocs{
    .table = QStringLiteral("doc_ust"), .key = QStringLiteral("Ust"),
    .docRegister = 5, .orgRegister = 7, .typeRegister = 8,
    .help = QStringLiteral("Ust_doc.htm"),
    .docCaption = QStringLiteral("Правоустанавливающие документы. Справочник"),
    .docTitle = QStringLiteral("Правоустанавливающие документы"),
    .wType = 134, .wNomer = 123, .wDatav = 86, .wOrg = 301, .nomerAlign = Qt::AlignCenter,
    .dateControl = QStringLiteral("edDate"),
    .typeHint = QStringLiteral("Выберите вид документа"),
    .holdingsHint = QStringLiteral("Показать правоотношения, удостоверяемые данным документом"),
    .holdingsCondition = QStringLiteral(" and (doc_ust_id = %1 or doc_ann_id = %1)"),
    .orgCaption = QStringLiteral("Организации правоуст. Справочник"),
    .orgTitle = QStringLiteral("Организации, выдающие правоустанавливающие документы"),
    .orgLabel = QStringLiteral("Организация"), .orgControl = QStringLiteral("edNaim"),
    .wOrgName = 248, .wOrgRaion = 187, .orgDistrictRequired = false,
    .typeTitle = QStringLiteral("Вид правоустанавливающего документа"),
    .wTypeName = 194, .wTypeShort = 275,
};

const DocSet kCertifyingDocs{
    .table = QStringLiteral("doc_ud"), .key = QStringLiteral("Ud"),
    .docRegister = 6, .orgRegister = 10, .typeRegister = 9,
    .help = QStringLiteral("Ud_doc.htm"),
    .docCaption = QStringLiteral("Правоудостоверяющие документы. Справочник"),
    .docTitle = QStringLiteral("Правоудостоверяющие документы"),
    .wType = 117, .wNomer = 92, .wDatav = 94, .wOrg = 306, .nomerAlign = Qt::AlignCenter,
    .dateControl = QStringLiteral("edDataV"),
    .typeHint = QStringLiteral("Выберите вид правоудостоверяющего документа"),
    .holdingsHint = QStringLiteral("Показать правоотношения, основанные на данном документе"),
    .holdingsCondition = QStringLiteral(" and doc_ud_id = %1"),
    .orgCaption = QStringLiteral("Организации правоуд. Справочник"),
    .orgTitle = QStringLiteral("Организации, выдающие правоудостоверяющие документы"),
    .orgLabel = QStringLiteral("Наименование"), .orgControl = QStringLiteral("edOrg"),
    .wOrgName = 278, .wOrgRaion = 200, .orgDistrictRequired = true,
    .typeTitle = QStringLiteral("Вид правоудостоверяющего документа"),
    .wTypeName = 203, .wTypeShort = 304,
};

QString documentCondition(const QString& nomer, const QString& date)
{
    data::ConditionBuilder c(true);
    c.containsIgnoringCase(QStringLiteral("nomer"), nomer);
    c.equalsDate(QStringLiteral("datav"), date);
    return c.text();
}

} // namespace subjects

namespace {

QString generatorOf(const QString& table)
{
    return QStringLiteral("GEN_") + table.toUpper() + QStringLiteral("_ID");
}

QString dialogHelp(const QString& help)
{
    return help.toLower();
}

} // namespace

// --- document search --------------------------------------------------------------------

TfFindDoc::TfFindDoc(QWidget* parent) : TfFind(parent)
{
    setObjectName(QStringLiteral("fFindDoc"));
    valueLabel()->hide();
    edNom = new QLineEdit;
    edNom->setObjectName(QStringLiteral("edNom"));
    edNom->setToolTip(QStringLiteral("Символы, содержащиеся в номере документа"));
    edDate = new SearchDateEdit;
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setToolTip(QStringLiteral("Дата выдачи документа"));
    for (auto [label, e] : {std::pair{QStringLiteral("Номер"), static_cast<QLineEdit*>(edNom)},
                            std::pair{QStringLiteral("Дата выдачи"), static_cast<QLineEdit*>(edDate)}}) {
        e->setStatusTip(e->toolTip());
        auto* l = new QLabel(label);
        l->setBuddy(e);
        fieldsLayout()->addWidget(l);
        fieldsLayout()->addWidget(e);
    }
    fieldsLayout()->addStretch(1);
    resize(362, 210);
}

void TfFindDoc::showEvent(QShowEvent* event)
{
    TfFind::showEvent(event);
    edNom->setFocus();
    edNom->selectAll();
}

void TfFindDoc::accept()
{
    if (subjects::checkSearchDate(this, edDate))
        TfFind::accept();
}

bool TfFindDoc::Execute(const QString& header, QString& nomer, QString& date)
{
    setHeader(header);
    if (exec() != QDialog::Accepted)
        return false;
    nomer = edNom->text();
    edDate->sqlDate(&date);
    return true;
}

// --- documents --------------------------------------------------------------------------------

TfEditDoc::TfEditDoc(const subjects::DocSet& set, data::Dataset* ds, QWidget* parent) : TfDialog(parent), set_(set)
{
    setObjectName(QStringLiteral("fEditPr%1Doc").arg(set.key));
    setHeader(QStringLiteral("Документ"));
    setHelpTopic(dialogHelp(set.help));
    setDataSource(ds);
    const QString t = set.table;
    edDocType = addLookup(QStringLiteral("Вид документа"), QStringLiteral("edDocType"), set.typeHint, set.typeRegister,
                          t + QStringLiteral("_type"), QStringLiteral("textname"), t + QStringLiteral("_type_id"));
    edNomer = addEditor(QStringLiteral("Номер"), new DbEdit, QStringLiteral("NOMER"), QStringLiteral("edNomer"),
                        QStringLiteral("Номер документа"));
    edNomer->setMaxLength(50);
    edDate = addEditor(QStringLiteral("Дата выдачи"), new DbDateEdit, QStringLiteral("DATAV"), set.dateControl,
                       QStringLiteral("Дата выдачи документа"));
    edOrg = addLookup(QStringLiteral("Организация, выдавшая документ"), QStringLiteral("edOrg"),
                      QStringLiteral("Выберите организацию, выдавшую данный документ"), set.orgRegister,
                      t + QStringLiteral("_org"), QStringLiteral("textname"), t + QStringLiteral("_org_id"));
    FocusNextOnEnter(edDocType);
    FocusNextOnEnter(edNomer);
    FocusNextOnEnter(edDate);
    LookupOnF3(edDocType);
    LookupOnF3(edOrg);
    AcceptOnEnter(edOrg);
    resize(420, 280);
}

void TfEditDoc::afterShow()
{
    // The list's own texts: the type's short name until a type is chosen.
    edOrg->setText(dsEditDlg->fieldValue(QStringLiteral("DOC_ORG")).toString());
    edDocType->setText(dsEditDlg->fieldValue(QStringLiteral("DOC_TYPE")).toString());
}

TfDocList::TfDocList(const subjects::DocSet& set, QWidget* parent) : TfChildGrid(parent), set_(set)
{
    const QString t = set.table;
    setObjectName(QStringLiteral("fPr%1Doc").arg(set.key));
    setWindowTitle(set.docCaption);
    setTitle(set.docTitle);
    setHelpTopic(set.help);
    const QString head = QStringLiteral("select %1.id, %1.datav, %1.nomer, %1.%1_type_id, %1.%1_org_id, "
                                        "%1_type.shortname as doc_type, %1_org.textname as doc_org "
                                        "from %1, %1_type, %1_org\n"
                                        "where %1_type.id = %1.%1_type_id and %1_org.id = %1.%1_org_id").arg(t);
    declareStatements({
        head,
        QStringLiteral("insert into %1 (DATAV, NOMER, %1_TYPE_ID, %1_ORG_ID) values (:DATAV, :NOMER, :%1_TYPE_ID, :%1_ORG_ID)")
            .arg(t.toUpper()),
        QStringLiteral("update %1 set DATAV = :DATAV, NOMER = :NOMER, %1_TYPE_ID = :%1_TYPE_ID, %1_ORG_ID = :%1_ORG_ID "
                       "where ID = :OLD_ID").arg(t.toUpper()),
        QStringLiteral("delete from %1 where ID = :OLD_ID").arg(t),
        QString(head).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral(" and %1.id = :ID").arg(t),
    }, generatorOf(t));
    using data::FieldDef;
    const QString T = t.toUpper();
    DATASET->addField(FieldDef::data(QStringLiteral("ID"), QStringLiteral("Код")));
    DATASET->addField(FieldDef::data(QStringLiteral("DATAV"), QStringLiteral("Дата выдачи"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("NOMER"), QStringLiteral("Номер"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("DOC_TYPE"), QStringLiteral("Вид документа")));
    DATASET->addField(FieldDef::data(QStringLiteral("DOC_ORG"), QStringLiteral("Выдавшая организация")));
    DATASET->addField(FieldDef::data(T + QStringLiteral("_TYPE_ID"), QStringLiteral("Вид документа"), true));
    DATASET->addField(FieldDef::data(T + QStringLiteral("_ORG_ID"), QStringLiteral("Выдавшая организация"), true));
    RecentCondition = QStringLiteral(" and %1.id > gen_id(%2, 0) - 12").arg(t, generatorOf(t).toLower());
    IdCondition = QStringLiteral(" and %1.id = ").arg(t);
    OrderClause = QStringLiteral(" order by %1.id").arg(t);
    declareColumns({
        {QStringLiteral("DOC_TYPE"), QStringLiteral("Вид документа"), set.wType},
        {QStringLiteral("NOMER"), QStringLiteral("Номер"), set.wNomer, set.nomerAlign},
        {QStringLiteral("DATAV"), QStringLiteral("Дата выдачи"), set.wDatav, Qt::AlignCenter},
        {QStringLiteral("DOC_ORG"), QStringLiteral("Выдавшая организация"), set.wOrg},
    });
    dxDBGrid1->setToolTip(QStringLiteral("Последние введенные документы"));

    chaDetailPO = new QAction(QStringLiteral("Правоотношения"), this);
    chaDetailPO->setObjectName(QStringLiteral("chaDetailPO"));
    chaDetailPO->setToolTip(set.holdingsHint);
    chaDetailPO->setStatusTip(set.holdingsHint);
    chaDetailPO->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(chaDetailPO, &QAction::triggered, this, [this] {
        const int id = currentId();
        if (id > 0)
            OpenFiltered(4, set_.holdingsCondition.arg(id));
    });
    childMenu()->addSeparator();
    childMenu()->addAction(chaDetailPO);
    contextMenu()->addSeparator();
    contextMenu()->addAction(chaDetailPO);

    FindDialog = new TfFindDoc(this);
    EditDialog = new TfEditDoc(set, DATASET, this);
    BindEditDialog();
    resize(700, 450);
}

void TfDocList::doFilter()
{
    QString nomer, date;
    if (!static_cast<TfFindDoc*>(FindDialog)->Execute(QStringLiteral("Поиск документа"), nomer, date))
        return;
    ApplyCondition(subjects::documentCondition(nomer, date));
}

void TfDocList::updateActions()
{
    TfChildGrid::updateActions();
    if (chaDetailPO)
        chaDetailPO->setEnabled(currentId() > 0);
}

// --- issuers -------------------------------------------------------------------------------------

TfEditDocOrg::TfEditDocOrg(const subjects::DocSet& set, data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(QStringLiteral("fEditPr%1Org").arg(set.key));
    setHeader(QStringLiteral("Организация"));
    setHelpTopic(dialogHelp(set.help));
    setDataSource(ds);
    edName = addEditor(QStringLiteral("Наименование"), new DbEdit, QStringLiteral("TEXTNAME"), set.orgControl,
                       QStringLiteral("Наименование организации"));
    edName->setMaxLength(182);
    edRaion = addLookup(QStringLiteral("Район"), QStringLiteral("edRaion"), QStringLiteral("Район, где находится организация"),
                        0, QStringLiteral("cad_raion"), QStringLiteral("textname"), QStringLiteral("cad_raion_id"));
    FocusNextOnEnter(edName);
    LookupOnF3(edRaion);
    AcceptOnEnter(edRaion);
    resize(420, 200);
}

TfDocOrg::TfDocOrg(const subjects::DocSet& set, QWidget* parent) : TfChildGrid(parent)
{
    const QString o = set.table.toUpper() + QStringLiteral("_ORG");
    setObjectName(QStringLiteral("fPr%1Org").arg(set.key));
    setWindowTitle(set.orgCaption);
    setTitle(set.orgTitle);
    setHelpTopic(set.help);
    const QString head = QStringLiteral("select %1.ID, %1.TEXTNAME, %1.CAD_RAION_ID, cad_raion.textname as raion "
                                        "from %1, CAD_RAION\nwhere cad_raion.id = %1.cad_raion_id").arg(o);
    declareStatements({
        head,
        QStringLiteral("insert into %1 (TEXTNAME, CAD_RAION_ID) values (:TEXTNAME, :CAD_RAION_ID)").arg(o),
        QStringLiteral("update %1 set TEXTNAME = :TEXTNAME, CAD_RAION_ID = :CAD_RAION_ID where ID = :OLD_ID").arg(o),
        QStringLiteral("delete from %1 where ID = :OLD_ID").arg(o),
        QString(head).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral(" and %1.ID = :ID").arg(o),
    }, generatorOf(o));
    using data::FieldDef;
    DATASET->addField(FieldDef::data(QStringLiteral("ID"), QStringLiteral("Код")));
    DATASET->addField(FieldDef::data(QStringLiteral("TEXTNAME"), set.orgLabel, true));
    DATASET->addField(FieldDef::data(QStringLiteral("CAD_RAION_ID"), QStringLiteral("Район"), set.orgDistrictRequired));
    DATASET->addField(FieldDef::data(QStringLiteral("RAION"), QStringLiteral("Район")));
    IdCondition = QStringLiteral(" and %1.id = ").arg(o.toLower());
    OrderClause = QStringLiteral(" order by %1.id").arg(o.toLower());
    declareColumns({
        {QStringLiteral("TEXTNAME"), set.orgLabel, set.wOrgName},
        {QStringLiteral("RAION"), QStringLiteral("Район"), set.wOrgRaion},
    });
    TextSearchHeader = QStringLiteral("Поиск по наименованию организации");
    TextSearchColumn = o + QStringLiteral(".textname");
    FindDialog = new TfFindText(this);
    EditDialog = new TfEditDocOrg(set, DATASET, this);
    BindEditDialog();
    resize(500, 420);
}

// --- types ----------------------------------------------------------------------------------------

TfEditDocType::TfEditDocType(const subjects::DocSet& set, data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(QStringLiteral("fEditPr%1Type").arg(set.key));
    setHeader(QStringLiteral("Вид документа"));
    setHelpTopic(dialogHelp(set.help));
    setDataSource(ds);
    dxDBEdit1 = addEditor(QStringLiteral("Наименование"), new DbEdit, QStringLiteral("TEXTNAME"), QStringLiteral("dxDBEdit1"),
                          QStringLiteral("Полное наименование вида документа"));
    dxDBEdit1->setMaxLength(252);
    dxDBEdit2 = addEditor(QStringLiteral("Краткое наименование"), new DbEdit, QStringLiteral("SHORTNAME"),
                          QStringLiteral("dxDBEdit2"), QStringLiteral("Сокращенное наименование вида документа"));
    dxDBEdit2->setMaxLength(50);
    FocusNextOnEnter(dxDBEdit1);
    AcceptOnEnter(dxDBEdit2);
    resize(420, 200);
}

TfDocType::TfDocType(const subjects::DocSet& set, QWidget* parent) : TfChildGrid(parent)
{
    const QString y = set.table.toUpper() + QStringLiteral("_TYPE");
    setObjectName(QStringLiteral("fPr%1Type").arg(set.key));
    setWindowTitle(QStringLiteral("Вид документа. Справочник"));
    setTitle(set.typeTitle);
    setHelpTopic(set.help);
    declareStatements({
        QStringLiteral("select ID, SHORTNAME, TEXTNAME from %1").arg(y),
        QStringLiteral("insert into %1 (SHORTNAME, TEXTNAME) values (:SHORTNAME, :TEXTNAME)").arg(y),
        QStringLiteral("update %1 set SHORTNAME = :SHORTNAME, TEXTNAME = :TEXTNAME where ID = :OLD_ID").arg(y),
        QStringLiteral("delete from %1 where ID = :OLD_ID").arg(y),
        QStringLiteral("select ID, TEXTNAME, SHORTNAME from %1 where ID = :ID").arg(y),
    }, generatorOf(y));
    using data::FieldDef;
    DATASET->addField(FieldDef::data(QStringLiteral("ID"), QStringLiteral("Код")));
    DATASET->addField(FieldDef::data(QStringLiteral("SHORTNAME"), QStringLiteral("Краткое наименование"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("TEXTNAME"), QStringLiteral("Наименование"), true));
    OrderClause = QStringLiteral(" order by %1.id").arg(y.toLower());
    declareColumns({
        {QStringLiteral("TEXTNAME"), QStringLiteral("Наименование"), set.wTypeName},
        {QStringLiteral("SHORTNAME"), QStringLiteral("Краткое наименование"), set.wTypeShort},
    });
    // The types book has no search.
    chaFilter->setVisible(false);
    chaFilter->setEnabled(false);
    EditDialog = new TfEditDocType(set, DATASET, this);
    BindEditDialog();
    resize(540, 400);
}
