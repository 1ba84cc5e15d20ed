/*
 * Decides whether a saved correction stays in this database only. updatedTable reads the target
 * table from a dataset's update statement. localOnlyEditNote checks that table against
 * REPL_TABLES, then reads the row's DB_ID and compares it with this database's own number.
 */
#include "data/localedit.h"

#include "data/dataset.h"

#include <QRegularExpression>

namespace data {

QString updatedTable(const Dataset& ds)
{
    // Captures the first name after "update", quoted or not; an unquoted cad_zu comes back as
    // CAD_ZU after upper-casing.
    static const QRegularExpression re(QStringLiteral("^\\s*update\\s+\"?([A-Za-z0-9_$]+)\"?"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(ds.sql().update);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

QString localOnlyEditNote(fb::Attachment& att, fb::Transaction& tr, const QString& table, qint64 id, int ownNumber,
                          bool isMain)
{
    if (isMain || table.isEmpty() || id <= 0)
        return QString();
    // Only a table of the replication rules is named in the next statement.
    fb::Statement rule(att, tr, QStringLiteral("select count(*) from REPL_TABLES where TABLE_NAME = ?"));
    rule.set(0, table);
    rule.open();
    const bool replicated = rule.fetch() && rule.toInt(0) > 0;
    rule.close();
    if (!replicated)
        return QString();
    fb::Statement row(att, tr, QStringLiteral("select DB_ID from \"%1\" where ID = ?").arg(table));
    row.set(0, id);
    row.open();
    // A missing row or a null DB_ID gives 0, which the next test treats like an own row, so no
    // note is returned.
    const int origin = row.fetch() && !row.isNull(0) ? row.toInt(0) : 0;
    row.close();
    if (origin <= 0 || origin == ownNumber)
        return QString();
    return QStringLiteral("Запись создана в базе №%1. Исправление сохранено только в этой базе: выгрузка передаёт "
                          "лишь записи, созданные этой базой, и в областную и другие базы оно не попадёт. Чтобы "
                          "исправление дошло до всех баз, его должна внести база №%1.")
        .arg(origin);
}

} // namespace data
