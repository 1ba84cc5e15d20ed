// The period report procedures on a small known data set: exact sums, both
// period bounds included, the district filter.
#include "fb/fb.h"
#include "reportdata.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QVariant>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

// One result row: the first column as its key (trimmed; empty when null) and
// every numeric column in order, decimals as their scaled integer (an area in
// hectares with four decimals reads as square metres).
struct Row {
    QString key;
    std::vector<qint64> nums;
    bool operator==(const Row& o) const { return key == o.key && nums == o.nums; }
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    os << '[' << r.key.toStdString() << ':';
    for (qint64 n : r.nums)
        os << ' ' << n;
    return os << ']';
}

using Rows = std::vector<Row>;

class ReportProcedures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = std::make_unique<TestDatabase>(TestDatabase::District, 5);
        att = std::make_unique<fb::Attachment>();
        att->connect(db->params());
        fb::Transaction tr(*att);
        insertDataSet(tr);
        tr.commit();
    }
    static void TearDownTestSuite()
    {
        att.reset();
        db.reset();
    }

    static void insertDataSet(fb::Transaction& tr) { insertReportDataSet(*att, tr); }

    // Runs a form as the report window does and reads every row.
    static Rows run(int form, QDate from, QDate to, const QString& raion, QStringList* names = nullptr)
    {
        fb::Transaction tr(*att, fb::TransactionOptions::snapshot());
        fb::Statement st(*att, tr, QStringLiteral("select * from rep_form_%1 (:vdate_start,:vdate_end,:vraion)").arg(form));
        st.setDate(QStringLiteral("vdate_start"), from);
        st.setDate(QStringLiteral("vdate_end"), to);
        st.setText(QStringLiteral("vraion"), raion);
        st.open();
        Rows rows;
        while (st.fetch()) {
            Row r;
            r.key = st.toString(0).trimmed();
            for (int i = 1; i < st.columnCount(); ++i) {
                const fb::Column& c = st.columns()[size_t(i)];
                if (c.type == fb::Type::Decimal)
                    r.nums.push_back(st.rawScaled(i));
                else if (c.isInteger())
                    r.nums.push_back(st.toInt64(i));
            }
            if (names)
                names->append(st.toString(1).trimmed());
            rows.push_back(r);
        }
        tr.commit();
        return rows;
    }

    static std::unique_ptr<TestDatabase> db;
    static std::unique_ptr<fb::Attachment> att;
};

std::unique_ptr<TestDatabase> ReportProcedures::db;
std::unique_ptr<fb::Attachment> ReportProcedures::att;

const QDate y0(2024, 1, 1), y1(2024, 12, 31);

struct FormCase {
    int form;
    int outputColumns; // the form's column count less the running number
    QDate from, to;
    const char* raion;
    Rows expected;
};

