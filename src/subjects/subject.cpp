/*
 * The subjects register: a grid over SUBJECT whose legal-form columns come from a read-only
 * SUB_OPF dataset, with an edit dialog and a search dialog. TfSubject owns that dataset and shares
 * it with the grid's lookup fields and the edit dialog's drop-down, and prepareOpen opens it
 * before the grid needs it. Searching runs doFilter, then TfFindSubject::Execute. Its accept
 * refuses a bad date, and subjectCondition then turns the four fields into the condition handed to
 * ApplyCondition. The edit dialog shows a saved subject's identity documents as text, and its
 * button opens the documents register for that subject. The grid also offers actions for the
 * subject's legal relations and for possible duplicates.
 */
#include "subjects/subject.h"

#include "address/registers.h"
#include "connection/dm.h"
#include "data/selectsql.h"
#include "framework/dbedits.h"
#include "framework/errors.h"
#include "framework/celllook.h"
#include "land/registers.h"
#include "subjects/duplicates.h"
#include "subjects/lookups.h"
#include "subjects/registers.h"
#include "subjects/searchdate.h"

#include <QDate>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace subjects {

QString subjectCondition(const QString& fam, const QString& im, const QString& rnn, const QString& date)
{
    // The date reaches this function already as dd.mm.yyyy text from SearchDateEdit::sqlDate, or
    // empty when the field was blank. The builder compares it with datarr as a date, while the
    // three text values are substring matches.
    data::ConditionBuilder c;
    c.containsIgnoringCase(QStringLiteral("fam_naim"), fam);
    c.containsIgnoringCase(QStringLiteral("IM"), im);
    c.contains(QStringLiteral("rnn"), rnn);
    c.equalsDate(QStringLiteral("datarr"), date);
    return c.text();
}

} // namespace subjects

// --- edit dialog ----------------------------------------------------------------------

