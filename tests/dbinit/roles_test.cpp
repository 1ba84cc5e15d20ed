// The four server roles on a real database: users connect with a role and
// get exactly its rights.
#include "sqltest.h"

namespace {

class Roles : public SqlTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the owner's attachment and transaction exist before the
        // grants below use them.
        SqlTest::SetUp();
        // The grants run on the owner's connection and are committed before any test reconnects,
        // so a fresh attachment that names the role can use it.
        for (const char* g : {"grant DB_VIEWER to VIEWER1", "grant DB_EDITOR to EDITOR1",
                              "grant DB_REPLICATOR to REPL1", "grant DB_MANAGER to MANAGER1"})
            att.executeImmediate(*tr, QString::fromLatin1(g));
        commit();
        // rows for the others to work on, made by the owner
        raionId = raion();
        commit();
    }

    // The transaction is released before the attachment is closed, since it was started on that
    // attachment; a new transaction is then opened on the reconnected attachment, so helpers that
    // use tr keep working.
    void connectAs(const char* user, const char* role)
    {
        tr.reset();
        att.close();
        att.connect(db.params(QString::fromLatin1(role), QString::fromLatin1(user)));
        tr = std::make_unique<fb::Transaction>(att);
    }

    // Counts a refusal either by the server's permission code or by the words in its message; any
    // other server error makes this false.
    bool refused(const QString& statement)
    {
        const fb::Error e = serverError([&] { att.executeImmediate(*tr, statement); });
        return e.hasCode(fb::codes::NoPermission) || e.message().contains(QStringLiteral("no permission"));
    }

    // Key of the district made by the owner in SetUp; the editor test hangs its quarter and plot
    // on it.
    int raionId = 0;
};

TEST_F(Roles, ViewerReadsButCannotWrite)
{
    connectAs("VIEWER1", "DB_VIEWER");
    EXPECT_EQ(num("select count(*) from CAD_RAION"), 1);
    EXPECT_GT(num("select count(*) from KZ_SUB"), 0);
    // The default test database has own number 2, the same value the editor's rows get as DB_ID
    // below.
    EXPECT_EQ(num("select RESLT from MY_DB_NUM"), 2);
    EXPECT_EQ(num("select count(*) from VCAD_ZU_NOM"), 0);
    EXPECT_GE(num("select gen_id(GEN_CAD_ZU_ID, 0) from RDB$DATABASE"), 0) << "recent-rows conditions read generators";
    // The text is not compared: the procedure only has to run under the viewer's rights.
    str("select OBREM_TEXT from TEXT_OF_OBREM(1)");
    EXPECT_TRUE(refused("insert into ZU_CN (TEXTNAME) values ('x')"));
    EXPECT_TRUE(refused("delete from CAD_RAION"));
}

TEST_F(Roles, EditorWritesRegistersButNotReferenceDataOrTriggers)
{
    connectAs("EDITOR1", "DB_EDITOR");
    // a whole plot with a holding: keys, stamps, the whole-plot part and the
    // text procedures all run under the editor's role
    const int z = plot(kv(raionId));
    const int s = subject();
    holding(z, s, raionId);
    // The server stamps the row with its own database number, not the role or the user.
    EXPECT_EQ(num("select DB_ID from CAD_ZU where ID = :Z", {{"Z", z}}), 2);
    EXPECT_EQ(num("select count(*) from ZU_PART where CAD_ZU_ID = :Z", {{"Z", z}}), 1);
    sql("delete from CAD_ZU where ID = :Z", {{"Z", z}});
    // Deleting the plot takes its holding row in PO with it, and that deletion is logged under the
    // editor's rights too.
    EXPECT_EQ(num("select count(*) from DEL_ROWS where TABLE_NAME = 'PO'"), 1) << "cascade recorded under the role";
    // The editor's work is committed before the refused statements run, so the failures below
    // leave it in place.
    commit();

    EXPECT_TRUE(refused("insert into KZ_MAIN (KLKOD, TEXTNAME) values ('99', 'x')"));
    EXPECT_TRUE(refused("update PARAMS set PAR_VALUE = '9' where PAR_NAME = 'DB_NUM'"));
    EXPECT_TRUE(refused("insert into REPL_KEYS_TRANSL (TABLE_NAME, DB_ID, ID_VALUE_FOREIGN, ID_VALUE_MY) values ('CAD_ZU', 1, 1, 1)"));
    EXPECT_TRUE(refused("alter trigger ZU_CN_BD inactive"));
}

TEST_F(Roles, ReplicatorMarksItsTransactionAndWritesReplicationTables)
{
    connectAs("REPL1", "DB_REPLICATOR");
    // No right to alter tables: a load marks its own transaction instead.
    EXPECT_TRUE(refused("alter trigger ZU_CN_BD inactive"));
    // A USER_TRANSACTION context variable lasts only until this transaction ends; num is used only
    // to run the select.
    num("select rdb$set_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD', '1') from rdb$database");
    const int cn = num("insert into ZU_CN (TEXTNAME) values ('x') returning ID");
    sql("delete from ZU_CN where ID = :ID", {{"ID", cn}});
    // The delete trigger skips DEL_ROWS while the mark is set, so the row count stays 0.
    EXPECT_EQ(num("select count(*) from DEL_ROWS where TABLE_NAME = 'ZU_CN'"), 0) << "not recorded in the marked transaction";
    // The replicator may write the replication tables directly, something the editor was refused.
    sql("insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID) values ('ZU_CN', :ID, current_timestamp, 1)", {{"ID", cn}});
    sql("insert into REPL_KEYS_TRANSL (TABLE_NAME, DB_ID, ID_VALUE_FOREIGN, ID_VALUE_MY) values ('ZU_CN', 1, 5, :ID)", {{"ID", cn}});
    sql("insert into REPL_CONFLICTS (ID, TABLE_NAME, ROW_ID, DB_ID, REASON, LOADED) "
        "values (next value for GEN_REPL_CONFLICTS_ID, 'ZU_CN', 5, 1, 'x', current_timestamp)");
    sql("update PARAMS set PAR_VALUE = '01.01.2020' where PAR_NAME = 'REPL_DATE'");
    // Committing ends the marked transaction and with it the context variable.
    commit();
    // The next transaction is unmarked: its deletion is recorded.
    const int other = num("insert into ZU_CN (TEXTNAME) values ('y') returning ID");
    sql("delete from ZU_CN where ID = :ID", {{"ID", other}});
    EXPECT_EQ(num("select count(*) from DEL_ROWS where TABLE_NAME = 'ZU_CN' and ROW_VALUE = :ID", {{"ID", other}}), 1);
    commit();
    // The trigger is still active after the load, since the replicator never switched it off.
    EXPECT_EQ(num("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'ZU_CN_BD' and RDB$TRIGGER_INACTIVE = 0"), 1);
}

TEST_F(Roles, ManagerMayChangeEverything)
{
    connectAs("MANAGER1", "DB_MANAGER");
    sql("insert into KZ_MAIN (KLKOD, TEXTNAME) values ('99', 'x')");
    // Setting TABLE_ORDER to itself changes nothing, but the statement still needs update rights
    // on the replication rules.
    sql("update REPL_TABLES set TABLE_ORDER = TABLE_ORDER where TABLE_NAME = 'PO'");
    sql("update PARAMS set PAR_VALUE = '' where PAR_NAME = 'REPL_PATH'");
    commit();
}

} // namespace
