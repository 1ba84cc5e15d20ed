/*
 * The identity documents of one subject: a list filtered by the master subject id, its edit dialog
 * with a document type drop-down, and the register of issuing organisations. TfUdDoc owns a
 * read-only dataset of document types, which feeds both the grid's DOC_TYPE column and the
 * dialog's drop-down; prepareOpen opens it before the list. New rows get the master subject and a
 * valid state. Updates use their own statement, which never writes the owner.
 */
#include "subjects/uddoc.h"

#include "connection/dm.h"
#include "framework/dbedits.h"
#include "framework/find.h"
#include "subjects/checkcolumn.h"
#include "subjects/registers.h"

#include <QTableView>

TfEditUdDoc::TfEditUdDoc(data::Dataset* ds, data::Dataset* types, QWidget* parent) : TfDialog(parent)
{
    setObjectName(QStringLiteral("fEditUdDoc"));
    setHeader(QStringLiteral("Удостоверяющий документ"));
    setHelpTopic(QStringLiteral("sub_dlg.htm"));
    setDataSource(ds);
    // Writes UDDOC_TYPE_ID and shows the type's full name, taken from the types dataset that
    // TfUdDoc passes in.
    dxDBLookupEdit1 = addEditor(QStringLiteral("Вид документа"),
                                new DbLookupCombo(types, QStringLiteral("ID"), QStringLiteral("TEXTNAME")),
                                QStringLiteral("UDDOC_TYPE_ID"), QStringLiteral("dxDBLookupEdit1"),
                                QStringLiteral("Выберите вид удостоверяющего документа"));
    dxDBEdit1 = addEditor(QStringLiteral("Номер"), new DbEdit, QStringLiteral("NOMER"), QStringLiteral("dxDBEdit1"),
                          QStringLiteral("Номер документа"));
    dxDBEdit1->setMaxLength(50);
    dxDBDateEdit1 = addEditor(QStringLiteral("Дата выдачи"), new DbDateEdit, QStringLiteral("DATAV"),
                              QStringLiteral("dxDBDateEdit1"), QStringLiteral("Дата выдачи документа"));
    // The issuer is picked from the issuing organisations register and written to UDDOC_ORG_ID
    // through the uddoc_org_id key.
    edOrg = addLookup(QStringLiteral("Выдавшая организация"), QStringLiteral("edOrg"),
                      QStringLiteral("Организация, выдавшая документ"), Reg::UdDocOrg, QStringLiteral("uddoc_org"),
                      QStringLiteral("textname"), QStringLiteral("uddoc_org_id"));
    // IS_ANN marks a document that is no longer valid; new records start with 0 from onNewRecord.
    dxDBCheckEdit1 = addEditor(QString(), new DbCheckBox(QStringLiteral("Утратил силу")), QStringLiteral("IS_ANN"),
                               QStringLiteral("dxDBCheckEdit1"), QStringLiteral("Отметьте, если документ уже не действителен"));
    FocusNextOnEnter(dxDBLookupEdit1);
    FocusNextOnEnter(dxDBEdit1);
    FocusNextOnEnter(dxDBDateEdit1);
    FocusNextOnEnter(edOrg);
    LookupOnF3(edOrg);
    // Enter moves through the four fields above, and on the checkbox, the last one, it accepts.
    AcceptOnEnter(dxDBCheckEdit1);
    resize(400, 330);
}

using namespace Qt::StringLiterals;

namespace {
// A shared prefix joining the documents to their type and issuer through the where clause. A
// document whose type or issuer id has no matching row is therefore not listed. The trailing
// newline separates the prefix from the where clause that follows.
const QString kUdDocSelect = u"select UDDOC.ID, UDDOC.NOMER, UDDOC.DATAV, UDDOC.IS_ANN, UDDOC_TYPE.SHORTNAME, "
                             "UDDOC_ORG.TEXTNAME, UDDOC.UDDOC_TYPE_ID, UDDOC.UDDOC_ORG_ID, UDDOC.subject_id "
                             "FROM UDDOC, UDDOC_TYPE, UDDOC_ORG\n"_s;
} // namespace

