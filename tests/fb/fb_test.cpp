/*
 * Exercises the fb client layer against a real database: named-parameter parsing, cp1251
 * conversion, binding and reading each mapped column type, nulls and name lookup, reuse of
 * prepared statements, transaction visibility and conflicts, rollback on destruction, server error
 * codes, cancellation from another thread and connection failures. FbTest creates a fresh database
 * file in its own temporary directory for each test, with tables T and NAMES committed in SetUp,
 * so every fixture test starts empty. Statements are built on an attachment and a transaction.
 * Parameters are set by name before execute or open, and results are read after fetch or, for
 * output rows, straight after execute.
 */
#include "fb/fb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A scratch database with a few tables of every type the client layer maps.
class FbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        params.database = dir.filePath(QStringLiteral("fb.fdb"));
        params.user = QStringLiteral("SYSDBA");
        // The file lives in the per-test temporary directory and is removed with it when the
        // fixture ends.
        att.create(params, 8192, false);
        // The DDL runs in its own transaction and is committed before any test prepares statements
        // on T or NAMES.
        fb::Transaction ddl(att);
        att.executeImmediate(ddl,
            "create table T (ID integer not null primary key, S smallint, I integer, B bigint, "
            "F float, D double precision, N numeric(15,2), N4 numeric(9,4), C char(5), V varchar(40), "
            "DT date, TM time, TS timestamp, BL blob sub_type text, BO boolean)");
        att.executeImmediate(ddl, "create table NAMES (ID integer, NAME varchar(50))");
        ddl.commit();
    }

    QTemporaryDir dir;
    fb::ConnectParams params;
    fb::Attachment att;
};

