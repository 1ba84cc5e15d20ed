// The upgrade of every kept database of an earlier release to this one.
#include "fixture.h"
#include "metadata.h"

#include "admin/upgrade.h"
#include "dbinit/schemaversion.h"
#include "support/testdb.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QStringList kRulesBrokenInFixtures = {QStringLiteral("CHK_CAD_ZU_SQUARE"), QStringLiteral("CHK_CAD_ZU_SQ_POSTR"),
                                            QStringLiteral("CHK_SUBJECT_DATARR"), QStringLiteral("CHK_PO_OWNERSHIP")};

QStringList metadataOf(const QString& path)
{
    fb::Attachment att;
    att.connect(sysdba(path));
    return metadata::of(att);
}

admin::UpgradeResult upgradeQuietly(const QString& path, int stopAfter = 0, bool backup = false)
{
    admin::UpgradeOptions o;
    o.database = path;
    o.user = QStringLiteral("SYSDBA");
    o.skipBackup = !backup;
    o.skipValidation = !backup;
    o.backupDir = QFileInfo(path).absolutePath();
    o.stopAfterStep = stopAfter;
    return admin::upgrade(o);
}

void execute(const QString& path, const QStringList& statements)
{
    fb::Attachment att;
    att.connect(sysdba(path));
    fb::Transaction tr(att);
    for (const QString& sql : statements)
        att.executeImmediate(tr, sql);
    tr.commit();
}

// The values that break the rules in the fixtures, set right as a clerk
// would in the dialogs.
const QStringList kCorrections = {
    QStringLiteral("update CAD_ZU set SQUARE = 0 where SQUARE < 0"),
    QStringLiteral("update CAD_ZU set SQ_POSTR = SQUARE where SQ_POSTR > SQUARE or SQ_POSTR < 0"),
    QStringLiteral("update SUBJECT set DATARR = date '1980-01-01' where DATARR > current_date + 1"),
    QStringLiteral("update PO set SROK = null, AR_STAV = null where PR_PODVID_KLKOD starting with '01' "
                   "and (coalesce(SROK, 0) <> 0 or coalesce(AR_STAV, 0) <> 0)"),
};

class Upgrade : public ::testing::TestWithParam<Fixture> {
protected:
    QTemporaryDir dir;
    QString path;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = restore(fixtureBackup(GetParam()), dir, QStringLiteral("office.fdb"));
    }
    TestDatabase fresh() const
    {
        return GetParam().main ? TestDatabase(TestDatabase::Main) : TestDatabase(TestDatabase::District, 2);
    }
};

