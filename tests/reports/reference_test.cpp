// Reference data invariants: classifier code structure and the codes and
// legal forms that the reports name.
#include "fb/fb.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <memory>

namespace {

// Fixture sharing one test database and one connection across all tests of the suite; only the two
// helpers below read through it.
class ReferenceData : public ::testing::Test {
protected:
    // Runs once before the first test; every helper goes through att, so it must be connected
    // before any query.
    static void SetUpTestSuite()
    {
        db = std::make_unique<TestDatabase>(TestDatabase::District, 2);
        att = std::make_unique<fb::Attachment>();
        att->connect(db->params());
    }
    static void TearDownTestSuite()
    {
        // Resets the attachment first, the reverse of the creation order, so the connection ends
        // before the database object it was opened on is destroyed.
        att.reset();
        db.reset();
    }

    // Every row of a two-column select as (trimmed text, trimmed text).
    static QList<QPair<QString, QString>> pairs(const QString& sql)
    {
        // Each call opens its own snapshot transaction and commits it after reading, so the rows
        // of one call come from one consistent state and no transaction stays open between calls.
        fb::Transaction tr(*att, fb::TransactionOptions::snapshot());
        fb::Statement st(*att, tr, sql);
        st.open();
        QList<QPair<QString, QString>> rows;
        // A one-column select gets a null QString as its second value, so single-column queries
        // can still go through this helper.
        while (st.fetch())
            rows.append({st.toString(0).trimmed(), st.columnCount() > 1 ? st.toString(1).trimmed() : QString()});
        tr.commit();
        return rows;
    }
    // Keeps only the first column; duplicates collapse, so the set's size counts distinct values,
    // which the name-uniqueness check relies on.
    static QSet<QString> codes(const QString& sql)
    {
        QSet<QString> s;
        for (const auto& p : pairs(sql))
            s.insert(p.first);
        return s;
    }

