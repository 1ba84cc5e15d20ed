// Form 22 on a database holding every kind of row its conditions name: the
// shipped cell template runs without a failing cell, the grouped run equals
// the per-cell run, a land type is counted once however many co-owners,
// parts and re-registrations its plot has, the counting heads' inner joins
// equal their first outer-join form, and LibreOffice shows the matrix through
// the summary sheet's formulas.
#include "libreoffice.h"
#include "reports/form22.h"
#include "reports/periodforms.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace reports;

// One plot per row condition of the form: land category, holder's legal
// form, address object type and right that satisfy it.
struct Recipe {
    // The plot's KZ_SUB_KLKOD.
    const char* kz;
    // SUB_OPF_ID of the owner and the co-owner; the annulled holder gets the other of 1 and 49.
    int opf;
    // ADR_OBJTYPE_KLKOD of the plot's address object.
    const char* adr;
    // PR_PODVID_KLKOD of the three live holdings.
    const char* right;
};
// Entry k becomes the plot with CADNUM k + 1 padded to three digits, so recipe 18 (k = 17) is plot
// "018".
const Recipe kRecipes[37] = {
    {"01001", 1, "0101", "01002001001001"}, {"01003", 1, "0101", "01002001001001"},
    {"01009", 49, "0101", "01002001001001"}, {"01009", 52, "0101", "01002001001001"},
    {"01002", 12, "0101", "01002001001001"}, {"01002", 54, "0101", "02001001001001"},
    {"01010", 21, "0101", "02001001001001"}, {"01010", 10, "0101", "02001001001001"},
    {"02005", 49, "0202", "01002001001001"}, {"02003", 1, "0302", "01002001001001"},
    {"02001", 1, "0303", "01002001001001"}, {"02006", 1, "0404", "01002001001001"},
    {"02007", 49, "0501", "01002001001001"}, {"02003", 1, "0304", "01002001001001"},
    {"02002", 1, "0502", "01002001001001"}, {"02008", 1, "0503", "01002001001001"},
    {"01009", 22, "0202", "02001001001001"}, {"01025", 1, "0302", "01002001001001"},
    {"05001", 49, "0501", "02002001002001"}, {"03001", 49, "0101", "02002001002001"},
    {"03005", 49, "0101", "02002001002001"}, {"03006", 49, "0101", "02002001002001"},
    {"03012", 49, "0101", "02002001002001"}, {"03007", 49, "0101", "02002001002001"},
    {"03002", 1, "0101", "01002001001001"}, {"03003", 49, "0101", "02002001002001"},
    {"03004", 21, "0101", "02001001001001"}, {"04001", 21, "0101", "02001001001001"},
    {"04013", 21, "0101", "02001001001001"}, {"04002", 21, "0101", "02001001001001"},
    {"01021", 49, "0101", "02002001002001"}, {"05002", 21, "0101", "02001001001001"},
    {"05013", 21, "0101", "02001001001001"}, {"01009", 49, "0101", "02002002001001"},
    {"06001", 21, "0101", "02001001001001"}, {"07001", 21, "0101", "02001001001001"},
    {"01050", 1, "0101", "02002001001001"},
};