// Upgraded to now: every business row kept, the rule-breaking rows listed
// and their rules pending; once the rows are set right the next upgrade adds
// the rules and the metadata is a fresh database's.
TEST_P(Upgrade, ReachesNowKeepsEveryRowAndEndsAsAFreshDatabase)
{
    std::map<QString, QStringList> columns;
    std::map<QString, QStringList> before;
    {
        fb::Attachment att;
        att.connect(sysdba(path));
        EXPECT_EQ(dbinit::readSchemaState(att).version, 1);
        before = metadata::data(att, nullptr, &columns);
    }

    const admin::UpgradeResult r = upgradeQuietly(path, 0, true);
    EXPECT_EQ(r.fromVersion, 1);
    EXPECT_EQ(r.toVersion, dbinit::kSchemaVersion);
    EXPECT_TRUE(r.validation.isEmpty()) << r.validation.join('\n').toStdString();
    // the backup of the old version, named by it, restorable
    ASSERT_TRUE(QFileInfo::exists(r.backupPath));
    EXPECT_TRUE(QFileInfo(r.backupPath).fileName().startsWith(QStringLiteral("office-v1-"))) << r.backupPath.toStdString();
    const QString restored = restore(r.backupPath, dir, QStringLiteral("restored.fdb"));
    {
        fb::Attachment att;
        att.connect(sysdba(restored));
        EXPECT_EQ(dbinit::readSchemaState(att).version, 1);
    }

    // listed with the owning database and the plot's number or subject's name
    EXPECT_EQ(r.pendingRules, kRulesBrokenInFixtures);
    QStringList listed;
    for (const admin::BrokenRow& row : r.brokenRows) {
        listed << row.rule;
        EXPECT_EQ(row.dbId, 2) << row.text().toStdString();
        EXPECT_FALSE(row.name.isEmpty()) << row.text().toStdString();
    }
    listed.removeDuplicates();
    EXPECT_EQ(listed, kRulesBrokenInFixtures);
    ASSERT_FALSE(r.rowsFile.isEmpty());
    QFile list(r.rowsFile);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(list.readAll()).count(QLatin1Char('\n')), qsizetype(r.brokenRows.size()));

    {
        fb::Attachment att;
        att.connect(sysdba(path));
        auto after = metadata::data(att, &columns);
        // PARAMS keeps its rows and gains the star's identity and sequence
        QStringList params = after[QStringLiteral("PARAMS")];
        for (const QString& row : before[QStringLiteral("PARAMS")])
            EXPECT_TRUE(params.removeOne(row)) << row.toStdString();
        EXPECT_EQ(params.size(), 2) << params.join('\n').toStdString();
        after.erase(QStringLiteral("PARAMS"));
        before.erase(QStringLiteral("PARAMS"));
        for (const auto& [table, rows] : before)
            EXPECT_EQ(after[table], rows) << table.toStdString();
        EXPECT_EQ(admin::pendingRules(att), kRulesBrokenInFixtures);
    }

    // the only difference from a fresh database: the pending rules' checks
    const TestDatabase reference = fresh();
    const QStringList freshMeta = metadataOf(reference.path());
    for (const QString& line : metadata::difference(freshMeta, metadataOf(path)).split('\n', Qt::SkipEmptyParts)) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("- ")));
        bool pending = false;
        for (const QString& rule : kRulesBrokenInFixtures)
            pending = pending || line.contains(rule);
        EXPECT_TRUE(pending) << line.toStdString();
    }

    execute(path, kCorrections);
    const admin::UpgradeResult again = upgradeQuietly(path);
    EXPECT_EQ(again.fromVersion, dbinit::kSchemaVersion);
    EXPECT_TRUE(again.pendingRules.isEmpty()) << again.pendingRules.join(',').toStdString();
    EXPECT_TRUE(again.brokenRows.empty());
    EXPECT_EQ(metadata::difference(freshMeta, metadataOf(path)).toStdString(), "");

    const admin::CheckReport report = admin::check(sysdba(path), true, false);
    EXPECT_TRUE(report.allWell()) << report.lines().join('\n').toStdString();
}

