// The statements derived from the land registers' declarations: the texts
// these registers have always run, with the update and delete naming their
// row also by the written columns as read.
#include "land/cadkv.h"
#include "land/cadraion.h"
#include "land/books.h"
#include "land/registers.h"
#include "land/zu.h"
#include "land/zudetails.h"

#include <gtest/gtest.h>

namespace {

// One register declaration and the three write statements it must produce; select and refresh are
// compared against the declaration's own fields instead.
struct Case {
    const RegisterDef* def;
    const char* insert;
    const char* update;
    const char* remove;
};

// Every case has one shape. The insert names the written columns in declared order, each with a
// :COLUMN parameter; ID is not among them. Update and delete find the row by ID = :OLD_ID and also
// compare every written column with its :OLD_ value using "is not distinct from", so a NULL read
// earlier still matches a stored NULL. If any stored value differs from the value read, the where
// clause matches no row. For CAD_RAION, which writes CADNUM and TEXTNAME, that gives two OLD_
// comparisons after the ID.
const Case cases[] = {
    {&kCadRaion,
     "insert into CAD_RAION (CADNUM, TEXTNAME) values (:CADNUM, :TEXTNAME)",
     "update CAD_RAION set CADNUM = :CADNUM, TEXTNAME = :TEXTNAME where ID = :OLD_ID and CADNUM is not "
     "distinct from :OLD_CADNUM and TEXTNAME is not distinct from :OLD_TEXTNAME",
     "delete from CAD_RAION where ID = :OLD_ID and CADNUM is not distinct from :OLD_CADNUM and TEXTNAME "
     "is not distinct from :OLD_TEXTNAME"},
    {&kCadKV,
     "insert into CAD_KV (CAD_RAION_ID, CADNUM) values (:CAD_RAION_ID, :CADNUM)",
     "update CAD_KV set CAD_RAION_ID = :CAD_RAION_ID, CADNUM = :CADNUM where ID = :OLD_ID and "
     "CAD_RAION_ID is not distinct from :OLD_CAD_RAION_ID and CADNUM is not distinct from :OLD_CADNUM",
     "delete from CAD_KV where ID = :OLD_ID and CAD_RAION_ID is not distinct from :OLD_CAD_RAION_ID and "
     "CADNUM is not distinct from :OLD_CADNUM"},
    {&kCN,
     "insert into ZU_CN (TEXTNAME) values (:TEXTNAME)",
     "update ZU_CN set TEXTNAME = :TEXTNAME where ID = :OLD_ID and TEXTNAME is not distinct from "
     ":OLD_TEXTNAME",
     "delete from ZU_CN where ID = :OLD_ID and TEXTNAME is not distinct from :OLD_TEXTNAME"},
    {&kObrem,
     "insert into OBREM (TEXTNAME) values (:TEXTNAME)",
     "update OBREM set TEXTNAME = :TEXTNAME where ID = :OLD_ID and TEXTNAME is not distinct from "
     ":OLD_TEXTNAME",
     "delete from OBREM where ID = :OLD_ID and TEXTNAME is not distinct from :OLD_TEXTNAME"},
    {&kPredCN,
     "insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (:CAD_ZU_ID, :PRED_CN)",
     "update CAD_ZU_PREDCN set CAD_ZU_ID = :CAD_ZU_ID, PRED_CN = :PRED_CN where ID = :OLD_ID and "
     "CAD_ZU_ID is not distinct from :OLD_CAD_ZU_ID and PRED_CN is not distinct from :OLD_PRED_CN",
     "delete from CAD_ZU_PREDCN where ID = :OLD_ID and CAD_ZU_ID is not distinct from :OLD_CAD_ZU_ID and "
     "PRED_CN is not distinct from :OLD_PRED_CN"},
    {&kUg,
     "insert into ZU_UG (CAD_ZU_ID, SQUARE, UG_PODVID_KLKOD) values (:CAD_ZU_ID, :SQUARE, "
     ":UG_PODVID_KLKOD)",
     "update ZU_UG set CAD_ZU_ID = :CAD_ZU_ID, SQUARE = :SQUARE, UG_PODVID_KLKOD = :UG_PODVID_KLKOD where "
     "ID = :OLD_ID and CAD_ZU_ID is not distinct from :OLD_CAD_ZU_ID and SQUARE is not distinct from "
     ":OLD_SQUARE and UG_PODVID_KLKOD is not distinct from :OLD_UG_PODVID_KLKOD",
     "delete from ZU_UG where ID = :OLD_ID and CAD_ZU_ID is not distinct from :OLD_CAD_ZU_ID and SQUARE "
     "is not distinct from :OLD_SQUARE and UG_PODVID_KLKOD is not distinct from :OLD_UG_PODVID_KLKOD"},
    {&kZuParts,
     "insert into ZU_PART (CAD_ZU_ID, SQUARE, ZU_PART_TYPE_ID, COMMENT) values (:CAD_ZU_ID, :SQUARE, "
     ":ZU_PART_TYPE_ID, :COMMENT)",
     "update ZU_PART set CAD_ZU_ID = :CAD_ZU_ID, SQUARE = :SQUARE, ZU_PART_TYPE_ID = :ZU_PART_TYPE_ID, "
     "COMMENT = :COMMENT where ID = :OLD_ID and CAD_ZU_ID is not distinct from :OLD_CAD_ZU_ID and SQUARE "
     "is not distinct from :OLD_SQUARE and ZU_PART_TYPE_ID is not distinct from :OLD_ZU_PART_TYPE_ID and "
     "COMMENT is not distinct from :OLD_COMMENT",
     "delete from ZU_PART where ID = :OLD_ID and CAD_ZU_ID is not distinct from :OLD_CAD_ZU_ID and SQUARE "
     "is not distinct from :OLD_SQUARE and ZU_PART_TYPE_ID is not distinct from :OLD_ZU_PART_TYPE_ID and "
     "COMMENT is not distinct from :OLD_COMMENT"},
    {&kZuObrem,
     "insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (:CAD_ZU_ID, :OBREM_ID)",
     "update ZU_OBREM set CAD_ZU_ID = :CAD_ZU_ID, OBREM_ID = :OBREM_ID where ID = :OLD_ID and CAD_ZU_ID "
     "is not distinct from :OLD_CAD_ZU_ID and OBREM_ID is not distinct from :OLD_OBREM_ID",
     "delete from ZU_OBREM where ID = :OLD_ID and CAD_ZU_ID is not distinct from :OLD_CAD_ZU_ID and "
     "OBREM_ID is not distinct from :OLD_OBREM_ID"},
    {&kZU,
     "insert into CAD_ZU (CADNUM, ADR_OBJECT_ID, CAD_KV_ID, SQUARE, SQ_POSTR, KZ_SUB_KLKOD, ZU_CN_ID, "
     "OCENKA) values (:CADNUM, :ADR_OBJECT_ID, :CAD_KV_ID, :SQUARE, :SQ_POSTR, :KZ_SUB_KLKOD, :ZU_CN_ID, "
     ":OCENKA)",
     "update CAD_ZU set CADNUM = :CADNUM, ADR_OBJECT_ID = :ADR_OBJECT_ID, CAD_KV_ID = :CAD_KV_ID, SQUARE "
     "= :SQUARE, SQ_POSTR = :SQ_POSTR, KZ_SUB_KLKOD = :KZ_SUB_KLKOD, ZU_CN_ID = :ZU_CN_ID, OCENKA = "
     ":OCENKA where ID = :OLD_ID and CADNUM is not distinct from :OLD_CADNUM and ADR_OBJECT_ID is not "
     "distinct from :OLD_ADR_OBJECT_ID and CAD_KV_ID is not distinct from :OLD_CAD_KV_ID and SQUARE is "
     "not distinct from :OLD_SQUARE and SQ_POSTR is not distinct from :OLD_SQ_POSTR and KZ_SUB_KLKOD is "
     "not distinct from :OLD_KZ_SUB_KLKOD and ZU_CN_ID is not distinct from :OLD_ZU_CN_ID and OCENKA is "
     "not distinct from :OLD_OCENKA",
     "delete from CAD_ZU where ID = :OLD_ID and CADNUM is not distinct from :OLD_CADNUM and ADR_OBJECT_ID "
     "is not distinct from :OLD_ADR_OBJECT_ID and CAD_KV_ID is not distinct from :OLD_CAD_KV_ID and "
     "SQUARE is not distinct from :OLD_SQUARE and SQ_POSTR is not distinct from :OLD_SQ_POSTR and "
     "KZ_SUB_KLKOD is not distinct from :OLD_KZ_SUB_KLKOD and ZU_CN_ID is not distinct from :OLD_ZU_CN_ID "
     "and OCENKA is not distinct from :OLD_OCENKA"},
};

} // namespace

