// Assembling a register's select from its fragments, and search conditions.
// The select knows whether it has a where clause of its own; the register's
// conditions are given bare and joined to it with " where " or " and " as
// it needs. The order clause begins with a blank.
#pragma once

#include <QString>
#include <QStringList>

namespace data {

// True when the statement has a where clause of its own: the word "where"
// outside parentheses (subqueries), quotes and comments.
bool hasWhereClause(const QString& select);

class SelectFragments {
public:
    SelectFragments() = default;
    // recent: the condition of the rows opened by default (empty: every row);
    // byKey: the condition of one row, followed by its key in decimal
    // (empty: OpenById lists every row); detail: the head of OpenFiltered.
    SelectFragments(QString select, QString order, QString recent = {}, QString byKey = {}, QString detail = {});

    const QString& select() const { return select_; }
    bool isEmpty() const { return select_.trimmed().isEmpty(); }
    bool hasWhere() const { return hasWhere_; }
    // " where condition" or " and condition", as the select needs; empty
    // for an empty condition.
    QString joined(const QString& condition) const;

    // The select, the recent condition when there is one, the order clause.
    QString openDefault() const;
    // The select, the condition of one row with the id (when the register
    // has one), the order clause.
    QString openById(int id) const;
    // The select, the condition of a search joined to it, the order clause.
    QString applyCondition(const QString& condition) const;
    // The detail head, the condition, the order clause.
    QString openFiltered(const QString& condition) const;

private:
    QString select_;
    QString order_;
    QString recent_;
    QString byKey_;
    QString detail_;
    bool hasWhere_ = false;
};

// A text value as the inside of a quoted SQL literal: apostrophes doubled.
QString escapeSqlText(const QString& value);

// Builds one search condition from the filled values of a search dialog.
// Values are written as literals with apostrophes doubled, so a value can
// never end the literal and change the statement.
class ConditionBuilder {
public:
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
    // "a and b", bare: the register's select joins it with " where " or
    // " and "; empty when nothing was added.
    QString text() const;

private:
    QStringList parts_;
};

// The upper-casing used by searches (locale rules; Cyrillic letters included).
QString searchUpper(const QString& value);

} // namespace data
