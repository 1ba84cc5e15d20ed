/*
 * Reads Firebird's system tables to find the foreign keys with a cascading delete rule that point
 * at a table's ID column. It then counts the rows that deleting one row would take with it, one
 * and two levels down, and renders the counts as a sentence for the delete question.
 * cascadingLinks feeds cascadeCounts, whose result cascadeText turns into text. Every statement
 * runs on the attachment and transaction the caller passes.
 */
#include "data/cascade.h"

#include "data/dbterms.h"
#include "fb/fb.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace data {

namespace {

struct Link {
    QString child;  // the table holding the key
    QString column; // its column referring to the parent's ID
};

// The cascading keys that point at `table`'s ID column.
QList<Link> cascadingLinks(fb::Attachment& att, fb::Transaction& tr, const QString& table)
{
    // Each referential constraint is joined to its child and parent constraint rows and to the
    // index segments of both. Only CASCADE delete rules whose parent key segment is ID are kept.
    // trim strips the padding of the system tables' CHAR names.
    fb::Statement st(att, tr,
                     u"select trim(c.RDB$RELATION_NAME), trim(cs.RDB$FIELD_NAME) "
                     "from RDB$REF_CONSTRAINTS r "
                     "join RDB$RELATION_CONSTRAINTS c on c.RDB$CONSTRAINT_NAME = r.RDB$CONSTRAINT_NAME "
                     "join RDB$RELATION_CONSTRAINTS p on p.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ "
                     "join RDB$INDEX_SEGMENTS cs on cs.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                     "join RDB$INDEX_SEGMENTS ps on ps.RDB$INDEX_NAME = p.RDB$INDEX_NAME "
                     "where r.RDB$DELETE_RULE = 'CASCADE' and p.RDB$RELATION_NAME = ? "
                     "and trim(ps.RDB$FIELD_NAME) = 'ID' "
                     "order by 1"_s);
    // The system tables hold unquoted names in upper case, so a lower-case table name must be
    // raised to match.
    st.set(0, table.toUpper());
    st.open();
    QList<Link> links;
    while (st.fetch())
        links.append({st.toString(0), st.toString(1)});
    return links;
}

// Names come from the system tables; they are quoted all the same.
QString quoted(const QString& name)
{
    // Only upper-case identifiers of letters, digits, _ and $ pass. Any other name yields an empty
    // string, which the callers treat as a reason to skip that key, so no other text is spliced
    // into the SQL.
    static const QRegularExpression plain(u"^[A-Z][A-Z0-9_$]*$"_s);
    if (!plain.match(name).hasMatch())
        return {};
    return u'"' + name + u'"';
}

} // namespace

QList<CascadeCount> cascadeCounts(fb::Attachment& att, fb::Transaction& tr, const QString& table, int id)
{
    QList<CascadeCount> counts;
    QList<CascadeCount> grand;
    for (const Link& child : cascadingLinks(att, tr, table)) {
        const QString c = quoted(child.child), cc = quoted(child.column);
        if (c.isEmpty() || cc.isEmpty())
            continue;
        fb::Statement st(att, tr, u"select count(*) from %1 where %2 = ?"_s.arg(c, cc));
        st.set(0, id);
        st.open();
        // A child table with no rows for this id is left out, and its own children are not looked
        // at.
        const qint64 n = st.fetch() ? st.toInt64(0) : 0;
        if (n == 0)
            continue;
        counts.append({child.child, n});
        // Grandchild rows are counted by joining them to the child rows that belong to `id`. For
        // example, child rows 5 and 7 point at id, and a grandchild table holds three rows for 5
        // and one for 7, so m = 4.
        for (const Link& g : cascadingLinks(att, tr, child.child)) {
            const QString gt = quoted(g.child), gc = quoted(g.column);
            if (gt.isEmpty() || gc.isEmpty())
                continue;
            fb::Statement gs(att, tr,
                             u"select count(*) from %1 g join %2 c on g.%3 = c.ID where c.%4 = ?"_s.arg(gt, c, gc, cc));
            gs.set(0, id);
            gs.open();
            const qint64 m = gs.fetch() ? gs.toInt64(0) : 0;
            if (m > 0)
                grand.append({g.child, m});
        }
    }
    // All child counts come first, then all grandchild counts.
    return counts + grand;
}

QString cascadeText(const QList<CascadeCount>& counts)
{
    QStringList parts;
    for (const CascadeCount& c : counts) {
        const terms::Table* t = terms::table(c.table);
        // Uses the plural name from the database terms when the table is listed there, else the
        // lower-cased schema name.
        parts << u"%1 — %2"_s.arg(t ? QString::fromUtf8(t->many) : c.table.toLower()).arg(c.rows);
    }
    if (parts.isEmpty())
        return {};
    return u"Вместе с ней будут удалены: "_s + parts.join(u"; "_s) + u'.';
}

} // namespace data