// The database is filled once for the whole suite in SetUpTestSuite and shared through the static
// members; each test opens its own transaction over it.
class Form22 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = std::make_unique<TestDatabase>(TestDatabase::District, 6);
        att = std::make_unique<fb::Attachment>();
        att->connect(db->params());
        fb::Transaction tr(*att);
        insertData(*att, tr);
        tr.commit();
        // The cell template shipped in templateFolder is parsed once and used by the tests that
        // run the full form.
        tpl = readForm22Template(QDir(templateFolder()).filePath(QStringLiteral("Form22.txt")));
    }
    static void TearDownTestSuite()
    {
        // The attachment is dropped before the database it is connected to.
        att.reset();
        db.reset();
    }

    // Runs a statement whose SQL ends in "returning ID" and reads that ID from column 0.
    static int returning(fb::Statement& st)
    {
        st.execute();
        return st.toInt(0);
    }

    // landTypes: how many land types each plot has (0: every land type).
    static void insertData(fb::Attachment& att, fb::Transaction& tr, size_t landTypes = 0)
    {
        // Appends " returning ID", so callers write plain inserts.
        auto one = [&](const QString& sql) {
            fb::Statement st(att, tr, sql + QStringLiteral(" returning ID"));
            return returning(st);
        };
        const int raion = one(QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('061', 'Район')"));
        // The parameterised statements are prepared once and rebound for every plot in the loop
        // below.
        fb::Statement kvSt(att, tr, QStringLiteral("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (:R, '001') returning ID"));
        kvSt.setInt(QStringLiteral("R"), raion);
        const int kv = returning(kvSt);
        const int cn = one(QStringLiteral("insert into ZU_CN (TEXTNAME) values ('назначение')"));
        const int ustType = one(QStringLiteral("insert into DOC_UST_TYPE (SHORTNAME, TEXTNAME) values ('П', 'Постановление')"));
        const int udType = one(QStringLiteral("insert into DOC_UD_TYPE (SHORTNAME, TEXTNAME) values ('А', 'Акт')"));
        fb::Statement ustOrgSt(att, tr, QStringLiteral("insert into DOC_UST_ORG (TEXTNAME, CAD_RAION_ID) values ('Акимат', :R) returning ID"));
        ustOrgSt.setInt(QStringLiteral("R"), raion);
        const int ustOrg = returning(ustOrgSt);
        fb::Statement udOrgSt(att, tr, QStringLiteral("insert into DOC_UD_ORG (TEXTNAME, CAD_RAION_ID) values ('Отдел', :R) returning ID"));
        udOrgSt.setInt(QStringLiteral("R"), raion);
        const int udOrg = returning(udOrgSt);

        fb::Statement adrSt(att, tr, QStringLiteral(
            "insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (1, :N, :T) returning ID"));
        fb::Statement subjSt(att, tr, QStringLiteral(
            "insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
            "values (:N, '', '', '1970-01-01', :RNN, :OPF, 1) returning ID"));
        fb::Statement plotSt(att, tr, QStringLiteral(
            "insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID) "
            "values (:K, :N, :A, 1000000, :KZ, :CN) returning ID"));
        // Reads back the part that exists once a plot is inserted; the code takes the first one
        // found as the plot's whole part.
        fb::Statement partSt(att, tr, QStringLiteral("select ID from ZU_PART where CAD_ZU_ID = :Z"));
        fb::Statement extraPartSt(att, tr, QStringLiteral(
            "insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE) values (:Z, 2, 10) returning ID"));
        fb::Statement ugSt(att, tr, QStringLiteral("insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (:Z, :C, :S)"));
        fb::Statement ustSt(att, tr, QStringLiteral(
            "insert into DOC_UST (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID) values ('2024-01-01', :N, :T, :O) returning ID"));
        fb::Statement udSt(att, tr, QStringLiteral(
            "insert into DOC_UD (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID) values ('2024-01-02', :N, :T, :O) returning ID"));
        fb::Statement poSt(att, tr, QStringLiteral(
            "insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID) "
            "values (:P, :S, :C, 0, :U, :D, :ANN)"));
        // Holds all UG_PODVID codes in order; each plot gets the first landTypes of them, or all
        // of them when landTypes is 0.
        std::vector<QString> codes;
        {
            fb::Statement st(att, tr, QStringLiteral("select KLKOD from UG_PODVID order by KLKOD"));
            st.open();
            while (st.fetch())
                codes.push_back(st.toString(0).trimmed());
        }
        // One counter feeds document numbers, subject names and RNNs, so each is distinct; for
        // example, a subject made at 5 gets RNN 700000000005.
        int nomer = 1;
        auto doc = [&](fb::Statement& st, int type, int org) {
            st.setText(QStringLiteral("N"), QString::number(nomer++));
            st.setInt(QStringLiteral("T"), type);
            st.setInt(QStringLiteral("O"), org);
            return returning(st);
        };
        auto subject = [&](int opf) {
            subjSt.setText(QStringLiteral("N"), QStringLiteral("Субъект %1").arg(nomer));
            subjSt.setText(QStringLiteral("RNN"), QString::number(700000000000LL + nomer++));
            subjSt.setInt(QStringLiteral("OPF"), opf);
            return returning(subjSt);
        };
        // Each call makes a fresh establishing document and a fresh certifying document; an
        // annulled holding also gets a third establishing document as DOC_ANN_ID.
        auto holding = [&](int part, int subj, const char* right, bool annulled) {
            poSt.setInt(QStringLiteral("P"), part);
            poSt.setInt(QStringLiteral("S"), subj);
            poSt.setText(QStringLiteral("C"), QString::fromLatin1(right));
            poSt.setInt(QStringLiteral("U"), doc(ustSt, ustType, ustOrg));
            poSt.setInt(QStringLiteral("D"), doc(udSt, udType, udOrg));
            if (annulled)
                poSt.setInt(QStringLiteral("ANN"), doc(ustSt, ustType, ustOrg));
            else
                poSt.setNull(QStringLiteral("ANN"));
            poSt.execute();
        };
        for (int k = 0; k < 37; ++k) {
            const Recipe& r = kRecipes[k];
            adrSt.setText(QStringLiteral("N"), QStringLiteral("Пункт %1").arg(k + 1));
            adrSt.setText(QStringLiteral("T"), QString::fromLatin1(r.adr));
            const int adr = returning(adrSt);
            plotSt.setInt(QStringLiteral("K"), kv);
            plotSt.setText(QStringLiteral("N"), QString::number(k + 1).rightJustified(3, u'0'));
            plotSt.setInt(QStringLiteral("A"), adr);
            plotSt.setText(QStringLiteral("KZ"), QString::fromLatin1(r.kz));
            plotSt.setInt(QStringLiteral("CN"), cn);
            const int plot = returning(plotSt);
            partSt.setInt(QStringLiteral("Z"), plot);
            partSt.open();
            partSt.fetch();
            const int whole = partSt.toInt(0);
            partSt.close();
            // Land type i of plot k covers 100 + 7i + 1000k m2; for example, k = 17 and i = 2 give
            // 17114.
            for (size_t i = 0; i < codes.size() && (landTypes == 0 || i < landTypes); ++i) {
                ugSt.setInt(QStringLiteral("Z"), plot);
                ugSt.setText(QStringLiteral("C"), codes[i]);
                ugSt.setInt(QStringLiteral("S"), int(100 + 7 * i + 1000 * k));
                ugSt.execute();
            }
            const int owner = subject(r.opf);
            holding(whole, owner, r.right, false);
            // Every plot also carries what must not count twice: a co-holder
            // of the same kind, a holding on a second part, and an annulled
            // holding of another kind of holder.
            holding(whole, subject(r.opf), r.right, false);
            extraPartSt.setInt(QStringLiteral("Z"), plot);
            holding(returning(extraPartSt), owner, r.right, false);
            // This holding is annulled, so its swapped legal form (1 and 49 trade places) must not
            // show in any holder's row.
            holding(whole, subject(r.opf == 1 ? 49 : 1), "01002001001001", true);
        }
        // A plot whose only holding is annulled counts in no holder's row.
        plotSt.setText(QStringLiteral("N"), QStringLiteral("900"));
        plotSt.setText(QStringLiteral("KZ"), QStringLiteral("01001"));
        const int lone = returning(plotSt);
        ugSt.setInt(QStringLiteral("Z"), lone);
        ugSt.setText(QStringLiteral("C"), QStringLiteral("01001001"));
        ugSt.setInt(QStringLiteral("S"), 777777);
        ugSt.execute();
        partSt.setInt(QStringLiteral("Z"), lone);
        partSt.open();
        partSt.fetch();
        const int lonePart = partSt.toInt(0);
        partSt.close();
        holding(lonePart, subject(1), "01002001001001", true);
    }

    static std::unique_ptr<TestDatabase> db;
    static std::unique_ptr<fb::Attachment> att;
    static Form22Template tpl;
};