TEST_F(ReportProcedures, FiguresOfEveryForm)
{
    const FormCase cases[] = {
        // 26: plots, holdings, area, own, private, state, use, temporary, ended
        {26, 11, y0, y1, "", {{"01", {2, 2, 50000, 10000, 10000, 0, 40000, 40000, 0}},
                              {"02", {1, 2, 2500, 2500, 2500, 0, 0, 0, 1}},
                              {"", {3, 4, 52500, 12500, 12500, 0, 40000, 40000, 1}}}},
        // district filter: numbers padded to three digits, any separator
        {26, 11, y0, y1, "051", {{"01", {1, 1, 10000, 10000, 10000, 0, 0, 0, 0}},
                                 {"02", {1, 2, 2500, 2500, 2500, 0, 0, 0, 0}},
                                 {"", {2, 3, 12500, 12500, 12500, 0, 0, 0, 0}}}},
        {26, 11, y0, y1, " 52;", {{"01", {1, 1, 40000, 0, 0, 0, 40000, 40000, 0}},
                                  {"02", {0, 0, 0, 0, 0, 0, 0, 0, 1}},
                                  {"", {1, 1, 40000, 0, 0, 0, 40000, 40000, 1}}}},
        {26, 11, y0, y1, "51, 052", {{"01", {2, 2, 50000, 10000, 10000, 0, 40000, 40000, 0}},
                                     {"02", {1, 2, 2500, 2500, 2500, 0, 0, 0, 1}},
                                     {"", {3, 4, 52500, 12500, 12500, 0, 40000, 40000, 1}}}},
        {26, 11, y0, y1, "999", {}},
        {26, 11, QDate(2026, 1, 1), QDate(2026, 12, 31), "", {}},
        // both bounds of a one-day period are included
        {26, 11, QDate(2023, 12, 31), QDate(2023, 12, 31), "", {{"01", {0, 0, 0, 0, 0, 0, 0, 0, 1}},
                                                                {"02", {1, 1, 1000, 1000, 1000, 0, 0, 0, 0}},
                                                                {"", {1, 1, 1000, 1000, 1000, 0, 0, 0, 1}}}},
        {26, 11, QDate(2025, 1, 1), QDate(2025, 1, 1), "", {{"02", {1, 1, 3000, 0, 0, 0, 3000, 0, 0}},
                                                            {"", {1, 1, 3000, 0, 0, 0, 3000, 0, 0}}}},
        // 27: holdings, plots, area; natural persons, non-state and state organisations (holdings, area)
        {27, 11, y0, y1, "", {{"01002001001001", {1, 1, 10000, 1, 10000, 0, 0, 0, 0}},
                              {"01002002001001", {2, 1, 2500, 2, 2500, 0, 0, 0, 0}},
                              {"02002001002001", {1, 1, 40000, 0, 0, 1, 40000, 0, 0}},
                              {"", {4, 3, 52500, 3, 12500, 1, 40000, 0, 0}}}},
        // 28: plots, holdings, area, ownership (holdings, area), land use (holdings, area), temporary, ended
        {28, 11, y0, y1, "", {{"051", {2, 3, 12500, 3, 12500, 0, 0, 0, 0}},
                              {"052", {1, 1, 40000, 0, 0, 1, 40000, 40000, 1}},
                              {"", {3, 4, 52500, 3, 12500, 1, 40000, 40000, 1}}}},
        // 68: subjects, holdings, plots, area, own, permanent, temporary, rent, ended
        {68, 12, y0, y1, "", {{"ФЛ", {3, 3, 2, 12500, 12500, 0, 0, 0, 1}},
                              {"ТОО", {1, 1, 1, 40000, 0, 0, 40000, 1000, 0}},
                              {"", {4, 4, 3, 52500, 12500, 0, 40000, 1000, 1}}}},
        // 69: plots, area, categories 01, 02, 03, 04-06, 07
        {69, 9, y0, y1, "", {{"01", {3, 52000, 50000, 2000, 0, 0, 0}},
                             {"05", {1, 500, 0, 500, 0, 0, 0}},
                             {"", {3, 52500, 50000, 2500, 0, 0, 0}}}},
        // 70: plots, area, built-up area, cadastral value, holdings, natural persons' area, organisations' area, encumbered
        {70, 9, y0, y1, "", {{"для ведения крестьянского хозяйства", {2, 50000, 0, 100000, 2, 10000, 40000, 1}},
                             {"для индивидуального жилищного строительства", {1, 2500, 100, 500000, 2, 2500, 0, 0}},
                             {"Итого", {3, 52500, 100, 600000, 4, 12500, 40000, 1}}}},
        // 71: ended holdings, plots, area, ownership (holdings, area), land use (holdings, area), persons, organisations
        {71, 11, y0, y1, "", {{"02", {1, 1, 1000, 1, 1000, 0, 0, 1, 0}},
                              {"", {1, 1, 1000, 1, 1000, 0, 0, 1, 0}}}},
        {71, 11, QDate(2023, 12, 31), QDate(2023, 12, 31), "051", {{"01", {1, 1, 10000, 1, 10000, 0, 0, 1, 0}},
                                                                   {"", {1, 1, 10000, 1, 10000, 0, 0, 1, 0}}}},
        // 72: holdings, plots, area, short-term, long-term, paid, free, rent, average term (one decimal)
        {72, 11, y0, y1, "", {{"01", {1, 1, 40000, 0, 40000, 40000, 0, 1000, 100}},
                              {"", {1, 1, 40000, 0, 40000, 40000, 0, 1000, 100}}}},
        {72, 11, y0, y1, "051", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << c.form << " " << c.from.toString(Qt::ISODate).toStdString()
                                        << ".." << c.to.toString(Qt::ISODate).toStdString() << " '" << c.raion << "'");
        const Rows rows = run(c.form, c.from, c.to, QString::fromUtf8(c.raion));
        EXPECT_EQ(rows, c.expected);
    }
}