TEST(NamedParams, ParsingTable)
{
    struct Case {
        const char* sql;
        const char* text;
        QStringList names;
    };
    // Each case pairs the input with the text sent to the server and the names in placeholder
    // order. Names are upper-cased, and a repeated name appears once per occurrence. Anything
    // inside single or double quotes or a line or block comment is left alone, a doubled quote
    // does not end the literal, and a bare ? keeps its place with an empty name.
    const Case cases[] = {
        {"select * from t where id = :id", "select * from t where id = ?", {"ID"}},
        {"update t set a = :A where id = :OLD_ID and b = :a", "update t set a = ? where id = ? and b = ?", {"A", "OLD_ID", "A"}},
        {"select ':x' from t where c = :MasterID", "select ':x' from t where c = ?", {"MASTERID"}},
        {"select \"A:B\" from t -- :no\nwhere x = :yes /* :never */", "select \"A:B\" from t -- :no\nwhere x = ? /* :never */", {"YES"}},
        {"select 'it''s :x' from t where a=:p1 and b=?", "select 'it''s :x' from t where a=? and b=?", {"P1", ""}},
        {"select x from t where a = :имя", "select x from t where a = ?", {"ИМЯ"}},
    };
    for (const Case& c : cases) {
        const fb::ParsedSql p = fb::parseNamedParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

TEST(Cp1251, RoundTripAndRefusal)
{
    const QString text = QStringLiteral("Ёлки-палки: №5 «Алматы» — ёж, Ґ, €");
    // Text converted to the single-byte code page and back must come out unchanged, including the
    // punctuation and currency signs in the sample.
    EXPECT_EQ(fb::fromCp1251(fb::toCp1251(text)), text);
    EXPECT_EQ(fb::toCp1251(QStringLiteral("Я")), QByteArray("\xDF"));
    // representableInCp1251 reports failure and writes the offending character through the
    // pointer. toCp1251 throws instead and names the character in its message.
    QChar bad;
    EXPECT_FALSE(fb::representableInCp1251(QStringLiteral("Қарағанды"), &bad));
    EXPECT_EQ(bad, QChar(0x049A));
    try {
        fb::toCp1251(QStringLiteral("Әлия"));
        FAIL() << "no error for a Kazakh letter";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Ә"))) << e.message().toStdString();
    }
}

TEST_F(FbTest, EveryTypeRoundTripsThroughBoundParameters)
{
    fb::Transaction tr(att);
    fb::Statement ins(att, tr,
        "insert into T (ID, S, I, B, F, D, N, N4, C, V, DT, TM, TS, BL, BO) values "
        "(:ID, :S, :I, :B, :F, :D, :N, :N4, :C, :V, :DT, :TM, :TS, :BL, :BO)");
    // Fifteen placeholders, one per column.
    EXPECT_EQ(ins.paramCount(), 15);
    const QDate date(2007, 8, 1);
    const QTime time(13, 45, 7, 250);
    const QDateTime ts(QDate(1999, 12, 31), QTime(23, 59, 58, 120));
    const QString longText = QString(70000, QChar(0x0416)); // 70000 × «Ж» through a blob
    ins.setInt("ID", 1);
    ins.setInt("S", -32768);
    ins.setInt("I", 2147483647);
    // 2^53 + 1 cannot be held exactly in a double, so an equal read-back proves BIGINT travels as
    // a 64-bit integer the whole way.
    ins.setInt64("B", 9007199254740993LL);
    ins.setDouble("F", 1.5);
    ins.setDouble("D", -2.25e100);
    // setDecimal takes the unscaled integer and the scale. The same unscaled -12345 is read back
    // later through rawScaled.
    ins.setDecimal("N", -12345, 2); // -123.45
    ins.set("N4", QVariant(0.00005)); // rounds to 0.0000 or 0.0001 (half to even at 4 places)
    ins.setText("C", QStringLiteral("аб"));
    ins.setText("V", QStringLiteral("Алматинская область"));
    ins.setDate("DT", date);
    ins.setTime("TM", time);
    ins.setTimestamp("TS", ts);
    ins.setText("BL", longText);
    ins.set("BO", true);
    ins.execute();
    EXPECT_EQ(ins.affectedRows(), 1);

    fb::Statement sel(att, tr, "select * from T where ID = :id");
    sel.setInt("id", 1);
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.toInt("S"), -32768);
    EXPECT_EQ(sel.toInt("I"), 2147483647);
    EXPECT_EQ(sel.toInt64("B"), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(sel.toDouble("F"), 1.5);
    EXPECT_DOUBLE_EQ(sel.toDouble("D"), -2.25e100);
    EXPECT_EQ(sel.rawScaled(sel.requireColumn("N")), -12345);
    EXPECT_EQ(sel.toString("N"), QStringLiteral("-123.45"));
    EXPECT_EQ(sel.toString("C"), QStringLiteral("аб   ")); // CHAR keeps its padding
    EXPECT_EQ(sel.toString("V"), QStringLiteral("Алматинская область"));
    EXPECT_EQ(sel.toDate("DT"), date);
    EXPECT_EQ(sel.toDateTime("TS"), ts);
    EXPECT_EQ(sel.value("TM").toTime(), time);
    EXPECT_EQ(sel.toString("BL"), longText);
    EXPECT_EQ(sel.value("BO").toBool(), true);
    // Values come back typed: SMALLINT as Int, BIGINT as LongLong and DATE as QDate.
    EXPECT_EQ(sel.value("S").typeId(), QMetaType::Int);
    EXPECT_EQ(sel.value("B").typeId(), QMetaType::LongLong);
    EXPECT_EQ(sel.value("DT").typeId(), QMetaType::QDate);

    // Column metadata follows the table's column order from select *: index 1 is S, 6 is N, 9 is V
    // and 13 is BL. Only ID was declared not null.
    const auto& cols = sel.columns();
    ASSERT_EQ(cols.size(), 15u);
    EXPECT_EQ(cols[0].name, QStringLiteral("ID"));
    EXPECT_FALSE(cols[0].nullable);
    EXPECT_TRUE(cols[1].nullable);
    EXPECT_EQ(cols[1].type, fb::Type::SmallInt);
    EXPECT_EQ(cols[6].type, fb::Type::Decimal);
    EXPECT_EQ(cols[6].scale, 2);
    EXPECT_EQ(cols[9].type, fb::Type::Varchar);
    EXPECT_EQ(cols[9].length, 40);
    EXPECT_EQ(cols[9].relation, QStringLiteral("T"));
    EXPECT_EQ(cols[13].type, fb::Type::TextBlob);
    // Fetching past the last row returns false and leaves the cursor closed.
    EXPECT_FALSE(sel.fetch());
    EXPECT_FALSE(sel.isOpen());
}

TEST_F(FbTest, NullsAliasesAndRepeatedNames)
{
    fb::Transaction tr(att);
    fb::Statement ins(att, tr, "insert into T (ID, I, V, DT) values (:ID, :I, :V, :DT)");
    // Parameter names match case-blind. A null QVariant, setNull and an invalid QDate each leave
    // their column empty when read back.
    ins.setInt("id", 7);
    ins.set("I", QVariant());
    ins.setNull("V");
    ins.setDate("DT", QDate());
    ins.execute();

    fb::Statement sel(att, tr, "select I as VALUE_I, V, DT, ID from T where ID = :x or ID = :X + 0");
    // :x and :X are one name after upper-casing, so the statement has two placeholders but a
    // single name, and setting it once fills both.
    EXPECT_EQ(sel.paramCount(), 2);
    EXPECT_EQ(sel.paramNames(), QStringList{"X"});
    sel.setInt("x", 7);
    sel.open();
    ASSERT_TRUE(sel.fetch());
    // Columns are found by alias and case-blind. A NULL reads as an invalid QVariant, an empty
    // string, 0 or an invalid date, depending on the accessor.
    EXPECT_TRUE(sel.isNull("VALUE_I"));
    EXPECT_TRUE(sel.isNull("v"));
    EXPECT_FALSE(sel.value("V").isValid());
    EXPECT_EQ(sel.toString("V"), QString());
    EXPECT_EQ(sel.toInt("VALUE_I"), 0);
    EXPECT_FALSE(sel.toDate("DT").isValid());
    // An unknown column gives -1 from columnIndex but throws from the typed accessors, as does
    // setting an unknown parameter.
    EXPECT_EQ(sel.columnIndex("no_such"), -1);
    EXPECT_THROW(sel.toInt("no_such"), fb::Error);
    EXPECT_THROW(sel.setInt("missing", 1), fb::Error);
    EXPECT_FALSE(sel.fetch());
}

TEST_F(FbTest, PreparedOnceExecutedMany_ReturningAndProcedures)
{
    fb::Transaction tr(att);
    // The generator and the procedure are committed before the statements that use them are
    // prepared. tr is used again after the commit.
    att.executeImmediate(tr, "create generator G_NAMES");
    att.executeImmediate(tr,
        "create procedure TWICE (A integer) returns (R integer, T varchar(20)) as "
        "begin R = :A * 2; T = 'два*' || :A; end");
    tr.commit();

    // Prepared once and executed three times. The fresh generator makes the IDs 1, 2 and 3, and
    // each is read right after execute from the returning row, by name and by index.
    fb::Statement ins(att, tr, "insert into NAMES (ID, NAME) values (gen_id(G_NAMES, 1), :NAME) returning ID");
    // The apostrophe reaches the server inside a bound value, so no quoting is needed.
    QStringList names = {QStringLiteral("О'Брайен"), QStringLiteral("Жанна"), QStringLiteral("ЁЖИК")};
    int last = 0;
    for (const QString& n : names) {
        ins.setText("NAME", n);
        ins.execute();
        EXPECT_EQ(ins.toInt("ID"), last + 1);
        last = ins.toInt(0);
    }
    fb::Statement proc(att, tr, "execute procedure TWICE(:a)");
    // Set as A although the text says :a, which the case-blind lookup accepts. The procedure's
    // output row is readable after execute without a fetch.
    proc.setInt("A", 21);
    proc.execute();
    EXPECT_EQ(proc.toInt("R"), 42);
    EXPECT_EQ(proc.toString("T"), QStringLiteral("два*21"));

    // Case-blind search on Cyrillic with the Windows Cyrillic collation.
    fb::Statement find(att, tr, "select NAME from NAMES where upper(NAME collate pxw_cyrl) like :p order by ID");
    // The same statement is opened twice with different values, and the second open runs with the
    // new parameter.
    find.setText("p", QStringLiteral("%ЁЖ%"));
    find.open();
    ASSERT_TRUE(find.fetch());
    EXPECT_EQ(find.toString(0), QStringLiteral("ЁЖИК"));
    // Only the first name contains an apostrophe.
    find.setText("p", QStringLiteral("%'%"));
    find.open();
    ASSERT_TRUE(find.fetch());
    EXPECT_EQ(find.toString(0), QStringLiteral("О'Брайен"));
}

TEST_F(FbTest, TextOutsideTheCodePageIsRefusedAndNothingWritten)
{
    fb::Transaction tr(att);
    fb::Statement ins(att, tr, "insert into NAMES (ID, NAME) values (1, :NAME)");
    // Values are refused when they are set, before anything runs: a character outside the code
    // page, a literal outside it in the statement text, and 51 characters for the 50-character
    // column each throw. ins is never executed, so the count of 0 shows nothing reached the table.
    EXPECT_THROW(ins.setText("NAME", QStringLiteral("Шымкент, Қазақстан")), fb::Error);
    EXPECT_THROW(fb::Statement(att, tr, QStringLiteral("select 'ғ' from rdb$database")), fb::Error);
    EXPECT_THROW(ins.setText("NAME", QString(51, QLatin1Char('x'))), fb::Error); // longer than the column
    fb::Statement count(att, tr, "select count(*) from NAMES");
    count.open();
    ASSERT_TRUE(count.fetch());
    EXPECT_EQ(count.toInt(0), 0);
}

TEST_F(FbTest, TwoTransactionsAndCommitRetaining)
{
    fb::Transaction writer(att);
    fb::Transaction reader(att, fb::TransactionOptions::snapshot());
    fb::Transaction rc(att); // read committed, rec_version, nowait
    fb::Statement ins(att, writer, "insert into NAMES (ID, NAME) values (:ID, 'x')");
    // Each count prepares a fresh statement in the given transaction, so it sees that
    // transaction's view.
    auto count = [&](fb::Transaction& t) {
        fb::Statement s(att, t, "select count(*) from NAMES");
        s.open();
        s.fetch();
        return s.toInt(0);
    };
    EXPECT_EQ(count(reader), 0); // the snapshot starts here
    ins.setInt("ID", 1);
    ins.execute();
    EXPECT_EQ(count(rc), 0); // not committed yet
    // commitRetaining makes row 1 visible to the read-committed transaction while writer stays
    // active and ins stays prepared.
    writer.commitRetaining();
    EXPECT_TRUE(writer.isActive());
    EXPECT_EQ(count(rc), 1);
    EXPECT_EQ(count(reader), 0); // the snapshot keeps its own view
    ins.setInt("ID", 2);
    ins.execute();                // same prepared statement after commit retaining
    // rollbackRetaining undoes only row 2, so rc still counts one.
    writer.rollbackRetaining();
    EXPECT_EQ(count(rc), 1);
    writer.commit();
    EXPECT_FALSE(writer.isActive());

    // nowait: a conflicting update fails at once instead of waiting.
    fb::Transaction a(att), b(att);
    fb::Statement ua(att, a, "update NAMES set NAME = 'a' where ID = 1");
    fb::Statement ub(att, b, "update NAMES set NAME = 'b' where ID = 1");
    // a holds an uncommitted update of row 1, so b's update of the same row fails at once with
    // UpdateConflict. Both transactions roll back when they go out of scope.
    ua.execute();
    try {
        ub.execute();
        FAIL() << "no lock conflict";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.hasCode(fb::codes::UpdateConflict)) << e.message().toStdString();
    }
}

TEST_F(FbTest, DestructorRollsBack)
{
    {
        // The inner transaction ends without a commit, and its destructor rolls the insert back,
        // so the next transaction counts 0.
        fb::Transaction tr(att);
        fb::Statement ins(att, tr, "insert into NAMES (ID, NAME) values (5, 'gone')");
        ins.execute();
    }
    fb::Transaction tr(att);
    fb::Statement s(att, tr, "select count(*) from NAMES");
    s.open();
    s.fetch();
    EXPECT_EQ(s.toInt(0), 0);
}

TEST_F(FbTest, ServerErrorsCarryCodesAndText)
{
    fb::Transaction tr(att);
    try {
        // An unknown table is reported when the statement is prepared inside the constructor, with
        // the table name in the message.
        fb::Statement s(att, tr, "select * from NO_SUCH_TABLE");
        FAIL();
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.sqlCode(), -204);
        EXPECT_TRUE(e.message().contains(QStringLiteral("NO_SUCH_TABLE"))) << e.message().toStdString();
    }
    // The exception is committed before the block that raises it is prepared. The error code marks
    // a raised exception, and the message carries its text.
    att.executeImmediate(tr, "create exception E_RU 'Нельзя удалить корень'");
    tr.commit();
    fb::Statement raise(att, tr, "execute block as begin exception E_RU; end");
    try {
        raise.execute();
        FAIL();
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.code(), fb::codes::ExceptionRaised);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Нельзя удалить корень"))) << e.message().toStdString();
    }
}

