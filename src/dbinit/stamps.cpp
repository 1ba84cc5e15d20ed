// The key and stamp triggers, one text each, filled in per table.
#include "dbinit/stamps.h"

#include <QRegularExpression>

#include <stdexcept>

namespace dbinit {

namespace {

// Table names come from REPL_TABLES and go into DDL text.
QString checkedName(const QString& table)
{
    // An upper-case letter followed by at most 50 of A-Z, 0-9 and '_', so at most 51 characters:
    // "CAD_ZU" passes, while "cad_zu", a name with a space or one with a quote throws before any
    // DDL text is built.
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_]{0,50}$"));
    if (!re.match(table).hasMatch())
        throw std::runtime_error(QStringLiteral("Недопустимое имя таблицы: \"%1\"").arg(table).toStdString());
    return table;
}

QString keyBody(const QString& t, const QString& stamps)
{
    // A null or zero ID takes the next value; a larger explicit ID advances the generator by the
    // difference. Example: generator at 100, insert with ID 150 gives gen_id(GEN, 50), so the
    // generator reads 150; ID 120 afterwards leaves it at 150. n only receives gen_id's result.
    // The stamps in %2 follow the whole if, so they run whether or not the key was given.
    return QStringLiteral("create or alter trigger %1_BI for %1 active before insert position 0 as\n"
                          "declare n bigint;\n"
                          "begin\n"
                          "  if (new.ID is null or new.ID = 0) then\n"
                          "    new.ID = next value for GEN_%1_ID;\n"
                          "  else if (new.ID > gen_id(GEN_%1_ID, 0)) then\n"
                          "    n = gen_id(GEN_%1_ID, new.ID - gen_id(GEN_%1_ID, 0));\n"
                          "%2"
                          "end")
        .arg(t, stamps);
}

void execute(fb::Attachment& att, const QStringList& statements)
{
    for (const QString& sql : statements) {
        // Each statement gets its own transaction and is committed before the next, so a failure
        // stops the list with the earlier statements already in place.
        fb::Transaction tr(att);
        att.executeImmediate(tr, sql);
        tr.commit();
    }
}

} // namespace

const QStringList& keyedReferenceTables()
{
    static const QStringList tables = {QStringLiteral("CAD_OBL"), QStringLiteral("ZU_PART_TYPE"),
                                       QStringLiteral("SUB_OPF"), QStringLiteral("UDDOC_TYPE")};
    return tables;
}

QStringList keyTriggerSql(const QString& table)
{
    const QString t = checkedName(table);
    // An empty stamps text gives the bare key trigger.
    return {keyBody(t, QString()),
            QStringLiteral("grant usage on sequence GEN_%1_ID to trigger %1_BI").arg(t)};
}

QStringList stampTriggerSql(const QString& table, bool withCrt)
{
    const QString t = checkedName(table);
    // Placed first in the update and delete triggers, so during a load they return before touching
    // anything.
    const QString loadExit = QStringLiteral(
        "  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;\n");
    // The insert trigger has no load exit; it only fills stamps that are missing, so rows applied
    // by a load keep the stamps they carry.
    QString stamps = QStringLiteral("  if (new.DB_ID is null) then new.DB_ID = OWN_DB_NUM();\n");
    if (withCrt)
        stamps += QStringLiteral("  if (new.CRT is null) then new.CRT = current_timestamp;\n");
    stamps += QStringLiteral("  if (new.UPD is null) then new.UPD = current_timestamp;\n");

    // Outside a load an update always sets UPD anew and restores DB_ID, and CRT where present,
    // from the old row, whatever the statement assigned.
    QString update = QStringLiteral("create or alter trigger %1_BU_CHK_DB for %1 active before update position 0 as\n"
                                    "begin\n").arg(t)
        + loadExit
        + QStringLiteral("  new.UPD = current_timestamp;\n"
                         "  new.DB_ID = old.DB_ID;\n");
    if (withCrt)
        update += QStringLiteral("  new.CRT = old.CRT;\n");
    update += QStringLiteral("end");

    const QString del = QStringLiteral("create or alter trigger %1_BD for %1 active before delete position 0 as\n"
                                       "begin\n").arg(t)
        + loadExit
        + QStringLiteral("  insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID)\n"
                         "  values ('%1', old.ID, current_timestamp, OWN_DB_NUM());\n"
                         "end").arg(t);

    // The triggers come before the grants that name them, and execute runs the list in this order.
    return {keyBody(t, stamps), update, del,
            QStringLiteral("grant usage on sequence GEN_%1_ID to trigger %1_BI").arg(t),
            QStringLiteral("grant execute on function OWN_DB_NUM to trigger %1_BI").arg(t),
            QStringLiteral("grant insert on DEL_ROWS to trigger %1_BD").arg(t),
            QStringLiteral("grant execute on function OWN_DB_NUM to trigger %1_BD").arg(t)};
}

void installKeyTriggers(fb::Attachment& att)
{
    for (const QString& t : keyedReferenceTables())
        execute(att, keyTriggerSql(t));
}

int installStampTriggers(fb::Attachment& att)
{
    QList<QPair<QString, bool>> tables; // name, has CRT
    {
        fb::Transaction tr(att);
        // The count is 1 when the table has a column CRT and 0 otherwise; trim strips the padding
        // of TABLE_NAME, which checkedName would otherwise reject.
        fb::Statement st(att, tr, QStringLiteral(
            "select trim(r.TABLE_NAME), "
            "  (select count(*) from RDB$RELATION_FIELDS f "
            "   where f.RDB$RELATION_NAME = r.TABLE_NAME and f.RDB$FIELD_NAME = 'CRT') "
            "from REPL_TABLES r order by r.TABLE_ORDER"));
        st.open();
        while (st.fetch())
            tables.push_back({st.toString(0), st.toInt(1) > 0});
        // The names are read and this transaction committed before any trigger is created.
        tr.commit();
    }
    for (const auto& [table, withCrt] : tables)
        execute(att, stampTriggerSql(table, withCrt));
    // One entry per row of REPL_TABLES, installed in TABLE_ORDER.
    return int(tables.size());
}

} // namespace dbinit
