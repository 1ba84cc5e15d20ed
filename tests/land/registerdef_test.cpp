// The statements derived from the land registers' declarations are the texts
// these registers have always run.
#include "land/cadkv.h"
#include "land/cadraion.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const RegisterDef* def;
    const char* insert;
    const char* update;
    const char* remove;
};

const Case cases[] = {
    {&kCadRaion, "insert into CAD_RAION (CADNUM, TEXTNAME) values (:CADNUM, :TEXTNAME)",
     "update CAD_RAION set CADNUM = :CADNUM, TEXTNAME = :TEXTNAME where ID = :OLD_ID",
     "delete from CAD_RAION where ID = :OLD_ID"},
    {&kCadKV, "insert into CAD_KV (CAD_RAION_ID, CADNUM) values (:CAD_RAION_ID, :CADNUM)",
     "update CAD_KV set CAD_RAION_ID = :CAD_RAION_ID, CADNUM = :CADNUM where ID = :OLD_ID",
     "delete from CAD_KV where ID = :OLD_ID"},
};

} // namespace

TEST(RegisterDef, DerivedStatementsAreTheRegistersTexts)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.def->objectName.toStdString());
        const data::DatasetSql sql = c.def->statements();
        EXPECT_EQ(sql.insert, QString::fromUtf8(c.insert));
        EXPECT_EQ(sql.update, QString::fromUtf8(c.update));
        EXPECT_EQ(sql.remove, QString::fromUtf8(c.remove));
        EXPECT_EQ(sql.select, c.def->select);
        EXPECT_EQ(sql.refresh, c.def->refresh);
    }
}

TEST(RegisterDef, NoTableNoStatements)
{
    const RegisterDef bare{.number = Reg::CadZU, .objectName = QStringLiteral("fCadZU"),
                           .caption = QStringLiteral("fCadZU")};
    const data::DatasetSql sql = bare.statements();
    EXPECT_TRUE(sql.select.isEmpty());
    EXPECT_TRUE(sql.insert.isEmpty());
    EXPECT_TRUE(sql.update.isEmpty());
    EXPECT_TRUE(sql.remove.isEmpty());
}