const RegisterDef kUdDoc{
    .number = Reg::UdDoc,
    .objectName = u"fUdDoc"_s,
    .caption = u"Документы субъекта. Список"_s,
    .title = u"Удостоверяющие документы субъекта"_s,
    .help = u"Sub.htm"_s,
    .size = {600, 400},
    .table = u"UDDOC"_s,
    .select = kUdDocSelect + u"where UDDOC.subject_id = :MasterId and UDDOC_TYPE.ID = UDDOC.UDDOC_TYPE_ID AND "
                             "UDDOC_ORG.ID = UDDOC.UDDOC_ORG_ID"_s,
    .writes = {u"UDDOC_TYPE_ID"_s, u"UDDOC_ORG_ID"_s, u"DATAV"_s, u"NOMER"_s, u"IS_ANN"_s, u"SUBJECT_ID"_s},
    .refresh = QString(kUdDocSelect).replace(u'\n', u' ')
               + u"where UDDOC.ID = :ID and UDDOC_TYPE.ID = UDDOC.UDDOC_TYPE_ID AND UDDOC_ORG.ID = UDDOC.UDDOC_ORG_ID"_s,
    .fields = {{u"NOMER"_s, u"Номер"_s, Required}, {u"DATAV"_s, u"Дата выдачи"_s, Required},
               {u"IS_ANN"_s, u"Утратил силу"_s}, {u"TEXTNAME"_s, u"Выдавшая организация"_s},
               {u"UDDOC_TYPE_ID"_s, u"Вид документа"_s, Required},
               {u"UDDOC_ORG_ID"_s, u"Выдавшая организация"_s, Required}, {u"SUBJECT_ID"_s, u"Субъект"_s}},
    .columns = {{u"DOC_TYPE"_s, 140, Qt::AlignLeft | Qt::AlignVCenter, u"Вид документа"_s}, {u"NOMER"_s, 70},
                {u"DATAV"_s, 86, Qt::AlignCenter}, {u"TEXTNAME"_s, 163}, {u"IS_ANN"_s, 101, Qt::AlignCenter}},
    .inertSearch = true,
    // The dialog has a drop-down list of the document types: TfEditUdDoc.
};

TfUdDoc::TfUdDoc(QWidget* parent) : TfChildGrid(kUdDoc, parent)
{
    // The owner is written by the insert only: an update never moves a
    // document to another subject.
    data::DatasetSql sql = DATASET->sql();
    // The update's where clause holds the old ID and, after it, the condition
    // RegisterDef::unchangedCondition builds from the five written columns.
    sql.update = u"update UDDOC set UDDOC_TYPE_ID = :UDDOC_TYPE_ID, UDDOC_ORG_ID = :UDDOC_ORG_ID, DATAV = :DATAV, "
                 "NOMER = :NOMER, IS_ANN = :IS_ANN where ID = :OLD_ID"_s
                 + RegisterDef::unchangedCondition({u"UDDOC_TYPE_ID"_s, u"UDDOC_ORG_ID"_s, u"DATAV"_s, u"NOMER"_s,
                                                    u"IS_ANN"_s});
    DATASET->setSql(sql);

    // Document types, read only; attached to the database only when a data module exists, and
    // released when its connection closes.
    dsTypes = new data::Dataset(this);
    dsTypes->setObjectName(QStringLiteral("dsUdDocType"));
    if (TDM* dm = TDM::instance()) {
        dsTypes->setDatabase(&dm->DBConn(), &dm->IBViewTrans());
        connect(dm, &TDM::connectionClosing, dsTypes, &data::Dataset::release);
    }
    dsTypes->setSql({QStringLiteral("select ID, SHORTNAME, TEXTNAME from UDDOC_TYPE"), {}, {}, {}, {}});
    dsTypes->setReadOnly(true);
    using data::FieldDef;
    DATASET->addField(FieldDef::lookup(QStringLiteral("DOC_TYPE"), QStringLiteral("Вид документа"), dsTypes,
                                       QStringLiteral("UDDOC_TYPE_ID"), QStringLiteral("ID"), QStringLiteral("TEXTNAME")));
    // A new document belongs to the list's subject and starts valid.
    DATASET->onNewRecord = [this](data::Dataset& ds) {
        ds.setFieldValue(QStringLiteral("SUBJECT_ID"), MasterId);
        ds.setFieldValue(QStringLiteral("IS_ANN"), 0);
    };
    // Column 4 is IS_ANN in kUdDoc's column order.
    dxDBGrid1->setItemDelegateForColumn(4, new CheckColumnDelegate(dxDBGrid1));
    setEditDialog(new TfEditUdDoc(DATASET, dsTypes, this));
}

void TfUdDoc::prepareOpen()
{
    // The types are opened before the list so the DOC_TYPE column can resolve; an already open
    // dataset is left as it is.
    if (!dsTypes->isActive())
        dsTypes->open();
}

// A one-field register: organisation names searched by text through textname, and edited in a
// generated single-field dialog.
const RegisterDef kUdDocOrg{
    .number = Reg::UdDocOrg,
    .objectName = u"fUdDocOrg"_s,
    .caption = u"Организации. Справочник"_s,
    .title = u"Организации, выдавшие документ субъекта"_s,
    .help = u"Sub.htm"_s,
    .size = {460, 420},
    .table = u"UDDOC_ORG"_s,
    .select = u"select ID, TEXTNAME from UDDOC_ORG"_s,
    .writes = {u"TEXTNAME"_s},
    .refresh = u"select ID, TEXTNAME from UDDOC_ORG where ID = :ID"_s,
    .fields = {{u"TEXTNAME"_s, u"Наименование"_s, Required}},
    .columns = {{u"TEXTNAME"_s, 403}},
    .textSearch = {u"Поиск по наименованию организации"_s, u"textname"_s},
    .dialog = {u"fEditUdDocOrg"_s, u"Организация"_s, {420, 160},
               {editors::text(u"TEXTNAME"_s, u"edOrg"_s, u"Наименование организации, выдающей документы"_s, 252)},
               u"sub_dlg.htm"_s},
};
