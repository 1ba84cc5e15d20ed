#include "subjects/docs.h"

#include "data/selectsql.h"
#include "framework/dbedits.h"
#include "framework/errors.h"
#include "land/registers.h"
#include "subjects/searchdate.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace subjects {

// The title-documents set; its holdings condition matches a document used either as doc_ust_id or
// as doc_ann_id, and an issuer's district may stay empty.
const DocSet kTitleDocs{
    .table = QStringLiteral("doc_ust"), .key = QStringLiteral("Ust"),
    .docRegister = Reg::PrUstDoc, .orgRegister = Reg::PrUstOrg, .typeRegister = Reg::PrUstType,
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

// The certifying-documents set; its holdings condition matches doc_ud_id only, the issuer's
// district is required, and its date editor is named "edDataV", so TfEditDoc finds that editor by
// its declared name.
const DocSet kCertifyingDocs{
    .table = QStringLiteral("doc_ud"), .key = QStringLiteral("Ud"),
    .docRegister = Reg::PrUdDoc, .orgRegister = Reg::PrUdOrg, .typeRegister = Reg::PrUdType,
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

// The number is matched as a substring ignoring case and the date by equality; ConditionBuilder
// drops a part whose value is empty, so the result can be empty.
QString documentCondition(const QString& nomer, const QString& date)
{
    data::ConditionBuilder c;
    c.containsIgnoringCase(QStringLiteral("nomer"), nomer);
    c.equalsDate(QStringLiteral("datav"), date);
    return c.text();
}

} // namespace subjects

namespace {

// The dialog's page beside the list's: "Ust_doc.htm" → "ust_doc_dlg.htm".
// Its own name, not the list's in another case: the two pages must stay
// apart on a disk that ignores case.
QString dialogHelp(const QString& help)
{
    QString page = help.toLower();
    // Worked example: "Ust_doc.htm" lowers to "ust_doc.htm", the last dot is at index 7, and
    // inserting there gives "ust_doc_dlg.htm".
    page.insert(page.lastIndexOf(QLatin1Char('.')), QStringLiteral("_dlg"));
    return page;
}

using namespace Qt::StringLiterals;
using namespace editors;

// The documents register of a set; its dialog is TfEditDoc.
RegisterDef docDef(const subjects::DocSet& set)
{
    // t, the table name as given, goes into the SQL text; T, its upper-case form, names the
    // written and declared fields, e.g. "DOC_UST_TYPE_ID".
    const QString t = set.table, T = set.table.toUpper();
    // For doc_ust this joins doc_ust_type and doc_ust_org through the document's two foreign keys,
    // exposing the type's shortname as doc_type and the issuer's textname as doc_org. The refresh
    // below is this statement on one line, narrowed to the row :ID.
    const QString head = u"select %1.id, %1.datav, %1.nomer, %1.%1_type_id, %1.%1_org_id, "
                         "%1_type.shortname as doc_type, %1_org.textname as doc_org from %1, %1_type, %1_org\n"
                         "where %1_type.id = %1.%1_type_id and %1_org.id = %1.%1_org_id"_s.arg(t);
    // The dialog editors are type, number, date and issuer in that order; TfEditDoc takes the date
    // editor's name from the third entry, so reordering this list breaks that lookup.
    return RegisterDef{
        .number = set.docRegister,
        .objectName = u"fPr%1Doc"_s.arg(set.key),
        .caption = set.docCaption,
        .title = set.docTitle,
        .help = set.help,
        .size = {700, 450},
        .hint = u"Последние введенные документы"_s,
        .table = t,
        .select = head,
        .writes = {u"DATAV"_s, u"NOMER"_s, T + u"_TYPE_ID"_s, T + u"_ORG_ID"_s},
        .refresh = QString(head).replace(u'\n', u' ') + u" and %1.id = :ID"_s.arg(t),
        .fields = {{u"DATAV"_s, u"Дата выдачи"_s, Required}, {u"NOMER"_s, u"Номер"_s, Required},
                   {u"DOC_TYPE"_s, u"Вид документа"_s}, {u"DOC_ORG"_s, u"Выдавшая организация"_s},
                   {T + u"_TYPE_ID"_s, u"Вид документа"_s, Required},
                   {T + u"_ORG_ID"_s, u"Выдавшая организация"_s, Required}},
        .columns = {{u"DOC_TYPE"_s, set.wType}, {u"NOMER"_s, set.wNomer, set.nomerAlign},
                    {u"DATAV"_s, set.wDatav, Qt::AlignCenter}, {u"DOC_ORG"_s, set.wOrg}},
        .opens = Opening::Recent,
        .dialog = {u"fEditPr%1Doc"_s.arg(set.key), u"Документ"_s, {420, 280},
                   {lookup(T + u"_TYPE_ID"_s, set.typeRegister, t + u"_type"_s, u"textname"_s, u"edDocType"_s,
                           set.typeHint),
                    text(u"NOMER"_s, u"edNomer"_s, u"Номер документа"_s, 50),
                    date(u"DATAV"_s, set.dateControl, u"Дата выдачи документа"_s),
                    [&] {
                        // The issuer editor is built inside a lambda so its label can be replaced
                        // while the brace list is still being written.
                        EditorSpec org = lookup(T + u"_ORG_ID"_s, set.orgRegister, t + u"_org"_s, u"textname"_s,
                                                u"edOrg"_s, u"Выберите организацию, выдавшую данный документ"_s);
                        org.label = u"Организация, выдавшая документ"_s;
                        return org;
                    }()},
                   dialogHelp(set.help)},
    };
}

// Issuers live in the upper-cased table plus "_ORG", e.g. DOC_UD_ORG, joined to CAD_RAION for the
// district's name RAION. The district column is required only when the set says so. Unlike the
// other two registers, this one opens by key and searches by textname.
RegisterDef orgDef(const subjects::DocSet& set)
{
    const QString o = set.table.toUpper() + u"_ORG"_s;
    const QString head = u"select %1.ID, %1.TEXTNAME, %1.CAD_RAION_ID, cad_raion.textname as raion "
                         "from %1, CAD_RAION\nwhere cad_raion.id = %1.cad_raion_id"_s.arg(o);
    // text() takes no label, so the label of the name editor is set afterwards.
    EditorSpec name = text(u"TEXTNAME"_s, set.orgControl, u"Наименование организации"_s, 182);
    name.label = u"Наименование"_s;
    return RegisterDef{
        .number = set.orgRegister,
        .objectName = u"fPr%1Org"_s.arg(set.key),
        .caption = set.orgCaption,
        .title = set.orgTitle,
        .help = set.help,
        .size = {500, 420},
        .table = o,
        .select = head,
        .writes = {u"TEXTNAME"_s, u"CAD_RAION_ID"_s},
        .refresh = QString(head).replace(u'\n', u' ') + u" and %1.ID = :ID"_s.arg(o),
        .fields = {{u"TEXTNAME"_s, set.orgLabel, Required}, {u"CAD_RAION_ID"_s, u"Район"_s, set.orgDistrictRequired},
                   {u"RAION"_s, u"Район"_s}},
        .columns = {{u"TEXTNAME"_s, set.wOrgName}, {u"RAION"_s, set.wOrgRaion}},
        .opens = Opening::OneByKey,
        .textSearch = {u"Поиск по наименованию организации"_s, o + u".textname"_s},
        .dialog = {u"fEditPr%1Org"_s.arg(set.key), u"Организация"_s, {420, 200},
                   {name, lookup(u"CAD_RAION_ID"_s, Reg::CadRaion, u"cad_raion"_s, u"textname"_s, u"edRaion"_s,
                                 u"Район, где находится организация"_s)},
                   dialogHelp(set.help)},
    };
}

// A type has a short and a full name, both required; the grid shows the full name first. The
// select and refresh list the same three columns in different orders.
RegisterDef typeDef(const subjects::DocSet& set)
{
    const QString y = set.table.toUpper() + u"_TYPE"_s;
    return RegisterDef{
        .number = set.typeRegister,
        .objectName = u"fPr%1Type"_s.arg(set.key),
        .caption = u"Вид документа. Справочник"_s,
        .title = set.typeTitle,
        .help = set.help,
        .size = {540, 400},
        .table = y,
        .select = u"select ID, SHORTNAME, TEXTNAME from %1"_s.arg(y),
        .writes = {u"SHORTNAME"_s, u"TEXTNAME"_s},
        .refresh = u"select ID, TEXTNAME, SHORTNAME from %1 where ID = :ID"_s.arg(y),
        .fields = {{u"SHORTNAME"_s, u"Краткое наименование"_s, Required}, {u"TEXTNAME"_s, u"Наименование"_s, Required}},
        .columns = {{u"TEXTNAME"_s, set.wTypeName}, {u"SHORTNAME"_s, set.wTypeShort}},
        .inertSearch = true, // the types book has no search
        .dialog = {u"fEditPr%1Type"_s.arg(set.key), u"Вид документа"_s, {420, 200},
                   {text(u"TEXTNAME"_s, u"dxDBEdit1"_s, u"Полное наименование вида документа"_s, 252),
                    text(u"SHORTNAME"_s, u"dxDBEdit2"_s, u"Сокращенное наименование вида документа"_s, 50)},
                   dialogHelp(set.help)},
    };
}

// The register without its dialog (the window makes a dialog of its own).
RegisterDef withoutDialog(RegisterDef def)
{
    // TfDocList gets this copy so its grid makes no dialog of its own; it installs a TfEditDoc
    // built from the full definition instead.
    def.dialog = {};
    return def;
}

} // namespace

// These are initialised when the program starts, in the order they are defined in this file, so
// both DocSets above already hold their values when docDef, orgDef and typeDef read them.
const RegisterDef kPrUstDoc = docDef(subjects::kTitleDocs);
const RegisterDef kPrUdDoc = docDef(subjects::kCertifyingDocs);
const RegisterDef kPrUstOrg = orgDef(subjects::kTitleDocs);
const RegisterDef kPrUdOrg = orgDef(subjects::kCertifyingDocs);
const RegisterDef kPrUstType = typeDef(subjects::kTitleDocs);
const RegisterDef kPrUdType = typeDef(subjects::kCertifyingDocs);

// --- document search --------------------------------------------------------------------

TfFindDoc::TfFindDoc(QWidget* parent) : TfFind(parent)
{
    setObjectName(QStringLiteral("fFindDoc"));
    // The base dialog's single value label is hidden; the number and the date replace it.
    valueLabel()->hide();
    edNom = new QLineEdit;
    edNom->setObjectName(QStringLiteral("edNom"));
    edNom->setToolTip(QStringLiteral("Символы, содержащиеся в номере документа"));
    edDate = new SearchDateEdit;
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setToolTip(QStringLiteral("Дата выдачи документа"));
    // The static_cast gives both editors one type for the pair list; the status tip repeats the
    // tooltip, and each label is made the buddy of its editor.
    for (auto [label, e] : {std::pair{QStringLiteral("Номер"), static_cast<QLineEdit*>(edNom)},
                            std::pair{QStringLiteral("Дата выдачи"), static_cast<QLineEdit*>(edDate)}}) {
        e->setStatusTip(e->toolTip());
        auto* l = new QLabel(label);
        l->setBuddy(e);
        fieldsLayout()->addWidget(l);
        fieldsLayout()->addWidget(e);
    }
    // The stretch keeps the two rows at the top when the dialog grows.
    fieldsLayout()->addStretch(1);
    resize(362, 210);
}

void TfFindDoc::showEvent(QShowEvent* event)
{
    TfFind::showEvent(event);
    // The focus is set after the base show so that it stays in the number field; its text is
    // selected so the next number typed replaces the previous one.
    edNom->setFocus();
    edNom->selectAll();
}

void TfFindDoc::accept()
{
    // When checkSearchDate rejects the date, the dialog stays open.
    if (subjects::checkSearchDate(this, edDate))
        TfFind::accept();
}

bool TfFindDoc::Execute(const QString& header, QString& nomer, QString& date)
{
    setHeader(header);
    // Cancelling leaves nomer and date untouched.
    if (exec() != QDialog::Accepted)
        return false;
    nomer = edNom->text();
    // sqlDate writes the date into the out parameter.
    edDate->sqlDate(&date);
    return true;
}

// --- documents --------------------------------------------------------------------------------

// --- documents --------------------------------------------------------------------------------

TfEditDoc::TfEditDoc(const RegisterDef& def, data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setDataSource(ds);
    // declare() creates the editors from def.dialog, so they can only be found by name after this
    // call.
    declare(def);
    edDocType = findChild<ButtonEdit*>(u"edDocType"_s);
    edNomer = findChild<DbEdit*>(u"edNomer"_s);
    // The date editor's name varies with the set ("edDate" / "edDataV"), so it is read from the
    // third declared editor rather than written here.
    edDate = findChild<DbDateEdit*>(def.dialog.editors[2].objectName);
    edOrg = findChild<ButtonEdit*>(u"edOrg"_s);
}

// DOC_ORG and DOC_TYPE are the joined columns of the current row, not fields of the document
// table, so the lookup editors would show nothing of their own until something is chosen.
void TfEditDoc::afterShow()
{
    // The list's own texts: the type's short name until a type is chosen.
    edOrg->setText(dsEditDlg->fieldValue(u"DOC_ORG"_s).toString());
    edDocType->setText(dsEditDlg->fieldValue(u"DOC_TYPE"_s).toString());
}

// set_ is kept by reference, so the DocSet must outlive the window; both sets passed by TfPrUstDoc
// and TfPrUdDoc are defined at namespace scope.
TfDocList::TfDocList(const subjects::DocSet& set, const RegisterDef& def, QWidget* parent)
    : TfChildGrid(withoutDialog(def), parent), set_(set)
{
    chaDetailPO = new QAction(u"Правоотношения"_s, this);
    chaDetailPO->setObjectName(u"chaDetailPO"_s);
    chaDetailPO->setToolTip(set.holdingsHint);
    chaDetailPO->setStatusTip(set.holdingsHint);
    chaDetailPO->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(chaDetailPO, &QAction::triggered, this, [this] {
        // An id of 0 or less means there is no current document, and the action does nothing. The
        // id fills every %1 in the condition; for the title set, id 42 gives " and (doc_ust_id =
        // 42 or doc_ann_id = 42)", which is appended to the PO register's own where clause.
        const int id = currentId();
        if (id > 0)
            framework::guarded(this, [&] { OpenFiltered(Reg::PO, set_.holdingsCondition.arg(id)); });
    });
    childMenu()->addSeparator();
    childMenu()->addAction(chaDetailPO);
    contextMenu()->addSeparator();
    contextMenu()->addAction(chaDetailPO);

    // Both dialogs are children of the list; the edit dialog works on the list's DATASET.
    setFindDialog(new TfFindDoc(this));
    setEditDialog(new TfEditDoc(def, DATASET, this));
    // Called again so that the new action starts enabled or disabled to match the current row.
    updateActions();
}

void TfDocList::doFilter()
{
    QString nomer, date;
    // The cast relies on the find dialog set in the constructor. On cancel the current filter
    // stays as it was.
    if (!static_cast<TfFindDoc*>(findDialog())->Execute(u"Поиск документа"_s, nomer, date))
        return;
    ApplyCondition(subjects::documentCondition(nomer, date));
}

void TfDocList::updateActions()
{
    TfChildGrid::updateActions();
    // The null check covers calls made before the action exists.
    if (chaDetailPO)
        chaDetailPO->setEnabled(currentId() > 0);
}
