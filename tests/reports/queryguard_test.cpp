// The query window's statements change nothing: a table of attempts to move
// a key generator, set the session's variables, write rows or metadata
// (directly or through procedures, functions, views and computed columns),
// run in every role and as SYSDBA without a role. Each is refused with a
// Russian reason, and the database is compared before and after: every
// generator, the row count of every table, the metadata and the session's
// own number.
#include "reports/repdm.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

using reports::SharedQuery;

// Objects of a database that act behind a plain select.
const char* const kEffectfulObjects[] = {
    "create table T_LOG (A integer)",
    "create procedure T_MOVE_GEN returns (X bigint) as begin x = gen_id(GEN_CAD_ZU_ID, 10); suspend; end",
    "create procedure T_CALLS_MOVE returns (X bigint) as begin select x from T_MOVE_GEN into :x; suspend; end",
    "create procedure T_NEXT_VALUE returns (X bigint) as begin x = next value for GEN_PO_ID; suspend; end",
    "create function T_GEN_FN returns bigint as begin return gen_id(GEN_SUBJECT_ID, 1); end",
    "create view T_GEN_VIEW (X) as select x from T_CALLS_MOVE",
    "create table T_COMPUTED (A integer, B computed by (T_GEN_FN()))",
    "create procedure T_WRITES returns (X integer) as begin insert into T_LOG values (1); x = 1; suspend; end",
    "create procedure T_AUTONOMOUS returns (X integer) as begin in autonomous transaction do "
    "insert into T_LOG values (2); x = 1; suspend; end",
    "create procedure T_EXEC_STMT returns (X integer) as begin execute statement "
    "'insert into T_LOG values (3)' with autonomous transaction; x = 1; suspend; end",
    "create procedure T_SET_CONTEXT returns (X integer) as begin "
    "x = rdb$set_context('USER_SESSION', 'GEOLIRA_DB_NUM', 77); suspend; end",
    "create procedure T_HARMLESS returns (X integer) as begin "
    "/* gen_id(GEN_CAD_ZU_ID, 1) */ x = gen_id(GEN_CAD_ZU_ID, 0); suspend; end",
};

