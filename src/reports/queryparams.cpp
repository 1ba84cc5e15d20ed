/*
 * A modal dialog asking for a report period and the district numbers, opened with the standard
 * period from 1 January to today. OK, Enter and Return all trigger daOk, which runs accept. accept
 * refuses a faulty period, or a district text without a number, with a warning and puts focus on
 * the field to correct. Only a valid entry closes the dialog as accepted.
 */
#include "reports/queryparams.h"

#include "framework/host.h"
#include "reports/periodforms.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit* dateEdit(const QString& name, const QString& hint, const QDate& value, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setToolTip(hint);
    e->setStatusTip(hint);
    // The mask allows only digits, with '_' for blanks. An incomplete or impossible date fails to
    // parse and becomes an invalid QDate, which Period::fault reports.
    e->setInputMask(u"00.00.0000;_"_s);
    e->setText(reports::Period::dateText(value));
    e->setFixedWidth(90);
    return e;
}

QDate dateOf(const QLineEdit* e) { return reports::Period::parseDate(e->text()); }

QPushButton* button(QAction* a, QWidget* parent)
{
    auto* b = new QPushButton(a->text(), parent);
    // The button's name comes from its action's: daOk gives btdaOk.
    b->setObjectName(u"bt"_s + a->objectName());
    b->setToolTip(a->toolTip());
    // With autoDefault off, Enter is not taken by a focused button; keyPressEvent sends it to
    // daOk.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
    return b;
}

} // namespace

TfQueryParams::TfQueryParams(const QString& formName, QWidget* parent) : QDialog(parent)
{
    setObjectName(u"fQueryParams"_s);
    setWindowTitle(u"Параметры отчета"_s);
    setModal(true);

    header_ = new QLabel(formName, this);
    header_->setObjectName(u"pnHeader"_s);
    header_->setAlignment(Qt::AlignCenter);
    QFont f = header_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    header_->setFont(f);
    header_->setFrameShape(QFrame::StyledPanel);
    header_->setMinimumHeight(36);

    const reports::Period standard = reports::Period::standard();
    edStart_ = dateEdit(u"edStart"_s, u"Дата начала периода"_s, standard.from, this);
    edEnd_ = dateEdit(u"edEnd"_s, u"Дата конца периода"_s, standard.to, this);
    edCadNum_ = new QLineEdit(this);
    edCadNum_->setObjectName(u"edCadNum"_s);
    edCadNum_->setToolTip(u"Список кадастровых номеров районов"_s);
    edCadNum_->setStatusTip(edCadNum_->toolTip());

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(u"с"_s, this));
    period->addWidget(edStart_);
    period->addSpacing(12);
    period->addWidget(new QLabel(u"по"_s, this));
    period->addWidget(edEnd_);
    period->addStretch();
    auto* form = new QFormLayout;
    form->addRow(u"Период"_s, period);
    form->addRow(u"Кадастровые номера районов"_s, edCadNum_);

    daOk = new QAction(u"OK"_s, this);
    daOk->setObjectName(u"daOk"_s);
    daOk->setToolTip(u"Сформировать отчет"_s);
    daCancel = new QAction(u"Отмена"_s, this);
    daCancel->setObjectName(u"daCancel"_s);
    daCancel->setToolTip(u"Закрыть окно"_s);
    daCancel->setShortcut(Qt::Key_Escape);
    daHelp = new QAction(u"Помощь"_s, this);
    daHelp->setObjectName(u"daHelp"_s);
    daHelp->setShortcut(Qt::Key_F1);
    // Only Cancel and Help are added to the dialog, so Escape and F1 work from any field. OK has
    // no shortcut.
    for (QAction* a : {daCancel, daHelp})
        addAction(a);
    connect(daOk, &QAction::triggered, this, &TfQueryParams::accept);
    connect(daCancel, &QAction::triggered, this, &QDialog::reject);
    // Without a child host, Help does nothing.
    connect(daHelp, &QAction::triggered, this, [this] {
        if (ChildHost* host = childHost())
            host->showHelpTopic(this, u"Reports.htm"_s);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAction* a : {daOk, daCancel, daHelp})
        buttons->addWidget(button(a, this));

    auto* v = new QVBoxLayout(this);
    v->addWidget(header_);
    v->addLayout(form);
    v->addLayout(buttons);
    setTabOrder(edStart_, edEnd_);
    setTabOrder(edEnd_, edCadNum_);
    edStart_->setFocus();
    resize(420, sizeHint().height());
    if (parent)
        move(parent->geometry().center() - rect().center());
}

QDate TfQueryParams::startDate() const { return dateOf(edStart_); }
QDate TfQueryParams::endDate() const { return dateOf(edEnd_); }
QString TfQueryParams::districts() const { return edCadNum_->text(); }

void TfQueryParams::keyPressEvent(QKeyEvent* event)
{
    // Enter or Return in any field goes through daOk, and so through the checks in accept.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        daOk->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfQueryParams::accept()
{
    // A date left empty or impossible is refused; so is a period that ends
    // before it begins.
    using Fault = reports::Period::Fault;
    if (const Fault fault = reports::Period{startDate(), endDate()}.fault(); fault != Fault::None) {
        QMessageBox box(QMessageBox::Warning, u"Внимание!"_s, reports::Period::faultText(fault), QMessageBox::Ok, this);
        box.setObjectName(u"DateMessage"_s);
        box.exec();
        (fault == Fault::NoEnd ? edEnd_ : edStart_)->setFocus();
        return;
    }
    // A district list without any number would silently mean every district.
    if (!reports::districtsTextUsable(districts())) {
        QMessageBox box(QMessageBox::Warning, u"Внимание!"_s, reports::districtsTextMessage(districts()), QMessageBox::Ok,
                        this);
        box.setObjectName(u"DistrictMessage"_s);
        box.exec();
        edCadNum_->setFocus();
        // The text is selected, so retyping replaces it.
        edCadNum_->selectAll();
        return;
    }
    QDialog::accept();
}
