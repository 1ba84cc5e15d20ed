/*
 * Decides from the data module's connection and role whether the session may change or transfer
 * data, and marks the actions that are refused. enableWithReason disables such an action, appends
 * the reason to its tool tip and status tip, and keeps the reason in a dynamic property that
 * disabledReason reads back. For an action with keys that belongs to a plain widget, a hidden
 * shadow action takes over those keys while the action is refused; triggering the shadow calls
 * tellReason, which puts the text on the status line or, inside a dialog, shows it as a tool tip.
 * installReasonTeller adds a proxy style that lets menus stop on disabled items and frames them,
 * and an application-wide event filter that makes hovered or chosen refused items tell their
 * reason.
 */
#include "framework/access.h"

#include "connection/dm.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPen>
#include <QProxyStyle>
#include <QStatusTipEvent>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVariant>

namespace framework {

QString readOnlyReason()
{
    TDM* dm = TDM::instance();
    // With no data module or no connection the reason is empty, so actions follow only the
    // caller's own enabled flag.
    if (!dm || !dm->isConnected())
        return {};
    if (dm->IsMain())
        return QStringLiteral("В областной базе данных данные только просматриваются.");
    // The role is trimmed and compared without case, so " db_viewer" reads only as well.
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
    // Only these two roles are refused; any other role, an empty one included, gets an empty
    // reason.
    if (role == QLatin1String("DB_EDITOR") || role == QLatin1String("DB_VIEWER"))
        return QStringLiteral("Выгрузка и загрузка данных доступны ролям «Администратор» и «Репликация».");
    return {};
}

namespace {

const char* const kOwnHint = "geoliraOwnHint";
const char* const kOwnStatusTip = "geoliraOwnStatusTip";
const char* const kReason = "geoliraDisabledReason";
const char* const kShadow = "geoliraReasonShadow";

// The keys of a disabled action belong to a stand-in of it that tells the
// reason; it is enabled exactly while the action is disabled for one. A
// disabled action's keys are not looked at, so the two never compete.
QAction* shadowOf(QAction* a)
{
    // The shadow is made once per action and then found again through the property.
    if (auto* shadow = a->property(kShadow).value<QAction*>())
        return shadow;
    if (a->shortcuts().isEmpty())
        return nullptr;
    QWidget* owner = qobject_cast<QWidget*>(a->parent());
    // Only an action owned by a plain widget gets a shadow; one without keys, without a widget
    // parent, or owned by a menu or tool bar gets none, and its keys then do nothing while it is
    // disabled.
    if (!owner || qobject_cast<QMenu*>(owner) || qobject_cast<QToolBar*>(owner))
        return nullptr;
    // The shadow is a child of the action, so it is deleted with it, and it is added to the same
    // owner widget so its keys act in the same scope as the action's.
    auto* shadow = new QAction(a);
    shadow->setObjectName(a->objectName() + QStringLiteral("Reason"));
    shadow->setEnabled(false);
    owner->addAction(shadow);
    QObject::connect(shadow, &QAction::triggered, a, [a] { tellReason(a); });
    a->setProperty(kShadow, QVariant::fromValue(shadow));
    return shadow;
}

} // namespace

void enableWithReason(QAction* a, bool enabled, const QString& reason)
{
    // The action's own hint is saved on the first call only; every later call builds from it, so
    // reasons never pile up: refused twice, a hint "Добавить" still reads "Добавить — недоступно.
    // <reason>".
    if (!a->property(kOwnHint).isValid()) {
        a->setProperty(kOwnHint, a->toolTip());
        a->setProperty(kOwnStatusTip, a->statusTip());
    }
    const QString own = a->property(kOwnHint).toString();
    const QString ownStatus = a->property(kOwnStatusTip).toString();
    // Refused means the caller wanted the action enabled and a reason stops it; an action the
    // caller disabled itself keeps no reason and tells nothing.
    const bool refused = enabled && !reason.isEmpty();
    a->setEnabled(enabled && reason.isEmpty());
    a->setToolTip(reason.isEmpty() ? own : own + QStringLiteral(" — недоступно. ") + reason);
    // The status line shows an item's status tip when the keyboard reaches it in a menu.
    const QString named = ownStatus.isEmpty() ? QString(a->text()).remove(QLatin1Char('&')) : ownStatus;
    a->setStatusTip(reason.isEmpty() ? ownStatus : named + QStringLiteral(" — недоступно. ") + reason);
    a->setProperty(kReason, refused ? reason : QString());
    // A refused action makes its shadow if needed; otherwise an existing shadow is fetched only to
    // be disabled. The keys are copied on every call, so the shadow follows any change of the
    // action's keys.
    if (QAction* shadow = refused ? shadowOf(a) : a->property(kShadow).value<QAction*>()) {
        shadow->setShortcuts(a->shortcuts());
        shadow->setShortcutContext(a->shortcutContext());
        shadow->setEnabled(refused);
    }
}

QString disabledReason(const QAction* a)
{
    // The reason counts only while the action is disabled, so a reason left on an enabled action
    // says nothing.
    return a && !a->isEnabled() ? a->property(kReason).toString() : QString();
}

void tellReason(const QAction* a)
{
    const QString reason = disabledReason(a);
    if (reason.isEmpty())
        return;
    // text() returns a copy, so removing the '&' marks leaves the action's own caption unchanged.
    const QString text = QStringLiteral("«%1» недоступно: %2").arg(a->text().remove(QLatin1Char('&')), reason);
    if (TDM* dm = TDM::instance())
        emit dm->statusText(0, text);
    // A dialog over the main window has no status line of its own.
    QWidget* window = QApplication::activeWindow();
    // In a dialog the text is shown as a tool tip just below the focused widget, or below the
    // window's top left corner when nothing has the focus.
    if (window && !qobject_cast<QMainWindow*>(window)) {
        QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QToolTip::showText(at->mapToGlobal(QPoint(0, at->height())), text, at);
    } else if (!TDM::instance() && window) {
        QStatusTipEvent tip(text);
        QApplication::sendEvent(window, &tip);
    }
}

namespace {

// Menus of the program stop on disabled items when walked by keyboard, so
// that such an item can tell why it is disabled.
class ReasonStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // This hint lets keyboard navigation select disabled menu items, which menus otherwise
        // skip.
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    // The disabled item the keyboard stopped on is framed, so the clerk
    // sees which item the status line speaks of.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        // The frame is drawn over the normal item, inset by one pixel and dashed in the highlight
        // colour, and only for an item that is selected but disabled.
        if (element == CE_MenuItem && (option->state & State_Selected) && !(option->state & State_Enabled)) {
            painter->save();
            painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1, Qt::DashLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(1, 1, -2, -2));
            painter->restore();
        }
    }
};

class ReasonTeller : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu)
            return false;
        // The hover connection is made once per menu, on its first show, and the property marks it
        // as done.
        if (event->type() == QEvent::Show && !menu->property("geoliraTellsReasons").toBool()) {
            menu->setProperty("geoliraTellsReasons", true);
            connect(menu, &QMenu::hovered, menu, [](QAction* a) { tellReason(a); });
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return, Enter or Space on a refused item tells its reason and consumes the key, so
            // the menu does not handle it.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
                && !disabledReason(menu->activeAction()).isEmpty()) {
                tellReason(menu->activeAction());
                return true;
            }
        }
        return false;
    }
};

} // namespace

void installReasonTeller(QApplication& app)
{
    // The property on the application keeps a second call from installing another style and
    // filter.
    if (app.property("geoliraReasonTeller").toBool())
        return;
    app.setProperty("geoliraReasonTeller", true);
    // The proxy wraps a fresh style of the current style's name; QApplication takes ownership of
    // the style set.
    QApplication::setStyle(new ReasonStyle(QApplication::style()->name()));
    app.installEventFilter(new ReasonTeller(&app));
}

} // namespace framework
