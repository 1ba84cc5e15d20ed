#include "subjects/uddoc.h"

#include "connection/dm.h"
#include "framework/dbedits.h"
#include "framework/find.h"
#include "subjects/checkcolumn.h"

#include <QTableView>

TfEditUdDoc::TfEditUdDoc(data::Dataset* ds, data::Dataset* types, QWidget* parent) : TfDialog(parent)
{
    setObjectName(QStringLiteral("fEditUdDoc"));
    setHeader(QStringLiteral("Удостоверяющий документ"));
    setHelpTopic(QStringLiteral("sub.htm"));
    setDataSource(ds);
    dxDBLookupEdit1 = addEditor(QStringLiteral("Вид документа"),
                                new DbLookupCombo(types, QStringLiteral("ID"), QStringLiteral("TEXTNAME")),
                                QStringLiteral("UDDOC_TYPE_ID"), QStringLiteral("dxDBLookupEdit1"),
                                QStringLiteral("Выберите вид удостоверяющего документа"));
    dxDBEdit1 = addEditor(QStringLiteral("Номер"), new DbEdit, QStringLiteral("NOMER"), QStringLiteral("dxDBEdit1"),
                          QStringLiteral("Номер документа"));
    dxDBEdit1->setMaxLength(50);
    dxDBDateEdit1 = addEditor(QStringLiteral("Дата выдачи"), new DbDateEdit, QStringLiteral("DATAV"),
                              QStringLiteral("dxDBDateEdit1"), QStringLiteral("Дата выдачи документа"));
    edOrg = addLookup(QStringLiteral("Выдавшая организация"), QStringLiteral("edOrg"),
                      QStringLiteral("Организация, выдавшая документ"), 12, QStringLiteral("uddoc_org"),
                      QStringLiteral("textname"), QStringLiteral("uddoc_org_id"));
    dxDBCheckEdit1 = addEditor(QString(), new DbCheckBox(QStringLiteral("Утратил силу")), QStringLiteral("IS_ANN"),
                               QStringLiteral("dxDBCheckEdit1"), QStringLiteral("Отметьте, если документ уже не действителен"));
    FocusNextOnEnter(dxDBLookupEdit1);
    FocusNextOnEnter(dxDBEdit1);
    FocusNextOnEnter(dxDBDateEdit1);
    FocusNextOnEnter(edOrg);
    LookupOnF3(edOrg);
    AcceptOnEnter(dxDBCheckEdit1);
    resize(400, 330);
}