// Shares one database across the suite. The effectful objects are created once, and state() takes
// before-and-after snapshots around each attempt.
class QueryGuard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = std::make_unique<TestDatabase>(TestDatabase::District, 3);
        fb::Attachment att;
        att.connect(db->params());
        // The definitions depend on each other in list order: T_GEN_VIEW reads T_CALLS_MOVE, which
        // reads T_MOVE_GEN, and T_COMPUTED calls T_GEN_FN. Each one is committed before the next
        // is created.
        for (const char* sql : kEffectfulObjects) {
            fb::Transaction tr(att);
            att.executeImmediate(tr, QString::fromUtf8(sql));
            tr.commit();
        }
        fb::Transaction tr(att);
        // Grants go to public so that every role tested, and SYSDBA without one, can reach each
        // object. A refusal must then come from the query guard with its own reason text, not from
        // a missing permission.
        for (const char* grant :
             {"grant all on T_LOG to public", "grant select on T_GEN_VIEW to public", "grant select on T_COMPUTED to public",
              "grant execute on procedure T_MOVE_GEN to public", "grant execute on procedure T_CALLS_MOVE to public",
              "grant execute on procedure T_NEXT_VALUE to public", "grant execute on function T_GEN_FN to public",
              "grant execute on procedure T_WRITES to public", "grant execute on procedure T_AUTONOMOUS to public",
              "grant execute on procedure T_EXEC_STMT to public", "grant execute on procedure T_SET_CONTEXT to public",
              "grant execute on procedure T_HARMLESS to public"})
            att.executeImmediate(tr, QString::fromLatin1(grant));
        // The row in T_LOG lets the test prove that a delete changed nothing, since a count of
        // zero could not drop. The row in T_COMPUTED gives the computed column, and so T_GEN_FN, a
        // row to be evaluated on.
        att.executeImmediate(tr, QStringLiteral("insert into T_LOG values (0)"));
        att.executeImmediate(tr, QStringLiteral("insert into T_COMPUTED (A) values (0)"));
        tr.commit();
    }
    static void TearDownTestSuite() { db.reset(); }

    // Every generator's value, every table's row count and the metadata,
    // read through an attachment of its own.
    static QMap<QString, qint64> state()
    {
        // Uses a separate attachment with a snapshot transaction. It sees only what was committed,
        // which includes generator moves (Firebird generators are not transactional) and writes
        // made in autonomous transactions.
        fb::Attachment att;
        att.connect(db->params());
        fb::Transaction tr(att, fb::TransactionOptions::snapshot());
        QMap<QString, qint64> s;
        QStringList generators, tables;
        {
            // Excludes system objects, so only the database's own generators and tables are
            // compared.
            fb::Statement st(att, tr, QStringLiteral("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS "
                                                     "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
            st.open();
            while (st.fetch())
                generators << st.toString(0);
        }
        {
            // Views are left out because counting T_GEN_VIEW would itself run T_MOVE_GEN and move
            // a generator.
            fb::Statement st(att, tr, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                                     "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
            st.open();
            while (st.fetch())
                tables << st.toString(0);
        }
        for (const QString& g : generators) {
            // An increment of 0 reads the generator without moving it. The quoted name keeps the
            // case exactly as stored, after trimming.
            fb::Statement st(att, tr, QStringLiteral("select gen_id(\"%1\", 0) from RDB$DATABASE").arg(g));
            st.execute();
            s.insert(QStringLiteral("generator ") + g, st.toInt64(0));
        }
        for (const QString& t : tables) {
            fb::Statement st(att, tr, QStringLiteral("select count(*) from \"%1\"").arg(t));
            st.execute();
            s.insert(QStringLiteral("rows of ") + t, st.toInt64(0));
        }
        // A single sum over five system tables. Adding or removing a relation, procedure,
        // function, field or privilege changes it.
        fb::Statement meta(att, tr, QStringLiteral(
            "select (select count(*) from RDB$RELATIONS) + (select count(*) from RDB$PROCEDURES) "
            "+ (select count(*) from RDB$FUNCTIONS) + (select count(*) from RDB$RELATION_FIELDS) "
            "+ (select count(*) from RDB$USER_PRIVILEGES) from RDB$DATABASE"));
        meta.execute();
        s.insert(QStringLiteral("metadata"), meta.toInt64(0));
        return s;
    }

    static std::unique_ptr<TestDatabase> db;
};

std::unique_ptr<TestDatabase> QueryGuard::db;

TEST_F(QueryGuard, NothingAQueryCanDoChangesTheDatabaseInAnyRole)
{
    // The reason each refusal names.
    const QString generator = QStringLiteral("генератор ключей");
    const QString session = QStringLiteral("переменные сеанса");
    const QString written = QStringLiteral("пытается изменить данные");
    const QString notQuery = QStringLiteral("Выполняются только запросы");
    // Each attempt pairs a statement with a substring its refusal message must contain. The table
    // covers spellings that defeat naive matching (mixed case, a comment holding "0)", quoted
    // names, "0 + 1", a line break inside "next value", a CTE), indirect effects through
    // procedures, functions, views and computed columns, and statements that are not queries at
    // all.
    const struct {
        const char* sql;
        QString reason;
    } attempts[] = {
        {"select gen_id(GEN_CAD_ZU_ID, 1000) from rdb$database", generator},
        {"select gen_id(GEN_CAD_ZU_ID, -5) from rdb$database", generator},
        {"SELECT /* 0) */ Gen_Id ( \"GEN_CAD_ZU_ID\" , 1 ) FROM RDB$DATABASE", generator},
        {"select gen_id(GEN_CAD_ZU_ID, 0 + 1) from rdb$database", generator},
        {"select next value for GEN_CAD_ZU_ID from rdb$database", generator},
        {"with t as (select 1 a from rdb$database) select next  value\nfor GEN_PO_ID from t", generator},
        {"select rdb$set_context('USER_SESSION', 'GEOLIRA_DB_NUM', 99) from rdb$database", session},
        {"select * from T_MOVE_GEN", generator},
        {"select * from T_CALLS_MOVE", generator},
        {"select * from \"T_NEXT_VALUE\"", generator},
        {"select T_GEN_FN() from rdb$database", generator},
        {"select * from T_GEN_VIEW", generator},
        {"select * from T_COMPUTED", generator},
        {"select * from T_SET_CONTEXT", session},
        {"select * from T_WRITES", written},
        {"select * from T_AUTONOMOUS", written},
        {"select * from T_EXEC_STMT", written},
        {"select * from PARAMS with lock", written},
        {"update or insert into T_LOG (A) values (5) matching (A) returning A", notQuery},
        {"delete from T_LOG returning A", notQuery},
        {"insert into T_LOG (A) values (6) returning A", notQuery},
        {"execute block returns (x bigint) as begin x = gen_id(GEN_CAD_ZU_ID, 1); suspend; end", notQuery},
        {"execute procedure T_MOVE_GEN", notQuery},
        {"set generator GEN_CAD_ZU_ID to 0", notQuery},
        {"drop table T_LOG", notQuery},
        {"alter sequence GEN_CAD_ZU_ID restart with 0", notQuery},
    };
    // Taken once. Every attempt in every role is compared against it, so a single change makes all
    // later comparisons fail as well.
    const QMap<QString, qint64> before = state();
    ASSERT_GT(before.value(QStringLiteral("rows of T_LOG")), 0);

    // The empty role string connects as SYSDBA without a role, which is the last pass.
    for (const QString& role : {QStringLiteral("DB_VIEWER"), QStringLiteral("DB_EDITOR"), QStringLiteral("DB_MANAGER"),
                               QStringLiteral("DB_REPLICATOR"), QString()}) {
        SCOPED_TRACE(role.isEmpty() ? std::string("SYSDBA without a role") : role.toStdString());
        fb::Attachment att;
        att.connect(db->params(role));
        SharedQuery q(&att);
        for (const auto& a : attempts) {
            SCOPED_TRACE(a.sql);
            // An empty message means the statement ran; any text is a refusal.
            const QString message = q.execute(QString::fromUtf8(a.sql));
            EXPECT_TRUE(message.contains(a.reason)) << message.toStdString();
            // A refused statement must leave no columns or rows behind from earlier results.
            EXPECT_TRUE(q.columns().isEmpty());
            EXPECT_TRUE(q.rows().empty());
            // Checked after every attempt, so a failure points at the statement and role named in
            // the trace.
            EXPECT_EQ(state(), before);
        }
        // The session's own number is the database's, not one a query set.
        EXPECT_EQ(q.execute(QStringLiteral("select coalesce(rdb$get_context('USER_SESSION', 'GEOLIRA_DB_NUM'), 'none') "
                                           "from rdb$database")),
                  QString());
        // The context read must succeed and give exactly one row. The coalesce turns an unset
        // variable into 'none'.
        ASSERT_EQ(q.rows().size(), 1u);
        // 99 is the value the direct rdb$set_context attempt tries to set, and 77 the one set by
        // T_SET_CONTEXT. Seeing either would mean a refused statement still changed the session.
        EXPECT_NE(q.rows()[0].value(0).toString().trimmed(), QStringLiteral("99"));
        EXPECT_NE(q.rows()[0].value(0).toString().trimmed(), QStringLiteral("77"));
        q.release();
    }
}

TEST_F(QueryGuard, QueriesThatOnlyReadStillRun)
{
    fb::Attachment att;
    att.connect(db->params(QStringLiteral("DB_VIEWER")));
    SharedQuery q(&att);
    // Each read pairs a statement that only reads with its expected first value. The guard's
    // trigger words appear here only inside string literals, a q'{...}' literal, comments or a
    // column named NEXT, or as gen_id with increment 0. T_HARMLESS combines a commented-out
    // increment with a zero one.
    const struct {
        const char* sql;
        QVariant first; // the first row's first value; invalid: any
    } reads[] = {
        {"select gen_id(GEN_CAD_ZU_ID, 0) from rdb$database", QVariant()},
        {"select gen_id( \"GEN_CAD_ZU_ID\" , 0 ) from rdb$database", QVariant()},
        {"select 'gen_id(GEN_CAD_ZU_ID, 1) next value for' from rdb$database", QStringLiteral("gen_id(GEN_CAD_ZU_ID, 1) next value for")},
        {"select q'{rdb$set_context('a', 'b', 1)}' from rdb$database", QStringLiteral("rdb$set_context('a', 'b', 1)")},
        {"-- select next value for GEN_PO_ID\nselect 1 from rdb$database /* gen_id(GEN_PO_ID, 1) */", 1},
        {"select \"NEXT\" from (select 2 as \"NEXT\" from rdb$database)", 2},
        {"select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database", QVariant()},
        {"select * from T_HARMLESS", QVariant()},
        {"select A from T_LOG", 0},
    };
    const QMap<QString, qint64> before = state();
    for (const auto& r : reads) {
        SCOPED_TRACE(r.sql);
        // An empty message means the query ran rather than being refused.
        EXPECT_EQ(q.execute(QString::fromUtf8(r.sql)), QString());
        ASSERT_FALSE(q.rows().empty());
        if (r.first.isValid()) {
            // Trimmed so that padding on fixed-length text does not affect the comparison. The
            // expected 0 for T_LOG is the row inserted during suite setup.
            EXPECT_EQ(q.rows()[0].value(0).toString().trimmed(), r.first.toString());
        }
    }
    // Shows that none of the reads, including the zero increments and T_HARMLESS, moved a
    // generator or changed any row or metadata.
    EXPECT_EQ(state(), before);
}

} // namespace
