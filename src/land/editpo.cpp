/*
 * The edit dialog of one holding. Each of its lookup boxes shows text looked up from an ID field
 * of the dialog's dataset. Picking a value writes that field through a register picker, or the
 * rights picker for the kind of right, and then the box's text is looked up again. checkValues
 * rejects a negative term or rent, and a term or rent given for a right whose code starts with
 * "01".
 */
#include "land/editpo.h"

#include "connection/dm.h"
#include "data/dataset.h"
#include "framework/dbedits.h"
#include "framework/errors.h"
#include "land/lookups.h"
#include "land/selectpravo.h"
#include "subjects/registers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QStyle>
#include <QToolButton>

// The controls are added in the order their rows are wanted on screen.
TfEditPO::TfEditPO(data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(QStringLiteral("fEditPO"));
    setHeader(QStringLiteral("Правоотношение"));
    setHelpTopic(QStringLiteral("po_dlg.htm"));
    setDataSource(ds);
    edSubject = lookupBox(QStringLiteral("Субъект"), QStringLiteral("edSubject"), QStringLiteral("Выберите субъект правоотношения"),
                          QStringLiteral("SUBJECT_ID"));
    edPravo = lookupBox(QStringLiteral("Вид права"), QStringLiteral("edPravo"), QStringLiteral("Выберите вид права"),
                        QStringLiteral("PR_PODVID_KLKOD"));
    dxDBEdit1 = addEditor(QStringLiteral("Срок действия, лет"), new DbIntEdit, QStringLiteral("SROK"), QStringLiteral("dxDBEdit1"),
                          QStringLiteral("Заполняется в случае временного землепользования"));
    dxDBEdit2 = addEditor(QStringLiteral("Арендная ставка, тенге"), new DbIntEdit, QStringLiteral("AR_STAV"),
                          QStringLiteral("dxDBEdit2"), QStringLiteral("Заполняется в случае аренды"));
    dxDBCheckEdit1 = new DbCheckBox(QStringLiteral("Кондоминиум"));
    dxDBCheckEdit1->setObjectName(QStringLiteral("dxDBCheckEdit1"));
    // Kept with the dialog but never shown: COND stays what the row holds
    // (0 for a new holding).
    dxDBCheckEdit1->setParent(body());
    // Has no row and no label; it is only bound, so COND goes with the record unchanged.
    dxDBCheckEdit1->bind(ds, QStringLiteral("COND"));
    dxDBCheckEdit1->hide();
    edPrUst = lookupBox(QStringLiteral("Правоустанавливающий документ"), QStringLiteral("edPrUst"),
                        QStringLiteral("Выберите документ-основание"), QStringLiteral("DOC_UST_ID"));
    edPrUd = lookupBox(QStringLiteral("Правоудостоверяющий документ"), QStringLiteral("edPrUd"),
                       QStringLiteral("Выберите правоудостоверяющий документ"), QStringLiteral("DOC_UD_ID"));
    edAnn = lookupBox(QStringLiteral("Документ аннулирования"), QStringLiteral("edAnn"),
                      QStringLiteral("Документ-основание аннулирования правоотношения"), QStringLiteral("DOC_ANN_ID"));
    btClearAnn = new QToolButton;
    btClearAnn->setObjectName(QStringLiteral("btClearAnn"));
    btClearAnn->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    btClearAnn->setToolTip(QStringLiteral("Удалить документ аннулирования"));
    btClearAnn->setFocusPolicy(Qt::NoFocus);
    // The clear button sits inside the annulment box's own layout, next to that box's lookup
    // button.
    edAnn->layout()->addWidget(btClearAnn);

    connect(edSubject, &ButtonEdit::buttonClicked, this, [this] {
        choose(edSubject, Reg::Subject, QStringLiteral("SUBject"), QStringLiteral("fam_naim"), QStringLiteral("subject_id"));
    });
    connect(edPravo, &ButtonEdit::buttonClicked, this, [this] { chooseRight(); });
    connect(edPrUst, &ButtonEdit::buttonClicked, this, [this] {
        choose(edPrUst, Reg::PrUstDoc, QStringLiteral("doc_ust"), QStringLiteral("nomer"), QStringLiteral("DOC_UST_ID"));
    });
    connect(edPrUd, &ButtonEdit::buttonClicked, this, [this] {
        choose(edPrUd, Reg::PrUdDoc, QStringLiteral("doc_ud"), QStringLiteral("nomer"), QStringLiteral("DOC_UD_ID"));
    });
    connect(edAnn, &ButtonEdit::buttonClicked, this, [this] {
        choose(edAnn, Reg::PrUstDoc, QStringLiteral("doc_ust"), QStringLiteral("nomer"), QStringLiteral("DOC_ANN_ID"));
    });
    connect(btClearAnn, &QToolButton::clicked, this, [this] { clearAnnulment(); });

    // edAnn is left out here: Enter on it accepts the dialog instead of moving the focus on.
    for (QWidget* w : std::initializer_list<QWidget*>{edSubject, edPravo, dxDBEdit1, dxDBEdit2, edPrUst, edPrUd})
        FocusNextOnEnter(w);
    for (ButtonEdit* b : {edSubject, edPravo, edPrUst, edPrUd, edAnn})
        LookupOnF3(b);
    AcceptOnEnter(edAnn);
    resize(455, 383 + 33 + 40);
}

