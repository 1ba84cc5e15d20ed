// Assembling a register's select from its fragments, and search conditions.
// Every fragment begins with a blank; a condition begins with " where " when
// the register's select has no where clause, otherwise with " and ".
#pragma once

#include <QString>
#include <QStringList>

namespace data {

struct SelectFragments {
    QStringList baseSelect;  // BaseSelectSQL, line by line
    QString detailSelect;    // DetailSelectSQL
    QString recentCondition; // RecentCondition
    QString idCondition;     // IdCondition: followed by an id in decimal
    QString orderClause;     // OrderClause

    // Base lines, the recent condition (an empty line when none), the order clause.
    QString openDefault() const;
    // Base lines, the id condition with the id (only when there is one), the order clause.
    QString openById(int id) const;
    // Base text (each line ended by a line break), the condition, the order clause.
    QString applyCondition(const QString& condition) const;
    // The detail head, the condition, the order clause.
    QString openFiltered(const QString& condition) const;
};

// A text value as the inside of a quoted SQL literal: apostrophes doubled.
QString escapeSqlText(const QString& value);

// Builds one search condition from the filled values of a search dialog.
// Values are written as literals with apostrophes doubled, so a value can
// never end the literal and change the statement.
class ConditionBuilder {
public:
    explicit ConditionBuilder(bool selectHasWhere) : hasWhere_(selectHasWhere) {}

    // upper(column collate pxw_cyrl) like '%VALUE%', VALUE upper-cased by the
    // Cyrillic-aware rules of the locale. An empty value adds nothing unless
    // skipEmpty is false (then every row whose column is not null matches).
    ConditionBuilder& containsIgnoringCase(const QString& column, const QString& value, bool skipEmpty = true);
    // column like '%value%'
    ConditionBuilder& contains(const QString& column, const QString& value);
    // column = 'dd.mm.yyyy' (the date as the date field shows it)
    ConditionBuilder& equalsDate(const QString& column, const QString& dateText);
    // column op number, op one of "=", ">", "<"; "от" is between(...)
    ConditionBuilder& compareNumber(const QString& column, const QString& op, double number);
    ConditionBuilder& between(const QString& column, double lower, double upper);
    // A comparison already made (trusted text of the register).
    ConditionBuilder& raw(const QString& comparison);

    bool isEmpty() const { return parts_.isEmpty(); }
    // " where a and b" / " and a and b"; empty when nothing was added.
    QString text() const;

private:
    bool hasWhere_;
    QStringList parts_;
};

// The upper-casing used by searches (locale rules; Cyrillic letters included).
QString searchUpper(const QString& value);

} // namespace data