std::unique_ptr<TestDatabase> Form22::db;
std::unique_ptr<fb::Attachment> Form22::att;
Form22Template Form22::tpl;

TEST_F(Form22, ShippedTemplateGroupedEqualsPerCellWithoutFailures)
{
    fb::Transaction tr(*att, fb::TransactionOptions::snapshot());
    int lastDone = -1;
    // The progress value must never fall and must end at kForm22Cells; returning true lets the run
    // go on.
    const Form22Result grouped = computeForm22Grouped(*att, tr, tpl, [&](int done) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        return true;
    });
    EXPECT_EQ(lastDone, kForm22Cells);
    const Form22Result perCell = computeForm22PerCell(*att, tr, tpl);
    tr.commit();
    for (const auto& f : grouped.failures)
        ADD_FAILURE() << f.text().toStdString() << ": " << f.reason.toStdString();
    EXPECT_TRUE(perCell.failures.empty());
    // The per-cell run issues one statement per cell, while the grouped run must need fewer than
    // 100.
    EXPECT_EQ(perCell.statements, kForm22Cells);
    EXPECT_LT(grouped.statements, 100);
    // Each row has a recipe plot, so each row must find a non-zero cell.
    for (int r = 0; r < kForm22Rows; ++r) {
        bool any = false;
        for (int c = 0; c < kForm22Cols; ++c) {
            EXPECT_EQ(grouped.matrix[r][c], perCell.matrix[r][c]) << "cell " << r + 1 << " " << c;
            any = any || perCell.matrix[r][c] != 0;
        }
        EXPECT_TRUE(any) << "row " << r + 1 << " found no data";
    }
}