TEST_F(ReportProcedures, EveryFormGivesItsColumnsAndATotalRow)
{
    const std::pair<int, int> forms[] = {{26, 11}, {27, 11}, {28, 11}, {68, 12}, {69, 9}, {70, 9}, {71, 11}, {72, 11}};
    for (const auto& [form, columns] : forms) {
        SCOPED_TRACE(form);
        fb::Transaction tr(*att, fb::TransactionOptions::snapshot());
        fb::Statement st(*att, tr, QStringLiteral("select * from rep_form_%1 (:vdate_start,:vdate_end,:vraion)").arg(form));
        st.setDate(QStringLiteral("vdate_start"), QDate(2000, 1, 1));
        st.setDate(QStringLiteral("vdate_end"), QDate(2030, 1, 1));
        st.setText(QStringLiteral("vraion"), QString());
        st.open();
        EXPECT_EQ(st.columnCount(), columns);
        QString lastName;
        int rows = 0;
        while (st.fetch()) {
            ++rows;
            lastName = st.toString(form == 70 ? 0 : 1).trimmed();
        }
        EXPECT_GE(rows, 2);
        EXPECT_EQ(lastName, QStringLiteral("Итого"));
        tr.commit();
    }
}

TEST_F(ReportProcedures, NamesAndHolderKinds)
{
    QStringList names;
    run(26, y0, y1, QString(), &names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Земли сельскохозяйственного назначения"),
                                  QStringLiteral("Земли населенных пунктов"), QStringLiteral("Итого")}));
    names.clear();
    run(28, y0, y1, QString(), &names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Первый район"), QStringLiteral("Второй район"), QStringLiteral("Итого")}));

    fb::Transaction tr(*att, fb::TransactionOptions::snapshot());
    fb::Statement st(*att, tr, QStringLiteral("select HOLDER_KIND from rep_form_68 (:vdate_start,:vdate_end,:vraion)"));
    st.setDate(QStringLiteral("vdate_start"), y0);
    st.setDate(QStringLiteral("vdate_end"), y1);
    st.setText(QStringLiteral("vraion"), QString());
    st.open();
    QStringList kinds;
    while (st.fetch())
        kinds << st.toString(0);
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("физические лица"), QStringLiteral("негосударственные"), QString()}));
    tr.commit();
}

// The forms read through views and cursors of their own: a clerk who holds
// nothing but the viewer role runs every form over every district filter.
TEST_F(ReportProcedures, AViewerRunsEveryForm)
{
    {
        fb::Transaction tr(*att);
        att->executeImmediate(tr, QStringLiteral("grant DB_VIEWER to CLERK"));
        tr.commit();
    }
    fb::Attachment clerk;
    clerk.connect(db->params(QStringLiteral("DB_VIEWER"), QStringLiteral("CLERK")));
    for (int form : {26, 27, 28, 68, 69, 70, 71, 72}) {
        for (const QString& raion : {QString(), QStringLiteral("51 52")}) {
            fb::Transaction tr(clerk, fb::TransactionOptions::snapshot());
            fb::Statement st(clerk, tr, QStringLiteral("select * from rep_form_%1 (:vdate_start,:vdate_end,:vraion)").arg(form));
            st.setNull(QStringLiteral("vdate_start"));
            st.setNull(QStringLiteral("vdate_end"));
            st.setText(QStringLiteral("vraion"), raion);
            int rows = 0;
            EXPECT_NO_THROW({
                st.open();
                while (st.fetch())
                    ++rows;
            }) << "form " << form;
            EXPECT_GT(rows, 0) << "form " << form << " district " << raion.toStdString();
            tr.commit();
        }
    }
}

