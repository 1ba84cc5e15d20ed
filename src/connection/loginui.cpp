/*
 * Implements LoginUi with real modal dialogs, each parented to the given widget and set to stay on
 * top. Each method runs its dialog with exec and copies results out only when the user accepts.
 */
#include "connection/loginui.h"

#include "connection/login.h"

#include <QAbstractButton>
#include <QInputDialog>

namespace {

// The splash window stays on top during the login; the loop's own windows
// must show above it.
void onTop(QWidget& w)
{
    w.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

} // namespace

bool DialogLoginUi::login(const QString& storedRole, const QString& storedUser, LoginInput& input)
{
    TfLogin dialog(parent_);
    onTop(dialog);
    dialog.SetRoleName(storedRole);
    dialog.setUserName(storedUser);
    // On cancel, input is left untouched and the caller gets false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    input.user = dialog.userName();
    input.password = dialog.password();
    input.role = dialog.GetRoleName();
    return true;
}

bool DialogLoginUi::inputText(const QString& caption, const QString& prompt, QString& text)
{
    QInputDialog box(parent_);
    box.setObjectName(QStringLiteral("PathInput"));
    onTop(box);
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(text);
    box.setOkButtonText(QStringLiteral("ОК"));
    box.setCancelButtonText(QStringLiteral("Отмена"));
    box.resize(420, box.sizeHint().height());
    // On cancel, text keeps its initial value.
    if (box.exec() != QDialog::Accepted)
        return false;
    text = box.textValue();
    return true;
}

QMessageBox::StandardButton DialogLoginUi::message(QMessageBox::Icon icon, const QString& caption,
                                                   const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons, parent_);
    box.setObjectName(QStringLiteral("ConnectMessage"));
    onTop(box);
    // Only the buttons that were asked for exist, so each one is checked for null before it is
    // renamed.
    if (auto* b = box.button(QMessageBox::Yes))
        b->setText(QStringLiteral("Да"));
    if (auto* b = box.button(QMessageBox::No))
        b->setText(QStringLiteral("Нет"));
    if (auto* b = box.button(QMessageBox::Retry))
        b->setText(QStringLiteral("Повторить"));
    if (auto* b = box.button(QMessageBox::Cancel))
        b->setText(QStringLiteral("Отмена"));
    // exec returns the value of the pressed standard button, which the cast turns back into the
    // enum.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
