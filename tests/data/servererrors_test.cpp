// Server refusals in the user's words, provoked on a real database: each row
// of the table runs statements that the server refuses and names the Russian
// text the user is shown; the server's own text stays in the details.
#include "data/dbterms.h"
#include "data/servererrors.h"
#include "fixture.h"

#include <QSet>

#include <functional>

namespace {

// Renders a refusal for failure messages: the server's message, then one line per status entry
// with its code and its arguments joined by " | ", so a failing row shows which constraint or
// column the server named.
QString describe(const fb::ServerError& e)
{
    QString s = e.message() + QStringLiteral("\n");
    for (const fb::StatusEntry& entry : e.entries())
        s += QString::number(entry.code) + QStringLiteral(": ") + entry.args.join(QStringLiteral(" | ")) + QStringLiteral("\n");
    return s;
}

// The fixture runs on a real database. Each test starts with VIEWER1 granted DB_VIEWER, plus a
// committed district numbered 021 holding one quarter numbered 011, so duplicates and deletes have
// rows to collide with.
class ServerErrors : public DatasetFixture {
protected:
    void SetUp() override
    {
        // The base SetUp comes first, because the statements below run on its att and tr.
        DatasetFixture::SetUp();
        exec("grant DB_VIEWER to VIEWER1");
        exec("insert into CAD_RAION (CADNUM, TEXTNAME) values ('021', 'Алгинский')");
        exec("insert into CAD_KV (CAD_RAION_ID, CADNUM) values ((select ID from CAD_RAION where CADNUM = '021'), '011')");
        // Committed so the seed rows survive the rollback that refusal() does after every
        // statement.
        tr->commit();
    }

    // Runs the text once in the fixture's current transaction; a refusal by the server arrives as
    // fb::ServerError.
    void exec(const char* sql) { att.executeImmediate(*tr, QString::fromUtf8(sql)); }

    // Runs f, which must be refused by the server; returns the refusal.
    fb::ServerError refusal(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const fb::ServerError& e) {
            // Rolled back before returning, so a refused statement's transaction doesn't carry
            // into the next row.
            tr->rollbackQuietly();
            return e;
        }
        // An accepted statement is rolled back too, so the seed data stays as committed.
        tr->rollbackQuietly();
        ADD_FAILURE() << "the server accepted it";
        // The returned error's message is "no error", so the caller's checks still run and fail
        // visibly.
        return fb::ServerError({}, 0, {}, QStringLiteral("no error"));
    }

    // Releases the transaction, closes the attachment and reconnects with db's parameters for the
    // given role and user, then opens a new transaction there.
    void connectAs(const char* user, const char* role)
    {
        tr.reset();
        att.close();
        att.connect(db.params(QString::fromLatin1(role), QString::fromLatin1(user)));
        tr = std::make_unique<fb::Transaction>(att);
    }
};