TfEditSubject::TfEditSubject(data::Dataset* ds, data::Dataset* opf, QWidget* parent) : TfDialog(parent)
{
    setObjectName(QStringLiteral("fEditSubject"));
    setHeader(QStringLiteral("Субъект"));
    setHelpTopic(QStringLiteral("sub_dlg.htm"));
    setDataSource(ds);
    dxDBExtLookupEdit1 = addEditor(QStringLiteral("Организационно-правовая форма"),
                                   new DbLookupCombo(opf, QStringLiteral("ID"), QStringLiteral("TEXTNAME")),
                                   QStringLiteral("SUB_OPF_ID"), QStringLiteral("dxDBExtLookupEdit1"),
                                   QStringLiteral("Выберите ОПФ субъекта"));
    // The drop-down shows short and full names side by side, 95 and 300 pixels wide, in a 400 by
    // 300 popup, while the edit itself keeps TEXTNAME as its display field.
    dxDBExtLookupEdit1->showAsGrid({{QStringLiteral("SHORTNAME"), 95}, {QStringLiteral("TEXTNAME"), 300}}, QSize(400, 300));
    setPopupCaption(dxDBExtLookupEdit1, QStringLiteral("Выбор ОПФ субъекта"));
    dxDBEdit1 = addEditor(QStringLiteral("Наименование / Фамилия"), new DbEdit, QStringLiteral("FAM_NAIM"),
                          QStringLiteral("dxDBEdit1"), QStringLiteral("Наименование или фамилия субъекта"));
    dxDBEdit1->setMaxLength(100);
    dxDBEdit2 = addEditor(QStringLiteral("Имя"), new DbEdit, QStringLiteral("IM"), QStringLiteral("dxDBEdit2"),
                          QStringLiteral("Имя субъекта"));
    dxDBEdit2->setMaxLength(50);
    dxDBEdit3 = addEditor(QStringLiteral("Отчество"), new DbEdit, QStringLiteral("OTCH"), QStringLiteral("dxDBEdit3"),
                          QStringLiteral("Отчество субъекта"));
    dxDBEdit3->setMaxLength(50);
    // Twelve digits, the same count that the search field's maximum length and the grid's RNN
    // column width assume.
    dxDBMaskEdit1 = addEditor(QStringLiteral("РНН"), new DbMaskEdit(QStringLiteral("999999999999")),
                              QStringLiteral("RNN"), QStringLiteral("dxDBMaskEdit1"),
                              QStringLiteral("Регистрационный налоговый номер"));
    dxDBDateEdit1 = addEditor(QStringLiteral("Дата рождения / регистрации"), new DbDateEdit, QStringLiteral("DATARR"),
                              QStringLiteral("dxDBDateEdit1"), QStringLiteral("Дата рождения или регистрации субъекта"));
    // The address is picked from the address register and written to ADR_OBJECT_ID through the
    // adr_object_id key; its displayed text is full_name.
    edAddress = addLookup(QStringLiteral("Адрес"), QStringLiteral("edAddress"),
                          QStringLiteral("Юридический адрес субъекта (или адрес проживания)"), Reg::AdrSys,
                          QStringLiteral("adr_object"), QStringLiteral("full_name"), QStringLiteral("adr_object_id"));
    // Not bound to a dataset field: its text is set only by afterShow and by the button handler
    // below.
    edUdDoc = new ButtonEdit;
    addRow(QStringLiteral("Удостоверяющие документы"), edUdDoc, QStringLiteral("edUdDoc"),
           QStringLiteral("Документы, удостоверяющие личность (или регистрационные)"));
    edUdDoc->lineEdit()->setToolTip(edUdDoc->toolTip());
    // The button does nothing while the editor is disabled or the record has no positive ID, as
    // for a subject not yet saved. Otherwise it opens the documents register for this subject and
    // shows whatever text comes back, even an empty one.
    connect(edUdDoc, &ButtonEdit::buttonClicked, this, [this] {
        if (!edUdDoc->isEnabled() || !dsEditDlg)
            return;
        const int id = dsEditDlg->fieldValue(QStringLiteral("ID")).toInt();
        if (id <= 0)
            return;
        QString text;
        framework::guarded(this, [&] { GetValueByMaster(Reg::UdDoc, id, text); });
        edUdDoc->setText(text);
    });
    // Enter walks through these editors in this order. On the documents field, the last one, Enter
    // accepts the dialog instead.
    for (QWidget* w : std::initializer_list<QWidget*>{dxDBExtLookupEdit1, dxDBEdit1, dxDBEdit2, dxDBEdit3,
                                                      dxDBMaskEdit1, dxDBDateEdit1, edAddress})
        FocusNextOnEnter(w);
    LookupOnF3(edAddress);
    LookupOnF3(edUdDoc);
    AcceptOnEnter(edUdDoc);
    resize(420, 430);
}

void TfEditSubject::afterShow()
{
    // The address comes from the lookup of the address field; the documents
    // of a new subject are added after it is saved, by editing it again.
    const bool saved = !isNewRecord();
    // Documents need the subject's ID as their owner, so the field is usable only for a record
    // already saved.
    edUdDoc->setEnabled(saved);
    // The text is rebuilt on every show and starts empty. This way a new record never keeps the
    // documents text of the subject shown before it.
    QString docs;
    if (saved && dsEditDlg) {
        if (TDM* dm = TDM::instance())
            framework::guarded(this, [&] { docs = subjects::subjectDocumentsText(*dm, dsEditDlg->fieldValue(QStringLiteral("ID")).toInt()); });
    }
    edUdDoc->setText(docs);
}

bool TfEditSubject::checkValues(QString* error, QWidget** where)
{
    const QDate date = dsEditDlg->fieldValue(QStringLiteral("DATARR")).toDate();
    // Only a date strictly later than today is refused, so today itself passes. A null or
    // unreadable value gives an invalid QDate and is not rejected here.
    if (date.isValid() && date > QDate::currentDate()) {
        *where = dxDBDateEdit1;
        *error = QStringLiteral("Дата рождения / регистрации %1 ещё не наступила").arg(date.toString(QStringLiteral("dd.MM.yyyy")));
        return false;
    }
    return true;
}

