// Whether the session may change data, and why not: the main database is
// read only for everyone, the role "Только просмотр" (DB_VIEWER) reads
// only. Actions that would change data are disabled with the reason added
// to their hint, instead of being refused by the server after typing.
#pragma once

#include <QString>

class QAction;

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
// ends with the reason. The action's own hint is kept once.
void enableWithReason(QAction* a, bool enabled, const QString& reason);

} // namespace framework
