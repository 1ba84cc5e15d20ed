/*
 * Checks how SelectFragments assembles the statement a list opens with, by default, by id, by a
 * condition or through a filter, against exact expected text, so any change of spacing or line
 * breaks shows. It then checks that data::hasWhereClause and SelectFragments::hasWhere agree on
 * whether a select has a top-level where of its own. Last, it checks how ConditionBuilder quotes,
 * upper-cases and joins comparisons. Every test is table-driven, and each row's name or text is
 * streamed into the failure message.
 */
#include "data/selectsql.h"

#include <gtest/gtest.h>

using data::ConditionBuilder;
using data::SelectFragments;

namespace {

// One row of the assembly table: the fragments, the operation to run on them and the whole text it
// must give.
struct AssemblyCase {
    const char* name;
    SelectFragments f;
    // A plain function pointer, so only lambdas without captures fit, and each row writes its id
    // or condition as a literal inside its lambda.
    QString (*assemble)(const SelectFragments&);
    QString expected;
};

} // namespace

// The fragments are passed in the order select, order by, recent condition, id condition prefix
// and, for po, a fifth select. The expected texts show which joiner is used: a select with its own
// where gets "\n and ", and one without gets "\n where ".
TEST(SelectAssembly, EveryOperationJoinsItsFragments)
{
    // A select with a where clause of its own: its conditions join with "and".
    const SelectFragments plots(QStringLiteral("select CAD_ZU.ID from CAD_ZU, KZ_SUB\n"
                                               "where kz_sub.klkod = cad_zu.kz_sub_klkod"),
                                QStringLiteral(" order by cad_zu.id"),
                                QStringLiteral("cad_zu.id > gen_id(gen_cad_zu_id, 0) - 12"),
                                QStringLiteral("cad_zu.id = "));
    // The same conditions over a select without one begin the where clause.
    const SelectFragments books(QStringLiteral("select ID, TEXTNAME from ZU_CN"), QStringLiteral(" order by zu_cn.id"),
                                QStringLiteral("zu_cn.id > gen_id(gen_zu_cn_id, 0) - 12"),
                                QStringLiteral("zu_cn.id = "));
    // Only a select and an order by are given here, so openDefault returns every row, and openById
    // returns the whole list rather than failing.
    const SelectFragments raions(QStringLiteral("select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION"),
                                 QStringLiteral(" order by cad_raion.id"));
    // po has no recent or id condition, and openFiltered builds on its fifth fragment, the select
    // without the :MasterID clause: the expected text is that select, then the filter as passed,
    // then the order by.
    const SelectFragments po(QStringLiteral("select PO.ID from PO where PO.ZU_PART_ID = :MasterID"),
                             QStringLiteral(" order by po.id"), {}, {}, QStringLiteral("select PO.ID from PO"));

    // Traced for plots by id 42: the select keeps its where, gets "\n and ", then "cad_zu.id = "
    // followed by 42, then " order by cad_zu.id". An empty applyCondition adds neither a newline
    // nor a where.
    const AssemblyCase cases[] = {
        {"default with recent, select with where", plots, [](const SelectFragments& f) { return f.openDefault(); },
         QStringLiteral("select CAD_ZU.ID from CAD_ZU, KZ_SUB\nwhere kz_sub.klkod = cad_zu.kz_sub_klkod\n"
                        " and cad_zu.id > gen_id(gen_cad_zu_id, 0) - 12 order by cad_zu.id")},
        {"default with recent, select without where", books, [](const SelectFragments& f) { return f.openDefault(); },
         QStringLiteral("select ID, TEXTNAME from ZU_CN\n where zu_cn.id > gen_id(gen_zu_cn_id, 0) - 12"
                        " order by zu_cn.id")},
        {"default without recent: every row", raions, [](const SelectFragments& f) { return f.openDefault(); },
         QStringLiteral("select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION order by cad_raion.id")},
        {"by id, select with where", plots, [](const SelectFragments& f) { return f.openById(42); },
         QStringLiteral("select CAD_ZU.ID from CAD_ZU, KZ_SUB\nwhere kz_sub.klkod = cad_zu.kz_sub_klkod\n"
                        " and cad_zu.id = 42 order by cad_zu.id")},
        {"by id, select without where", books, [](const SelectFragments& f) { return f.openById(7); },
         QStringLiteral("select ID, TEXTNAME from ZU_CN\n where zu_cn.id = 7 order by zu_cn.id")},
        {"by id without id condition: whole list", raions, [](const SelectFragments& f) { return f.openById(42); },
         QStringLiteral("select ID, CAD_OBL_ID, CADNUM, TEXTNAME from CAD_RAION order by cad_raion.id")},
        {"apply condition, select with where", plots,
         [](const SelectFragments& f) { return f.applyCondition(QStringLiteral("cad_zu.square > 5")); },
         QStringLiteral("select CAD_ZU.ID from CAD_ZU, KZ_SUB\nwhere kz_sub.klkod = cad_zu.kz_sub_klkod\n"
                        " and cad_zu.square > 5 order by cad_zu.id")},
        {"apply condition, select without where", books,
         [](const SelectFragments& f) { return f.applyCondition(QStringLiteral("textname like '%а%'")); },
         QStringLiteral("select ID, TEXTNAME from ZU_CN\n where textname like '%а%' order by zu_cn.id")},
        {"apply an empty condition: every row", books, [](const SelectFragments& f) { return f.applyCondition({}); },
         QStringLiteral("select ID, TEXTNAME from ZU_CN order by zu_cn.id")},
        {"filtered", po,
         [](const SelectFragments& f) { return f.openFiltered(QStringLiteral(" where po.zu_part_id = 7")); },
         QStringLiteral("select PO.ID from PO where po.zu_part_id = 7 order by po.id")},
    };
    // EXPECT rather than ASSERT, so every failing row is reported in one run.
    for (const auto& c : cases)
        EXPECT_EQ(c.assemble(c.f), c.expected) << c.name;
}

