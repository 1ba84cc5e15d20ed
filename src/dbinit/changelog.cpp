// The change log triggers, one per logged table, generated from the table's
// columns as the system tables describe them.
#include "dbinit/changelog.h"

namespace dbinit {

namespace {

// kUs separates a column's name from its old and new values; kRs ends each column's entry in
// CHANGES.
const QString kUs = QStringLiteral("ascii_char(31)");
const QString kRs = QStringLiteral("ascii_char(30)");

// A column's value as text, '' for null.
QString valueText(const QString& rowAlias, const LoggedColumn& c)
{
    // Casts to varchar of the column's text length (at least 1), trims, and turns null into '', so
    // null and empty look alike in the log.
    return QStringLiteral("coalesce(trim(cast(%1.%2 as varchar(%3))), '')")
        .arg(rowAlias, c.name)
        .arg(std::max(1, c.textLength));
}

bool skipped(const QString& column)
{
    // These three columns are never listed among the changes; the row key goes to ROW_ID.
    return column == QLatin1String("ID") || column == QLatin1String("CRT") || column == QLatin1String("UPD");
}

} // namespace

const QList<LoggedTable>& loggedTables()
{
    // Each entry gives the table and either its plot column or, for PO, its part column; CAD_ZU's
    // own ID is its plot.
    static const QList<LoggedTable> tables = {
        {"CAD_ZU", "ID"},
        {"ZU_PART", "CAD_ZU_ID"},
        {"ZU_UG", "CAD_ZU_ID"},
        {"ZU_OBREM", "CAD_ZU_ID"},
        {"CAD_ZU_PREDCN", "CAD_ZU_ID"},
        {"PO", nullptr, "ZU_PART_ID"},
    };
    return tables;
}

QStringList changeLogTriggerSql(const LoggedTable& table, const QList<LoggedColumn>& columns, LoadEntries load)
{
    const QString t = QString::fromLatin1(table.table);
    const QString trigger = t + QStringLiteral("_LOG");
    QString body;
    body += QStringLiteral("create or alter trigger %1 for %2 active after insert or update or delete position 100 as\n"
                           "declare c varchar(8000) = '';\n"
                           "declare plot integer;\n"
                           "declare db integer;\n"
                           "declare values_ smallint = 1;\n"
                           "begin\n")
                .arg(trigger, t);
    // A non-null value marks a load in this transaction and gives the source database's number;
    // otherwise db is filled from OWN_DB_NUM() below.
    body += QStringLiteral("  db = rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD');\n");
    if (load == LoadEntries::WithoutValues)
        body += QStringLiteral("  if (db is not null) then values_ = 0;\n");
    // In an insert the old row is all null, in a delete the new one: the same
    // comparison lists what an insert set, what a delete removed and what an
    // update changed.
    for (const LoggedColumn& c : columns) {
        if (skipped(c.name))
            continue;
        // A changed AREA from 10 to 12 adds AREA, kUs, 10, kUs, 12, kRs; without values only AREA
        // and kRs.
        body += QStringLiteral("  if (old.%1 is distinct from new.%1) then\n"
                               "    c = c || '%1' || iif(values_ = 1, %2 || %3 || %2 || %4, '') || %5;\n")
                    .arg(c.name, kUs, valueText(QStringLiteral("old"), c), valueText(QStringLiteral("new"), c), kRs);
    }
    // An update changing no listed column writes no entry; an insert or delete is logged even
    // then.
    body += QStringLiteral("  if (updating and c = '') then exit;\n");
    if (table.plotColumn) {
        body += QStringLiteral("  plot = coalesce(new.%1, old.%1);\n").arg(QString::fromLatin1(table.plotColumn));
    } else {
        const QString part = QString::fromLatin1(table.partColumn);
        // A holding deleted with its part: the part is gone, its own log
        // entries still name the plot.
        body += QStringLiteral("  plot = (select CAD_ZU_ID from ZU_PART where ID = coalesce(new.%1, old.%1));\n"
                               "  if (plot is null) then\n"
                               "    plot = (select first 1 CAD_ZU_ID from CHANGE_LOG\n"
                               "            where TABLE_NAME = 'ZU_PART' and ROW_ID = coalesce(new.%1, old.%1)\n"
                               "            order by ID desc);\n")
                    .arg(part);
    }
    // nullif stores null CHANGES when nothing was listed, e.g. a delete of a row whose listed
    // columns were all null.
    body += QStringLiteral("  if (db is null) then db = OWN_DB_NUM();\n"
                           "  insert into CHANGE_LOG (ID, TABLE_NAME, ROW_ID, CAD_ZU_ID, OPERATION, CHANGED, USER_NAME,\n"
                           "                          ROLE_NAME, DB_ID, CHANGES)\n"
                           "  values (next value for GEN_CHANGE_LOG_ID, '%1', coalesce(new.ID, old.ID), :plot,\n"
                           "          iif(inserting, 'I', iif(updating, 'U', 'D')), current_timestamp, current_user,\n"
                           "          current_role, :db, nullif(:c, ''));\n"
                           "end")
                .arg(t);

    QStringList out{body};
    // The PO trigger also needs to read ZU_PART and CHANGE_LOG for its plot lookup.
    out << QStringLiteral("grant insert on CHANGE_LOG to trigger %1").arg(trigger)
        << QStringLiteral("grant usage on sequence GEN_CHANGE_LOG_ID to trigger %1").arg(trigger)
        << QStringLiteral("grant execute on function OWN_DB_NUM to trigger %1").arg(trigger);
    if (!table.plotColumn)
        out << QStringLiteral("grant select on ZU_PART to trigger %1").arg(trigger)
            << QStringLiteral("grant select on CHANGE_LOG to trigger %1").arg(trigger);
    return out;
}

void installChangeLog(fb::Attachment& att, LoadEntries load)
{
    for (const LoggedTable& table : loggedTables()) {
        QList<LoggedColumn> columns;
        {
            // The column list is read and committed before any trigger statement runs.
            fb::Transaction tr(att);
            fb::Statement st(att, tr, QStringLiteral(
                "select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, coalesce(f.RDB$CHARACTER_LENGTH, 0) "
                "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                "where rf.RDB$RELATION_NAME = :T and f.RDB$COMPUTED_BLR is null "
                "order by rf.RDB$FIELD_POSITION"));
            st.setText(QStringLiteral("T"), QString::fromLatin1(table.table));
            st.open();
            while (st.fetch()) {
                const int chars = st.toInt(2);
                // numbers, dates and times fit 30 characters as text
                columns.push_back({st.toString(0), chars > 0 ? chars : 30});
            }
            tr.commit();
        }
        // Each statement is run and committed on its own, the trigger first so the grants find it.
        for (const QString& sql : changeLogTriggerSql(table, columns, load)) {
            fb::Transaction tr(att);
            att.executeImmediate(tr, sql);
            tr.commit();
        }
    }
}

} // namespace dbinit
