// Creating cadastre databases from the schema scripts in database/.
#pragma once

#include "fb/fb.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace dbinit {

struct Options {
    QString path;                  // plain path (embedded) or host:path (server)
    QString user = QStringLiteral("SYSDBA");
    QString password;              // ignored in embedded mode
    bool main = false;             // the regional (main) database, number 1
    int number = 2;                // district number (main: always 1)
    QString regionCode = QStringLiteral("02"); // two digits: first group of every cadastral number
    bool demo = false;             // a small believable data set
    int syntheticPlots = 0;        // > 0: a large generated data set for benchmarks
    QList<QPair<QString, QString>> grants; // user, role
    QString scriptsDir;            // empty: defaultScriptsDir()
};

// Throws fb::Error (server) or std::runtime_error (bad options, existing file,
// missing scripts). A database that failed half-way is removed again.
void createDatabase(const Options& options, const std::function<void(const QString&)>& progress = {});

// Checks the options createDatabase relies on: district number 2..32767,
// a two-digit region code, user names of letters, digits, '_' and '$' and
// one of the four roles. Throws std::runtime_error with the reason.
void validateOptions(const Options& options);
bool isValidUserName(const QString& name);
QStringList roleNames(); // DB_MANAGER, DB_EDITOR, DB_REPLICATOR, DB_VIEWER

// The command line of geolira-initdb (arguments without the program name):
// PATH --main | --district N [--region CODE] [--demo] [--synthetic PLOTS]
// [--grant USER:ROLE ...]. User and password come from ISC_USER and
// ISC_PASSWORD when set. Throws std::runtime_error on a bad command line.
Options parseArguments(const QStringList& args);
QString usage();

// The schema scripts' folder: "database" beside the executable or in the
// installation's share folder (assets::folder).
QString defaultScriptsDir();

// Splits an isql-style script into statements: ';' ends a statement unless a
// "SET TERM" changed the terminator; comments and quotes are respected. SET
// TERM lines and COMMIT lines are consumed (the caller commits after DDL).
QStringList splitScript(const QString& text);

// Applies every "NN_*.sql" of the folder in name order on an open attachment,
// with the generated key and stamp triggers (dbinit/stamps.h).
void applyScripts(fb::Attachment& att, const QString& scriptsDir);

// The page cache, in pages, for a database of databasePages pages: an eighth
// of the database, at least 2,048 pages (the engine's default) and at most
// 16,384 (128 MB of 8 KB pages). The reports and the lists read the register
// tables' indexes and the registration facts over and over; an eighth holds
// them at a region's size.
int pageBuffersForSize(qint64 databasePages);

// Sizes the database's page cache for its size now (pageBuffersForSize) and
// writes it into the database's header, as gfix -buffers does: every later
// attachment of the embedded engine, and a server's shared cache, opens the
// database with it. Owner or SYSDBA only. Returns the pages set. Throws
// fb::Error.
int setPageBuffersForSize(const fb::ConnectParams& params);

} // namespace dbinit
