#include "subjects/subject.h"

#include "connection/dm.h"
#include "data/selectsql.h"
#include "framework/dbedits.h"
#include "framework/errors.h"
#include "land/celllook.h"
#include "subjects/duplicates.h"
#include "subjects/searchdate.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace subjects {

QString subjectCondition(const QString& fam, const QString& im, const QString& rnn, const QString& date)
{
    data::ConditionBuilder c(false);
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
    setHelpTopic(QStringLiteral("sub.htm"));
    setDataSource(ds);
    dxDBExtLookupEdit1 = addEditor(QStringLiteral("Организационно-правовая форма"),
                                   new DbLookupCombo(opf, QStringLiteral("ID"), QStringLiteral("TEXTNAME")),
                                   QStringLiteral("SUB_OPF_ID"), QStringLiteral("dxDBExtLookupEdit1"),
                                   QStringLiteral("Выберите ОПФ субъекта"));
    dxDBExtLookupEdit1->view()->setWindowTitle(QStringLiteral("Выбор ОПФ субъекта"));
    dxDBExtLookupEdit1->view()->setMinimumWidth(400);
    dxDBEdit1 = addEditor(QStringLiteral("Наименование / Фамилия"), new DbEdit, QStringLiteral("FAM_NAIM"),
                          QStringLiteral("dxDBEdit1"), QStringLiteral("Наименование или фамилия субъекта"));
    dxDBEdit1->setMaxLength(100);
    dxDBEdit2 = addEditor(QStringLiteral("Имя"), new DbEdit, QStringLiteral("IM"), QStringLiteral("dxDBEdit2"),
                          QStringLiteral("Имя субъекта"));
    dxDBEdit2->setMaxLength(50);
    dxDBEdit3 = addEditor(QStringLiteral("Отчество"), new DbEdit, QStringLiteral("OTCH"), QStringLiteral("dxDBEdit3"),
                          QStringLiteral("Отчество субъекта"));
    dxDBEdit3->setMaxLength(50);
    dxDBMaskEdit1 = addEditor(QStringLiteral("РНН"), new DbMaskEdit(QStringLiteral("999999999999")),
                              QStringLiteral("RNN"), QStringLiteral("dxDBMaskEdit1"),
                              QStringLiteral("Регистрационный налоговый номер"));
    dxDBDateEdit1 = addEditor(QStringLiteral("Дата рождения / регистрации"), new DbDateEdit, QStringLiteral("DATARR"),
                              QStringLiteral("dxDBDateEdit1"), QStringLiteral("Дата рождения или регистрации субъекта"));
    edAddress = addLookup(QStringLiteral("Адрес"), QStringLiteral("edAddress"),
                          QStringLiteral("Юридический адрес субъекта (или адрес проживания)"), 13,
                          QStringLiteral("adr_object"), QStringLiteral("full_name"), QStringLiteral("adr_object_id"));
    edUdDoc = new ButtonEdit;
    addRow(QStringLiteral("Удостоверяющие документы"), edUdDoc, QStringLiteral("edUdDoc"),
           QStringLiteral("Документы, удостоверяющие личность (или регистрационные)"));
    edUdDoc->lineEdit()->setToolTip(edUdDoc->toolTip());
    connect(edUdDoc, &ButtonEdit::buttonClicked, this, [this] {
        if (!edUdDoc->isEnabled() || !dsEditDlg)
            return;
        const int id = dsEditDlg->fieldValue(QStringLiteral("ID")).toInt();
        if (id <= 0)
            return;
        QString text;
        framework::guarded(this, [&] { GetValueByMaster(11, id, text); });
        edUdDoc->setText(text);
    });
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
    edUdDoc->setEnabled(saved);
    QString docs;
    if (saved && dsEditDlg) {
        if (TDM* dm = TDM::instance())
            framework::guarded(this, [&] { docs = dm->SubjectDocumentsText(dsEditDlg->fieldValue(QStringLiteral("ID")).toInt()); });
    }
    edUdDoc->setText(docs);
}

// --- search dialog ----------------------------------------------------------------------

