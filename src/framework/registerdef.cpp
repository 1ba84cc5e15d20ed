#include "framework/registerdef.h"

using namespace Qt::StringLiterals;

QString RegisterDef::insertSql() const
{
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
    return table.isEmpty() ? QString()
                           : u"delete from %1 where ID = :OLD_ID%2"_s.arg(table, unchangedCondition(writes));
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
