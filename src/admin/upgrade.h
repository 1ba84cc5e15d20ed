// Carrying a database of an earlier release forward: numbered upgrade steps,
// the rules (CHECK constraints) added once no row breaks them, the objects
// the program generates rebuilt from its own lists, and the findings of
// geolira-admin check.
//
// A step is frozen once released: it reads the system tables before each
// change (a step run twice changes nothing the second time) and commits its
// last change together with the version it reaches, so an upgrade that was
// stopped resumes at the first step not recorded. A later schema change adds
// a step at the end of steps() and raises dbinit::kSchemaVersion.
#pragma once

#include "fb/fb.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace admin {

struct Step {
    int version; // the schema version the step reaches
    QString title;
    // commits its own work, the version last; scriptsDir: the schema scripts
    // of this program, for the objects a step makes as they stand now
    std::function<void(fb::Attachment&, const QString& scriptsDir)> run;
};

// Steps 2 .. dbinit::kSchemaVersion, in order.
const std::vector<Step>& steps();

// A rule of the data that a database check enforces: added by a fresh
// database's scripts, by an upgrade only once no row breaks it.
struct Rule {
    QString name;      // the constraint's name
    QString table;
    QString condition; // the check's text, as the scripts write it
    QString what;      // what a breaking row has wrong, for the list
    QString rowText;   // SQL over alias t: the plot's number or the subject's name
};
const std::vector<Rule>& rules();

// A row that breaks a rule not yet in the database.
struct BrokenRow {
    QString rule;
    QString what;
    QString table;
    int id = 0;
    int dbId = 0;      // the database that created the row
    QString name;      // plot's number, subject's name
    QString text() const;
};

std::vector<BrokenRow> brokenRows(fb::Attachment& att, const Rule& rule);
// The rules whose check the database does not have yet.
QStringList pendingRules(fb::Attachment& att);

// Adds every rule not yet in the database whose rows all keep it; returns the
// rows of the rules left pending.
std::vector<BrokenRow> addRules(fb::Attachment& att);

// Triggers and indexes switched off.
QStringList inactiveTriggers(fb::Attachment& att);
QStringList inactiveIndexes(fb::Attachment& att);

// A key generator below its table's highest key: the next insert would meet
// an existing key.
struct LaggingGenerator {
    QString generator;
    QString table;
    qint64 value = 0;
    qint64 highestKey = 0;
};
std::vector<LaggingGenerator> laggingGenerators(fb::Attachment& att);
// Raises each lagging generator to its table's highest key.
void fixGenerators(fb::Attachment& att);

// Every object the program generates, made again from its lists: key and
// stamp triggers, change-log triggers, the registration facts' procedures
// and triggers, report procedures and their grants; inactive triggers and
// indexes switched on.
void rebuildGenerated(fb::Attachment& att, const QString& scriptsDir);

// Recomputes the selectivity of every index.
void recomputeStatistics(fb::Attachment& att);

// The other attachments to the database (MON$ATTACHMENTS), as
// "user (program, address)".
QStringList otherAttachments(fb::Attachment& att);

struct UpgradeOptions {
    QString database;       // path or host:path
    QString user;
    QString password;
    QString backupDir;      // empty: beside a local file, else the current folder
    QString scriptsDir;     // empty: the installed schema scripts
    bool skipBackup = false;   // tests: the backup is made by the caller
    bool skipValidation = false; // tests: no gfix
    int stopAfterStep = 0;  // tests: > 0 stops once this version is reached
};

struct UpgradeResult {
    int fromVersion = 0;
    int toVersion = 0;
    QString backupPath;
    QString rowsFile;      // the list of rule-breaking rows (empty: none)
    std::vector<BrokenRow> brokenRows;
    QStringList pendingRules;
    QStringList validation; // gfix's complaints
    bool stopped = false;  // stopAfterStep reached
};

// The whole upgrade; progress gets a line per stage. Throws geolira::Error
// (another attachment, backup failed, a newer database, a step failed).
UpgradeResult upgrade(const UpgradeOptions& options, const std::function<void(const QString&)>& progress = {});

// geolira-admin check
struct CheckReport {
    int version = 0;
    QString minProgram;
    int pendingSteps = 0;
    QStringList pendingRules;
    std::vector<BrokenRow> brokenRows;
    QStringList inactiveTriggers;
    QStringList inactiveIndexes;
    std::vector<LaggingGenerator> laggingGenerators;
    QStringList openConflicts; // per sender
    QStringList lastFiles;     // per sender
    QStringList validation;
    bool validated = false;    // gfix was run
    bool exchangeRead = false; // conflicts and senders were read (not before the steps)
    bool newer = false;
    bool allWell() const;
    QStringList lines() const;
};
// fix: sets lagging generators right and switches inactive triggers on.
CheckReport check(const fb::ConnectParams& params, bool validate, bool fix);

// gbak and gfix, user and password passed through the environment.
QString backup(const QString& database, const QString& user, const QString& password, const QString& target);
QStringList validate(const QString& database, const QString& user, const QString& password);
QString defaultBackupPath(const QString& database, int version, const QString& dir);

} // namespace admin
