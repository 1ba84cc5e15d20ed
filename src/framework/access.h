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

} // namespace framework
