// What goes with a row when it is deleted: the rows of other tables whose
// foreign keys say "on delete cascade", and theirs in turn, counted for the
// question the user answers before deleting.
#pragma once

#include <QList>
#include <QString>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

namespace data {

struct CascadeCount {
    QString table; // as the schema names it
    qint64 rows = 0;
};

// Rows that deleting row `id` of `table` deletes with it, table by table
// (tables with none left out), children before grandchildren. Follows
// cascading keys that refer to an ID column, two levels deep.
QList<CascadeCount> cascadeCounts(fb::Attachment& att, fb::Transaction& tr, const QString& table, int id);

// "Вместе с ней будут удалены: документы, удостоверяющие личность — 2."
// in the words of the database terms; empty when nothing goes with the row.
QString cascadeText(const QList<CascadeCount>& counts);

} // namespace data
