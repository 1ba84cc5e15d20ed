// What the system tables say of a database, as lines that two databases can
// be compared by: names the engine makes up (RDB$nn, INTEG_nn, CHECK_nn) are
// left out, a check constraint's trigger is named by its constraint.
#pragma once

#include "fb/fb.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <map>

namespace metadata {

// Runs sql and turns each row into one line: the prefix, then every column trimmed, with
// engine-made names replaced by "*", joined by '|'. For example, a row "RDB$PRIMARY12", "CAD_ZU"
// with the prefix "index" becomes "index|*|CAD_ZU".
inline QStringList rows(fb::Attachment& att, fb::Transaction& tr, const QString& prefix, const QString& sql)
{
    // The \b anchors keep names such as MY_CHECK_1 intact, because there is no word boundary
    // before CHECK there. RDB$ names without digits, such as RDB$DATABASE, do not match.
    static const QRegularExpression engineNames(QStringLiteral("\\b(RDB\\$[A-Z_]*\\d+|INTEG_\\d+|CHECK_\\d+)\\b"));
    QStringList out;
    fb::Statement st(att, tr, sql);
    st.open();
    while (st.fetch()) {
        QStringList cells{prefix};
        for (int i = 0; i < st.columnCount(); ++i)
            cells << st.toString(i).trimmed().replace(engineNames, QStringLiteral("*"));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

inline QStringList of(fb::Attachment& att)
{
    // Every query below reads through this one transaction.
    fb::Transaction tr(att, fb::TransactionOptions::snapshot(true));
    QStringList out;
    // Objects with a null system flag count as user objects.
    const QString user = QStringLiteral("coalesce(RDB$SYSTEM_FLAG, 0) = 0");
    out << rows(att, tr, QStringLiteral("relation"),
                QStringLiteral("select RDB$RELATION_NAME, RDB$VIEW_SOURCE from RDB$RELATIONS where %1").arg(user));
    // Through coalesce, a column's own collation, null flag and default take precedence over its
    // domain's. RDB$FIELD_SOURCE names the domain, and an engine-made domain name becomes "*".
    out << rows(att, tr, QStringLiteral("field"), QStringLiteral(
        "select rf.RDB$RELATION_NAME, rf.RDB$FIELD_NAME, rf.RDB$FIELD_POSITION, f.RDB$FIELD_TYPE, coalesce(f.RDB$FIELD_SUB_TYPE, 0), "
        "f.RDB$FIELD_LENGTH, coalesce(f.RDB$FIELD_SCALE, 0), coalesce(f.RDB$CHARACTER_LENGTH, 0), "
        "coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID, 0), "
        "coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), coalesce(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE), "
        "f.RDB$COMPUTED_SOURCE, rf.RDB$FIELD_SOURCE "
        "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "where coalesce(rf.RDB$SYSTEM_FLAG, 0) = 0"));
    // Gives one line per index segment, so a two-column index yields two lines.
    out << rows(att, tr, QStringLiteral("index"), QStringLiteral(
        "select i.RDB$INDEX_NAME, i.RDB$RELATION_NAME, coalesce(i.RDB$UNIQUE_FLAG, 0), coalesce(i.RDB$INDEX_INACTIVE, 0), "
        "coalesce(i.RDB$INDEX_TYPE, 0), i.RDB$FOREIGN_KEY, s.RDB$FIELD_NAME, s.RDB$FIELD_POSITION "
        "from RDB$INDICES i join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0"));
    // User tables are picked out by name prefix here. The left join keeps constraints that are not
    // foreign keys, leaving their rule cells empty.
    out << rows(att, tr, QStringLiteral("constraint"), QStringLiteral(
        "select c.RDB$CONSTRAINT_NAME, c.RDB$CONSTRAINT_TYPE, c.RDB$RELATION_NAME, c.RDB$INDEX_NAME, "
        "r.RDB$CONST_NAME_UQ, r.RDB$UPDATE_RULE, r.RDB$DELETE_RULE "
        "from RDB$RELATION_CONSTRAINTS c left join RDB$REF_CONSTRAINTS r on r.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME "
        "where c.RDB$RELATION_NAME not starting with 'RDB$' and c.RDB$RELATION_NAME not starting with 'MON$' "
        "and c.RDB$RELATION_NAME not starting with 'SEC$'"));
    // A trigger that implements a CHECK constraint is named by that constraint, because its own
    // name is engine-made; every other trigger keeps its own name.
    out << rows(att, tr, QStringLiteral("trigger"), QStringLiteral(
        "select coalesce((select first 1 cc.RDB$CONSTRAINT_NAME from RDB$CHECK_CONSTRAINTS cc "
        "join RDB$RELATION_CONSTRAINTS rc on rc.RDB$CONSTRAINT_NAME = cc.RDB$CONSTRAINT_NAME and rc.RDB$CONSTRAINT_TYPE = 'CHECK' "
        "where cc.RDB$TRIGGER_NAME = t.RDB$TRIGGER_NAME), t.RDB$TRIGGER_NAME), "
        "t.RDB$RELATION_NAME, t.RDB$TRIGGER_TYPE, t.RDB$TRIGGER_SEQUENCE, coalesce(t.RDB$TRIGGER_INACTIVE, 0), "
        "t.RDB$FLAGS, t.RDB$TRIGGER_SOURCE from RDB$TRIGGERS t where %1").arg(QStringLiteral("coalesce(t.RDB$SYSTEM_FLAG, 0) = 0")));
    out << rows(att, tr, QStringLiteral("procedure"), QStringLiteral(
        "select RDB$PROCEDURE_NAME, RDB$PROCEDURE_TYPE, RDB$PROCEDURE_SOURCE from RDB$PROCEDURES where %1").arg(user));
    out << rows(att, tr, QStringLiteral("parameter"), QStringLiteral(
        "select p.RDB$PROCEDURE_NAME, p.RDB$PARAMETER_NAME, p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER, f.RDB$FIELD_TYPE, "
        "f.RDB$FIELD_LENGTH, f.RDB$FIELD_SCALE from RDB$PROCEDURE_PARAMETERS p join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
        "where coalesce(p.RDB$SYSTEM_FLAG, 0) = 0"));
    out << rows(att, tr, QStringLiteral("function"), QStringLiteral(
        "select RDB$FUNCTION_NAME, RDB$FUNCTION_SOURCE from RDB$FUNCTIONS where %1").arg(user));
    out << rows(att, tr, QStringLiteral("generator"),
                QStringLiteral("select RDB$GENERATOR_NAME from RDB$GENERATORS where %1").arg(user));
    out << rows(att, tr, QStringLiteral("exception"),
                QStringLiteral("select RDB$EXCEPTION_NAME, RDB$MESSAGE from RDB$EXCEPTIONS where %1").arg(user));
    out << rows(att, tr, QStringLiteral("role"), QStringLiteral("select RDB$ROLE_NAME from RDB$ROLES where %1").arg(user));
    out << rows(att, tr, QStringLiteral("privilege"), QStringLiteral(
        "select RDB$USER, RDB$GRANTOR, RDB$PRIVILEGE, coalesce(RDB$GRANT_OPTION, 0), RDB$RELATION_NAME, RDB$FIELD_NAME, "
        "RDB$USER_TYPE, RDB$OBJECT_TYPE from RDB$USER_PRIVILEGES where RDB$RELATION_NAME not starting with 'RDB$' "
        "and RDB$RELATION_NAME not starting with 'MON$' and RDB$RELATION_NAME not starting with 'SEC$'"));
    tr.commit();
    // Sorting makes the comparison independent of query order and of row order.
    out.sort();
    return out;
}

// Lines of a that b lacks ("-") and of b that a lacks ("+"), one a line.
inline QString difference(const QStringList& a, const QStringList& b)
{
    // The map counts lines as a multiset, so duplicates cancel one by one. If a holds X twice and
    // b holds it once, "- X" appears once. Output follows the map's key order, and each line is
    // cut to 300 characters.
    std::map<QString, int> counts;
    for (const QString& s : a)
        ++counts[s];
    for (const QString& s : b)
        --counts[s];
    QStringList out;
    for (const auto& [line, n] : counts)
        if (n != 0)
            out << (n > 0 ? QStringLiteral("- ") : QStringLiteral("+ ")) + line.left(300);
    return out.join(QLatin1Char('\n'));
}

// Every row of every table of the database, as text, by table: the tables
// and columns named by before (a database read earlier) or all of them.
inline std::map<QString, QStringList> data(fb::Attachment& att, const std::map<QString, QStringList>* columnsOf = nullptr,
                                           std::map<QString, QStringList>* columnsOut = nullptr)
{
    std::map<QString, QStringList> columns;
    fb::Transaction tr(att, fb::TransactionOptions::snapshot(true));
    // Reusing the columns of an earlier read selects exactly those columns again, so columns added
    // since then are left out of the comparison.
    if (columnsOf) {
        columns = *columnsOf;
    } else {
        // Views are excluded by a non-null VIEW_BLR, and columns are listed in their declared
        // order.
        fb::Statement st(att, tr, QStringLiteral(
            "select trim(rf.RDB$RELATION_NAME), trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf "
            "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
            "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and r.RDB$VIEW_BLR is null order by 1, rf.RDB$FIELD_POSITION"));
        st.open();
        while (st.fetch())
            columns[st.toString(0)] << st.toString(1);
    }
    std::map<QString, QStringList> out;
    for (const auto& [table, cols] : columns) {
        fb::Statement st(att, tr, QStringLiteral("select %1 from %2").arg(cols.join(QStringLiteral(", ")), table));
        st.open();
        QStringList& lines = out[table];
        while (st.fetch()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells << (st.isNull(i) ? QStringLiteral("<null>") : st.toString(i));
            lines << cells.join(QLatin1Char('|'));
        }
        // Sorting makes the rows of each table independent of storage order.
        lines.sort();
    }
    tr.commit();
    if (columnsOut)
        *columnsOut = columns;
    return out;
}

} // namespace metadata