TEST_F(Form22, LandTypeCountedOncePerPlotAndOnlyThroughLiveHoldings)
{
    // Row 1 (01001 and 01025 of natural persons), arable column 1 (01001%):
    // the plots of recipes 1 and 18 have land types 01001001..01001003 at
    // 100 + 7i + 1000k m2; their co-owners, second parts and annulled holdings
    // add nothing, and the plot whose only holding is annulled (777777 m2)
    // is left out.
    fb::Transaction tr(*att, fb::TransactionOptions::snapshot());
    // Every cell is set to the triple {4, 20, 0}, and only cells 1 to 4 of the first line are then
    // changed; the triples are head, row and column.
    Form22Template one{};
    for (auto& line : one)
        for (auto& t : line)
            t = {4, 20, 0};
    one[0][1] = {1, 1, 1};
    one[0][2] = {6, 1, 1};
    one[0][3] = {4, 1, 1}; // land only, no holder condition possible: head 4 lacks sub_opf
    one[0][4] = {9, 1, 0}; // subjects: owner and co-owner
    const Form22Result res = computeForm22PerCell(*att, tr, one);
    // Recipe 1 (k = 0) gives 100 + 107 + 114 = 321, and recipe 18 (k = 17) gives 17100 + 17107 +
    // 17114 = 51321, for 51642 in all.
    const qint64 area = (100 + 107 + 114) + (17100 + 17107 + 17114);
    EXPECT_EQ(res.matrix[0][1], area);
    EXPECT_EQ(res.matrix[0][2], area);
    // Two plots times owner and co-owner make 4; the second-part holding has the same owner, and
    // the annulled holders are not counted.
    EXPECT_EQ(res.matrix[0][4], 4); // owner and co-owner of each plot
    ASSERT_EQ(res.failures.size(), 1u); // head 4 has no sub_opf
    EXPECT_EQ(res.failures[0].text(), QStringLiteral("Ошибка в запросе (13)"));
    EXPECT_FALSE(res.failures[0].reason.isEmpty());
    EXPECT_EQ(res.matrix[0][3], 0);
    // The grouped run must match the per-cell run, including the zero and the failure of the
    // head-4 cell.
    const Form22Result grouped = computeForm22Grouped(*att, tr, one);
    EXPECT_EQ(grouped.matrix, res.matrix);
    ASSERT_EQ(grouped.failures.size(), 1u);
    EXPECT_EQ(grouped.failures[0].text(), res.failures[0].text());
    tr.commit();
}

TEST_F(Form22, CountingHeadsEqualTheirOuterJoinForm)
{
    // The outer-join form grows steeply with the data: a database of the same
    // plots with two land types each.
    TestDatabase small(TestDatabase::District, 7);
    fb::Attachment a;
    a.connect(small.params());
    {
        fb::Transaction fill(a);
        insertData(a, fill, 2);
        fill.commit();
    }
    fb::Transaction tr(a, fb::TransactionOptions::snapshot());
    auto count = [&](const QString& sql) {
        fb::Statement st(a, tr, sql);
        st.open();
        EXPECT_TRUE(st.fetch());
        return st.toInt64(0);
    };
    // Heads 9 and 10 are checked over all 37 rows in columns 0 and 1, except head 9 outside column
    // 0.
    for (int head : {9, 10})
        for (int row = 1; row <= 37; ++row)
            for (int col : {0, 1}) {
                if (head == 9 && col != 0)
                    continue; // head 9 has no land types to test
                EXPECT_EQ(count(form22CellSql(head, row, col)), count(form22OuterJoinCellSql(head, row, col)))
                    << head << " " << row << " " << col;
            }
    tr.commit();
}

