// The registration facts of rows that arrive by a load: the load writes
// through the same tables, so the triggers keep the facts of the receiving
// database as they keep a clerk's.
#include "factscheck.h"
#include "replfixture.h"

#include <QDate>

namespace {

using FactsLoad = StarOfThree;

TEST_F(FactsLoad, LoadedHoldingsAndTheirChangesHaveTheirFacts)
{
    // The fixture names the office d2, and o is the office where the holdings are entered; each
    // upload o makes is then passed to main->dm->Load.
    Office& o = *d2;
    const int plot = plotIn(o, QStringLiteral("0001"));
    const int plot2 = plotIn(o, QStringLiteral("0002"));
    // Each plot from plotIn already has a part, and the holdings below are put on that part of
    // each plot.
    const int part = o.exec("select ID from ZU_PART where CAD_ZU_ID = ?", {plot}).toInt();
    const int part2 = o.exec("select ID from ZU_PART where CAD_ZU_ID = ?", {plot2}).toInt();
    const int person = subjectIn(o, QStringLiteral("700000000001"));
    const int other = subjectIn(o, QStringLiteral("700000000002"), QStringLiteral("Петров"));
    const int raion = o.exec("select ID from CAD_RAION where CADNUM = '021'").toInt();
    // The document type and organisation rows exist only because DOC_UST and DOC_UD need them;
    // both organisations belong to district 021.
    const int ustType = o.exec("insert into DOC_UST_TYPE (SHORTNAME, TEXTNAME) values ('Пост.', 'Постановление') returning ID").toInt();
    const int ustOrg = o.exec("insert into DOC_UST_ORG (TEXTNAME, CAD_RAION_ID) values ('Акимат', ?) returning ID", {raion}).toInt();
    const int udType = o.exec("insert into DOC_UD_TYPE (TEXTNAME, SHORTNAME) values ('Акт на землю', 'Акт') returning ID").toInt();
    const int udOrg = o.exec("insert into DOC_UD_ORG (TEXTNAME, CAD_RAION_ID) values ('Комитет', ?) returning ID", {raion}).toInt();
    // Makes an establishing document with date d and number n in Latin-1, and returns its ID.
    const auto ust = [&](QDate d, const char* n) {
        return o.exec("insert into DOC_UST (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID) values (?, ?, ?, ?) returning ID",
                      {d, QString::fromLatin1(n), ustType, ustOrg}).toInt();
    };
    const auto ud = [&](QDate d, const char* n) {
        return o.exec("insert into DOC_UD (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID) values (?, ?, ?, ?) returning ID",
                      {d, QString::fromLatin1(n), udType, udOrg}).toInt();
    };
    const int u1 = ust(QDate(2024, 1, 10), "U1"), d1 = ud(QDate(2024, 2, 1), "D1");
    const int u2 = ust(QDate(2024, 5, 10), "U2"), d2doc = ud(QDate(2024, 6, 1), "D2");
    // The first holding has no term or rent; the second, on the other plot and holder, has term 10
    // and rent 500.
    const int h1 = o.exec("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, DOC_UST_ID, DOC_UD_ID) "
                          "values (?, ?, '01002001001001', ?, ?) returning ID", {part, person, u1, d1}).toInt();
    o.exec("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, SROK, AR_STAV, DOC_UST_ID, DOC_UD_ID) "
           "values (?, ?, '02002001002001', 10, 500, ?, ?)", {part2, other, u2, d2doc});
    main->dm->Load(o.uploadToday(files, QStringLiteral("F1")));
    // Two live holdings and no annulment give one registration fact each.
    EXPECT_EQ(main->count(QStringLiteral("REP_FACT")), 2);
    expectFactsDerived(main->att, QStringLiteral("first load"));
    expectFormsEqualReference(main->att, QStringLiteral("first load"));

    // the district ends the first holding, moves the second plot to another
    // category and changes a document's date; the second load brings it all
    tick();
    // U3 annuls h1, so h1 gains an ending fact with REG = 0, dated by U3's DATAV of 2024-09-01.
    const int ann = ust(QDate(2024, 9, 1), "U3");
    o.exec("update PO set DOC_ANN_ID = ? where ID = ?", {ann, h1});
    o.exec("update CAD_ZU set KZ_SUB_KLKOD = '02003' where ID = ?", {plot2});
    o.exec("update DOC_UD set DATAV = ? where ID = ?", {QDate(2024, 6, 2), d2doc});
    main->dm->Load(o.uploadToday(files, QStringLiteral("F2")));
    // The count is 2 registrations plus 1 ending for h1, which makes 3.
    EXPECT_EQ(main->count(QStringLiteral("REP_FACT")), 3);
    EXPECT_EQ(main->count(QStringLiteral("REP_FACT"), QStringLiteral("where REG = 0 and DATAV = date '2024-09-01'")), 1);
    // The category check matches on '02', the first two characters of '02003'. Both the plot's new
    // category and the certifying document's new date must have reached the second holding's
    // registration fact.
    EXPECT_EQ(main->count(QStringLiteral("REP_FACT"), QStringLiteral("where CAT = '02' and DATAV = date '2024-06-02'")), 1);
    expectFactsDerived(main->att, QStringLiteral("second load"));
    expectFormsEqualReference(main->att, QStringLiteral("second load"));

    // a deleted holding leaves the main database's facts with its deletion
    tick();
    // Deleting h1 takes both its registration and its ending, so only the second holding's
    // registration remains.
    o.exec("delete from PO where ID = ?", {h1});
    main->dm->Load(o.uploadToday(files, QStringLiteral("F3")));
    EXPECT_EQ(main->count(QStringLiteral("REP_FACT")), 1);
    expectFactsDerived(main->att, QStringLiteral("load of a deletion"));
}

} // namespace