TEST_F(ReportProcedures, EveryRoleMayRunTheForms)
{
    for (const char* role : {"DB_VIEWER", "DB_EDITOR", "DB_REPLICATOR", "DB_MANAGER"}) {
        fb::Transaction tr(*att);
        fb::Statement st(*att, tr, QStringLiteral(
            "select count(*) from RDB$USER_PRIVILEGES where RDB$USER = :ROLE and RDB$PRIVILEGE = 'X' "
            "and RDB$RELATION_NAME starting with 'REP_FORM_'"));
        st.setText(QStringLiteral("ROLE"), QString::fromLatin1(role));
        st.open();
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.toInt(0), 8) << role;
        st.close();
        tr.commit();
    }
}

} // namespace

namespace {

// A plot with a holding registered in 2024 but without any land-type row,
// added in the given transaction (the caller rolls it back).
void addPlotWithoutLandTypes(fb::Attachment& att, fb::Transaction& tr)
{
    fb::Statement src(att, tr,
                      QStringLiteral("select first 1 Z.CAD_KV_ID, Z.ADR_OBJECT_ID, Z.ZU_CN_ID, PO.SUBJECT_ID, "
                                     "PO.PR_PODVID_KLKOD, PO.DOC_UST_ID, PO.DOC_UD_ID "
                                     "from PO join DOC_UD D on D.ID = PO.DOC_UD_ID join ZU_PART P on P.ID = PO.ZU_PART_ID "
                                     "join CAD_ZU Z on Z.ID = P.CAD_ZU_ID where D.DATAV = '2024-01-01'"));
    src.open();
    ASSERT_TRUE(src.fetch());
    const QVariant kv = src.value(0), adr = src.value(1), cn = src.value(2), subj = src.value(3), code = src.value(4),
                   ust = src.value(5), ud = src.value(6);
    src.close();
    fb::Statement plot(att, tr,
                       QStringLiteral("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, SQ_POSTR, KZ_SUB_KLKOD, "
                                      "ZU_CN_ID) values (:K, '009', :A, 700, 0, '01001', :CN) returning ID"));
    plot.set(QStringLiteral("K"), kv);
    plot.set(QStringLiteral("A"), adr);
    plot.set(QStringLiteral("CN"), cn);
    plot.execute();
    const int zu = plot.toInt(0);
    fb::Statement po(att, tr,
                     QStringLiteral("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, DOC_UST_ID, DOC_UD_ID) "
                                    "select P.ID, :S, :C, 0, :U, :D from ZU_PART P where P.CAD_ZU_ID = :Z "
                                    "and P.ZU_PART_TYPE_ID = 1"));
    po.set(QStringLiteral("S"), subj);
    po.set(QStringLiteral("C"), code);
    po.set(QStringLiteral("U"), ust);
    po.set(QStringLiteral("D"), ud);
    po.setInt(QStringLiteral("Z"), zu);
    po.execute();
}

} // namespace

// Form 69's total counts the plots its rows count: a plot whose holding was
// registered but which has no land-type row appears in no row, so not in the
// total either.
TEST_F(ReportProcedures, Form69TotalCountsOnlyPlotsOfItsRows)
{
    fb::Transaction tr(*att);
    addPlotWithoutLandTypes(*att, tr);
    // The new plot is registered, so form 26 counts it ...
    auto plotsOfTotal = [&](int form) {
        fb::Statement st(*att, tr, QStringLiteral("select PLOTS from rep_form_%1 ('2024-01-01', '2024-12-31', '') "
                                                  "where KLKOD is null").arg(form));
        st.open();
        EXPECT_TRUE(st.fetch());
        return st.toInt(0);
    };
    EXPECT_EQ(plotsOfTotal(26), 4);
    // ... but form 69 has the same rows as before and the same total.
    fb::Statement st(*att, tr, QStringLiteral("select KLKOD, PLOTS from rep_form_69 ('2024-01-01', '2024-12-31', '')"));
    st.open();
    int maxRowPlots = 0, total = -1;
    QStringList codes;
    while (st.fetch()) {
        if (st.isNull(0))
            total = st.toInt(1);
        else {
            codes << st.toString(0).trimmed();
            maxRowPlots = std::max(maxRowPlots, st.toInt(1));
        }
    }
    EXPECT_EQ(codes, (QStringList{QStringLiteral("01"), QStringLiteral("05")}));
    EXPECT_EQ(maxRowPlots, 3);
    EXPECT_EQ(total, 3);
    tr.rollback();
}