    static std::unique_ptr<TestDatabase> db;
    static std::unique_ptr<fb::Attachment> att;
};

std::unique_ptr<TestDatabase> ReferenceData::db;
std::unique_ptr<fb::Attachment> ReferenceData::att;

// Lengths are those of the trimmed codes, since pairs trims both columns.
struct PrefixCase {
    const char* sql;      // child code, parent code
    int childLength;
    int parentLength;
};

TEST_F(ReferenceData, ChildCodesBeginWithTheirParentCode)
{
    // Each row pairs a child code with its parent's code; for example, an 8-character UG_PODVID
    // code must begin with its 5-character UG_VID code.
    const PrefixCase cases[] = {
        {"select KLKOD, KZ_MAIN_KLKOD from KZ_SUB", 5, 2},
        {"select KLKOD, UG_KLKOD from UG_VID", 5, 2},
        {"select KLKOD, UG_VID_KLKOD from UG_PODVID", 8, 5},
        {"select KLKOD, ADR_TYPE_KLKOD from ADR_OBJTYPE", 4, 2},
    };
    for (const auto& c : cases) {
        const auto rows = pairs(QString::fromLatin1(c.sql));
        // An empty table would let the inner loop pass without checking anything, so it fails here
        // instead; the ASSERT also ends the whole test.
        ASSERT_FALSE(rows.isEmpty()) << c.sql;
        for (const auto& [child, parent] : rows) {
            EXPECT_EQ(child.size(), c.childLength) << c.sql << " " << child.toStdString();
            EXPECT_EQ(parent.size(), c.parentLength) << c.sql << " " << child.toStdString();
            EXPECT_TRUE(child.startsWith(parent)) << c.sql << " " << child.toStdString();
            // ROOT skips only the digit check; it still has to be 4 characters long and start with
            // its parent, so its parent code must be the two characters it begins with.
            if (child != QLatin1String("ROOT")) {
                bool digitsOnly = true;
                for (QChar ch : child)
                    digitsOnly = digitsOnly && ch.isDigit();
                EXPECT_TRUE(digitsOnly) << c.sql << " " << child.toStdString();
            }
        }
    }
}

TEST_F(ReferenceData, SevenLandCategories)
{
    // Set equality, so an extra category fails just as a missing one does.
    EXPECT_EQ(codes(QStringLiteral("select KLKOD from KZ_MAIN")),
              (QSet<QString>{"01", "02", "03", "04", "05", "06", "07"}));
}

TEST_F(ReferenceData, RightSubtypesAreExactlyThePickerCodes)
{
    // Seven fixed codes; the loops add the other twelve, each 14 characters long.
    QSet<QString> expected = {"01001001001001", "01002001001001", "01002002001001", "01002003001001",
                              "02001001001001", "02001002001001", "02001003001001"};
    // 3 × 2 × 2 = 12 codes built from "02002" and three 3-digit parts; for example, holding "003",
    // term "002" and pay "001" give "02002003002001".
    for (const char* holding : {"001", "002", "003"})
        for (const char* term : {"001", "002"})
            for (const char* pay : {"001", "002"})
                expected.insert(QStringLiteral("02002") + QLatin1String(holding) + QLatin1String(term) + QLatin1String(pay));
    // Guards the built set itself: 7 fixed codes plus 12 generated ones with no overlap give 19.
    ASSERT_EQ(expected.size(), 19);
    EXPECT_EQ(codes(QStringLiteral("select KLKOD from PR_PODVID")), expected);

    // A one-column select, so the name arrives as the pair's first value.
    const auto privateName = pairs(QStringLiteral("select TEXTNAME from PR_PODVID where KLKOD = '01002001001001'"));
    ASSERT_EQ(privateName.size(), 1);
    EXPECT_EQ(privateName.front().first, QStringLiteral("частная собственность"));
    // every name is distinct: the picker shows them as they are
    EXPECT_EQ(codes(QStringLiteral("select TEXTNAME from PR_PODVID")).size(), 19);
}

TEST_F(ReferenceData, LegalFormsOfForm22HaveTheirFlags)
{
    // Expected FIZ and GOS flags for one SUB_OPF id.
    struct Opf { int id; int fiz; int gos; };
    const Opf expected[] = {
        {21, 0, 1}, {54, 0, 1}, {22, 0, 1}, {38, 0, 1},
        {49, 0, 0}, {50, 0, 0}, {51, 0, 0}, {52, 0, 0}, {53, 0, 0}, {55, 0, 0},
        {58, 0, 0}, {59, 0, 0}, {62, 0, 0},
    };
    for (const auto& e : expected) {
        // Joining both flags into one text lets a single column compare them; for example, id 21
        // must read "0,1".
        const auto rows = pairs(QStringLiteral("select FIZ || ',' || GOS from SUB_OPF where ID = %1").arg(e.id));
        ASSERT_EQ(rows.size(), 1) << "SUB_OPF " << e.id;
        EXPECT_EQ(rows.front().first, QStringLiteral("%1,%2").arg(e.fiz).arg(e.gos)) << "SUB_OPF " << e.id;
    }
    // natural persons exist and are never state forms
    EXPECT_FALSE(codes(QStringLiteral("select ID from SUB_OPF where FIZ = 1")).isEmpty());
    // No id may have both flags set.
    EXPECT_TRUE(codes(QStringLiteral("select ID from SUB_OPF where FIZ = 1 and GOS = 1")).isEmpty());
}

TEST_F(ReferenceData, CodesNamedByForm22Exist)
{
    // Only presence is checked; the tables may hold more codes than these.
    const QSet<QString> kz = codes(QStringLiteral("select KLKOD from KZ_SUB"));
    for (const char* c : {"01001", "01003", "01009", "01021", "01025", "01050", "02001", "02002", "02003",
                          "02051", "02062", "03001", "03002", "03003", "03004", "03005", "03006", "03011",
                          "03012", "04001", "04002", "04003", "04004", "04005", "04006", "04007", "04008",
                          "04009", "04010", "04012", "04013", "04014", "04015", "04016", "05013", "06003", "07004"})
        EXPECT_TRUE(kz.contains(QLatin1String(c))) << "KZ_SUB " << c;

    const QSet<QString> ug = codes(QStringLiteral("select KLKOD from UG_PODVID"));
    for (const char* c : {"01004002", "01004003", "01004004", "01002001", "01005002", "01006002", "01006003",
                          "01006004", "01007001", "01007002", "01007003", "01007004", "09002007", "06001001",
                          "06001002", "06002001", "06002002", "06002003", "06002004", "06002005", "06002006",
                          "09002002", "09002011", "09002018", "09002019"})
        EXPECT_TRUE(ug.contains(QLatin1String(c))) << "UG_PODVID " << c;
    // For these prefixes any code that starts with them is enough; for example, "02" passes if a
    // single UG_PODVID code begins with "02".
    for (const char* prefix : {"01001", "01003", "01004", "01005", "01006", "01007", "02", "02001", "02002", "02003",
                               "03", "03002", "05", "06", "06003", "07", "08", "09001", "09002", "09003", "10", "11", "12"}) {
        bool found = false;
        for (const QString& c : ug)
            found = found || c.startsWith(QLatin1String(prefix));
        EXPECT_TRUE(found) << "UG_PODVID prefix " << prefix;
    }

    const QSet<QString> adr = codes(QStringLiteral("select KLKOD from ADR_OBJTYPE"));
    for (const char* c : {"0202", "0302", "0303", "0304", "0404", "ROOT"})
        EXPECT_TRUE(adr.contains(QLatin1String(c))) << "ADR_OBJTYPE " << c;
    // At least one ADR_OBJTYPE code must begin with "05".
    bool rural = false;
    for (const QString& c : adr)
        rural = rural || c.startsWith(QLatin1String("05"));
    EXPECT_TRUE(rural);
}

TEST_F(ReferenceData, WholePlotPartTypeAndRootKind)
{
    // Part type 1 is also the type that reportdata.cpp's wholePart searches for.
    const auto part = pairs(QStringLiteral("select TEXTNAME from ZU_PART_TYPE where ID = 1"));
    ASSERT_EQ(part.size(), 1);
    EXPECT_EQ(part.front().first, QStringLiteral("Весь участок"));

    // the address dialog hides the root kind by its name
    const auto root = pairs(QStringLiteral("select TEXTNAME, ADR_TYPE_KLKOD from ADR_OBJTYPE where KLKOD = 'ROOT'"));
    ASSERT_EQ(root.size(), 1);
    EXPECT_EQ(root.front().first, QStringLiteral("ROOT"));
    // Exactly one row carries the name ROOT, so hiding rows by that name hides only the root kind.
    EXPECT_EQ(codes(QStringLiteral("select KLKOD from ADR_OBJTYPE where TEXTNAME = 'ROOT'")).size(), 1);
    // abbreviations: 0 before the name, 1 after it
    const auto street = pairs(QStringLiteral("select SHORTNAME, SHORT_POS from ADR_OBJTYPE where KLKOD = '0601'"));
    ASSERT_EQ(street.size(), 1);
    // SHORT_POS comes back through toString, so it is compared as the text "0".
    EXPECT_EQ(street.front(), qMakePair(QStringLiteral("ул."), QStringLiteral("0")));
    const auto raion = pairs(QStringLiteral("select SHORTNAME, SHORT_POS from ADR_OBJTYPE where KLKOD = '0201'"));
    ASSERT_EQ(raion.size(), 1);
    EXPECT_EQ(raion.front(), qMakePair(QStringLiteral("р-н"), QStringLiteral("1")));
}

} // namespace