TEST(SelectAssembly, OnlyTheSelectsOwnWhereCounts)
{
    struct Case {
        const char* select;
        bool hasWhere;
    };
    // Only a top-level where counts. One inside a subquery in the column list does not, while a
    // where that precedes a subquery does. Text in single or double quotes, even with a doubled
    // apostrophe, a longer identifier containing the word, and line or block comments are all
    // ignored. Letter case and line breaks around the word don't matter, and an empty select has
    // no where.
    const Case cases[] = {
        {"select ID from CAD_RAION", false},
        {"select ID from CAD_ZU, KZ_SUB where kz_sub.klkod = cad_zu.kz_sub_klkod", true},
        {"select ID from PO\nWHERE ZU_PART_ID = :MasterID", true},
        {"select ID from ADR_OBJECT\nwhere\n  ID = :ID", true},
        {"select ID, (select count(*) from PO where PO.SUBJECT_ID = SUBJECT.ID) as N from SUBJECT", false},
        {"select ID from T where X in (select Y from U where Z = 1)", true},
        {"select 'where' as W from RDB$DATABASE", false},
        {"select 'it''s where' as W, \"where\" from T", false},
        {"select WHEREABOUTS, NOWHERE, WHERE_ID from T", false},
        {"select ID from T -- where it is\n", false},
        {"select ID from T /* where */ order by ID", false},
        {"select ID from T /* x */ where ID > 0", true},
        {"", false},
    };
    for (const Case& c : cases) {
        const QString select = QString::fromUtf8(c.select);
        EXPECT_EQ(data::hasWhereClause(select), c.hasWhere) << c.select;
        // Fragments built with an empty order by must classify the select exactly as the free
        // function does.
        EXPECT_EQ(SelectFragments(select, {}).hasWhere(), c.hasWhere) << c.select;
    }
}

TEST(SearchCondition, ValuesAreUpperCasedAndQuoted)
{
    struct Case {
        const char* name;
        QString value;
        QString expected;
    };
    // Traced: "о'нил" is upper-cased, its apostrophe is doubled and it is wrapped in '%...%' after
    // "upper(textname collate pxw_cyrl) like". The third row shows that the doubled quote keeps
    // the whole input inside the literal. An empty value adds no comparison, so text() stays
    // empty.
    const Case cases[] = {
        {"cyrillic lower case", QStringLiteral("ёлка"), QStringLiteral("upper(textname collate pxw_cyrl) like '%ЁЛКА%'")},
        {"apostrophe doubled", QStringLiteral("о'нил"), QStringLiteral("upper(textname collate pxw_cyrl) like '%О''НИЛ%'")},
        {"statement cannot be rewritten", QStringLiteral("x' or 1=1 --"),
         QStringLiteral("upper(textname collate pxw_cyrl) like '%X'' OR 1=1 --%'")},
        {"empty adds nothing", QString(), QString()},
    };
    for (const auto& c : cases) {
        // A fresh builder for each row, so comparisons from earlier rows don't join in.
        ConditionBuilder b;
        b.containsIgnoringCase(QStringLiteral("textname"), c.value);
        EXPECT_EQ(b.text(), c.expected) << c.name;
    }
}

// The builder's methods return it so that calls chain, and the comparisons join with " and " in
// call order.
TEST(SearchCondition, SeveralComparisonsJoinWithAnd)
{
    ConditionBuilder b;
    // contains doubles the apostrophe but neither upper-cases nor collates. equalsDate quotes the
    // date text as given. compareNumber is passed "drop" as its operator, yet the text shows "="
    // in its place. between prints 1.5 and 10 as written.
    b.contains(QStringLiteral("nomer"), QStringLiteral("12'3"))
        .equalsDate(QStringLiteral("datav"), QStringLiteral("01.08.2007"))
        .compareNumber(QStringLiteral("square"), QStringLiteral("drop"), 5)
        .between(QStringLiteral("ocenka"), 1.5, 10);
    EXPECT_EQ(b.text(), QStringLiteral("nomer like '%12''3%' and datav = '01.08.2007' and square = 5"
                                       " and ocenka between 1.5 and 10"));
}
