// The schema version a database records, and the one check every program
// makes on connecting.
//
// DB_VERSION holds one row: SCHEMA_VERSION, the number of the last upgrade
// step the database has been through, and MIN_PROGRAM, the lowest release of
// the program that may write it. A database without the table (or with the
// table and no row) is version 1: the schema of every release before the
// table existed. geolira-initdb writes the current values; geolira-admin
// upgrade raises an older database step by step.
#pragma once

#include "fb/fb.h"

#include <QString>

namespace dbinit {

// The schema this program makes and works with.
constexpr int kSchemaVersion = 6;
// The schema of a database without DB_VERSION.
constexpr int kOldestSchemaVersion = 1;

// The program's release, as the package names it.
QString programVersion();

struct SchemaState {
    int version = kOldestSchemaVersion;
    QString minProgram; // empty for version 1
    bool hasTable = false;
};

// Reads DB_VERSION on an open attachment (its own read-only transaction).
SchemaState readSchemaState(fb::Attachment& att);

enum class SchemaFit { Current, Older, Newer };
SchemaFit schemaFit(const SchemaState& state);

// The command-line tools exit with these when the database does not fit.
constexpr int kExitOlderDatabase = 4;
constexpr int kExitNewerDatabase = 5;

// A database this program must not open; message() is the clerk's text.
class SchemaVersionError : public geolira::Error {
public:
    SchemaVersionError(SchemaFit fit, const SchemaState& state, const QString& message)
        : geolira::Error(message), fit_(fit), state_(state) {}
    SchemaFit fit() const { return fit_; }
    const SchemaState& state() const { return state_; }
    int exitCode() const { return fit_ == SchemaFit::Older ? kExitOlderDatabase : kExitNewerDatabase; }

private:
    SchemaFit fit_;
    SchemaState state_;
};

// The texts of the two refusals, naming the database and both versions.
QString olderDatabaseText(const SchemaState& state, const QString& database);
QString newerDatabaseText(const SchemaState& state, const QString& database);

// Throws SchemaVersionError unless the database is of this program's schema.
// Reads only; nothing is written whatever the answer.
void requireCurrentSchema(fb::Attachment& att, const QString& database);

// The statements creating DB_VERSION and its rights (a fresh database and
// the first upgrade step run the same ones).
QStringList versionTableSql();

// Records version (and this program's release as MIN_PROGRAM) in tr.
void writeSchemaVersion(fb::Attachment& att, fb::Transaction& tr, int version);

} // namespace dbinit
