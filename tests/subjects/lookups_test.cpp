// The parts' reference texts (land/lookups.h, subjects/lookups.h): the empty
// text for no reference or no row, and codes bound, not spliced.
#include "connection/dm.h"
#include "land/lookups.h"
#include "subjects/lookups.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh test database, and SetUp connects the data module straight to it before
// any lookup runs.
class PartLookups : public ::testing::Test {
protected:
    void SetUp() override { dm.connectDirect(db.params()); }

    TestDatabase db;
    TDM dm;
};

TEST_F(PartLookups, EmptyTextForNoReferenceOrNoRow)
{
    // Zero stands for no reference and the codes below have no row; every lookup must return an
    // empty string for both cases.
    EXPECT_EQ(subjects::subjectDocumentsText(dm, 0), QString());
    EXPECT_EQ(land::plotEncumbrancesText(dm, 0), QString());
    EXPECT_EQ(land::plotPreviousNumbersText(dm, 0), QString());
    EXPECT_EQ(land::certifyingDocumentText(dm, 0), QString());
    EXPECT_EQ(land::titleDocumentText(dm, 0), QString());
    EXPECT_EQ(land::subjectFullName(dm, 0), QString());
    EXPECT_EQ(land::landCategoryText(dm, QStringLiteral("99999")), QString());
    EXPECT_EQ(land::rightSubtypeName(dm, QStringLiteral("99999999999999")), QString());
}

TEST_F(PartLookups, CodesAreBoundNotSpliced)
{
    // A known subtype code returns its name; the quoted text returns nothing, which holds only
    // when the code is bound as a parameter and not pasted into the query.
    EXPECT_EQ(land::rightSubtypeName(dm, QStringLiteral("01001001001001")), QStringLiteral("государственная собственность"));
    EXPECT_EQ(land::rightSubtypeName(dm, QStringLiteral("x' or '1'='1")), QString());
    EXPECT_EQ(land::landCategoryText(dm, QStringLiteral("01001")),
              QStringLiteral("Земли сельскохозяйственного назначения / земли крестьянских хозяйств"));
}

} // namespace
