// The registration facts the period forms read: after every kind of change
// (a clerk's edit of each dimension, annulments, deletions, two clerks at
// once) the facts the triggers kept equal the facts rebuilt from scratch,
// and the forms over the facts give the reference procedures' rows.
#include "dbinit/dbinit.h"
#include "dbinit/sample.h"
#include "fb/fb.h"
#include "factscheck.h"
#include "reportdata.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QDate>

#include <memory>

namespace {

void exec(fb::Attachment& att, const QString& sql)
{
    fb::Transaction tr(att);
    att.executeImmediate(tr, sql);
    tr.commit();
}

class ReportFacts : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<TestDatabase>(TestDatabase::District, 5);
        att.connect(db->params());
        fb::Transaction tr(att);
        insertReportDataSet(att, tr);
        tr.commit();
    }

    std::unique_ptr<TestDatabase> db;
    fb::Attachment att;
};

TEST_F(ReportFacts, KeptFactsEqualRebuiltOnesAfterEveryKindOfChange)
{
    // One step a clerk's transaction; after each the facts are compared with
    // a rebuild, and the forms with the reference procedures.
    struct Step {
        const char* what;
        const char* sql;
    };
    const Step steps[] = {
        {"right subtype", "update PO set PR_PODVID_KLKOD = '02002001002001' where ID = (select min(ID) from PO)"},
        {"term and rent", "update PO set SROK = 7, AR_STAV = 650 where ID = (select min(ID) from PO)"},
        {"annulment", "update PO set DOC_ANN_ID = (select max(ID) from DOC_UST) where ID = (select max(ID) from PO)"},
        {"annulment withdrawn",
         "update PO set DOC_ANN_ID = null where ID = (select min(ID) from PO where DOC_ANN_ID is not null)"},
        {"another certifying document",
         "update PO set DOC_UD_ID = (select max(ID) from DOC_UD) where ID = (select min(ID) from PO)"},
        {"date of a certifying document", "update DOC_UD set DATAV = date '2022-02-02' where ID = (select min(DOC_UD_ID) from PO)"},
        {"date of an annulling document",
         "update DOC_UST set DATAV = date '2021-01-01' where ID = (select max(DOC_ANN_ID) from PO)"},
        {"area of a part", "update ZU_PART set SQUARE = SQUARE - 100 where ID = (select max(ZU_PART_ID) from PO)"},
        {"part moved to another plot",
         "update ZU_PART set CAD_ZU_ID = (select max(ID) from CAD_ZU), ZU_PART_TYPE_ID = 2 where ID = (select min(ZU_PART_ID) from PO)"},
        {"category of a plot",
         "update CAD_ZU set KZ_SUB_KLKOD = '03001' where ID = "
         "(select min(p.CAD_ZU_ID) from PO join ZU_PART p on p.ID = PO.ZU_PART_ID)"},
        {"areas, value and purpose of a plot",
         "update CAD_ZU set SQUARE = SQUARE + 1, SQ_POSTR = 7, OCENKA = 12345, ZU_CN_ID = (select max(ID) from ZU_CN) "
         "where ID = (select max(ID) from CAD_ZU)"},
        {"plot moved to another quarter",
         "update CAD_ZU set CAD_KV_ID = (select max(ID) from CAD_KV), CADNUM = '099' where ID = "
         "(select min(z.ID) from PO join ZU_PART p on p.ID = PO.ZU_PART_ID join CAD_ZU z on z.ID = p.CAD_ZU_ID "
         "where z.CAD_KV_ID <> (select max(ID) from CAD_KV))"},
        {"quarter moved to another district",
         "update CAD_KV set CAD_RAION_ID = (select max(ID) from CAD_RAION), CADNUM = '009' "
         "where ID = (select min(ID) from CAD_KV)"},
        {"legal form of a holder", "update SUBJECT set SUB_OPF_ID = 49 where ID = (select min(SUBJECT_ID) from PO)"},
        {"another holder", "update PO set SUBJECT_ID = (select min(ID) from SUBJECT) where ID = (select max(ID) from PO)"},
        {"new holding on a new part",
         "execute block as declare p integer; begin "
         "insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE) values ((select min(ID) from CAD_ZU), 2, 400) "
         "returning ID into :p; "
         "insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, SROK, AR_STAV, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID) "
         "values (:p, (select min(ID) from SUBJECT), '02002001002001', 0, 3, 90, (select min(ID) from DOC_UST), "
         "(select max(ID) from DOC_UD), (select max(ID) from DOC_UST)); end"},
        {"holding deleted", "delete from PO where ID = (select min(ID) from PO)"},
        {"part deleted with its holdings", "delete from ZU_PART where ID = (select max(ZU_PART_ID) from PO)"},
        {"plot deleted with its parts and holdings",
         "delete from CAD_ZU z where ID = (select max(ID) from CAD_ZU) and not exists "
         "(select 1 from ZU_OBREM o where o.CAD_ZU_ID = z.ID)"},
    };
    expectFactsDerived(att, "the data set as entered");
    expectFormsEqualReference(att, "the data set as entered");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const qint64 before = factsChecksum(att);
        exec(att, QString::fromUtf8(s.sql));
        EXPECT_NE(factsChecksum(att), before) << "the step changed no fact: " << s.what;
        expectFactsDerived(att, s.what);
        expectFormsEqualReference(att, s.what);
    }
}

