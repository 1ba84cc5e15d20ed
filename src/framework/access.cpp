#include "framework/access.h"

#include "connection/dm.h"

#include <QAction>
#include <QVariant>

namespace framework {

QString readOnlyReason()
{
    TDM* dm = TDM::instance();
    if (!dm || !dm->isConnected())
        return {};
    if (dm->IsMain())
        return QStringLiteral("В областной базе данных данные только просматриваются.");
    if (dm->CurrentRole().trimmed().compare(QLatin1String("DB_VIEWER"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Роль «Только просмотр» не позволяет изменять данные.");
    return {};
}

void enableForChange(QAction* a, bool enabled)
{
    enableWithReason(a, enabled, readOnlyReason());
}

QString transferRefusalReason()
{
    TDM* dm = TDM::instance();
    if (!dm || !dm->isConnected())
        return {};
    const QString role = dm->CurrentRole().trimmed().toUpper();
    if (role == QLatin1String("DB_EDITOR") || role == QLatin1String("DB_VIEWER"))
        return QStringLiteral("Выгрузка и загрузка данных доступны ролям «Администратор» и «Репликация».");
    return {};
}

void enableWithReason(QAction* a, bool enabled, const QString& reason)
{
    static const char* const kOwnHint = "geoliraOwnHint";
    if (!a->property(kOwnHint).isValid())
        a->setProperty(kOwnHint, a->toolTip());
    const QString own = a->property(kOwnHint).toString();
    a->setEnabled(enabled && reason.isEmpty());
    a->setToolTip(reason.isEmpty() ? own : own + QStringLiteral(" — недоступно. ") + reason);
}

} // namespace framework
