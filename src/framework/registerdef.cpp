/*
 * Derives a register's SQL from its table and written columns: the insert binds one parameter per
 * written column. Update and delete find the row by :OLD_ID and by the old value of every written
 * column. Generator, order and select fragments fall back to names built from the table when they
 * are not stated.
 */
#include "framework/registerdef.h"

using namespace Qt::StringLiterals;

QString RegisterDef::insertSql() const
{
    // With no table or no written columns there is no insert. Writes NAME, AREA on table T give
    // "insert into T (NAME, AREA) values (:NAME, :AREA)".
    if (table.isEmpty() || writes.isEmpty())
        return {};
    QStringList params;
    for (const QString& c : writes)
        params << u":"_s + c;
    return u"insert into %1 (%2) values (%3)"_s.arg(table, writes.join(u", "_s), params.join(u", "_s));
}

QString RegisterDef::unchangedCondition(const QStringList& columns)
{
    QString out;
    // "is not distinct from" treats two nulls as equal, so a column that was null and still is
    // still matches. Columns NAME give " and NAME is not distinct from :OLD_NAME".
    for (const QString& c : columns)
        out += u" and %1 is not distinct from :OLD_%1"_s.arg(c);
    return out;
}

QString RegisterDef::updateSql() const
{
    if (table.isEmpty() || writes.isEmpty())
        return {};
    QStringList sets;
    for (const QString& c : writes)
        sets << u"%1 = :%1"_s.arg(c);
    return u"update %1 set %2 where ID = :OLD_ID%3"_s.arg(table, sets.join(u", "_s), unchangedCondition(writes));
}

QString RegisterDef::deleteSql() const
{
    // Delete needs only the table; with no written columns it matches by key alone.
    return table.isEmpty() ? QString()
                           : u"delete from %1 where ID = :OLD_ID%2"_s.arg(table, unchangedCondition(writes));
}

QString RegisterDef::keyGenerator() const
{
    // An explicit generator wins; table Raions with none gives GEN_RAIONS_ID.
    if (!generator.isEmpty() || table.isEmpty())
        return generator;
    return u"GEN_"_s + table.toUpper() + u"_ID"_s;
}

QString RegisterDef::orderClause() const
{
    if (!order.isEmpty() || table.isEmpty())
        return order;
    return u" order by %1.id"_s.arg(table.toLower());
}

data::SelectFragments RegisterDef::selectFragments() const
{
    const QString key = table.toLower() + u".id"_s;
    QString recent, byKey;
    // Everything gives no by-key fragment. Recent also limits the rows to keys above the
    // generator's current value minus 12: with the generator at 500, keys 489 to 500.
    if (!table.isEmpty() && opens != Opening::Everything)
        byKey = key + u" = "_s;
    if (!table.isEmpty() && opens == Opening::Recent)
        recent = u"%1 > gen_id(%2, 0) - 12"_s.arg(key, keyGenerator().toLower());
    return data::SelectFragments(select, orderClause(), recent, byKey, detail);
}

data::DatasetSql RegisterDef::statements() const
{
    return {select, insertSql(), updateSql(), deleteSql(), refresh};
}

QString RegisterDef::label(const QString& field) const
{
    for (const FieldSpec& f : fields)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return f.label;
    return {};
}
