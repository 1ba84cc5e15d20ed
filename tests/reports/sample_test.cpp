// Demo and synthetic sample data: counts, consistency, determinism.
#include "dbinit/sample.h"
#include "fb/fb.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Runs one single-value query in its own snapshot transaction and returns the first column of the
// first row as a 64-bit integer. If no row comes back it returns -1, which no count can equal. The
// transaction is committed before returning, so each call is independent of the others.
qint64 scalar(fb::Attachment& att, const QString& sql)
{
    fb::Transaction tr(att, fb::TransactionOptions::snapshot());
    fb::Statement st(att, tr, sql);
    st.open();
    const qint64 v = st.fetch() ? st.toInt64(0) : -1;
    st.close();
    tr.commit();
    return v;
}

// The eight totals that describe a filled database. The defaulted operator== compares them member
// by member, so two whole fills can be compared in one assertion.
struct Counts {
    qint64 plots, subjects, holdings, annulled, parts, landTypes, documents, squares;
    bool operator==(const Counts&) const = default;
};

// The braced list fills the members in declaration order, so the queries below must stay in the
// same order as the fields of Counts.
Counts counts(fb::Attachment& att)
{
    return {scalar(att, QStringLiteral("select count(*) from CAD_ZU")),
            scalar(att, QStringLiteral("select count(*) from SUBJECT")),
            scalar(att, QStringLiteral("select count(*) from PO")),
            scalar(att, QStringLiteral("select count(*) from PO where DOC_ANN_ID is not null")),
            scalar(att, QStringLiteral("select count(*) from ZU_PART")),
            scalar(att, QStringLiteral("select count(*) from ZU_UG")),
            scalar(att, QStringLiteral("select count(*) from DOC_UD")),
            scalar(att, QStringLiteral("select sum(SQUARE) from CAD_ZU"))};
}

// Checks that hold for any sample set.
void expectConsistent(fb::Attachment& att)
{
    // every plot has its whole part, with the plot's area
    EXPECT_EQ(scalar(att, QStringLiteral(
                  "select count(*) from CAD_ZU z where not exists (select 1 from ZU_PART p "
                  "where p.CAD_ZU_ID = z.ID and p.ZU_PART_TYPE_ID = 1 and p.SQUARE = z.SQUARE)")), 0);
    // land-type areas add up to the plot's area
    EXPECT_EQ(scalar(att, QStringLiteral(
                  "select count(*) from CAD_ZU z where z.SQUARE <> "
                  "(select coalesce(sum(u.SQUARE), 0) from ZU_UG u where u.CAD_ZU_ID = z.ID)")), 0);
    // full numbers of 15 characters; every plot is listed (its category exists)
    EXPECT_EQ(scalar(att, QStringLiteral("select count(*) from CAD_ZU where char_length(FULL_CADNUM) <> 15")), 0);
    // A plot whose KZ_SUB_KLKOD has no matching row in KZ_SUB is counted here, so any category
    // code the fill invents but does not list fails the check.
    EXPECT_EQ(scalar(att, QStringLiteral(
                  "select count(*) from CAD_ZU z where not exists (select 1 from KZ_SUB s where s.KLKOD = z.KZ_SUB_KLKOD)")), 0);
    // every plot has a holder whose right was not ended, every subject an identity document
    EXPECT_EQ(scalar(att, QStringLiteral(
                  "select count(*) from CAD_ZU z where not exists (select 1 from ZU_PART p join PO on PO.ZU_PART_ID = p.ID "
                  "where p.CAD_ZU_ID = z.ID and PO.DOC_ANN_ID is null)")), 0);
    // A subject with no UDDOC row is counted; a fill must write at least one identity document per
    // subject.
    EXPECT_EQ(scalar(att, QStringLiteral(
                  "select count(*) from SUBJECT s where not exists (select 1 from UDDOC d where d.SUBJECT_ID = s.ID)")), 0);
    // temporary land use carries its term
    EXPECT_EQ(scalar(att, QStringLiteral(
                  "select count(*) from PO where PR_PODVID_KLKOD starting with '02002' and SROK is null")), 0);
}

