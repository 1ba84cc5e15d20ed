/*
 * A non-modal, always-on-top progress window for a report run. Its Cancel button, close box and
 * Escape only clear a flag that the run polls through continueFlag(). The window stays open until
 * the run closes it.
 */
#include "reports/progress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfProgress::TfProgress(QWidget* parent, const QString& formName)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    setObjectName(u"fProgress"_s);
    setWindowTitle(u"Обработка данных"_s);
    setModal(false);
    auto* label = new QLabel(u"Формирование отчета \"%1\""_s.arg(formName), this);
    label->setObjectName(u"Label1"_s);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(u"ProgressBar1"_s);
    bar_->setMinimum(0);
    btCancel_ = new QPushButton(u"Отмена"_s, this);
    btCancel_->setObjectName(u"btCancel"_s);
    btCancel_->setFlat(true);
    QFont f = btCancel_->font();
    f.setBold(true);
    btCancel_->setFont(f);
    // The button is disabled after the first press, so the flag is cleared only once.
    connect(btCancel_, &QPushButton::clicked, this, [this] {
        continue_ = false;
        btCancel_->setEnabled(false);
    });
    auto* v = new QVBoxLayout(this);
    v->addWidget(label);
    v->addWidget(bar_);
    v->addWidget(btCancel_, 0, Qt::AlignHCenter);
    // Fixed at 360 wide, with its natural height.
    setFixedSize(360, sizeHint().height());
    if (parent)
        move(parent->geometry().center() - rect().center());
}

void TfProgress::setMaximum(int maximum) { bar_->setMaximum(maximum); }
void TfProgress::setValue(int value) { bar_->setValue(value); }
int TfProgress::value() const { return bar_->value(); }

void TfProgress::closeEvent(QCloseEvent* event)
{
    continue_ = false;
    event->ignore(); // the run closes the window when it has stopped
}

// Escape clears the flag but does not close the window, like the close box.
void TfProgress::reject() { continue_ = false; }
