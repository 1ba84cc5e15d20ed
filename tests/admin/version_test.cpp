// The schema version every program checks on connecting: an older database
// is named and not opened, a newer one refused, and neither is written.
#include "fixture.h"
#include "metadata.h"

#include "connection/dm.h"
#include "dbinit/schemaversion.h"
#include "replication/transport.h"
#include "support/testdb.h"

namespace {

// Schema listing plus every table's rows; the defaulted comparison makes any written change, to
// structure or to data, show up as inequality.
struct Snapshot {
    QStringList meta;
    std::map<QString, QStringList> rows;
    bool operator==(const Snapshot&) const = default;
};

// Uses its own attachment, closed on return, so taking a snapshot leaves no connection that could
// block the programs run between two snapshots.
Snapshot snapshot(const QString& path)
{
    fb::Attachment att;
    att.connect(sysdba(path));
    return {metadata::of(att), metadata::data(att)};
}

// Each program's way of connecting, and what it answers with.
struct Program {
    const char* name;
    // Builds the command line from the database path and the temporary directory; runs that write
    // output are pointed into that directory so leftovers can be found.
    QStringList (*args)(const QString& path, const QString& dir);
};

const std::vector<Program>& programs()
{
    // Five runs over three programs: two replication commands, two report forms writing xlsx files
    // into dir, and the admin check; built once and reused by every test.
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

// Each program must exit with exitCode and put every word of named on stderr; then no output file
// may exist, the window program's data module must throw with the same code and words, and the
// database must match the snapshot.
void expectRefusedEverywhere(const QString& path, const QTemporaryDir& dir, int exitCode, const QStringList& named)
{
    // Taken before the first program, so the final comparison covers every run and the data module
    // together.
    const Snapshot before = snapshot(path);
    for (const Program& p : programs()) {
        const QStringList args = p.args(path, dir.path());
        const ProgramRun r = runProgram(QString::fromLatin1(p.name), args);
        EXPECT_EQ(r.code, exitCode) << p.name << ' ' << args.join(' ').toStdString() << '\n' << r.err.toStdString();
        for (const QString& word : named)
            EXPECT_TRUE(r.err.contains(word)) << p.name << ": " << r.err.toStdString();
    }
    // Upload and report runs would leave xlsx, rar or zip files in dir; an empty listing shows
    // each program stopped before producing output.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.xlsx"), QStringLiteral("*.rar"), QStringLiteral("*.zip")},
                                           QDir::Files).isEmpty());
    TDM dm;
    // connectDirect is expected to throw; falling through to the next line means the schema check
    // let the database open.
    try {
        dm.connectDirect(sysdba(path));
        ADD_FAILURE() << "the window program opened the database";
    } catch (const dbinit::SchemaVersionError& e) {
        EXPECT_EQ(e.exitCode(), exitCode);
        for (const QString& word : named)
            EXPECT_TRUE(e.message().contains(word)) << e.message().toStdString();
    }
    // The refusal must not leave the data module half-connected.
    EXPECT_FALSE(dm.isConnected());
    EXPECT_TRUE(snapshot(path) == before);
}

TEST(SchemaVersion, FreshDatabaseIsCurrent)
{
    // Both kinds of freshly made test database carry the current schema version and require
    // exactly this build's program version, so schemaFit reports Current.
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
        // The bump is committed and the attachment closed before any program runs. With
        // kSchemaVersion at 3 the database says schema 4 and requires program 9.1, and each
        // refusal must name 4, 9.1 and 3.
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
    // The upgrade writes an fbk backup beside the database; an empty listing shows it refused
    // before backing up.
    EXPECT_TRUE(QDir(QFileInfo(db.path()).absolutePath()).entryList({QStringLiteral("*.fbk")}).isEmpty());
}

TEST(SchemaVersion, OlderDatabaseIsNamedAndNotOpened)
{
    // Each fixture is a backup of an earlier release, restored into its own directory; all must
    // read as schema 1 and be refused with the older-database exit code and the upgrade command
    // named.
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

namespace {

// A transport file names the schema of the database that wrote it; a file
// of an older database (no version named) is version 1 and loads, a newer
// one is refused naming the upgrade.
TEST(TransportSchema, NewerFilesAreRefusedOlderOnesLoad)
{
    struct Case {
        int schema;
        bool written; // the attribute appears in the manifest
        bool refused;
    };
    // Version 1 is left out of the manifest yet parses back as 1; the current version is written
    // and accepted; one past it is written, parsed back, and refused.
    const Case cases[] = {
        {1, false, false},
        {dbinit::kSchemaVersion, true, false},
        {dbinit::kSchemaVersion + 1, true, true},
    };
    for (const Case& c : cases) {
        repl::Manifest m;
        m.kind = QStringLiteral("GTF");
        m.dbNumber = 1;
        m.main = true;
        m.from = QDate(2026, 1, 1);
        m.to = QDate(2026, 1, 31);
        m.made = QDateTime(QDate(2026, 1, 31), QTime(12, 0));
        m.seq = 3;
        m.prevSeq = 2;
        m.prevFrom = QDate(2025, 12, 1);
        m.prevTo = QDate(2025, 12, 31);
        m.schema = c.schema;
        const QByteArray xml = repl::manifestXml(m);
        // Whether the schema attribute was written at all is checked on the raw XML.
        EXPECT_EQ(xml.contains("schema="), c.written) << xml.toStdString();
        const repl::Manifest read = repl::parseManifest(xml);
        EXPECT_EQ(read.schema, c.schema);
        if (c.refused) {
            try {
                // The file name is passed only to appear in the refusal text.
                repl::requireKnownSchema(read, QStringLiteral("UPL_20260131.GTF"));
                ADD_FAILURE() << "a newer file was accepted";
            } catch (const geolira::Error& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("версия схемы %1").arg(c.schema))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("geolira-admin upgrade")));
            }
        } else {
            EXPECT_NO_THROW(repl::requireKnownSchema(read, QStringLiteral("UPL_20260131.GTF")));
        }
    }
}

} // namespace