TfFindSubject::TfFindSubject(QWidget* parent) : TfFind(parent)
{
    setObjectName(QStringLiteral("fFindSubject"));
    valueLabel()->hide();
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
    edRNN->setMaxLength(12);
    edDATA = new SearchDateEdit;
    add(edDATA, QStringLiteral("edDATA"), QStringLiteral("Дата рождения / регистрации"),
        QStringLiteral("Дата рождения или регистрации"));
    fieldsLayout()->addStretch(1);
    resize(362, 300);
}

void TfFindSubject::showEvent(QShowEvent* event)
{
    TfFind::showEvent(event);
    edFAM->setFocus();
    edFAM->selectAll();
}

void TfFindSubject::accept()
{
    if (subjects::checkSearchDate(this, edDATA))
        TfFind::accept();
}

bool TfFindSubject::Execute(QString& condition)
{
    setHeader(QStringLiteral("Поиск субъекта"));
    if (exec() != QDialog::Accepted)
        return false;
    QString date;
    edDATA->sqlDate(&date);
    condition = subjects::subjectCondition(edFAM->text(), edIM->text(), edRNN->text(), date);
    return true;
}

// --- register ------------------------------------------------------------------------------

TfSubject::TfSubject(QWidget* parent) : TfChildGrid(parent)
{
    setObjectName(QStringLiteral("fSubject"));
    setWindowTitle(QStringLiteral("Субъекты. Справочник"));
    setTitle(QStringLiteral("Субъекты"));
    setHelpTopic(QStringLiteral("Sub.htm"));

    dsOPF = new data::Dataset(this);
    dsOPF->setObjectName(QStringLiteral("dsOPF"));
    if (TDM* dm = TDM::instance()) {
        dsOPF->setDatabase(&dm->DBConn(), &dm->IBViewTrans());
        connect(dm, &TDM::connectionClosing, dsOPF, &data::Dataset::release);
    }
    dsOPF->setSql({QStringLiteral("select ID, SHORTNAME, TEXTNAME, FIZ, GOS from SUB_OPF"), {}, {}, {}, {}});
    dsOPF->setReadOnly(true);

    const QString cols = QStringLiteral("FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID");
    declareStatements({
        QStringLiteral("select ID, %1 from SUBJECT").arg(cols),
        QStringLiteral("insert into SUBJECT (%1) values (:FAM_NAIM, :IM, :OTCH, :DATARR, :RNN, :SUB_OPF_ID, :ADR_OBJECT_ID)").arg(cols),
        QStringLiteral("update SUBJECT set FAM_NAIM = :FAM_NAIM, IM = :IM, OTCH = :OTCH, DATARR = :DATARR, RNN = :RNN, "
                       "SUB_OPF_ID = :SUB_OPF_ID, ADR_OBJECT_ID = :ADR_OBJECT_ID where ID = :OLD_ID"),
        QStringLiteral("delete from SUBJECT where ID = :OLD_ID"),
        QStringLiteral("select ID, %1 from SUBJECT where ID = :ID").arg(cols),
    }, QStringLiteral("GEN_SUBJECT_ID"));
    using data::FieldDef;
    DATASET->addField(FieldDef::data(QStringLiteral("ID"), QStringLiteral("Код")));
    DATASET->addField(FieldDef::data(QStringLiteral("FAM_NAIM"), QStringLiteral("Фамилия / Наименование"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("IM"), QStringLiteral("Имя")));
    DATASET->addField(FieldDef::data(QStringLiteral("OTCH"), QStringLiteral("Отчество")));
    DATASET->addField(FieldDef::data(QStringLiteral("DATARR"), QStringLiteral("Дата рожд./рег."), true));
    DATASET->addField(FieldDef::data(QStringLiteral("RNN"), QStringLiteral("РНН"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("SUB_OPF_ID"), QStringLiteral("Организационно-правовая форма"), true));
    DATASET->addField(FieldDef::data(QStringLiteral("ADR_OBJECT_ID"), QStringLiteral("Адрес"), true));
    DATASET->addField(FieldDef::lookup(QStringLiteral("OPF"), QStringLiteral("ОПФ"), dsOPF, QStringLiteral("SUB_OPF_ID"),
                                       QStringLiteral("ID"), QStringLiteral("SHORTNAME")));
    DATASET->addField(FieldDef::lookup(QStringLiteral("OPF_FULL"), QStringLiteral("Организационно-правовая форма"), dsOPF,
                                       QStringLiteral("SUB_OPF_ID"), QStringLiteral("ID"), QStringLiteral("TEXTNAME")));
    // First name and patronymic are kept as empty strings, never as null.
    DATASET->beforePost = [](data::Dataset& ds) {
        for (const QString& f : {QStringLiteral("IM"), QStringLiteral("OTCH")})
            if (ds.fieldValue(f).isNull())
                ds.setFieldValue(f, QString(QLatin1String("")));
    };
    RecentCondition = QStringLiteral(" where id > gen_id(gen_subject_id, 0) - 12");
    IdCondition = QStringLiteral(" where id = ");
    OrderClause = QStringLiteral(" order by subject.id");
    declareColumns({
        {QStringLiteral("OPF"), QStringLiteral("ОПФ"), 50},
        {QStringLiteral("FAM_NAIM"), QStringLiteral("Фамилия / Наименование"), 161},
        {QStringLiteral("IM"), QStringLiteral("Имя"), 82},
        {QStringLiteral("OTCH"), QStringLiteral("Отчество"), 76},
        {QStringLiteral("DATARR"), QStringLiteral("Дата рожд./рег."), 110, Qt::AlignCenter},
        {QStringLiteral("RNN"), QStringLiteral("РНН"), 91},
    });
    dxDBGrid1->setItemDelegateForColumn(1, new CellLookDelegate(CellLook{.bold = true}, dxDBGrid1));

    chaDetailPO = new QAction(QStringLiteral("Правоотношения"), this);
    chaDetailPO->setObjectName(QStringLiteral("chaDetailPO"));
    chaDetailPO->setToolTip(QStringLiteral("Список правоотношений данного субъекта"));
    chaDetailPO->setStatusTip(chaDetailPO->toolTip());
    chaDetailPO->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(chaDetailPO, &QAction::triggered, this, [this] {
        const int id = currentId();
        if (id > 0)
            OpenFiltered(4, QStringLiteral(" and subject_id = ") + QString::number(id));
    });
    chaDuplicates = new QAction(QStringLiteral("Возможные дубликаты"), this);
    chaDuplicates->setObjectName(QStringLiteral("chaDuplicates"));
    chaDuplicates->setToolTip(QStringLiteral("Субъекты с одинаковым РНН или с одинаковыми ФИО и датой"));
    chaDuplicates->setStatusTip(chaDuplicates->toolTip());
    connect(chaDuplicates, &QAction::triggered, this, [this] { framework::guarded(this, [&] { showDuplicates(); }); });
    childMenu()->addSeparator();
    childMenu()->addAction(chaDetailPO);
    childMenu()->addAction(chaDuplicates);
    contextMenu()->addSeparator();
    contextMenu()->addAction(chaDetailPO);
    contextMenu()->addAction(chaDuplicates);

    EditDialog = new TfEditSubject(DATASET, dsOPF, this);
    BindEditDialog();
    FindDialog = new TfFindSubject(this);
    resize(620, 450);
}

void TfSubject::prepareOpen()
{
    if (!dsOPF->isActive())
        dsOPF->open();
}

void TfSubject::doFilter()
{
    auto* dialog = static_cast<TfFindSubject*>(FindDialog);
    QString condition;
    if (dialog->Execute(condition))
        ApplyCondition(condition);
}

void TfSubject::updateActions()
{
    TfChildGrid::updateActions();
    if (chaDetailPO)
        chaDetailPO->setEnabled(currentId() > 0);
}

void TfSubject::showDuplicates()
{
    TfDuplicates dlg(this);
    dlg.load();
    if (dlg.exec() != QDialog::Accepted || dlg.chosenId() <= 0)
        return;
    OpenById(dlg.chosenId());
}
