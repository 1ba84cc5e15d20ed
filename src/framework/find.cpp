/*
 * TfFind builds the common search dialog: a yellow header band, a body whose vertical layout
 * subclasses fill through fieldsLayout, and a bottom band whose Поиск and Отмена buttons accept
 * and reject. TfFindText adds one line edit and AskText. AskText sets the header, runs the dialog
 * modally and copies out the text only when the dialog is accepted.
 */
#include "framework/find.h"

#include "framework/bands.h"
#include "framework/host.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

TfFind::TfFind(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Поиск"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The header band's label is kept in header_ for setHeader and header.
    header_ = addHeaderBand(outer, 41, QStringLiteral("yellow"));

    auto* body = new QWidget;
    fields_ = new QVBoxLayout(body);
    fields_->setContentsMargins(10, 10, 10, 10);
    label_ = new QLabel;
    label_->setObjectName(QStringLiteral("lbValue"));
    fields_->addWidget(label_);
    outer->addWidget(body, 1);

    QHBoxLayout* bl = addBottomBand(outer);

    faFind = new QAction(QStringLiteral("Поиск"), this);
    faFind->setObjectName(QStringLiteral("faFind"));
    faFind->setToolTip(QStringLiteral("Показать найденные записи"));
    // Both Return and the keypad Enter trigger the search.
    faFind->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    faFind->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    faCancel = new QAction(QStringLiteral("Отмена"), this);
    faCancel->setObjectName(QStringLiteral("faCancel"));
    faCancel->setToolTip(QStringLiteral("Отменить поиск"));
    faCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    faCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    faHelp = new QAction(QStringLiteral("Помощь"), this);
    faHelp->setObjectName(QStringLiteral("faHelp"));
    faHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // The actions are added to the dialog itself so that their shortcuts work, F1 included,
    // although only Поиск and Отмена get buttons.
    addAction(faFind);
    addAction(faCancel);
    addAction(faHelp);
    for (QAction* a : {faFind, faCancel})
        addBandButton(bl, a);
    connect(faFind, &QAction::triggered, this, &QDialog::accept);
    connect(faCancel, &QAction::triggered, this, &QDialog::reject);
    // With no host installed, F1 does nothing.
    connect(faHelp, &QAction::triggered, this, [this] {
        if (ChildHost* host = childHost())
            host->showHelpTopic(this, helpTopic());
    });
}

void TfFind::setHeader(const QString& text)
{
    header_->setText(text);
}

QString TfFind::header() const
{
    return header_->text();
}

TfFindText::TfFindText(QWidget* parent) : TfFind(parent)
{
    setObjectName(QStringLiteral("fFindText"));
    valueLabel()->setText(QStringLiteral("Значение поиска"));
    edText = new QLineEdit;
    edText->setObjectName(QStringLiteral("edText"));
    edText->setToolTip(QStringLiteral("Значение поиска"));
    fieldsLayout()->addWidget(edText);
    // Return in the edit triggers the search action, which accepts the dialog.
    connect(edText, &QLineEdit::returnPressed, faFind, &QAction::trigger);
    fieldsLayout()->addStretch(1);
    resize(362, 155);
}

void TfFindText::showEvent(QShowEvent* event)
{
    // Each time the dialog is shown, the edit takes focus with its text selected, so typing
    // replaces the previous value while it stays available for reuse.
    TfFind::showEvent(event);
    edText->setFocus();
    edText->selectAll();
}

bool TfFindText::AskText(const QString& header, QString& text)
{
    setHeader(header);
    // On cancel, text is left as it was.
    if (exec() != QDialog::Accepted)
        return false;
    text = edText->text();
    return true;
}