// Each register's derived statements must equal these texts character for character.
TEST(RegisterDef, DerivedStatementsAreTheRegistersTexts)
{
    for (const Case& c : cases) {
        // Names the failing register by its object name in the failure output.
        SCOPED_TRACE(c.def->objectName.toStdString());
        const data::DatasetSql sql = c.def->statements();
        EXPECT_EQ(sql.insert, QString::fromUtf8(c.insert));
        EXPECT_EQ(sql.update, QString::fromUtf8(c.update));
        EXPECT_EQ(sql.remove, QString::fromUtf8(c.remove));
        // select and refresh must come through from the declaration unchanged.
        EXPECT_EQ(sql.select, c.def->select);
        EXPECT_EQ(sql.refresh, c.def->refresh);
    }
}

TEST(RegisterDef, NoTableNoStatements)
{
    // Only the number, object name and caption are set. With no table or select declared, every
    // statement comes out empty, select included.
    const RegisterDef bare{.number = Reg::CadZU, .objectName = QStringLiteral("fCadZU"),
                           .caption = QStringLiteral("fCadZU")};
    const data::DatasetSql sql = bare.statements();
    EXPECT_TRUE(sql.select.isEmpty());
    EXPECT_TRUE(sql.insert.isEmpty());
    EXPECT_TRUE(sql.update.isEmpty());
    EXPECT_TRUE(sql.remove.isEmpty());
}