// An upgrade stopped after a step, and one killed inside the next step
// (part of its objects made, its version not recorded), resumes and ends as
// an upgrade in one go.
TEST_P(Upgrade, StoppedOrKilledBetweenStepsResumes)
{
    QTemporaryDir other;
    const QString straight = restore(fixtureBackup(GetParam()), other, QStringLiteral("straight.fdb"));
    upgradeQuietly(straight);

    const admin::UpgradeResult first = upgradeQuietly(path, 2);
    EXPECT_TRUE(first.stopped);
    EXPECT_EQ(first.toVersion, 2);
    {
        fb::Attachment att;
        att.connect(sysdba(path));
        EXPECT_EQ(dbinit::readSchemaState(att).version, 2);
    }
    // step 3 killed after its first statements
    {
        fb::Attachment att;
        att.connect(sysdba(path));
        fb::Transaction tr(att);
        att.executeImmediate(tr, QStringLiteral("create sequence GEN_CHANGE_LOG_ID"));
        tr.commit();
    }
    const admin::UpgradeResult rest = upgradeQuietly(path);
    EXPECT_EQ(rest.fromVersion, 2);
    EXPECT_EQ(rest.toVersion, dbinit::kSchemaVersion);
    EXPECT_EQ(metadata::difference(metadataOf(straight), metadataOf(path)).toStdString(), "");

    // run again on an upgraded database, nothing changes
    upgradeQuietly(path);
    EXPECT_EQ(metadata::difference(metadataOf(straight), metadataOf(path)).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Upgrade, ::testing::ValuesIn(fixtures()));

// The star of a release, upgraded office by office, exchanges both ways with
// no conflict: the district's edits made after its last old exchange reach
// the main, with the rule-breaking values still in both databases.
TEST(UpgradedStar, ExchangesBothWaysWithoutConflict)
{
    QTemporaryDir dir;
    const QString main = restore(fixtureBackup({"v1", true}), dir, QStringLiteral("main.fdb"));
    const QString district = restore(fixtureBackup({"v1", false}), dir, QStringLiteral("district.fdb"));
    upgradeQuietly(main);
    upgradeQuietly(district);
    QDir(dir.path()).mkdir(QStringLiteral("up"));
    QDir(dir.path()).mkdir(QStringLiteral("down"));

    const ProgramRun up = runProgram(QStringLiteral(GEOLIRA_REPL),
                              {QStringLiteral("upload"), QStringLiteral("--database"), district, QStringLiteral("--folder"),
                               dir.filePath(QStringLiteral("up"))});
    ASSERT_EQ(up.code, 0) << up.err.toStdString();
    const QString localFile = up.out.trimmed().split(QLatin1Char('\n')).last();
    const ProgramRun load = runProgram(QStringLiteral(GEOLIRA_REPL), {QStringLiteral("load"), QStringLiteral("--database"), main, localFile});
    ASSERT_EQ(load.code, 0) << load.err.toStdString() << load.out.toStdString();

    const ProgramRun down = runProgram(QStringLiteral(GEOLIRA_REPL),
                                {QStringLiteral("upload"), QStringLiteral("--database"), main, QStringLiteral("--folder"),
                                 dir.filePath(QStringLiteral("down"))});
    ASSERT_EQ(down.code, 0) << down.err.toStdString();
    const QString globalFile = down.out.trimmed().split(QLatin1Char('\n')).last();
    const ProgramRun back = runProgram(QStringLiteral(GEOLIRA_REPL), {QStringLiteral("load"), QStringLiteral("--database"), district, globalFile});
    ASSERT_EQ(back.code, 0) << back.err.toStdString() << back.out.toStdString();

    for (const QString& db : {main, district}) {
        const ProgramRun c = runProgram(QStringLiteral(GEOLIRA_REPL), {QStringLiteral("conflicts"), QStringLiteral("--database"), db});
        EXPECT_EQ(c.code, 0) << c.err.toStdString();
        EXPECT_TRUE(c.out.contains(QStringLiteral("Открытых конфликтов: 0"))) << c.out.toStdString();
    }
    // every plot with the same values in both
    const QString plots = QStringLiteral("select FULL_CADNUM || '|' || SQUARE || '|' || coalesce(SQ_POSTR, '') || '|' || "
                                         "coalesce(OCENKA, '') from CAD_ZU order by FULL_CADNUM");
    QStringList seen[2];
    int i = 0;
    for (const QString& db : {main, district}) {
        fb::Attachment att;
        att.connect(sysdba(db));
        fb::Transaction tr(att);
        fb::Statement st(att, tr, plots);
        st.open();
        while (st.fetch())
            seen[i] << st.toString(0);
        tr.commit();
        ++i;
    }
    EXPECT_FALSE(seen[0].isEmpty());
    EXPECT_EQ(seen[0], seen[1]);
}

} // namespace