// Fills an empty district database with 200 synthetic plots, then checks exact and minimum counts,
// the last progress message, the shared consistency rules, the mix of special cases and that
// indexes are active again.
TEST(SyntheticData, RequestedPlotCountAndConsistentRows)
{
    // The same number 4 is given to the database and to the options; the DB_ID check below relies
    // on both being 4.
    TestDatabase db(TestDatabase::District, 4);
    fb::Attachment att;
    att.connect(db.params());
    dbinit::Options o;
    o.number = 4;
    o.syntheticPlots = 200;
    QStringList messages;
    // Every progress message is appended, so the list ends with the last one the fill reports.
    dbinit::insertSyntheticData(att, o, [&](const QString& m) { messages << m; });

    const Counts c = counts(att);
    EXPECT_EQ(c.plots, 200);
    EXPECT_EQ(c.subjects, 200);
    // The lower bounds follow from the consistency rules: each plot needs its whole part and at
    // least one holding that was not ended, so there are at least 200 of each. A positive annulled
    // count means some holdings were ended as well.
    EXPECT_GE(c.holdings, 200);
    EXPECT_GT(c.annulled, 0);
    EXPECT_GE(c.parts, 200);
    EXPECT_GE(c.landTypes, 200);
    EXPECT_GE(c.documents, 200);
    EXPECT_FALSE(messages.isEmpty());
    // The last message must report all 200 plots done; it is printed when the check fails.
    EXPECT_TRUE(messages.last().contains(QStringLiteral("200 из 200"))) << messages.last().toStdString();
    expectConsistent(att);
    // rows carry this database's number
    EXPECT_EQ(scalar(att, QStringLiteral("select count(*) from CAD_ZU where DB_ID <> 4")), 0);
    // the mix a region has: organisations, farms, leases, encumbrances,
    // previous numbers, shared ownership, plots numbered in thousands
    const char* present[] = {
        "select count(*) from SUBJECT where SUB_OPF_ID <> 1",
        "select count(*) from CAD_ZU where KZ_SUB_KLKOD starting with '01'",
        "select count(*) from PO where PR_PODVID_KLKOD starting with '02002'",
        "select count(*) from ZU_OBREM",
        "select count(*) from CAD_ZU_PREDCN",
        "select count(*) from PO where PR_PODVID_KLKOD = '01002002001001'",
        "select count(*) from CAD_ZU where char_length(trim(CADNUM)) = 4",
        "select count(*) from ADR_OBJECT where ADR_OBJTYPE_KLKOD = '0701'",
    };
    // Each feature query must find at least one row; the SQL text is printed on failure to show
    // which feature is absent.
    for (const char* sql : present)
        EXPECT_GT(scalar(att, QString::fromLatin1(sql)), 0) << sql;
    // the plain indexes switched off for the fill are on again
    EXPECT_EQ(scalar(att, QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_INACTIVE = 1")), 0);
}

// Builds two fresh databases with identical options and requires identical counts, including the
// summed plot area, which would differ if the rows varied between runs.
TEST(SyntheticData, SameOptionsGiveTheSameRows)
{
    Counts first{}, second{};
    // Each pass creates its database inside the loop body, so it is dropped at the end of the pass
    // and the second fill starts from the same empty state as the first.
    for (Counts* c : {&first, &second}) {
        TestDatabase db(TestDatabase::District, 3);
        fb::Attachment att;
        att.connect(db.params());
        dbinit::Options o;
        o.number = 3;
        o.syntheticPlots = 60;
        // An empty callback is passed because the messages are not checked here.
        dbinit::insertSyntheticData(att, o, {});
        *c = counts(att);
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.plots, 60);
}

// No fill is run in this test; with the third constructor argument set, the database is expected
// to come with the demo set already in it, so exact counts of 30 plots and 20 subjects are
// checked.
TEST(DemoData, DistrictSetIsBelievable)
{
    TestDatabase db(TestDatabase::District, 2, true);
    fb::Attachment att;
    att.connect(db.params());
    const Counts c = counts(att);
    EXPECT_EQ(c.plots, 30);
    EXPECT_EQ(c.subjects, 20);
    EXPECT_GT(c.holdings, 30);
    EXPECT_GT(c.annulled, 0);
    EXPECT_EQ(scalar(att, QStringLiteral("select count(*) from CAD_RAION")), 2);
    // Each district's CADNUM must be exactly three digits.
    EXPECT_EQ(scalar(att, QStringLiteral("select count(*) from CAD_RAION where CADNUM not similar to '[0-9]{3}'")), 0);
    EXPECT_GT(scalar(att, QStringLiteral("select count(*) from ZU_OBREM")), 0);
    EXPECT_GT(scalar(att, QStringLiteral("select count(*) from CAD_ZU_PREDCN")), 0);
    EXPECT_GT(scalar(att, QStringLiteral("select count(*) from ZU_PART where ZU_PART_TYPE_ID <> 1")), 0);
    // the address tree reaches houses: область, район, town, street, house
    EXPECT_GT(scalar(att, QStringLiteral(
                  "select count(*) from CAD_ZU z join ADR_OBJECT a on a.ID = z.ADR_OBJECT_ID "
                  "where a.FULL_NAME like '%обл., %р-н, %ул.%'")), 0);
    expectConsistent(att);
}

// A four-digit database number must still give three-digit district numbers and twelve-digit RNN
// values, and the same 30 plots as a small number.
TEST(DemoData, LargeDatabaseNumberKeepsNumbersWithinTheirWidths)
{
    TestDatabase db(TestDatabase::District, 1234, true);
    fb::Attachment att;
    att.connect(db.params());
    EXPECT_EQ(scalar(att, QStringLiteral("select count(*) from CAD_ZU")), 30);
    EXPECT_EQ(scalar(att, QStringLiteral("select count(*) from CAD_RAION where CADNUM not similar to '[0-9]{3}'")), 0);
    EXPECT_EQ(scalar(att, QStringLiteral("select count(*) from SUBJECT where RNN not similar to '[0-9]{12}'")), 0);
    expectConsistent(att);
}

TEST(DemoData, MainDatabaseHoldsTwoDistrictOffices)
{
    // The main database holds two district offices, so its counts are twice a district's: 60
    // plots, 40 subjects and four districts instead of two.
    TestDatabase db(TestDatabase::Main, 1, true);
    fb::Attachment att;
    att.connect(db.params());
    const Counts c = counts(att);
    EXPECT_EQ(c.plots, 60);
    EXPECT_EQ(c.subjects, 40);
    EXPECT_EQ(scalar(att, QStringLiteral("select count(*) from CAD_RAION")), 4);
    expectConsistent(att);
}

} // namespace