// --- search dialog ----------------------------------------------------------------------

TfFindSubject::TfFindSubject(QWidget* parent) : TfFind(parent)
{
    setObjectName(QStringLiteral("fFindSubject"));
    // The base dialog's single value label is not used; the four labelled fields below replace it.
    valueLabel()->hide();
    // Each field is stacked under its own label, and the same hint serves as tooltip and status
    // tip. The editor is returned so the call can be assigned to a member.
    auto add = [this](QLineEdit* e, const QString& name, const QString& label, const QString& hint) {
        e->setObjectName(name);
        e->setToolTip(hint);
        e->setStatusTip(hint);
        auto* l = new QLabel(label);
        l->setBuddy(e);
        fieldsLayout()->addWidget(l);
        fieldsLayout()->addWidget(e);
        return e;
    };
    edFAM = add(new QLineEdit, QStringLiteral("edFAM"), QStringLiteral("Фамилия / Наименование"),
                QStringLiteral("Символы, содержащиеся в фамилии или наименовании субъекта"));
    edIM = add(new QLineEdit, QStringLiteral("edIM"), QStringLiteral("Имя"),
               QStringLiteral("Символы, содержащиеся в имени субъекта"));
    edRNN = add(new QLineEdit, QStringLiteral("edRNN"), QStringLiteral("РНН"),
                QStringLiteral("Символы, содержащиеся в РНН субъекта"));
    // A tax number has twelve digits, so longer input is cut off here.
    edRNN->setMaxLength(12);
    // Added through the same helper but assigned first, since the helper returns a plain QLineEdit
    // pointer.
    edDATA = new SearchDateEdit;
    add(edDATA, QStringLiteral("edDATA"), QStringLiteral("Дата рождения / регистрации"),
        QStringLiteral("Дата рождения или регистрации"));
    fieldsLayout()->addStretch(1);
    resize(362, 300);
}

void TfFindSubject::showEvent(QShowEvent* event)
{
    TfFind::showEvent(event);
    // Each time the dialog opens, focus goes to the surname with its text selected, so typing
    // replaces the previous search.
    edFAM->setFocus();
    edFAM->selectAll();
}

void TfFindSubject::accept()
{
    // With an impossible date the dialog stays open; checkSearchDate has already shown the error
    // and focused the field.
    if (subjects::checkSearchDate(this, edDATA))
        TfFind::accept();
}

bool TfFindSubject::Execute(QString& condition)
{
    // The header is set on every call, right before the modal run.
    setHeader(QStringLiteral("Поиск субъекта"));
    if (exec() != QDialog::Accepted)
        return false;
    QString date;
    // The result is not checked because accept has already refused invalid dates. A blank field
    // leaves date empty.
    edDATA->sqlDate(&date);
    condition = subjects::subjectCondition(edFAM->text(), edIM->text(), edRNN->text(), date);
    return true;
}

// --- register ------------------------------------------------------------------------------

using namespace Qt::StringLiterals;

