#include "data/selectsql.h"

#include <gtest/gtest.h>

using data::ConditionBuilder;
using data::SelectFragments;

namespace {

struct AssemblyCase {
    const char* name;
    SelectFragments f;
    QString (*assemble)(const SelectFragments&);
    QString expected;
};

} // namespace

TEST(SelectAssembly, EveryOperationJoinsItsFragments)
{
    const SelectFragments plots{{QStringLiteral("select CAD_ZU.ID from CAD_ZU, KZ_SUB"),
                                 QStringLiteral("where kz_sub.klkod = cad_zu.kz_sub_klkod")},
                                QString(),
                                QStringLiteral(" and cad_zu.id > gen_id(gen_cad_zu_id, 0) - 12"),
                                QStringLiteral(" and cad_zu.id = "),
                                QStringLiteral(" order by cad_zu.id")};
    const SelectFragments raions{{QStringLiteral("select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION")},
                                 QString(), QString(), QString(), QStringLiteral(" order by cad_raion.id")};
    SelectFragments po = raions;
    po.detailSelect = QStringLiteral("select PO.ID from PO");
    po.orderClause = QStringLiteral(" order by po.id");

    const AssemblyCase cases[] = {
        {"default with recent", plots, [](const SelectFragments& f) { return f.openDefault(); },
         QStringLiteral("select CAD_ZU.ID from CAD_ZU, KZ_SUB\nwhere kz_sub.klkod = cad_zu.kz_sub_klkod\n"
                        " and cad_zu.id > gen_id(gen_cad_zu_id, 0) - 12\n order by cad_zu.id")},
        {"default without recent: empty line", raions, [](const SelectFragments& f) { return f.openDefault(); },
         QStringLiteral("select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION\n\n order by cad_raion.id")},
        {"by id with id condition", plots, [](const SelectFragments& f) { return f.openById(42); },
         QStringLiteral("select CAD_ZU.ID from CAD_ZU, KZ_SUB\nwhere kz_sub.klkod = cad_zu.kz_sub_klkod\n"
                        " and cad_zu.id = 42\n order by cad_zu.id")},
        {"by id without id condition: whole list", raions, [](const SelectFragments& f) { return f.openById(42); },
         QStringLiteral("select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION\n order by cad_raion.id")},
        {"apply condition", plots,
         [](const SelectFragments& f) { return f.applyCondition(QStringLiteral(" and cad_zu.square > 5")); },
         QStringLiteral("select CAD_ZU.ID from CAD_ZU, KZ_SUB\nwhere kz_sub.klkod = cad_zu.kz_sub_klkod\n"
                        " and cad_zu.square > 5 order by cad_zu.id")},
        {"filtered", po,
         [](const SelectFragments& f) { return f.openFiltered(QStringLiteral(" where po.zu_part_id = 7")); },
         QStringLiteral("select PO.ID from PO where po.zu_part_id = 7 order by po.id")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.assemble(c.f), c.expected) << c.name;
}

TEST(SearchCondition, ValuesAreUpperCasedAndQuoted)
{
    struct Case {
        const char* name;
        bool hasWhere;
        QString value;
        QString expected;
    };
    const Case cases[] = {
        {"cyrillic lower case", false, QStringLiteral("ёлка"),
         QStringLiteral(" where upper(textname collate pxw_cyrl) like '%ЁЛКА%'")},
        {"apostrophe doubled", true, QStringLiteral("о'нил"),
         QStringLiteral(" and upper(textname collate pxw_cyrl) like '%О''НИЛ%'")},
        {"statement cannot be rewritten", false, QStringLiteral("x' or 1=1 --"),
         QStringLiteral(" where upper(textname collate pxw_cyrl) like '%X'' OR 1=1 --%'")},
        {"empty adds nothing", false, QString(), QString()},
    };
    for (const auto& c : cases) {
        ConditionBuilder b(c.hasWhere);
        b.containsIgnoringCase(QStringLiteral("textname"), c.value);
        EXPECT_EQ(b.text(), c.expected) << c.name;
    }
}

TEST(SearchCondition, SeveralComparisonsJoinWithAnd)
{
    ConditionBuilder b(false);
    b.contains(QStringLiteral("nomer"), QStringLiteral("12'3"))
        .equalsDate(QStringLiteral("datav"), QStringLiteral("01.08.2007"))
        .compareNumber(QStringLiteral("square"), QStringLiteral("drop"), 5)
        .between(QStringLiteral("ocenka"), 1.5, 10);
    EXPECT_EQ(b.text(), QStringLiteral(" where nomer like '%12''3%' and datav = '01.08.2007' and square = 5"
                                       " and ocenka between 1.5 and 10"));
}
