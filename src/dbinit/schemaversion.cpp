// The schema version of a database and the check made on connecting.
#include "dbinit/schemaversion.h"

#include <QDir>

namespace dbinit {

QString programVersion()
{
    // The release is fixed at build time by the GEOLIRA_PROGRAM_VERSION definition;
    // writeSchemaVersion stores it as MIN_PROGRAM, and newerDatabaseText shows it as this
    // program's version.
    return QStringLiteral(GEOLIRA_PROGRAM_VERSION);
}

SchemaState readSchemaState(fb::Attachment& att)
{
    SchemaState s;
    // One read-only snapshot covers both queries, so the check for the table and the read of its
    // row see the same state of the database.
    fb::Transaction tr(att, fb::TransactionOptions::snapshot(true));
    {
        fb::Statement st(att, tr, QStringLiteral(
            "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'DB_VERSION'"));
        st.open();
        // The system table lists DB_VERSION only once it exists; without it, hasTable stays false
        // and version keeps kOldestSchemaVersion.
        s.hasTable = st.fetch() && st.toInt(0) > 0;
        st.close();
    }
    if (s.hasTable) {
        fb::Statement st(att, tr, QStringLiteral(
            "select first 1 SCHEMA_VERSION, MIN_PROGRAM from DB_VERSION order by SCHEMA_VERSION desc"));
        st.open();
        if (st.fetch()) {
            s.version = st.toInt(0);
            s.minProgram = st.toString(1).trimmed();
            st.close();
        }
    }
    // Only reads were made, so the commit just ends the snapshot.
    tr.commit();
    return s;
}

SchemaFit schemaFit(const SchemaState& state)
{
    // Example: a database at version 5 is Older, one at 7 is Newer, and only 6 (kSchemaVersion) is
    // Current.
    if (state.version < kSchemaVersion)
        return SchemaFit::Older;
    if (state.version > kSchemaVersion)
        return SchemaFit::Newer;
    return SchemaFit::Current;
}

QString olderDatabaseText(const SchemaState& state, const QString& database)
{
    return QStringLiteral("База данных %1 создана прежней версией программы: версия схемы %2, "
                          "а эта программа работает с версией %3. Базу данных должен обновить администратор "
                          "(geolira-admin upgrade). До обновления она не открывается.")
        .arg(QDir::toNativeSeparators(database))
        .arg(state.version)
        .arg(kSchemaVersion);
}

QString newerDatabaseText(const SchemaState& state, const QString& database)
{
    // The two-argument arg fills %3 and %4 in one pass, so a '%' inside minProgram is not taken
    // for a placeholder; an empty MIN_PROGRAM is shown as "?".
    return QStringLiteral("База данных %1 обновлена более новой программой: версия схемы %2 "
                          "(нужна программа версии %3 или новее), а эта программа (версия %4) работает со схемой "
                          "версии %5. Установите новую версию программы; база данных не изменена.")
        .arg(QDir::toNativeSeparators(database))
        .arg(state.version)
        .arg(state.minProgram.isEmpty() ? QStringLiteral("?") : state.minProgram, programVersion())
        .arg(kSchemaVersion);
}

void requireCurrentSchema(fb::Attachment& att, const QString& database)
{
    const SchemaState s = readSchemaState(att);
    // The state is read once, so the thrown error carries the same state its text names;
    // exitCode() later maps Older to 4 and Newer to 5.
    switch (schemaFit(s)) {
    case SchemaFit::Current:
        return;
    case SchemaFit::Older:
        throw SchemaVersionError(SchemaFit::Older, s, olderDatabaseText(s, database));
    case SchemaFit::Newer:
        throw SchemaVersionError(SchemaFit::Newer, s, newerDatabaseText(s, database));
    }
}

QStringList versionTableSql()
{
    // The grant lets every user read the table, which the check on connecting needs.
    return {QStringLiteral("create table DB_VERSION (\n"
                           "  SCHEMA_VERSION integer not null,\n"
                           "  MIN_PROGRAM    varchar(20) not null,\n"
                           "  UPGRADED       timestamp not null,\n"
                           "  constraint PK_DB_VERSION primary key (SCHEMA_VERSION)\n"
                           ")"),
            QStringLiteral("grant select on DB_VERSION to public")};
}

void writeSchemaVersion(fb::Attachment& att, fb::Transaction& tr, int version)
{
    // one row: the version reached replaces the one before
    fb::Statement del(att, tr, QStringLiteral("delete from DB_VERSION"));
    // Deleting every row first leaves exactly one, so readSchemaState returns the version just
    // written even when it is lower; both statements run in the caller's tr and commit or roll
    // back with it.
    del.execute();
    fb::Statement st(att, tr, QStringLiteral(
        "insert into DB_VERSION (SCHEMA_VERSION, MIN_PROGRAM, UPGRADED) values (:V, :P, current_timestamp)"));
    st.setInt(QStringLiteral("V"), version);
    st.setText(QStringLiteral("P"), programVersion());
    st.execute();
}

} // namespace dbinit