TfUdDoc::TfUdDoc(QWidget* parent) : TfChildGrid(parent)
{
    setObjectName(QStringLiteral("fUdDoc"));
    setWindowTitle(QStringLiteral("Документы субъекта. Список"));
    setTitle(QStringLiteral("Удостоверяющие документы субъекта"));
    setHelpTopic(QStringLiteral("Sub.htm"));

    dsTypes = new data::Dataset(this);
    dsTypes->setObjectName(QStringLiteral("dsUdDocType"));
    if (TDM* dm = TDM::instance()) {
        dsTypes->setDatabase(&dm->DBConn(), &dm->IBViewTrans());
        connect(dm, &TDM::connectionClosing, dsTypes, &data::Dataset::release);
    }
    dsTypes->setSql({QStringLiteral("select ID, SHORTNAME, TEXTNAME from UDDOC_TYPE"), {}, {}, {}, {}});
    dsTypes->setReadOnly(true);

    declareStatements({
        QStringLiteral("select UDDOC.ID, UDDOC.NOMER, UDDOC.DATAV, UDDOC.IS_ANN, UDDOC_TYPE.SHORTNAME, UDDOC_ORG.TEXTNAME, "
                       "UDDOC.UDDOC_TYPE_ID, UDDOC.UDDOC_ORG_ID, UDDOC.subject_id FROM UDDOC, UDDOC_TYPE, UDDOC_ORG\n"
                       "where UDDOC.subject_id = :MasterId and UDDOC_TYPE.ID = UDDOC.UDDOC_TYPE_ID AND "
                       "UDDOC_ORG.ID = UDDOC.UDDOC_ORG_ID"),
        QStringLiteral("insert into UDDOC (UDDOC_TYPE_ID, UDDOC_ORG_ID, DATAV, NOMER, IS_ANN, SUBJECT_ID) "
                       "values (:UDDOC_TYPE_ID, :UDDOC_ORG_ID, :DATAV, :NOMER, :IS_ANN, :SUBJECT_ID)"),
        // The owner never changes.
        QStringLiteral("update UDDOC set UDDOC_TYPE_ID = :UDDOC_TYPE_ID, UDDOC_ORG_ID = :UDDOC_ORG_ID, DATAV = :DATAV, "
                       "NOMER = :NOMER, IS_ANN = :IS_ANN where ID = :OLD_ID"),
        QStringLiteral("delete from UDDOC where ID = :OLD_ID"),
        QStringLiteral("select UDDOC.ID, UDDOC.NOMER, UDDOC.DATAV, UDDOC.IS_ANN, UDDOC_TYPE.SHORTNAME, UDDOC_ORG.TEXTNAME, "
                       "UDDOC.UDDOC_TYPE_ID, UDDOC.UDDOC_ORG_ID, UDDOC.subject_id FROM UDDOC, UDDOC_TYPE, UDDOC_ORG "
                       "where UDDOC.ID = :ID and UDDOC_TYPE.ID = UDDOC.UDDOC_TYPE_ID AND UDDOC_ORG.ID = UDDOC.UDDOC_ORG_ID"),
    }, QStringLiteral("GEN_UDDOC_ID"));
    using data::FieldDef;
    DATASET->addField(FieldDef::data(QStringLiteral("ID"), QStringLiteral("Код")));
    DATASET->addField(FieldDef::data(QStringLiteral("NOMER"), QStringLiteral("Номер"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("DATAV"), QStringLiteral("Дата выдачи"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("IS_ANN"), QStringLiteral("Утратил силу")));
    DATASET->addField(FieldDef::data(QStringLiteral("TEXTNAME"), QStringLiteral("Выдавшая организация")));
    DATASET->addField(FieldDef::data(QStringLiteral("UDDOC_TYPE_ID"), QStringLiteral("Вид документа"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("UDDOC_ORG_ID"), QStringLiteral("Выдавшая организация"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("SUBJECT_ID"), QStringLiteral("Субъект")));
    DATASET->addField(FieldDef::lookup(QStringLiteral("DOC_TYPE"), QStringLiteral("Вид документа"), dsTypes,
                                       QStringLiteral("UDDOC_TYPE_ID"), QStringLiteral("ID"), QStringLiteral("TEXTNAME")));
    // A new document belongs to the list's subject and starts valid.
    DATASET->onNewRecord = [this](data::Dataset& ds) {
        ds.setFieldValue(QStringLiteral("SUBJECT_ID"), MasterId);
        ds.setFieldValue(QStringLiteral("IS_ANN"), 0);
    };
    OrderClause = QStringLiteral(" order by uddoc.id");
    declareColumns({
        {QStringLiteral("DOC_TYPE"), QStringLiteral("Вид документа"), 140},
        {QStringLiteral("NOMER"), QStringLiteral("Номер"), 70},
        {QStringLiteral("DATAV"), QStringLiteral("Дата выдачи"), 86, Qt::AlignCenter},
        {QStringLiteral("TEXTNAME"), QStringLiteral("Выдавшая организация"), 163},
        {QStringLiteral("IS_ANN"), QStringLiteral("Утратил силу"), 101, Qt::AlignCenter},
    });
    dxDBGrid1->setItemDelegateForColumn(4, new CheckColumnDelegate(dxDBGrid1));
    chaFilter->setVisible(false);
    chaFilter->setEnabled(false);
    EditDialog = new TfEditUdDoc(DATASET, dsTypes, this);
    BindEditDialog();
    resize(600, 400);
}

void TfUdDoc::prepareOpen()
{
    if (!dsTypes->isActive())
        dsTypes->open();
}

TfEditUdDocOrg::TfEditUdDocOrg(data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(QStringLiteral("fEditUdDocOrg"));
    setHeader(QStringLiteral("Организация"));
    setHelpTopic(QStringLiteral("sub.htm"));
    setDataSource(ds);
    edOrg = addEditor(QStringLiteral("Наименование"), new DbEdit, QStringLiteral("TEXTNAME"), QStringLiteral("edOrg"),
                      QStringLiteral("Наименование организации, выдающей документы"));
    edOrg->setMaxLength(252);
    AcceptOnEnter(edOrg);
    resize(420, 160);
}

TfUdDocOrg::TfUdDocOrg(QWidget* parent) : TfChildGrid(parent)
{
    setObjectName(QStringLiteral("fUdDocOrg"));
    setWindowTitle(QStringLiteral("Организации. Справочник"));
    setTitle(QStringLiteral("Организации, выдавшие документ субъекта"));
    setHelpTopic(QStringLiteral("Sub.htm"));
    declareStatements({
        QStringLiteral("select ID, TEXTNAME from UDDOC_ORG"),
        QStringLiteral("insert into UDDOC_ORG (TEXTNAME) values (:TEXTNAME)"),
        QStringLiteral("update UDDOC_ORG set TEXTNAME = :TEXTNAME where ID = :OLD_ID"),
        QStringLiteral("delete from UDDOC_ORG where ID = :OLD_ID"),
        QStringLiteral("select ID, TEXTNAME from UDDOC_ORG where ID = :ID"),
    }, QStringLiteral("GEN_UDDOC_ORG_ID"));
    DATASET->addField(data::FieldDef::data(QStringLiteral("ID"), QStringLiteral("Код")));
    DATASET->addField(data::FieldDef::data(QStringLiteral("TEXTNAME"), QStringLiteral("Наименование"), true));
    OrderClause = QStringLiteral(" order by uddoc_org.id");
    declareColumns({{QStringLiteral("TEXTNAME"), QStringLiteral("Наименование"), 403}});
    TextSearchHeader = QStringLiteral("Поиск по наименованию организации");
    TextSearchColumn = QStringLiteral("textname");
    FindDialog = new TfFindText(this);
    EditDialog = new TfEditUdDocOrg(DATASET, this);
    BindEditDialog();
    resize(460, 420);
}