// A statement that would run for hours is stopped from another thread; the
// attachment and its transaction stay usable, and a cancel with nothing
// running does nothing.
TEST_F(FbTest, ARunningStatementIsCancelledFromAnotherThread)
{
    att.cancelRunning(); // nothing runs
    fb::Transaction tr(att);
    // Four copies of rdb$fields cross-joined give a row count that grows with the fourth power of
    // the table's size, so the count would run far longer than the test.
    fb::Statement endless(att, tr,
        "select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d");
    // finished is atomic because the main loop polls it while the worker writes it. code is a
    // plain variable, written by the worker and read only after join.
    std::atomic<bool> finished{false};
    intptr_t code = 0;
    std::thread worker([&] {
        try {
            endless.open();
            endless.fetch();
        } catch (const fb::Error& e) {
            code = e.code();
        }
        finished = true;
    });
    // The statement may not have reached the server yet: ask until it stops.
    while (!finished) {
        att.cancelRunning();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    // The worker's error code shows that the statement ended by cancellation, not by finishing.
    EXPECT_EQ(code, fb::codes::Cancelled);

    att.cancelRunning(); // nothing runs: the next statement is not affected
    fb::Statement one(att, tr, "select 1 from rdb$database");
    one.open();
    ASSERT_TRUE(one.fetch());
    EXPECT_EQ(one.toInt(0), 1);
    one.close();
    tr.commit();
}

TEST(FbErrors, MissingFile)
{
    fb::Attachment att;
    fb::ConnectParams p;
    // The directory in the path does not exist, so the file cannot be found.
    p.database = QDir::temp().filePath(QStringLiteral("no-such-dir-geolira/none.fdb"));
    p.user = QStringLiteral("SYSDBA");
    try {
        att.connect(p);
        FAIL();
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.code(), fb::codes::FileNotFound) << e.message().toStdString();
    }
    // A failed connect leaves the attachment unconnected.
    EXPECT_FALSE(att.isConnected());
}

