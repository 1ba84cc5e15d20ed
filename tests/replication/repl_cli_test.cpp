// geolira-repl run as a program on a real database: the manager's commands
// that list conflicts and senders and reset a sender.
#include "replfixture.h"

#include <QFileInfo>
#include <QProcess>

namespace {

struct Outcome {
    int code = -1;
    QString out, err;
};

// Runs the program that sits beside this test binary and collects its output; the code is the exit
// code after a normal exit, and -1 otherwise.
Outcome repl(const QStringList& args)
{
    QProcess p;
    // beside this test program
    const QString dir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    p.start(dir + "/geolira-repl", args);
    // Waits at most 120000 ms; the outputs are read only after this returns.
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(ReplCommand, ListsConflictsAndSendersAndResetsASender)
{
    TestDatabase db(TestDatabase::Main);
    {
        // Seeds the database directly before any command runs: one sender record for database 2
        // with upload number 5, and two conflicts from database 3, of which only the ZU_PART one
        // has SETTLED filled in.
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction tr(att);
        fb::Statement(att, tr,
                      "insert into REPL_SENDERS (DB_ID, FROM_DATE, TO_DATE, MADE, LOADED, FILE_NAME, SEQ) "
                      "values (2, date '2027-12-01', date '2027-12-13', timestamp '2027-12-13 10:00:00', "
                      "current_timestamp, 'UPL_20271213.LTF', 5)")
            .execute();
        fb::Statement(att, tr,
                      "insert into REPL_CONFLICTS (ID, TABLE_NAME, ROW_ID, DB_ID, ROW_UPD, REASON, LOADED) "
                      "values (next value for GEN_REPL_CONFLICTS_ID, 'CAD_ZU', 17, 3, null, 'совпадает', current_timestamp)")
            .execute();
        fb::Statement(att, tr,
                      "insert into REPL_CONFLICTS (ID, TABLE_NAME, ROW_ID, DB_ID, ROW_UPD, REASON, LOADED, SETTLED) "
                      "values (next value for GEN_REPL_CONFLICTS_ID, 'ZU_PART', 18, 3, null, 'не загружена', "
                      "current_timestamp, timestamp '2027-12-14 09:30:00')")
            .execute();
        tr.commit();
        att.close();
    }
    const QStringList dbArg{"--database", db.path()};

    // Without --all only the conflict with no SETTLED time is listed, so the ZU_PART row must not
    // appear and the count is 1.
    Outcome r = repl(QStringList{"conflicts"} + dbArg);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The open conflicts; with --all the settled ones too.
    EXPECT_TRUE(r.out.contains("Конфликт: совпадает (изменение базы №3) [CAD_ZU, id 17 базы №3]")
                && r.out.contains("Открытых конфликтов: 1")
                && !r.out.contains("ZU_PART"))
        << r.out.toStdString();
    // With --all both seeded conflicts show, the settled one with its SETTLED time.
    r = repl(QStringList{"conflicts", "--all"} + dbArg);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("[ZU_PART, id 18 базы №3]") && r.out.contains("[решён 14.12.2027 09:30:00]")
                && r.out.contains("Конфликтов: 2"))
        << r.out.toStdString();

    r = repl(QStringList{"senders"} + dbArg);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("База №2: файл UPL_20271213.LTF (выгрузка №5)")) << r.out.toStdString();

    struct Case {
        QStringList args;
        int code;
        const char* said;
    };
    // The cases run in order and share the database: a non-number or 0 ends with code 2, the first
    // reset of sender 2 succeeds, and the repeat then finds nothing loaded and ends with code 1.
    // An empty expected text matches any output.
    const Case cases[] = {
        {{"reset-sender", "x"}, 2, ""},
        {{"reset-sender", "0"}, 2, ""},
        {{"reset-sender", "2"}, 0, "сброшено"},
        {{"reset-sender", "2"}, 1, "ещё не загружались"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        r = repl(c.args + dbArg);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf8(c.said))) << (r.out + r.err).toStdString();
    }
    // After the reset the sender record is gone, so the listing prints nothing.
    r = repl(QStringList{"senders"} + dbArg);
    EXPECT_EQ(r.out.trimmed(), QString());
}

// Triggers a former version left off, met by a user who may not switch them
// on: the message names who can, and does not send a replicator to load a
// transport file (which is what the replicator is doing).
TEST(ReplCommand, InactiveTriggersNameWhoCanSwitchThemOn)
{
    TestDatabase db(TestDatabase::Main);
    {
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction tr(att);
        // Done on an ordinary connection, with its own commit, before the clerk connects.
        att.executeImmediate(tr, "ALTER TRIGGER SUBJECT_BD INACTIVE");
        att.executeImmediate(tr, "GRANT DB_REPLICATOR TO CLERK");
        tr.commit();
        att.close();
    }
    fb::Attachment clerk;
    clerk.connect(db.params("DB_REPLICATOR", "CLERK"));
    bool ok = true;
    // The clerk's role may not alter triggers, so the call reports failure through ok and returns
    // the message for the user.
    const QString said = repl::reactivateTriggers(clerk, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(said.contains("SUBJECT_BD") && said.contains("DB_MANAGER") && !said.contains("транспортный файл"))
        << said.toStdString();
    clerk.close();
}

} // namespace
