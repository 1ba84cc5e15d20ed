// The schema version every program checks on connecting: an older database
// is named and not opened, a newer one refused, and neither is written.
#include "fixture.h"
#include "metadata.h"

#include "connection/dm.h"
#include "dbinit/schemaversion.h"
#include "support/testdb.h"

namespace {

struct Snapshot {
    QStringList meta;
    std::map<QString, QStringList> rows;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const QString& path)
{
    fb::Attachment att;
    att.connect(sysdba(path));
    return {metadata::of(att), metadata::data(att)};
}

// Each program's way of connecting, and what it answers with.
struct Program {
    const char* name;
    QStringList (*args)(const QString& path, const QString& dir);
};

const std::vector<Program>& programs()
{
    static const std::vector<Program> list = {
        {GEOLIRA_REPL, [](const QString& db, const QString&) { return QStringList{"senders", "--database", db}; }},
        {GEOLIRA_REPL, [](const QString& db, const QString& dir) {
             return QStringList{"upload", "--database", db, "--folder", dir};
         }},
        {GEOLIRA_REPORT, [](const QString& db, const QString& dir) {
             return QStringList{"69", "--database", db, "--from", "01.01.2000", "--to", "31.12.2030", "--out",
                                dir + "/f69.xlsx"};
         }},
        {GEOLIRA_REPORT, [](const QString& db, const QString& dir) {
             return QStringList{"22", "--database", db, "--out", dir + "/f22.xlsx"};
         }},
        {GEOLIRA_ADMIN, [](const QString& db, const QString&) { return QStringList{"check", db}; }},
    };
    return list;
}

void expectRefusedEverywhere(const QString& path, const QTemporaryDir& dir, int exitCode, const QStringList& named)
{
    const Snapshot before = snapshot(path);
    for (const Program& p : programs()) {
        const QStringList args = p.args(path, dir.path());
        const ProgramRun r = runProgram(QString::fromLatin1(p.name), args);
        EXPECT_EQ(r.code, exitCode) << p.name << ' ' << args.join(' ').toStdString() << '\n' << r.err.toStdString();
        for (const QString& word : named)
            EXPECT_TRUE(r.err.contains(word)) << p.name << ": " << r.err.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.xlsx"), QStringLiteral("*.rar"), QStringLiteral("*.zip")},
                                           QDir::Files).isEmpty());
    TDM dm;
    try {
        dm.connectDirect(sysdba(path));
        ADD_FAILURE() << "the window program opened the database";
    } catch (const dbinit::SchemaVersionError& e) {
        EXPECT_EQ(e.exitCode(), exitCode);
        for (const QString& word : named)
            EXPECT_TRUE(e.message().contains(word)) << e.message().toStdString();
    }
    EXPECT_FALSE(dm.isConnected());
    EXPECT_TRUE(snapshot(path) == before);
}

TEST(SchemaVersion, FreshDatabaseIsCurrent)
{
    for (const auto kind : {TestDatabase::Main, TestDatabase::District}) {
        TestDatabase db(kind);
        fb::Attachment att;
        att.connect(db.params());
        const dbinit::SchemaState s = dbinit::readSchemaState(att);
        EXPECT_TRUE(s.hasTable);
        EXPECT_EQ(s.version, dbinit::kSchemaVersion);
        EXPECT_EQ(s.minProgram, dbinit::programVersion());
        EXPECT_EQ(dbinit::schemaFit(s), dbinit::SchemaFit::Current);
    }
}

TEST(SchemaVersion, NewerDatabaseIsRefusedByEveryProgramNamingBothVersions)
{
    TestDatabase db(TestDatabase::District);
    {
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction tr(att);
        att.executeImmediate(tr, QStringLiteral("update DB_VERSION set SCHEMA_VERSION = SCHEMA_VERSION + 1, MIN_PROGRAM = '9.1'"));
        tr.commit();
    }
    QTemporaryDir dir;
    expectRefusedEverywhere(db.path(), dir, dbinit::kExitNewerDatabase,
                            {QStringLiteral("версия схемы %1").arg(dbinit::kSchemaVersion + 1), QStringLiteral("9.1"),
                             QStringLiteral("версии %1").arg(dbinit::kSchemaVersion)});
    // nor upgraded
    const ProgramRun up = runProgram(QStringLiteral(GEOLIRA_ADMIN), {QStringLiteral("upgrade"), db.path()});
    EXPECT_EQ(up.code, dbinit::kExitNewerDatabase) << up.err.toStdString();
    EXPECT_TRUE(QDir(QFileInfo(db.path()).absolutePath()).entryList({QStringLiteral("*.fbk")}).isEmpty());
}

TEST(SchemaVersion, OlderDatabaseIsNamedAndNotOpened)
{
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.release);
        QTemporaryDir dir;
        const QString path = restore(fixtureBackup(f), dir, QStringLiteral("old.fdb"));
        expectRefusedEverywhere(path, dir, dbinit::kExitOlderDatabase,
                                {QStringLiteral("версия схемы 1"), QStringLiteral("с версией %1").arg(dbinit::kSchemaVersion),
                                 QStringLiteral("geolira-admin upgrade")});
    }
}

} // namespace
