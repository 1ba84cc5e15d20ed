/*
 * Assembles a register's select statements and search conditions as text. hasWhereClause scans a
 * select once, skipping quotes, comments and parenthesised subqueries. SelectFragments keeps that
 * result so joined() attaches each condition with " where " or " and ". ConditionBuilder collects
 * comparisons, with literals escaped by escapeSqlText, joined by " and ".
 */
#include "data/selectsql.h"

#include <QLocale>

namespace data {

namespace {

// Letters, digits, _ and $ make up one word, so a name such as NOWHERE or WHERE_X is never taken
// for the keyword.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

bool hasWhereClause(const QString& select)
{
    const qsizetype n = select.size();
    // A where inside a subquery sits at depth 1 or more and does not count.
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = select.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal or a quoted name; a doubled quote inside reads as
            // the end of one and the start of the next.
            const qsizetype end = select.indexOf(c, i + 1);
            // An unclosed quote, and likewise an unclosed comment below, ends the scan with false.
            if (end < 0)
                return false;
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && select.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = select.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                return false;
            // i lands on the newline and the loop steps past it.
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && select.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = select.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return false;
            // i lands on the closing slash, so the scan resumes after the comment.
            i = end + 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (isWordChar(c)) {
            qsizetype end = i;
            while (end < n && isWordChar(select.at(end)))
                ++end;
            if (depth == 0 && end - i == 5 && QStringView(select).mid(i, 5).compare(u"where", Qt::CaseInsensitive) == 0)
                return true;
            // Skips the rest of the word, so a word's tail is never read as a new word.
            i = end - 1;
        }
    }
    return false;
}

SelectFragments::SelectFragments(QString select, QString order, QString recent, QString byKey, QString detail)
    : select_(std::move(select)), order_(std::move(order)), recent_(std::move(recent)), byKey_(std::move(byKey)),
      detail_(std::move(detail)), hasWhere_(hasWhereClause(select_))
{
}

QString SelectFragments::joined(const QString& condition) const
{
    if (condition.isEmpty())
        return {};
    // For "select * from T where A = 1" and condition "B = 2" this gives "\n and B = 2"; without
    // the where it gives "\n where B = 2".
    return (hasWhere_ ? QStringLiteral("\n and ") : QStringLiteral("\n where ")) + condition;
}

QString SelectFragments::openDefault() const
{
    return select_ + joined(recent_) + order_;
}

QString SelectFragments::openById(int id) const
{
    // byKey ends just before the key: "ID = " with id 7 becomes "ID = 7".
    return select_ + (byKey_.isEmpty() ? QString() : joined(byKey_ + QString::number(id))) + order_;
}

QString SelectFragments::applyCondition(const QString& condition) const
{
    return select_ + joined(condition) + order_;
}

QString SelectFragments::openFiltered(const QString& condition) const
{
    // No where or and is added here, so the detail head must end where a bare condition can
    // follow.
    return detail_ + condition + order_;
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
    // % and _ in the value are not escaped and act as like wildcards; an empty value with
    // skipEmpty false gives '%%'.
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
    // Any other operator, an empty one included, falls back to "=".
    if (o != QLatin1String("=") && o != QLatin1String(">") && o != QLatin1String("<"))
        o = QStringLiteral("=");
    // 15 significant digits in 'g' form: 2.5 is written 2.5, 1e20 as 1e+20.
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
    return parts_.join(QStringLiteral(" and "));
}

} // namespace data
