// A correction that stays in this database: an upload carries only the rows
// its database created, so a district's change of a row that another
// database created is never sent on. The edit dialog says so when it saves.
#pragma once

#include "fb/fb.h"

#include <QString>

namespace data {

class Dataset;

// The table a dataset's update statement writes; empty when it has none.
QString updatedTable(const Dataset& ds);

// The words for the user after a change of row id of table is saved: in a
// district database (not main) a replicated row (named in REPL_TABLES)
// created by another database keeps the change here only. Empty otherwise
// (the main database, an own row, a table not replicated, no such row).
QString localOnlyEditNote(fb::Attachment& att, fb::Transaction& tr, const QString& table, qint64 id, int ownNumber,
                          bool isMain);

} // namespace data