// Needs the loopback server that scripts/test starts (GEOLIRA_TEST_SERVER,
// GEOLIRA_TEST_PASSWORD, GEOLIRA_TEST_SERVER_DIR).
TEST(FbServer, RefusedLoginAndServerConnect)
{
    const QString server = qEnvironmentVariable("GEOLIRA_TEST_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "no test server";
    const QString dirPath = qEnvironmentVariable("GEOLIRA_TEST_SERVER_DIR");
    // The process id in the name keeps concurrent runs against one server apart.
    const QString path = dirPath + QStringLiteral("/fbtest-%1.fdb").arg(QCoreApplication::applicationPid());
    fb::ConnectParams p;
    // The server:path form selects the remote server instead of a local file.
    p.database = server + QLatin1Char(':') + path;
    p.user = QStringLiteral("SYSDBA");
    p.password = qEnvironmentVariable("GEOLIRA_TEST_PASSWORD");
    fb::Attachment att;
    att.create(p, 8192, false);
    fb::Transaction tr(att);
    fb::Statement s(att, tr, "select current_user from rdb$database");
    s.open();
    ASSERT_TRUE(s.fetch());
    EXPECT_EQ(s.toString(0).trimmed(), QStringLiteral("SYSDBA"));
    s.close();
    tr.commit();

    fb::ConnectParams wrong = p;
    // Appending a character makes a password that differs from the right one.
    wrong.password = p.password + QStringLiteral("x");
    fb::Attachment other;
    try {
        other.connect(wrong);
        FAIL() << "wrong password accepted";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.code(), fb::codes::LoginRefused) << e.message().toStdString();
    }
    // Drops the database created at the start of the test.
    att.dropDatabase();
}

} // namespace
