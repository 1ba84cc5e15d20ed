// A connected fresh cadastre database with a few statement helpers.
#pragma once

#include "fb/fb.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <initializer_list>
#include <memory>
#include <utility>

using Binds = std::initializer_list<std::pair<const char*, QVariant>>;

// One statement in the given transaction; returns the first column of the
// first row (null QVariant when there is none).
inline QVariant runSql(fb::Attachment& att, fb::Transaction& tr, const QString& sql, Binds binds = {})
{
    // The statement is prepared with the text as given, and each bind pair is then set by its
    // name, so the names must match placeholders in sql.
    fb::Statement st(att, tr, sql);
    for (const auto& [name, value] : binds)
        st.set(QString::fromLatin1(name), value);
    // Only text whose first six non-blank characters read SELECT, in any case, is opened as a
    // cursor. Every other statement, such as insert … returning or execute procedure, is executed
    // and its output row is read directly. For example, "  select 1" trims to "select",
    // upper-cases to SELECT and takes the cursor path.
    const QString head = sql.trimmed().left(6).toUpper();
    if (head == QLatin1String("SELECT")) {
        st.open();
        // Only the first row is read, and the cursor is closed before returning. A select with no
        // rows yields an invalid QVariant.
        QVariant v = st.fetch() ? st.value(0) : QVariant();
        st.close();
        return v;
    }
    st.execute();
    // For a statement without output columns, such as a plain update or DDL, the result is an
    // invalid QVariant.
    return st.columnCount() > 0 ? st.value(0) : QVariant();
}

// Test base that owns a TestDatabase and opens one attachment and one transaction per test. Every
// helper runs in that single transaction, so rows inserted by one helper are visible to the next
// without a commit.
class SqlTest : public ::testing::Test {
protected:
    explicit SqlTest(TestDatabase::Kind kind = TestDatabase::District, int number = 2)
        : db(kind, number)
    {
    }
    void SetUp() override
    {
        // The attachment is connected first because the Transaction is built on it.
        att.connect(db.params());
        tr = std::make_unique<fb::Transaction>(att);
    }
    void TearDown() override
    {
        // The transaction is released while the attachment is still open. Any uncommitted work is
        // rolled back by the Transaction destructor, as the DestructorRollsBack test of the client
        // layer shows.
        tr.reset();
        att.close();
    }

    QVariant sql(const QString& text, Binds binds = {}) { return runSql(att, *tr, text, binds); }
    // A null result converts to 0 here and to an empty string in str, so a missing row cannot be
    // told apart from a zero or empty value.
    int num(const QString& text, Binds binds = {}) { return sql(text, binds).toInt(); }
    QString str(const QString& text, Binds binds = {}) { return sql(text, binds).toString(); }
    void commit() { tr->commit(); }

    // A district, a quarter and a plot with everything they need; returns the plot id.
    int raion(const QString& cadnum = QStringLiteral("001"))
    {
        // Each helper returns the new row's ID through the returning clause.
        return num("insert into CAD_RAION (CADNUM, TEXTNAME) values (:N, 'Район') returning ID", {{"N", cadnum}});
    }
    int kv(int raionId, const QString& cadnum = QStringLiteral("001"))
    {
        return num("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (:R, :N) returning ID",
                   {{"R", raionId}, {"N", cadnum}});
    }
    int address(const QString& name = QStringLiteral("Адрес"), int parent = 1,
                const QString& kind = QStringLiteral("0601"))
    {
        return num("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (:P, :T, :K) returning ID",
                   {{"P", parent}, {"T", name}, {"K", kind}});
    }
    int plot(int kvId, const QString& cadnum = QStringLiteral("123"), int square = 1000)
    {
        // Every call inserts its own address and ZU_CN row, so two plots never share them. The
        // KZ_SUB code is the lowest one present; with an empty KZ_SUB, kz is an empty string and
        // that is bound.
        const int adr = address();
        const int cn = num("insert into ZU_CN (TEXTNAME) values ('Для ИЖС') returning ID");
        const QString kz = str("select first 1 KLKOD from KZ_SUB order by KLKOD");
        return num("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
                   "values (:KV, :N, :A, :S, :KZ, :CN) returning ID",
                   {{"KV", kvId}, {"N", cadnum}, {"A", adr}, {"S", square}, {"KZ", kz}, {"CN", cn}});
    }
    int subject(const QString& fam = QStringLiteral("Иванов"), int opf = 0)
    {
        // An opf of 0 means take the lowest SUB_OPF ID with FIZ = 1; any other value is used as
        // given. Each subject also gets a fresh address.
        if (opf == 0)
            opf = num("select first 1 ID from SUB_OPF where FIZ = 1 order by ID");
        return num("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                   "values (:F, 'Иван', 'Иванович', date '1970-05-01', '123456789012', :O, :A) returning ID",
                   {{"F", fam}, {"O", opf}, {"A", address()}});
    }
    int docUst(int raionId, const QString& nomer = QStringLiteral("15"))
    {
        // Both docUst and docUd insert a new type and a new organisation row on every call, tied
        // to the given district.
        const int type = num("insert into DOC_UST_TYPE (SHORTNAME, TEXTNAME) values ('Акт', 'Акт на право') returning ID");
        const int org = num("insert into DOC_UST_ORG (TEXTNAME, CAD_RAION_ID) values ('Акимат', :R) returning ID",
                            {{"R", raionId}});
        return num("insert into DOC_UST (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID) "
                   "values (date '2005-02-01', :N, :T, :O) returning ID",
                   {{"N", nomer}, {"T", type}, {"O", org}});
    }
    int docUd(int raionId)
    {
        const int type = num("insert into DOC_UD_TYPE (SHORTNAME, TEXTNAME) values ('Гос.акт', 'Государственный акт') returning ID");
        const int org = num("insert into DOC_UD_ORG (TEXTNAME, CAD_RAION_ID) values ('ЗемКом', :R) returning ID",
                            {{"R", raionId}});
        return num("insert into DOC_UD (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID) "
                   "values (date '2006-03-04', '77', :T, :O) returning ID",
                   {{"T", type}, {"O", org}});
    }
    int holding(int plotId, int subjectId, int raionId)
    {
        // Uses whichever ZU_PART row of the plot the server returns first, since the query has no
        // order; with none, num gives 0 and that is bound. Each holding also creates its own
        // DOC_UST and DOC_UD rows.
        const int part = num("select first 1 ID from ZU_PART where CAD_ZU_ID = :Z", {{"Z", plotId}});
        return num("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, DOC_UST_ID, DOC_UD_ID) "
                   "values (:P, :S, (select first 1 KLKOD from PR_PODVID order by KLKOD), 0, :U, :D) returning ID",
                   {{"P", part}, {"S", subjectId}, {"U", docUst(raionId)}, {"D", docUd(raionId)}});
    }

    // Declared first, so the database exists before att and tr are built and is destroyed after
    // them.
    TestDatabase db;
    fb::Attachment att;
    std::unique_ptr<fb::Transaction> tr;
};

// Runs f and returns the server error it raised (empty status when none).
template <class F>
fb::Error serverError(F&& f)
{
    // Any exception other than fb::Error propagates. When f returns normally, the result is an
    // Error whose message is "no error".
    try {
        f();
    } catch (const fb::Error& e) {
        return e;
    }
    return fb::Error(QStringLiteral("no error"));
}