namespace {

// What check finds on a database of this version, and who mends it: check
// --fix the generator and the trigger, upgrade everything.
TEST(Check, FindsWhatNeedsMendingAndFixOrUpgradeMendsIt)
{
    struct Fault {
        const char* sql;
        const char* named;
        bool mendedByFix;
    };
    const Fault faults[] = {
        {"execute block as declare n bigint; begin n = gen_id(GEN_CAD_ZU_ID, -5); end", "GEN_CAD_ZU_ID", true},
        {"alter trigger CAD_ZU_BU_CHK_DB inactive", "CAD_ZU_BU_CHK_DB", true},
        {"alter index IDX_DEL_ROWS_UPD inactive", "IDX_DEL_ROWS_UPD", false},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.named);
        TestDatabase db(TestDatabase::District, 2, true);
        const ProgramRun clean = runProgram(QStringLiteral(GEOLIRA_ADMIN), {QStringLiteral("check"), db.path()});
        EXPECT_EQ(clean.code, 0) << clean.out.toStdString() << clean.err.toStdString();
        execute(db.path(), {QString::fromLatin1(f.sql)});

        const ProgramRun found = runProgram(QStringLiteral(GEOLIRA_ADMIN),
                                            {QStringLiteral("check"), db.path(), QStringLiteral("--no-validate")});
        EXPECT_EQ(found.code, 3);
        EXPECT_TRUE(found.out.contains(QLatin1String(f.named))) << found.out.toStdString();

        const ProgramRun fix = runProgram(QStringLiteral(GEOLIRA_ADMIN),
                                          {QStringLiteral("check"), db.path(), QStringLiteral("--no-validate"), QStringLiteral("--fix")});
        EXPECT_EQ(fix.code, f.mendedByFix ? 0 : 3) << fix.out.toStdString();
        if (!f.mendedByFix) {
            upgradeQuietly(db.path());
            const ProgramRun after = runProgram(QStringLiteral(GEOLIRA_ADMIN), {QStringLiteral("check"), db.path()});
            EXPECT_EQ(after.code, 0) << after.out.toStdString();
        }
    }
    // a plot registered after the generator was set right gets a new key
    TestDatabase db(TestDatabase::District, 2, true);
    execute(db.path(), {QStringLiteral("execute block as declare n bigint; begin n = gen_id(GEN_CAD_ZU_ID, -5); end")});
    upgradeQuietly(db.path());
    fb::Attachment att;
    att.connect(sysdba(db.path()));
    fb::Transaction tr(att);
    fb::Statement st(att, tr, QStringLiteral("select gen_id(GEN_CAD_ZU_ID, 0) - (select max(ID) from CAD_ZU) from RDB$DATABASE"));
    st.open();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.toInt64(0), 0);
    st.close();
    tr.commit();
}

} // namespace