// Column order matters to the constructor: OPF is column 0 and FAM_NAIM column 1, which gets the
// bold delegate. The RNN column's 91 pixels is widened there if twelve digits need more room.
const RegisterDef kSubject{
    .number = Reg::Subject,
    .objectName = u"fSubject"_s,
    .caption = u"Субъекты. Справочник"_s,
    .title = u"Субъекты"_s,
    .help = u"Sub.htm"_s,
    .size = {620, 450},
    .table = u"SUBJECT"_s,
    .select = u"select ID, FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID from SUBJECT"_s,
    .writes = {u"FAM_NAIM"_s, u"IM"_s, u"OTCH"_s, u"DATARR"_s, u"RNN"_s, u"SUB_OPF_ID"_s, u"ADR_OBJECT_ID"_s},
    .refresh = u"select ID, FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID from SUBJECT where ID = :ID"_s,
    .fields = {{u"FAM_NAIM"_s, u"Фамилия / Наименование"_s, Required}, {u"IM"_s, u"Имя"_s},
               {u"OTCH"_s, u"Отчество"_s}, {u"DATARR"_s, u"Дата рожд./рег."_s, Required}, {u"RNN"_s, u"РНН"_s, Required},
               {u"SUB_OPF_ID"_s, u"Организационно-правовая форма"_s, Required},
               {u"ADR_OBJECT_ID"_s, u"Адрес"_s, Required}},
    .columns = {{u"OPF"_s, 50, Qt::AlignLeft | Qt::AlignVCenter, u"ОПФ"_s}, {u"FAM_NAIM"_s, 161}, {u"IM"_s, 82}, {u"OTCH"_s, 76},
                {u"DATARR"_s, 110, Qt::AlignCenter}, {u"RNN"_s, 91}},
    .opens = Opening::Recent,
    // The dialog has a drop-down grid of the legal forms: TfEditSubject.
};