TEST_F(Form22, CancelStopsTheRun)
{
    fb::Transaction tr(*att, fb::TransactionOptions::snapshot());
    int calls = 0;
    // The callback returns false on its third call; calls staying at 3 shows the run made no
    // further calls after being refused.
    const Form22Result res = computeForm22Grouped(*att, tr, tpl, [&](int) { return ++calls < 3; });
    EXPECT_TRUE(res.cancelled);
    EXPECT_EQ(calls, 3);
    // Refusing once done reaches 5 leaves exactly 5 statements run.
    const Form22Result cell = computeForm22PerCell(*att, tr, tpl, [&](int done) { return done < 5; });
    EXPECT_TRUE(cell.cancelled);
    EXPECT_EQ(cell.statements, 5);
    tr.commit();
}

TEST_F(Form22, WorkbookShowsTheMatrixThroughTheSummarySheet)
{
    // Cell [r][c] holds (r + 1) * 100 + c; for example, [14][7] is 1507, shown on the summary at
    // row 6 + 14 = 20 and column 3 + 7 = 10.
    Form22Matrix m{};
    for (int r = 0; r < kForm22Rows; ++r)
        for (int c = 0; c < kForm22Cols; ++c)
            m[r][c] = qint64(r + 1) * 100 + c;
    // A value above 32 bits checks that neither the workbook nor the summary formulas cut it
    // short.
    m[36][42] = 4'300'000'123LL; // above 32 bits
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("f22.xlsx"));
    writeForm22Workbook(m, templateFolder(), out);
    // The workbook is written before the skip, so writing it is exercised even where soffice is
    // missing.
    if (!libreOfficeAvailable())
        GTEST_SKIP() << "soffice is not installed";
    const auto books = readBackWithLibreOffice({out});
    ASSERT_TRUE(books.contains(out));
    const SheetCells data = books[out].value(QStringLiteral("DATA"));
    const SheetCells summary = books[out].value(QStringLiteral("Форма 22"));
    EXPECT_EQ(cellAt(data, 1, 1), QStringLiteral("100"));
    EXPECT_EQ(cellAt(data, 37, 43), QStringLiteral("4300000123"));
    // The summary lays the table out from row 6, column C.
    EXPECT_EQ(cellAt(summary, 6, 3), QStringLiteral("100"));
    // The first line's column 42 lands at summary column 3 + 42 = 45.
    EXPECT_EQ(cellAt(summary, 6, 45), QStringLiteral("142"));
    EXPECT_EQ(cellAt(summary, 42, 45), QStringLiteral("4300000123"));
    EXPECT_EQ(cellAt(summary, 20, 10), QStringLiteral("1507"));
}

// A cell template of heads 4 (9 in column 0); `line` (1-based) starts with
// `first` instead of its first triple, or is `first` alone when whole.
QByteArray cellTemplate(int line = 0, const QByteArray& first = {}, bool whole = false)
{
    QByteArray text;
    for (int r = 1; r <= 37; ++r) {
        QByteArray l;
        for (int c = 0; c < 43; ++c) {
            const QByteArray triple = QByteArray::number(c == 0 ? 9 : 4) + ' ' + QByteArray::number(r) + '\t'
                + QByteArray::number(c);
            l += (r == line && c == 0 ? first : triple) + ' ';
        }
        // When whole is set, `first` replaces the entire line, trailing words included.
        text += (r == line && whole ? first : l + "trailing words are ignored") + "\r\n";
    }
    return text;
}

TEST(Form22Template, RefusedWithTheLineNamed)
{
    // The template is indexed from zero by line and column, while the row field it holds counts
    // from 1.
    const Form22Template t = parseForm22Template(cellTemplate());
    EXPECT_EQ(t[36][42].head, 4);
    EXPECT_EQ(t[36][42].row, 37);
    EXPECT_EQ(t[36][42].col, 42);
    EXPECT_EQ(t[5][0].head, 9);

    struct Bad {
        int line;
        const char* first;
        bool whole;
    };
    // These are refused: head 11, head 0, row 38, column 43, a line of only two triples, a row "x"
    // and row -1. Each error must name the line as "строка N".
    const Bad cases[] = {
        {3, "11 3 0", false}, {4, "0 4 0", false}, {5, "4 38 0", false}, {6, "4 6 43", false},
        {7, "4 7 0 4 7 1", true}, {8, "4 x 0", false}, {9, "4 -1 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        try {
            parseForm22Template(cellTemplate(c.line, c.first, c.whole));
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("строка %1").arg(c.line))) << e.message().toStdString();
        }
    }
    // A file cut to 30 lines must also be refused.
    const QByteArray shortFile = cellTemplate().split('\n').mid(0, 30).join('\n');
    EXPECT_THROW(parseForm22Template(shortFile), ReportError);
}

} // namespace
