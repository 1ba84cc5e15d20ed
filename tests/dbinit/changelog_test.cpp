// The change log on a real database: written by the server for every change
// of a plot's rows, under the user and role of the connection, and closed to
// every role's own writes.
#include "sqltest.h"

#include "dbinit/changelog.h"

namespace {

class ChangeLog : public SqlTest {
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        for (const char* g : {"grant DB_VIEWER to VIEWER1", "grant DB_EDITOR to EDITOR1",
                              "grant DB_REPLICATOR to REPL1", "grant DB_MANAGER to MANAGER1"})
            att.executeImmediate(*tr, QString::fromLatin1(g));
        commit();
        raionId = raion();
        plotId = plot(kv(raionId));
        commit();
    }

    void connectAs(const QString& user, const QString& role)
    {
        tr.reset();
        att.close();
        att.connect(db.params(role, user));
        tr = std::make_unique<fb::Transaction>(att);
    }

    // The newest entry of a row: operation, user, role, database, changes.
    QStringList lastEntry(const QString& table, int rowId)
    {
        fb::Statement st(att, *tr, QStringLiteral(
            "select OPERATION, USER_NAME, ROLE_NAME, DB_ID, CHANGES, CAD_ZU_ID from CHANGE_LOG "
            "where TABLE_NAME = :T and ROW_ID = :R order by ID desc"));
        st.setText(QStringLiteral("T"), table);
        st.setInt(QStringLiteral("R"), rowId);
        st.open();
        QStringList out;
        if (st.fetch()) {
            for (int i = 0; i < 6; ++i)
                out << st.toString(i).trimmed();
            st.close();
        }
        return out;
    }

    static QString entry(const char* column, const QString& before, const QString& after)
    {
        return QString::fromLatin1(column) + QChar(31) + before + QChar(31) + after + QChar(30);
    }

    int raionId = 0, plotId = 0;
};

TEST_F(ChangeLog, EveryPlotTableHasItsTriggerAndTheLogDoesNotTravel)
{
    for (const dbinit::LoggedTable& t : dbinit::loggedTables())
        EXPECT_EQ(num("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = :N and RDB$TRIGGER_INACTIVE = 0",
                      {{"N", QString::fromLatin1(t.table) + QStringLiteral("_LOG")}}),
                  1)
            << t.table;
    EXPECT_EQ(num("select count(*) from REPL_TABLES where TABLE_NAME = 'CHANGE_LOG'"), 0);
}

TEST_F(ChangeLog, AClerksChangeIsLoggedWithUserRoleDatabaseAndColumns)
{
    connectAs(QStringLiteral("EDITOR1"), QStringLiteral("DB_EDITOR"));
    sql("update CAD_ZU set SQUARE = 2500, OCENKA = 700 where ID = :Z", {{"Z", plotId}});
    // an update that changes nothing is no change
    sql("update CAD_ZU set SQUARE = 2500 where ID = :Z", {{"Z", plotId}});
    commit();
    EXPECT_EQ(lastEntry("CAD_ZU", plotId),
              (QStringList{"U", "EDITOR1", "DB_EDITOR", "2", entry("SQUARE", "1000", "2500") + entry("OCENKA", "", "700"),
                           QString::number(plotId)}));
    EXPECT_EQ(num("select count(*) from CHANGE_LOG where TABLE_NAME = 'CAD_ZU' and ROW_ID = :Z and OPERATION = 'U'",
                  {{"Z", plotId}}),
              1);

    // A holding names its plot through its part, also when it goes with the
    // part it belongs to.
    const int subjectId = subject();
    const int po = holding(plotId, subjectId, raionId);
    const int part = num("select ZU_PART_ID from PO where ID = :P", {{"P", po}});
    commit();
    EXPECT_EQ(lastEntry("PO", po).value(0), "I");
    EXPECT_EQ(lastEntry("PO", po).value(5), QString::number(plotId));
    sql("delete from ZU_PART where ID = :P", {{"P", part}});
    commit();
    const QStringList deleted = lastEntry("PO", po);
    EXPECT_EQ(deleted.value(0), "D");
    EXPECT_EQ(deleted.value(5), QString::number(plotId)) << "found through the part's own entries";
    EXPECT_TRUE(deleted.value(4).contains(entry("SUBJECT_ID", QString::number(subjectId), QString())));
}

// Nobody writes the log but its triggers: not a clerk, not the replicator,
// not the manager; every role reads it.
TEST_F(ChangeLog, NoRoleWritesOrDeletesTheLogAndEveryRoleReadsIt)
{
    const struct {
        const char* user;
        const char* role;
    } cases[] = {{"EDITOR1", "DB_EDITOR"}, {"VIEWER1", "DB_VIEWER"}, {"REPL1", "DB_REPLICATOR"},
                 {"MANAGER1", "DB_MANAGER"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        connectAs(QString::fromLatin1(c.user), QString::fromLatin1(c.role));
        EXPECT_GT(num("select count(*) from CHANGE_LOG"), 0);
        for (const char* statement :
             {"insert into CHANGE_LOG (ID, TABLE_NAME, ROW_ID, OPERATION, CHANGED) values (-1, 'CAD_ZU', 1, 'U', current_timestamp)",
              "delete from CHANGE_LOG", "update CHANGE_LOG set USER_NAME = 'X'"}) {
            const fb::Error e = serverError([&] { att.executeImmediate(*tr, QString::fromLatin1(statement)); });
            EXPECT_TRUE(e.hasCode(fb::codes::NoPermission) || e.message().contains(QStringLiteral("no permission")))
                << statement << ": " << e.message().toStdString();
        }
        tr->rollback();
    }
}

// A load's transaction carries the sender's number: its rows are logged as
// that database's changes, under the loading user, with the changed columns'
// names but not their values (they would slow a load by a quarter).
TEST_F(ChangeLog, ALoadsRowsAreChangesOfTheSender)
{
    connectAs(QStringLiteral("REPL1"), QStringLiteral("DB_REPLICATOR"));
    num("select rdb$set_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD', '7') from rdb$database");
    sql("update CAD_ZU set SQUARE = 1200 where ID = :Z", {{"Z", plotId}});
    commit();
    sql("update CAD_ZU set SQUARE = 1300 where ID = :Z", {{"Z", plotId}});
    commit();
    fb::Statement st(att, *tr, QStringLiteral("select DB_ID, USER_NAME, CHANGES from CHANGE_LOG "
                                              "where TABLE_NAME = 'CAD_ZU' and ROW_ID = :Z and OPERATION = 'U' order by ID"));
    st.setInt(QStringLiteral("Z"), plotId);
    st.open();
    QStringList rows;
    while (st.fetch())
        rows << QStringLiteral("%1 %2 %3").arg(st.toInt(0)).arg(st.toString(1).trimmed(), st.toString(2));
    EXPECT_EQ(rows, (QStringList{"7 REPL1 SQUARE" + QString(QChar(30)), "2 REPL1 " + entry("SQUARE", "1200", "1300")}));
}

} // namespace