TfSubject::TfSubject(QWidget* parent) : TfChildGrid(kSubject, parent)
{
    // A read-only list of legal forms. It is attached to the database only when a data module
    // exists, and it releases itself when the connection closes.
    dsOPF = new data::Dataset(this);
    dsOPF->setObjectName(QStringLiteral("dsOPF"));
    if (TDM* dm = TDM::instance()) {
        dsOPF->setDatabase(&dm->DBConn(), &dm->IBViewTrans());
        connect(dm, &TDM::connectionClosing, dsOPF, &data::Dataset::release);
    }
    // Only the select is given; the four empty parts leave this dataset with no insert, update,
    // delete or refresh statements.
    dsOPF->setSql({QStringLiteral("select ID, SHORTNAME, TEXTNAME, FIZ, GOS from SUB_OPF"), {}, {}, {}, {}});
    dsOPF->setReadOnly(true);
    dsOPF->addField(data::FieldDef::data(QStringLiteral("SHORTNAME"), QStringLiteral("Кр. наименование")));
    dsOPF->addField(data::FieldDef::data(QStringLiteral("TEXTNAME"), QStringLiteral("Наименование")));
    using data::FieldDef;
    // Two calculated columns map SUB_OPF_ID through dsOPF's ID: OPF to the short name and OPF_FULL
    // to the full name.
    DATASET->addField(FieldDef::lookup(QStringLiteral("OPF"), QStringLiteral("ОПФ"), dsOPF, QStringLiteral("SUB_OPF_ID"),
                                       QStringLiteral("ID"), QStringLiteral("SHORTNAME")));
    DATASET->addField(FieldDef::lookup(QStringLiteral("OPF_FULL"), QStringLiteral("Организационно-правовая форма"), dsOPF,
                                       QStringLiteral("SUB_OPF_ID"), QStringLiteral("ID"), QStringLiteral("TEXTNAME")));
    // First name and patronymic are kept as empty strings, never as null.
    DATASET->beforePost = [](data::Dataset& ds) {
        // Runs before every post, so an untouched IM or OTCH is written as an empty string.
        for (const QString& f : {QStringLiteral("IM"), QStringLiteral("OTCH")})
            if (ds.fieldValue(f).isNull())
                ds.setFieldValue(f, QString(QLatin1String("")));
    };
    // Column 1 is FAM_NAIM, given that kSubject lists OPF first.
    dxDBGrid1->setItemDelegateForColumn(1, new CellLookDelegate(CellLook{.bold = true}, dxDBGrid1));
    // A РНН has twelve digits: its column shows them all, in the list and when it picks a subject.
    for (int c = 0; c < int(model->columns().size()); ++c)
        if (model->columns()[size_t(c)].field == QLatin1String("RNN"))
            dxDBGrid1->setColumnWidth(c, std::max(dxDBGrid1->columnWidth(c),
                                                  dxDBGrid1->fontMetrics().horizontalAdvance(QString(12, u'0')) + 20));

    chaDetailPO = new QAction(QStringLiteral("Правоотношения"), this);
    chaDetailPO->setObjectName(QStringLiteral("chaDetailPO"));
    chaDetailPO->setToolTip(QStringLiteral("Список правоотношений данного субъекта"));
    chaDetailPO->setStatusTip(chaDetailPO->toolTip());
    chaDetailPO->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // For id 42 the filter text is " and subject_id = 42". With no current row, or an id of 0,
    // nothing opens.
    connect(chaDetailPO, &QAction::triggered, this, [this] {
        const int id = currentId();
        if (id > 0)
            OpenFiltered(Reg::PO, QStringLiteral(" and subject_id = ") + QString::number(id));
    });
    chaDuplicates = new QAction(QStringLiteral("Возможные дубликаты"), this);
    chaDuplicates->setObjectName(QStringLiteral("chaDuplicates"));
    chaDuplicates->setToolTip(QStringLiteral("Субъекты с одинаковым РНН или с одинаковыми ФИО и датой"));
    chaDuplicates->setStatusTip(chaDuplicates->toolTip());
    // Errors raised while loading or showing the duplicates stay inside framework::guarded and do
    // not escape the slot.
    connect(chaDuplicates, &QAction::triggered, this, [this] { framework::guarded(this, [&] { showDuplicates(); }); });
    // The same two actions go into both the child menu and the grid's context menu, each after a
    // separator.
    childMenu()->addSeparator();
    childMenu()->addAction(chaDetailPO);
    childMenu()->addAction(chaDuplicates);
    contextMenu()->addSeparator();
    contextMenu()->addAction(chaDetailPO);
    contextMenu()->addAction(chaDuplicates);

    // The edit dialog edits the grid's own dataset and fills its legal-form drop-down from dsOPF.
    setEditDialog(new TfEditSubject(DATASET, dsOPF, this));
    setFindDialog(new TfFindSubject(this));

    // Wide enough at its first size for every column, "РНН" the last, with
    // room for the vertical scroll bar: no horizontal one.
    int columns = 0;
    for (int c = 0; c < model->columnCount(); ++c)
        columns += dxDBGrid1->columnWidth(c);
    // For example, six columns totalling 570 pixels, plus a 30-pixel header, a 17-pixel scroll
    // bar, two 1-pixel frames and 24 pixels of margin, need 643 pixels. That is wider than the 620
    // given in kSubject, so the window grows.
    const int need = columns + dxDBGrid1->verticalHeader()->sizeHint().width()
                     + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * dxDBGrid1->frameWidth() + 24;
    // The window only ever grows here, never shrinks.
    if (width() < need)
        resize(need, height());
}

void TfSubject::prepareOpen()
{
    // The legal forms are opened before the grid so its OPF columns can resolve; an already open
    // dataset is left as it is.
    if (!dsOPF->isActive())
        dsOPF->open();
}

void TfSubject::doFilter()
{
    // The cast relies on the find dialog set in the constructor being a TfFindSubject.
    auto* dialog = static_cast<TfFindSubject*>(findDialog());
    QString condition;
    // On cancel the grid keeps the condition it already has.
    if (dialog->Execute(condition))
        ApplyCondition(condition);
}

void TfSubject::updateActions()
{
    TfChildGrid::updateActions();
    // chaDetailPO starts as nullptr and is created later in the constructor, so a call made before
    // then skips it.
    if (chaDetailPO)
        chaDetailPO->setEnabled(currentId() > 0);
}

void TfSubject::showDuplicates()
{
    TfDuplicates dlg(this);
    dlg.load();
    // Cancel, or a choice without a positive id, leaves the grid where it is.
    if (dlg.exec() != QDialog::Accepted || dlg.chosenId() <= 0)
        return;
    OpenById(dlg.chosenId());
}