ButtonEdit* TfEditPO::lookupBox(const QString& label, const QString& name, const QString& hint, const QString& field)
{
    auto* e = new ButtonEdit;
    addRow(label, e, name, hint, field);
    e->lineEdit()->setToolTip(hint);
    return e;
}

// Looks up the display text for whichever box is passed in. A box that is not one of the five, or
// a missing data module or dataset, gives an empty string. An ID field that is null becomes 0
// through toInt.
QString TfEditPO::textOf(ButtonEdit* box) const
{
    TDM* dm = TDM::instance();
    if (!dm || !dsEditDlg)
        return {};
    auto id = [&](const char* f) { return dsEditDlg->fieldValue(QString::fromLatin1(f)).toInt(); };
    if (box == edSubject)
        return land::subjectFullName(*dm, id("SUBJECT_ID"));
    if (box == edPravo)
        return land::rightSubtypeName(*dm, dsEditDlg->fieldValue(QStringLiteral("PR_PODVID_KLKOD")).toString());
    if (box == edPrUst)
        return land::titleDocumentText(*dm, id("DOC_UST_ID"));
    if (box == edPrUd)
        return land::certifyingDocumentText(*dm, id("DOC_UD_ID"));
    if (box == edAnn)
        return land::titleDocumentText(*dm, id("DOC_ANN_ID"));
    return {};
}

// Fills all five boxes after the dialog is shown; any error from the lookups goes to
// framework::guarded.
void TfEditPO::afterShow()
{
    framework::guarded(this, [&] {
        for (ButtonEdit* b : {edSubject, edPravo, edPrUst, edPrUd, edAnn})
            b->setText(textOf(b));
    });
}

// Negative values are checked first, the term before the rent. A null field counts as 0 here.
bool TfEditPO::checkValues(QString* error, QWidget** where)
{
    const QVariant term = dsEditDlg->fieldValue(QStringLiteral("SROK"));
    const QVariant rent = dsEditDlg->fieldValue(QStringLiteral("AR_STAV"));
    if (!term.isNull() && term.toLongLong() < 0) {
        *where = dxDBEdit1;
        *error = QStringLiteral("Срок действия не может быть отрицательным: %1").arg(term.toLongLong());
        return false;
    }
    if (!rent.isNull() && rent.toLongLong() < 0) {
        *where = dxDBEdit2;
        *error = QStringLiteral("Арендная ставка не может быть отрицательной: %1").arg(rent.toLongLong());
        return false;
    }
    // A term and a rent belong to land use; an owner has neither.
    const QString code = dsEditDlg->fieldValue(QStringLiteral("PR_PODVID_KLKOD")).toString();
    // Only codes starting with "01" count as ownership, as the error message below names it.
    if (!code.startsWith(QLatin1String("01")))
        return true;
    // When both fields are filled, the term is reported. Example: code "0102" with SROK 5 puts the
    // focus on dxDBEdit1 and rejects the record.
    QWidget* filled = term.toLongLong() != 0 ? static_cast<QWidget*>(dxDBEdit1)
                      : rent.toLongLong() != 0 ? static_cast<QWidget*>(dxDBEdit2) : nullptr;
    if (!filled)
        return true;
    *where = filled;
    *error = QStringLiteral("Для права собственности («%1») %2 не заполняется")
                 .arg(edPravo->text().trimmed(),
                      filled == dxDBEdit1 ? QStringLiteral("срок действия") : QStringLiteral("арендная ставка"));
    return false;
}

// The box's text is looked up again even when nothing was picked. The focus moves on only when a
// value was chosen.
void TfEditPO::choose(ButtonEdit* box, RegisterId registerNumber, const QString& table, const QString& column,
                      const QString& idField)
{
    bool chosen = false;
    framework::guarded(this, [&] {
        QString text;
        chosen = GetValueFromSP(registerNumber, table, column, idField, text);
        box->setText(textOf(box));
    });
    if (chosen)
        moveOnFrom(box);
}

// The picker lives on the stack and is destroyed on return. Cancelling leaves PR_PODVID_KLKOD as
// it was.
void TfEditPO::chooseRight()
{
    // A fresh picker every time, in its first state (private ownership).
    TfSelectPravo picker(this);
    QString code;
    if (!picker.Execute(code))
        return;
    framework::guarded(this, [&] {
        dsEditDlg->setFieldValue(QStringLiteral("PR_PODVID_KLKOD"), code);
        edPravo->setText(textOf(edPravo));
    });
    moveOnFrom(edPravo);
}

// The default button is No. On Yes, DOC_ANN_ID becomes null and the box is cleared directly,
// without a lookup.
void TfEditPO::clearAnnulment()
{
    const auto answer = QMessageBox::question(this, QStringLiteral("Внимание!"),
                                              QStringLiteral("Удалить документ аннулирования?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    dsEditDlg->setFieldValue(QStringLiteral("DOC_ANN_ID"), QVariant());
    edAnn->setText(QString());
}
