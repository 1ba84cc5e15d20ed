#include "framework/errors.h"

#include "connection/dm.h"
#include "framework/child.h"
#include "framework/host.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

namespace framework {

namespace {

// Every "Ошибка" box of the program is made here.
int execErrorBox(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons, const QString& objectName,
                 const QString& details = {}, const QString& caption = {})
{
    QMessageBox box(QMessageBox::Critical, caption.isEmpty() ? QStringLiteral("Ошибка") : caption, text, buttons,
                    parent);
    box.setObjectName(objectName);
    if (!details.isEmpty())
        box.setDetailedText(details);
    return box.exec();
}

// The connection is gone. Inside an edit dialog the message alone is shown:
// the dialog keeps what was typed and its row, which a new connection would
// close. Anywhere else the program offers to connect again as the same user
// and reopens the open lists.
void connectionLost(QWidget* parent, const QString& text)
{
    TDM* dm = TDM::instance();
    const bool inDialog = parent && qobject_cast<QDialog*>(parent->window());
    if (!dm || inDialog) {
        showError(parent, text + QStringLiteral(" Запись остается в окне; сохраните ее, когда связь восстановится, "
                                                "или отмените."));
        return;
    }
    if (execErrorBox(parent, text + QStringLiteral("\n\nПодключиться к базе данных заново?"),
                     QMessageBox::Yes | QMessageBox::No, QStringLiteral("ConnectionLostMessage"))
        != QMessageBox::Yes)
        return;
    try {
        dm->reconnect();
    } catch (const std::exception& e) {
        showError(parent, QStringLiteral("Сервер базы данных по-прежнему недоступен. Повторите действие позже."),
                  data::errorText(e));
        return;
    }
    if (ChildHost* host = childHost(); host && host->mdiArea())
        for (QMdiSubWindow* sub : host->mdiArea()->subWindowList())
            if (auto* child = qobject_cast<TfChild*>(sub->widget()); child && child->keepsAcrossLogin())
                child->reopenAfterLogin();
}

} // namespace

QString errorText(const std::exception& e, const data::ErrorContext& context)
{
    return data::errorText(e, context);
}

void showError(QWidget* parent, const std::exception& e, const data::ErrorContext& context)
{
    if (data::isConnectionLost(e)) {
        connectionLost(parent, data::errorText(e, context));
        return;
    }
    showError(parent, data::errorText(e, context), data::errorDetails(e, context));
}

void showError(QWidget* parent, const QString& text, const QString& details, const QString& objectName,
               const QString& caption)
{
    execErrorBox(parent, text, QMessageBox::Ok, objectName, details, caption);
}

void showWarning(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("Внимание!"), text);
}

} // namespace framework
