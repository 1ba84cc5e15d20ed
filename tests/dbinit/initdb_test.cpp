// geolira-initdb: script splitting, the command line, and whole runs.
#include "dbinit/dbinit.h"
#include "fb/fb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// Only statements to run come back: commit, commit work, set term, set names and set sql dialect
// are dropped. Semicolons inside comments, in single-quoted text with doubled quotes, or in
// double-quoted names don't split. After "set term ^" the terminator is ^, so a procedure body
// keeps its inner semicolons. Blank statements vanish.
TEST(SplitScript, StatementsTerminatorsQuotesAndComments)
{
    const struct {
        const char* script;
        QStringList statements;
    } cases[] = {
        {"create table A (X integer);\ncommit;\ninsert into A values (1);",
         {"create table A (X integer)", "insert into A values (1)"}},
        {"-- a comment; with a semicolon\ninsert into T values ('a;b', 'it''s;');",
         {"insert into T values ('a;b', 'it''s;')"}},
        {"/* block; comment */ select 1 from RDB$DATABASE;", {"select 1 from RDB$DATABASE"}},
        {"set term ^ ;\ncreate procedure P as begin exit; end^\nset term ; ^\ncommit work;\ngrant X to Y;",
         {"create procedure P as begin exit; end", "grant X to Y"}},
        {"SET NAMES UTF8;\nSET SQL DIALECT 3;\nselect \"a;b\" from T;", {"select \"a;b\" from T"}},
        {"  ;\n;  \n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dbinit::splitScript(QString::fromUtf8(c.script)), c.statements) << c.script;
}

TEST(CommandLine, BadArgumentsAreRefusedWithAReason)
{
    // Refused: no path; neither --district nor --main; a district of 0, 1, 32768, a negative or a
    // non-number; --district with --main. Also refused: a region that is not two digits; a grant
    // with an unknown role, no role, or stray characters in the user or role. So are a non-numeric
    // synthetic count, an unknown option and two paths.
    const QStringList bad[] = {
        {},
        {"db.fdb"},
        {"--main"},
        {"db.fdb", "--district"},
        {"db.fdb", "--district", "1"},
        {"db.fdb", "--district", "0"},
        {"db.fdb", "--district", "32768"},
        {"db.fdb", "--district", "abc"},
        {"db.fdb", "--district", "-3"},
        {"db.fdb", "--main", "--district", "3"},
        {"db.fdb", "--main", "--region", "2"},
        {"db.fdb", "--main", "--region", "ab"},
        {"db.fdb", "--main", "--region", "123"},
        {"db.fdb", "--main", "--grant", "ivan:DB_BOSS"},
        {"db.fdb", "--main", "--grant", "ivan"},
        {"db.fdb", "--main", "--grant", "iv an:DB_VIEWER"},
        {"db.fdb", "--main", "--grant", "x to y;drop:DB_VIEWER"},
        {"db.fdb", "--main", "--grant", "ivan:DB_VIEWER;drop"},
        {"db.fdb", "--main", "--synthetic", "many"},
        {"db.fdb", "--main", "--unknown"},
        {"db.fdb", "other.fdb", "--main"},
    };
    for (const QStringList& args : bad)
        EXPECT_THROW(dbinit::parseArguments(args), std::runtime_error) << args.join(' ').toStdString();
}

TEST(CommandLine, GoodArgumentsFillTheOptions)
{
    // The role is upper-cased (db_editor becomes DB_EDITOR) while the user keeps its case, and a
    // user with $ and digits is accepted. The region stays text with its leading zero, and 32767
    // is accepted as a district number.
    const dbinit::Options d = dbinit::parseArguments(
        {"db.fdb", "--district", "32767", "--region", "07", "--demo", "--synthetic", "500",
         "--grant", "ivan:db_editor", "--grant", "OPER$1:DB_VIEWER"});
    EXPECT_EQ(d.path, QStringLiteral("db.fdb"));
    EXPECT_FALSE(d.main);
    EXPECT_EQ(d.number, 32767);
    EXPECT_EQ(d.regionCode, QStringLiteral("07"));
    EXPECT_TRUE(d.demo);
    EXPECT_EQ(d.syntheticPlots, 500);
    ASSERT_EQ(d.grants.size(), 2);
    EXPECT_EQ(d.grants[0], qMakePair(QStringLiteral("ivan"), QStringLiteral("DB_EDITOR")));
    EXPECT_EQ(d.grants[1], qMakePair(QStringLiteral("OPER$1"), QStringLiteral("DB_VIEWER")));

    // --main alone gives number 1 and region 02, and the path may follow the options and name a
    // server.
    const dbinit::Options m = dbinit::parseArguments({"--main", "srv:/data/main.fdb"});
    EXPECT_TRUE(m.main);
    EXPECT_EQ(m.number, 1);
    EXPECT_EQ(m.regionCode, QStringLiteral("02"));
    EXPECT_EQ(m.path, QStringLiteral("srv:/data/main.fdb"));
}

// The exit code, or -1 when the process did not exit normally; err is its standard error read in
// the local encoding.
struct ToolRun {
    int exitCode;
    QString err;
};

// Runs the tool named by the GEOLIRA_INITDB macro with the given environment, waiting up to 120
// seconds for it.
ToolRun initdb(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(GEOLIRA_INITDB), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(InitDbTool, RefusesAnExistingFileAndBadArguments)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exists.fdb"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // Each run must exit nonzero with the row's word in its standard error. Afterwards the
    // existing file must be unchanged and no a.fdb created.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{path, "--district", "3"}, "существует"},
        {{dir.filePath("a.fdb"), "--district", "1"}, "32767"},
        {{dir.filePath("a.fdb"), "--main", "--region", "2x"}, "две цифры"},
        {{dir.filePath("a.fdb"), "--main", "--grant", "ivan:DB_ROOT"}, "роль"},
        {{dir.filePath("a.fdb"), "--main", "--frobnicate"}, "--frobnicate"},
    };
    for (const auto& c : cases) {
        const ToolRun r = initdb(c.args);
        EXPECT_NE(r.exitCode, 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.fdb")));
}

TEST(InitDbTool, CreatesADistrictDatabaseWithRegionAndGrants)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d5.fdb"));
    const ToolRun r = initdb({path, "--district", "5", "--region", "07", "--grant", "oper1:db_editor"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    fb::Attachment att;
    // Connecting as the granted user under DB_EDITOR, with the user name upper-cased to OPER1, is
    // itself a check that the grant exists.
    att.connect({path, QStringLiteral("OPER1"), QString(), QStringLiteral("DB_EDITOR")});
    fb::Transaction tr(att);
    const auto value = [&](const char* sql) {
        fb::Statement st(att, tr, QString::fromLatin1(sql));
        st.open();
        const QString v = st.fetch() ? st.toString(0) : QStringLiteral("<none>");
        st.close();
        return v;
    };
    // The district number, IS_MAIN 0 for a district database, region 07 as CAD_OBL 1's number, and
    // the root address object.
    EXPECT_EQ(value("select RESLT from MY_DB_NUM"), QStringLiteral("5"));
    EXPECT_EQ(value("select PAR_VALUE from PARAMS where PAR_NAME = 'IS_MAIN'"), QStringLiteral("0"));
    EXPECT_EQ(value("select CADNUM from CAD_OBL where ID = 1"), QStringLiteral("07"));
    EXPECT_EQ(value("select count(*) from ADR_OBJECT where ID = 1"), QStringLiteral("1"));
    // the granted role works: the editor may write a register
    fb::Statement ins(att, tr, QStringLiteral("insert into ZU_CN (TEXTNAME) values ('x') returning DB_ID"));
    ins.execute();
    // A new register row takes this database's number, 5, in DB_ID; the rollback leaves the file
    // as created.
    EXPECT_EQ(ins.toInt(0), 5);
    tr.rollback();
    att.close();
}

// A synthetic fill is written without forced writes, with the plain indexes
// and the change log switched off; the finished file has them all back.
TEST(InitDbTool, SyntheticDatabaseEndsWithForcedWritesAndEveryIndex)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("syn.fdb"));
    const ToolRun r = initdb({path, "--district", "2", "--synthetic", "300"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    fb::Attachment att;
    att.connect({path, QStringLiteral("SYSDBA"), QString(), QString()});
    fb::Transaction tr(att);
    const auto value = [&](const char* sql) {
        fb::Statement st(att, tr, QString::fromLatin1(sql));
        st.open();
        const QString v = st.fetch() ? st.toString(0).trimmed() : QStringLiteral("<none>");
        st.close();
        return v;
    };
    // Forced writes are back on, and no index is left inactive.
    EXPECT_EQ(value("select MON$FORCED_WRITES from MON$DATABASE"), QStringLiteral("1"));
    EXPECT_EQ(value("select count(*) from RDB$INDICES where RDB$INDEX_INACTIVE = 1"), QStringLiteral("0"));
    // the change log's triggers, off for the fill, are on again and log
    EXPECT_EQ(value("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_INACTIVE = 1"), QStringLiteral("0"));
    EXPECT_EQ(value("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'CAD_ZU_LOG'"), QStringLiteral("1"));
    // The fill logged nothing, and one update then writes exactly one U entry for CAD_ZU.
    EXPECT_EQ(value("select count(*) from CHANGE_LOG"), QStringLiteral("0"));
    fb::Statement upd(att, tr, QStringLiteral("update CAD_ZU set SQUARE = SQUARE + 1 where ID = (select min(ID) from CAD_ZU)"));
    upd.execute();
    EXPECT_EQ(value("select count(*) from CHANGE_LOG where TABLE_NAME = 'CAD_ZU' and OPERATION = 'U'"), QStringLiteral("1"));
    // All 300 requested plots are there.
    EXPECT_EQ(value("select count(*) from CAD_ZU"), QStringLiteral("300"));
    // the rebuilt indexes answer: a plot by its full number, holdings by right
    EXPECT_EQ(value("select count(*) from CAD_ZU z where exists (select 1 from CAD_ZU y "
                    "where y.FULL_CADNUM = z.FULL_CADNUM and y.ID <> z.ID)"), QStringLiteral("0"));
    EXPECT_EQ(value("select count(*) from PO where PR_PODVID_KLKOD = '01002001001001'"),
              value("select count(*) from PO where PR_PODVID_KLKOD || '' = '01002001001001'"));
    tr.rollback();
    att.close();
}

TEST(InitDbTool, ADatabaseThatFailsHalfWayIsRemoved)
{
    // A scripts directory with the tables script and a second script that fails partway through.
    QTemporaryDir scripts;
    QTemporaryDir dir;
    QFile::copy(QDir(dbinit::defaultScriptsDir()).filePath(QStringLiteral("10_tables.sql")),
                scripts.filePath(QStringLiteral("10_tables.sql")));
    {
        QFile bad(scripts.filePath(QStringLiteral("20_broken.sql")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("create table BROKEN (X no_such_type);\n");
    }
    // Options filled directly, without parseArguments.
    dbinit::Options o;
    o.path = dir.filePath(QStringLiteral("half.fdb"));
    o.number = 3;
    o.scriptsDir = scripts.path();
    try {
        dbinit::createDatabase(o);
        FAIL() << "a broken script must fail";
    } catch (const fb::Error& e) {
        // The error must name the failing script's file.
        EXPECT_TRUE(e.message().contains(QStringLiteral("20_broken.sql"))) << e.message().toStdString();
    }
    // The half-built database file must be gone.
    EXPECT_FALSE(QFileInfo::exists(o.path));
}


// On the loopback server that scripts/test starts (GEOLIRA_TEST_SERVER,
// GEOLIRA_TEST_PASSWORD, GEOLIRA_TEST_SERVER_DIR): the tool takes the login
// from ISC_USER/ISC_PASSWORD, refuses a database that exists, grants roles.
TEST(InitDbServer, CreatesOnTheServerWithTheLoginFromTheEnvironment)
{
    const QString server = qEnvironmentVariable("GEOLIRA_TEST_SERVER");
    // Skipped rather than failed when no server is configured.
    if (server.isEmpty())
        GTEST_SKIP() << "no test server";
    const QString password = qEnvironmentVariable("GEOLIRA_TEST_PASSWORD");
    // The process id makes the file name differ between test runs sharing the server.
    const QString path = server + QLatin1Char(':') + qEnvironmentVariable("GEOLIRA_TEST_SERVER_DIR")
                         + QStringLiteral("/initdb-%1.fdb").arg(QCoreApplication::applicationPid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), password);

    QProcessEnvironment wrong = env;
    wrong.insert(QStringLiteral("ISC_PASSWORD"), password + QStringLiteral("x"));
    // A wrong ISC_PASSWORD must fail, which shows that the login comes from the environment.
    EXPECT_NE(initdb({path, "--district", "4"}, wrong).exitCode, 0);

    const ToolRun r = initdb({path, "--district", "4", "--grant", "clerk:DB_VIEWER"}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A second run on the same path must refuse the existing database.
    EXPECT_NE(initdb({path, "--district", "4"}, env).exitCode, 0) << "an existing server database was accepted";

    fb::Attachment att;
    att.connect({path, QStringLiteral("SYSDBA"), password, QString()});
    {
        fb::Transaction tr(att);
        fb::Statement num(att, tr, QStringLiteral("select RESLT from MY_DB_NUM"));
        num.open();
        ASSERT_TRUE(num.fetch());
        EXPECT_EQ(num.toInt(0), 4);
        num.close();
        // The grant shows under the upper-cased user name CLERK.
        fb::Statement grant(att, tr, QStringLiteral("select count(*) from RDB$USER_PRIVILEGES "
                                                    "where RDB$USER = 'CLERK' and RDB$RELATION_NAME = 'DB_VIEWER'"));
        grant.open();
        ASSERT_TRUE(grant.fetch());
        EXPECT_EQ(grant.toInt(0), 1);
        grant.close();
        tr.commit();
    }
    // Drops the created database so it does not remain on the server.
    att.dropDatabase();
}

} // namespace