// Two clerks (users with the editors' role only) save holdings of one plot at
// the same time, in transactions that do not wait: the triggers write the
// facts with rights of their own, neither clerk meets the other's facts, and
// both sets of facts are there afterwards.
TEST_F(ReportFacts, TwoClerksSavingHoldingsOfOnePlotDoNotMeet)
{
    exec(att, QStringLiteral("grant DB_EDITOR to CLERK1"));
    exec(att, QStringLiteral("grant DB_EDITOR to CLERK2"));
    fb::Attachment first, other;
    first.connect(db->params(QStringLiteral("DB_EDITOR"), QStringLiteral("CLERK1")));
    other.connect(db->params(QStringLiteral("DB_EDITOR"), QStringLiteral("CLERK2")));
    const fb::TransactionOptions nowait = fb::TransactionOptions::snapshot(false);
    fb::Transaction a(first, nowait), b(other, nowait);
    // the two co-owners of the same part (plot B of the data set)
    first.executeImmediate(a, QStringLiteral(
        "update PO set PR_PODVID_KLKOD = '01001001001001' where ID = (select min(ID) from PO where ZU_PART_ID = "
        "(select ZU_PART_ID from PO group by ZU_PART_ID having count(*) = 2 and count(DOC_ANN_ID) = 0))"));
    other.executeImmediate(b, QStringLiteral(
        "update PO set DOC_ANN_ID = (select max(ID) from DOC_UST) where ID = (select max(ID) from PO where ZU_PART_ID = "
        "(select ZU_PART_ID from PO group by ZU_PART_ID having count(*) = 2 and count(DOC_ANN_ID) = 0))"));
    // and each a new holding
    const char* newHolding =
        "insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, DOC_UST_ID, DOC_UD_ID) "
        "values ((select min(ZU_PART_ID) from PO), (select min(ID) from SUBJECT), '01002001001001', 0, "
        "(select min(ID) from DOC_UST), (select min(ID) from DOC_UD))";
    first.executeImmediate(a, QString::fromUtf8(newHolding));
    other.executeImmediate(b, QString::fromUtf8(newHolding));
    EXPECT_NO_THROW(a.commit());
    EXPECT_NO_THROW(b.commit());
    first.close();
    other.close();
    expectFactsDerived(att, "two clerks");
    expectFormsEqualReference(att, "two clerks");
}

// The demo data set: every form over several periods and district texts.
TEST(ReportFactsDemo, FormsEqualTheReferenceOnTheDemoData)
{
    TestDatabase db(TestDatabase::District, 2, true);
    fb::Attachment att;
    att.connect(db.params());
    expectFactsDerived(att, "demo");
    expectFormsEqualReference(att, "demo");
}

// A generated database of a few thousand plots: the facts the triggers made
// during the fill, and every form over them.
TEST(ReportFactsSynthetic, FactsAndFormsOfAGeneratedDatabase)
{
    TestDatabase db(TestDatabase::District, 2);
    fb::Attachment att;
    att.connect(db.params());
    dbinit::Options o;
    o.number = 2;
    o.syntheticPlots = 3000;
    dbinit::insertSyntheticData(att, o, {});
    expectFactsDerived(att, "generated");
    expectFormsEqualReference(att, "generated");
}

// The page cache written into a database's header: later attachments open
// the database with it; the size follows the database's.
TEST(DatabasePageCache, SetForTheSizeAndKeptInTheHeader)
{
    TestDatabase db(TestDatabase::District, 2);
    const auto buffers = [&]() {
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction tr(att, fb::TransactionOptions::snapshot());
        fb::Statement st(att, tr, QStringLiteral("select MON$PAGE_BUFFERS, MON$PAGES from MON$DATABASE"));
        st.open();
        EXPECT_TRUE(st.fetch());
        const std::pair<qint64, qint64> r{st.toInt64(0), st.toInt64(1)};
        st.close();
        tr.commit();
        return r;
    };
    {
        fb::ConnectParams p = db.params();
        p.setPageBuffers = 5000;
        fb::Attachment att;
        att.connect(p);
    }
    EXPECT_EQ(buffers().first, 5000);
    const int set = dbinit::setPageBuffersForSize(db.params());
    const auto [now, pages] = buffers();
    EXPECT_EQ(now, set);
    EXPECT_EQ(set, dbinit::pageBuffersForSize(pages));
    // a small database gets the engine's default, a region's the upper bound,
    // one in between an eighth of its pages
    const std::pair<qint64, int> sizes[] = {{0, 2048}, {16384, 2048}, {40000, 5000}, {131072, 16384}, {250000, 16384}};
    for (const auto& [dbPages, expected] : sizes)
        EXPECT_EQ(dbinit::pageBuffersForSize(dbPages), expected) << dbPages;
}

} // namespace
