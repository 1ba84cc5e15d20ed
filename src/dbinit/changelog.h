// The change log of the plot tables (CHANGE_LOG, made by
// database/55_change_log.sql): the triggers that write it, generated from
// one list of logged tables when a database is created.
#pragma once

#include "fb/fb.h"

#include <QString>
#include <QStringList>

namespace dbinit {

// A logged table and how its rows name their plot.
struct LoggedTable {
    const char* table;
    // The column holding the plot's ID; null: the row names a plot part
    // (PART_COLUMN) and its plot is the part's.
    const char* plotColumn;
    const char* partColumn = nullptr;
};

// CAD_ZU, ZU_PART, ZU_UG, ZU_OBREM, CAD_ZU_PREDCN, PO.
const QList<LoggedTable>& loggedTables();

// A column as the generator needs it.
struct LoggedColumn {
    QString name;
    int textLength = 0; // characters of its value as text
};

// How a trigger writes the rows of a replication load (the transaction
// marked with GEOLIRA_REPL_LOAD, whose value is the sender's number).
enum class LoadEntries {
    WithValues,  // one entry a row, with the changed columns' values
    WithoutValues, // one entry a row, the columns' names only
};

// The statements creating the <TABLE>_LOG trigger of one table and its own
// rights. Columns ID, CRT and UPD are left out of the changes.
QStringList changeLogTriggerSql(const LoggedTable& table, const QList<LoggedColumn>& columns,
                                LoadEntries load = LoadEntries::WithValues);

// Reads the logged tables' columns from the system tables and creates (or
// re-creates) their triggers. Each statement is committed on its own.
// geolira-initdb installs them WithoutValues: with the values a load took
// about a quarter longer, without them no measurable time.
void installChangeLog(fb::Attachment& att, LoadEntries load = LoadEntries::WithValues);

} // namespace dbinit