namespace {

QString uploadFrom(const QString& db, const QString& folder)
{
    QDir().mkpath(folder);
    const ProgramRun r = runProgram(QStringLiteral(GEOLIRA_REPL), {QStringLiteral("upload"), QStringLiteral("--database"), db,
                                                                   QStringLiteral("--folder"), folder});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out.trimmed().split(QLatin1Char('\n')).last();
}

ProgramRun loadInto(const QString& db, const QString& file)
{
    return runProgram(QStringLiteral(GEOLIRA_REPL), {QStringLiteral("load"), QStringLiteral("--database"), db, file});
}

// The district upgraded first: its first numbered file never reached the
// main (an older main refuses it), and its second, loaded once the main is
// upgraded, is stopped as a gap until the first has been loaded.
TEST(UpgradedStar, AFileMissedBeforeTheFirstNumberedOneIsAGap)
{
    QTemporaryDir dir;
    const QString main = restore(fixtureBackup({"v1", true}), dir, QStringLiteral("main.fdb"));
    const QString district = restore(fixtureBackup({"v1", false}), dir, QStringLiteral("district.fdb"));
    upgradeQuietly(main);
    upgradeQuietly(district);
    // the last old exchange was a week ago
    execute(main, {QStringLiteral("update REPL_SENDERS set FROM_DATE = FROM_DATE - 7, TO_DATE = TO_DATE - 7, "
                                  "MADE = MADE - 7 where DB_ID = 2")});
    execute(district, {QStringLiteral("update PARAMS set PAR_VALUE = '%1' where PAR_NAME = 'REPL_DATE'")
                           .arg(QDate::currentDate().addDays(-7).toString(QStringLiteral("dd.MM.yyyy")))});

    // a district in use for a month: its oldest change is older than the
    // files' periods, so neither file is a full upload
    execute(district, {QStringLiteral("execute block as begin "
                                      "rdb$set_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD', 2); "
                                      "update CAD_ZU set UPD = dateadd(-30 day to UPD) where ID = (select min(ID) from CAD_ZU); end")});
    const QString first = uploadFrom(district, dir.filePath(QStringLiteral("first")));
    execute(district, {QStringLiteral("update CAD_ZU set OCENKA = coalesce(OCENKA, 0) + 1 where ID = (select max(ID) from CAD_ZU)")});
    const QString second = uploadFrom(district, dir.filePath(QStringLiteral("second")));

    const ProgramRun gap = loadInto(main, second);
    EXPECT_EQ(gap.code, 1);
    EXPECT_TRUE(gap.err.contains(QStringLiteral("выгрузка №1"))) << gap.err.toStdString();
    {
        fb::Attachment att;
        att.connect(sysdba(main));
        fb::Transaction tr(att);
        fb::Statement st(att, tr, QStringLiteral("select SEQ from REPL_SENDERS where DB_ID = 2"));
        st.open();
        ASSERT_TRUE(st.fetch());
        EXPECT_TRUE(st.isNull(0)); // nothing of the refused file recorded
        st.close();
        tr.commit();
    }
    const ProgramRun one = loadInto(main, first);
    EXPECT_EQ(one.code, 0) << one.err.toStdString();
    const ProgramRun two = loadInto(main, second);
    EXPECT_EQ(two.code, 0) << two.err.toStdString();
}

} // namespace

namespace {

// The release just before this one (no DB_VERSION yet, its rules already in
// place): the upgrade keeps every row as it is and ends with a fresh
// database's metadata, nothing pending.
class LastRelease : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(LastRelease, UpgradesToNowWithEveryRowKeptAndNothingPending)
{
    const bool main = GetParam();
    QTemporaryDir dir;
    const QString path = restore(fixtureBackup({"v1-b229b77", main}), dir, QStringLiteral("office.fdb"));
    std::map<QString, QStringList> columns;
    std::map<QString, QStringList> before;
    {
        fb::Attachment att;
        att.connect(sysdba(path));
        EXPECT_EQ(dbinit::readSchemaState(att).version, 1);
        before = metadata::data(att, nullptr, &columns);
    }
    const admin::UpgradeResult r = upgradeQuietly(path, 0, true);
    EXPECT_EQ(r.fromVersion, 1);
    EXPECT_EQ(r.toVersion, dbinit::kSchemaVersion);
    EXPECT_TRUE(r.validation.isEmpty()) << r.validation.join('\n').toStdString();
    EXPECT_TRUE(r.brokenRows.empty());
    EXPECT_TRUE(r.pendingRules.isEmpty()) << r.pendingRules.join(' ').toStdString();
    {
        fb::Attachment att;
        att.connect(sysdba(path));
        auto after = metadata::data(att, &columns);
        for (const auto& [table, rows] : before)
            EXPECT_EQ(after[table], rows) << table.toStdString();
        // the facts of every holding stored before are there
        fb::Transaction tr(att);
        fb::Statement st(att, tr, QStringLiteral("select (select count(*) from PO), (select count(*) from REP_FACT "
                                                 "where REG = 1) from RDB$DATABASE"));
        st.open();
        ASSERT_TRUE(st.fetch());
        EXPECT_GT(st.toInt(0), 0);
        EXPECT_GT(st.toInt(1), 0);
        st.close();
        tr.commit();
    }
    const TestDatabase reference = main ? TestDatabase(TestDatabase::Main) : TestDatabase(TestDatabase::District, 2);
    EXPECT_EQ(metadata::difference(metadataOf(reference.path()), metadataOf(path)), QString());
}

INSTANTIATE_TEST_SUITE_P(Offices, LastRelease, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "main" : "district"; });