TEST_F(ServerErrors, CommonRefusalsAreNamedInTheUsersTerms)
{
    // The rows cover duplicate unique keys and a taken primary key, and foreign keys in both
    // directions: deleting a referenced district and referencing a missing one. They also cover an
    // empty required column and an empty required reference, and text longer than its column,
    // whose message gives the limit and the entered length. The last row is an exception raised in
    // the database.
    const struct {
        const char* what;
        const char* sql;
        intptr_t code;
        const char* text;
    } cases[] = {
        {"duplicate district number", "insert into CAD_RAION (CADNUM, TEXTNAME) values ('021', 'Другой')",
         fb::codes::UniqueViolation, "Район с кадастровым номером 021 уже есть"},
        {"duplicate quarter in its district",
         "insert into CAD_KV (CAD_RAION_ID, CADNUM) values ((select ID from CAD_RAION where CADNUM = '021'), '011')",
         fb::codes::UniqueViolation, "Квартал с кадастровым номером 011 в этом районе уже есть"},
        {"district that has quarters", "delete from CAD_RAION where CADNUM = '021'", fb::codes::ForeignKey,
         "Запись нельзя удалить: на нее ссылаются кадастровые кварталы"},
        {"quarter of a district that is gone", "insert into CAD_KV (CAD_RAION_ID, CADNUM) values (999999, '012')",
         fb::codes::ForeignKey,
         "В поле «Район» выбрана запись, которой уже нет в базе данных: возможно, ее удалил другой пользователь"},
        {"primary key taken", "insert into PARAMS (PAR_NAME, PAR_VALUE) values ('IS_MAIN', '1')",
         fb::codes::UniqueViolation, "Параметр базы данных с кодом IS_MAIN уже есть"},
        {"empty required column", "insert into CAD_RAION (CADNUM) values ('022')", fb::codes::NotValid,
         "Не заполнено обязательное поле «Наименование»"},
        {"empty required reference", "insert into CAD_KV (CADNUM) values ('013')", fb::codes::NotValid,
         "Не заполнено обязательное поле «Район»"},
        {"text longer than its column",
         "update CAD_RAION set TEXTNAME = 'ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ'",
         fb::codes::StringTruncation, "Текст длиннее, чем допускает поле: не более 50 знаков (введено 60)"},
        {"the project's own exception", "delete from ADR_OBJECT where ID = 1", fb::codes::ExceptionRaised,
         "Корневой адресный объект удалить нельзя"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row gets four checks: the status carries the expected code, and serverErrorText
        // maps it to the user's text. errorText gives that same text for a server error, and
        // errorDetails keeps the server's own message.
        const fb::ServerError e = refusal([&] { exec(c.sql); });
        EXPECT_TRUE(e.hasCode(c.code)) << describe(e).toStdString();
        EXPECT_EQ(data::serverErrorText(e), QString::fromUtf8(c.text)) << describe(e).toStdString();
        EXPECT_EQ(data::errorText(e), QString::fromUtf8(c.text));
        EXPECT_EQ(data::errorDetails(e), e.message()) << "the server's text stays available";
    }
}

TEST_F(ServerErrors, ViewerCannotWrite)
{
    // The DB_VIEWER role was granted to VIEWER1 in SetUp.
    connectAs("VIEWER1", "DB_VIEWER");
    for (const char* sql : {"insert into CAD_RAION (CADNUM, TEXTNAME) values ('030', 'Новый')",
                            "update CAD_RAION set TEXTNAME = 'x'", "delete from CAD_KV"}) {
        SCOPED_TRACE(sql);
        const fb::ServerError e = refusal([&] { exec(sql); });
        EXPECT_TRUE(e.hasCode(fb::codes::NoPermission)) << describe(e).toStdString();
        EXPECT_EQ(data::serverErrorText(e), QStringLiteral("Недостаточно прав для изменения данных"));
        // The user's text is the same for insert, update and delete, and the details must still
        // name the CAD_ table involved.
        EXPECT_TRUE(data::errorDetails(e).contains(QStringLiteral("CAD_"))) << data::errorDetails(e).toStdString();
    }
}

TEST_F(ServerErrors, ConcurrentChangeOfTheSameRow)
{
    fb::Transaction other(att);
    // other holds an uncommitted change to district 021 on the same attachment, so the fixture's
    // transaction updating the same row is refused.
    att.executeImmediate(other, QStringLiteral("update CAD_RAION set TEXTNAME = 'первый' where CADNUM = '021'"));
    const fb::ServerError e = refusal([&] { exec("update CAD_RAION set TEXTNAME = 'второй' where CADNUM = '021'"); });
    // Rolled back after the refusal, so the row is free again for whatever follows.
    other.rollback();
    EXPECT_EQ(data::serverErrorText(e), QStringLiteral("Запись сейчас изменяет другой пользователь. Повторите действие позже."))
        << describe(e).toStdString();
}

TEST_F(ServerErrors, RowBeingWrittenGivesLabelsAndValues)
{
    // A register whose name is not required on the client: the server refuses
    // it, and the message uses the register's own label for the column.
    data::Dataset ds;
    ds.setDatabase(&att, tr.get());
    // Only a select and an insert are given, and the row below never sets TEXTNAME, so the insert
    // sends it empty.
    ds.setSql({QStringLiteral("select ID, CADNUM, TEXTNAME from CAD_RAION"),
               QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values (:CADNUM, :TEXTNAME)"), {}, {}, {}});
    ds.addField(data::FieldDef::data(QStringLiteral("TEXTNAME"), QStringLiteral("Название района")));
    ds.open();
    ds.insert();
    ds.setFieldValue(QStringLiteral("CADNUM"), QStringLiteral("040"));
    const fb::ServerError e = refusal([&] { ds.post(); });
    // Given the dataset, the column is named by the dataset's own label. Without it, the column is
    // named by the schema-wide term for CAD_RAION.TEXTNAME.
    EXPECT_EQ(data::serverErrorText(e, {&ds}), QStringLiteral("Не заполнено обязательное поле «Название района»"));
    EXPECT_EQ(data::serverErrorText(e), QStringLiteral("Не заполнено обязательное поле «Наименование»"));
    // Drops the pending insert, so the dataset is not left inserting.
    ds.cancel();
}

// A generator fallen below its table's keys gives a new row a key that is
// taken: the save says so and names the administrator's command, for a key
// drawn on posting and one drawn when the row is created.
TEST_F(ServerErrors, NewRowMeetingATakenGeneratedKeyTellsTheCause)
{
    // After this restart the next drawn key is 1, which a row already holds, as the expected text
    // that names code 1 shows.
    exec("alter sequence GEN_CAD_RAION_ID restart with 0");
    tr->commit();
    // Drawing the key on post and drawing it on create must give the same explanation.
    for (const data::KeyDraw draw : {data::KeyDraw::OnPost, data::KeyDraw::OnCreate}) {
        data::Dataset ds;
        ds.setDatabase(&att, tr.get());
        ds.setSql({QStringLiteral("select ID, CADNUM, TEXTNAME from CAD_RAION"),
                   QStringLiteral("insert into CAD_RAION (ID, CADNUM, TEXTNAME) values (:ID, :CADNUM, :TEXTNAME)"), {}, {}, {}});
        ds.setKey(QStringLiteral("ID"), QStringLiteral("GEN_CAD_RAION_ID"), draw);
        ds.open();
        ds.insert();
        ds.setFieldValue(QStringLiteral("CADNUM"), QStringLiteral("041"));
        ds.setFieldValue(QStringLiteral("TEXTNAME"), QStringLiteral("Новый"));
        const fb::ServerError e = refusal([&] { ds.post(); });
        // Given the dataset being posted, the text adds the cause and the administrator's command,
        // while the details stay the server's message.
        const QString text = data::serverErrorText(e, {&ds});
        EXPECT_TRUE(text.startsWith(QStringLiteral("Район с кодом 1 уже есть: новой записи выдан код, который уже занят.")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("«geolira-admin check»"))) << text.toStdString();
        EXPECT_EQ(data::errorDetails(e, {&ds}), e.message());
        // Without the row being written nothing is said about generators.
        EXPECT_EQ(data::serverErrorText(e), QStringLiteral("Район с кодом 1 уже есть"));
        ds.cancel();
        // Sequence values are not undone by a rollback, so the refused pass has moved the
        // generator. Restarting and committing makes the next pass draw 1 again.
        exec("alter sequence GEN_CAD_RAION_ID restart with 0");
        tr->commit();
    }
}

// An error the terms don't know passes the server's message through, with empty details. A
// client-side conversion error must be a geolira::Error but not an fb::ServerError. The program's
// own data::Error already carries the user's text.
TEST_F(ServerErrors, UnknownErrorsAndRefusalsBeforeTheServerKeepTheirText)
{
    // Constructing the Statement alone is enough to be refused for the unknown table.
    const fb::ServerError e = refusal([&] { fb::Statement(att, *tr, QStringLiteral("select * from NO_SUCH_TABLE")); });
    EXPECT_EQ(data::errorText(e), e.message());
    EXPECT_TRUE(data::errorText(e).contains(QStringLiteral("NO_SUCH_TABLE")));
    EXPECT_EQ(data::errorDetails(e), QString());

    try {
        // The conversion to code page 1251 must throw for a letter that the code page lacks.
        // ServerError is caught first, so a server error here fails the test.
        fb::toCp1251(QStringLiteral("Әлия"));
        FAIL();
    } catch (const fb::ServerError&) {
        FAIL() << "a client-side refusal is not a server error";
    } catch (const geolira::Error& r) {
        EXPECT_EQ(data::errorText(r), r.message());
        EXPECT_EQ(data::errorDetails(r), QString());
    }
    const data::Error own(QStringLiteral("Не заполнено обязательное поле «Наименование»"));
    EXPECT_EQ(data::errorText(own), own.message());
}

// Every key of the schema is named: a new constraint or table without its
// line in the terms would show the server's English text.
TEST_F(ServerErrors, EveryKeyOfTheSchemaHasItsTerms)
{
    // Primary, unique and foreign keys of user tables. Names starting with RDB$, MON$ and SEC$ are
    // excluded, and the names are trimmed because system columns are padded.
    fb::Statement st(att, *tr,
                     QStringLiteral("select trim(RDB$CONSTRAINT_NAME), trim(RDB$RELATION_NAME), trim(RDB$CONSTRAINT_TYPE) "
                                    "from RDB$RELATION_CONSTRAINTS "
                                    "where RDB$CONSTRAINT_TYPE in ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') "
                                    "and RDB$RELATION_NAME not starting with 'RDB$' and RDB$RELATION_NAME not starting with 'MON$' "
                                    "and RDB$RELATION_NAME not starting with 'SEC$'"));
    st.open();
    int keys = 0;
    while (st.fetch()) {
        ++keys;
        const QString name = st.toString(0), table = st.toString(1), type = st.toString(2);
        SCOPED_TRACE(name.toStdString());
        // The table of every key needs a term. Unique and foreign keys also need an entry under
        // their own constraint name, while a primary key is named through its table.
        EXPECT_NE(data::terms::table(table), nullptr) << table.toStdString();
        if (type == QLatin1String("UNIQUE")) {
            EXPECT_NE(data::terms::unique(name), nullptr);
        }
        if (type == QLatin1String("FOREIGN KEY")) {
            EXPECT_NE(data::terms::foreignKey(name), nullptr);
        }
    }
    // A lower bound, so the loop cannot pass by finding nothing.
    EXPECT_GT(keys, 70);

    // Base tables only: no system flag and no view definition.
    fb::Statement tables(att, *tr,
                         QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                        "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
    tables.open();
    QSet<QString> names;
    while (tables.fetch()) {
        names << tables.toString(0);
        EXPECT_NE(data::terms::table(tables.toString(0)), nullptr) << tables.toString(0).toStdString();
    }
    // The set's size must equal the number of table terms, so a term left for a dropped table
    // shows.
    EXPECT_EQ(int(names.size()), data::terms::tableCount()) << "a line for a table the schema does not have";
}

} // namespace
