#include "data/selectsql.h"

#include <QLocale>

namespace data {

QString SelectFragments::openDefault() const
{
    QStringList lines = baseSelect;
    lines << recentCondition << orderClause;
    return lines.join(QLatin1Char('\n'));
}

QString SelectFragments::openById(int id) const
{
    QStringList lines = baseSelect;
    if (!idCondition.isEmpty())
        lines << idCondition + QString::number(id);
    lines << orderClause;
    return lines.join(QLatin1Char('\n'));
}

QString SelectFragments::applyCondition(const QString& condition) const
{
    QString text;
    for (const QString& line : baseSelect)
        text += line + QLatin1Char('\n');
    return text + condition + orderClause;
}

QString SelectFragments::openFiltered(const QString& condition) const
{
    return detailSelect + condition + orderClause;
}

QString escapeSqlText(const QString& value)
{
    QString v = value;
    return v.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString searchUpper(const QString& value)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toUpper(value);
}

ConditionBuilder& ConditionBuilder::containsIgnoringCase(const QString& column, const QString& value, bool skipEmpty)
{
    if (value.isEmpty() && skipEmpty)
        return *this;
    parts_ << QStringLiteral("upper(%1 collate pxw_cyrl) like '%%2%'").arg(column, escapeSqlText(searchUpper(value)));
    return *this;
}

ConditionBuilder& ConditionBuilder::contains(const QString& column, const QString& value)
{
    if (value.isEmpty())
        return *this;
    parts_ << QStringLiteral("%1 like '%%2%'").arg(column, escapeSqlText(value));
    return *this;
}

ConditionBuilder& ConditionBuilder::equalsDate(const QString& column, const QString& dateText)
{
    if (dateText.trimmed().isEmpty())
        return *this;
    parts_ << QStringLiteral("%1 = '%2'").arg(column, escapeSqlText(dateText.trimmed()));
    return *this;
}

ConditionBuilder& ConditionBuilder::compareNumber(const QString& column, const QString& op, double number)
{
    QString o = op.trimmed();
    if (o != QLatin1String("=") && o != QLatin1String(">") && o != QLatin1String("<"))
        o = QStringLiteral("=");
    parts_ << QStringLiteral("%1 %2 %3").arg(column, o, QString::number(number, 'g', 15));
    return *this;
}

ConditionBuilder& ConditionBuilder::between(const QString& column, double lower, double upper)
{
    parts_ << QStringLiteral("%1 between %2 and %3")
                  .arg(column, QString::number(lower, 'g', 15), QString::number(upper, 'g', 15));
    return *this;
}

ConditionBuilder& ConditionBuilder::raw(const QString& comparison)
{
    if (!comparison.trimmed().isEmpty())
        parts_ << comparison.trimmed();
    return *this;
}

QString ConditionBuilder::text() const
{
    if (parts_.isEmpty())
        return {};
    return (hasWhere_ ? QStringLiteral(" and ") : QStringLiteral(" where ")) + parts_.join(QStringLiteral(" and "));
}

} // namespace data
