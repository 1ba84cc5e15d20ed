// Whether the session may change data, and why not: the main database is
// read only for everyone, the role "Только просмотр" (DB_VIEWER) reads
// only. Actions that would change data are disabled with the reason added
// to their hint, instead of being refused by the server after typing. The
// clerk who chooses such an action anyway, by its key or its menu item,
// reads the reason on the status line.
#pragma once

#include <QString>

class QAction;
class QApplication;

namespace framework {

// Empty when data may be changed; otherwise the reason, a sentence.
QString readOnlyReason();
// Enables `a` when `enabled` and data may be changed; a disabled action's
// hint ends with the reason. The action's own hint is kept once.
void enableForChange(QAction* a, bool enabled);

// Empty when the session may upload and load transport files (the roles
// "Администратор" and "Репликация", or the database's owner without a
// role); otherwise the reason. The other roles have no rights on the
// replication tables: the server would refuse the transfer at its end.
QString transferRefusalReason();
// Enables `a` when `enabled` and `reason` is empty; a disabled action's hint
// (and status tip) ends with the reason. The action's own hint is kept once.
// While it is disabled for the reason, its keys tell the reason instead of
// doing nothing.
void enableWithReason(QAction* a, bool enabled, const QString& reason);
// Why `a` is disabled, as enableWithReason() set it; empty when it is not.
QString disabledReason(const QAction* a);
// "«Добавить» недоступно: <reason>" on the status line (the data module's
// first panel) and, in a window without a status line, as a hint at the
// focused field.
void tellReason(const QAction* a);

// Menus let the keyboard stop on a disabled item, and such an item with a
// reason tells it when reached or chosen. Installed once on the application.
void installReasonTeller(QApplication& app);

} // namespace framework
