// The period forms end to end on the small report data set: the filled
// workbooks hold the procedures' rows where the template's names say, and
// LibreOffice shows the expected values, the template's control totals
// included.
#include "libreoffice.h"
#include "reportdata.h"
#include "reports/periodforms.h"
#include "reports/xlsxbook.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

#include <xlsxwriter.h>

namespace {

const QDate y0(2024, 1, 1), y1(2024, 12, 31);

class PeriodForms : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = std::make_unique<TestDatabase>(TestDatabase::District, 5);
        att = std::make_unique<fb::Attachment>();
        att->connect(db->params());
        fb::Transaction tr(*att);
        insertReportDataSet(*att, tr);
        tr.commit();
    }
    static void TearDownTestSuite()
    {
        att.reset();
        db.reset();
    }

    int produce(int number, const QString& out, QDate from = y0, QDate to = y1, const QString& raion = {},
                const QString& tplDir = reports::templateFolder())
    {
        fb::Transaction tr(*att, fb::TransactionOptions::snapshot());
        const int rows = reports::producePeriodForm(*att, tr, *reports::periodFormByNumber(number), from, to, raion, tplDir, out);
        tr.commit();
        return rows;
    }

    static std::unique_ptr<TestDatabase> db;
    static std::unique_ptr<fb::Attachment> att;
    QTemporaryDir dir;
};

std::unique_ptr<TestDatabase> PeriodForms::db;
std::unique_ptr<fb::Attachment> PeriodForms::att;

struct FormExpectation {
    int number;
    QStringList keys;   // column B of every row, the total row last
    int areaColumn;     // template column of the area in hectares
    const char* totalArea; // as LibreOffice shows it
};

TEST_F(PeriodForms, EveryFormFilledAndReadBack)
{
    const QString fiz = QStringLiteral("для ведения крестьянского хозяйства");
    const QString house = QStringLiteral("для индивидуального жилищного строительства");
    const FormExpectation forms[] = {
        {26, {"01", "02", ""}, 6, "5.25"},
        {27, {"01002001001001", "01002002001001", "02002001002001", ""}, 6, "5.25"},
        {28, {"051", "052", ""}, 6, "5.25"},
        {68, {"ФЛ", "ТОО", ""}, 8, "5.25"},
        {69, {"01", "05", ""}, 5, "5.25"},
        {70, {fiz, house, "Итого"}, 4, "5.25"},
        {71, {"02", ""}, 6, "0.1"},
        {72, {"01", ""}, 6, "4"},
    };
    const int R = 7; // the templates' FIELD_2 row
    QStringList files;
    for (const auto& f : forms) {
        SCOPED_TRACE(f.number);
        const QString out = dir.filePath(QStringLiteral("f%1.xlsx").arg(f.number));
        ASSERT_EQ(produce(f.number, out), f.keys.size());
        files << out;
        // The engine's own view: running numbers, the key column, texts vs numbers.
        xlsx::Workbook book = xlsx::Workbook::open(out);
        for (int n = 1; n <= f.keys.size(); ++n) {
            EXPECT_EQ(book.value(0, R + n - 1, 1), QVariant(double(n)));
            if (!f.keys[n - 1].isEmpty()) {
                EXPECT_EQ(book.value(0, R + n - 1, 2), QVariant(f.keys[n - 1]));
            }
        }
        EXPECT_EQ(book.value(0, R + int(f.keys.size()) - 1, f.areaColumn).typeId(), QMetaType::Double);
        EXPECT_TRUE(book.value(0, R + int(f.keys.size()), 1).isNull()); // the empty row after the last
        EXPECT_EQ(book.value(0, 3, 1), QVariant(QStringLiteral("с 01.01.2024 по 31.12.2024г.")));
    }

    if (!libreOfficeAvailable())
        GTEST_SKIP() << "soffice is not installed";
    const auto books = readBackWithLibreOffice(files);
    for (int i = 0; i < int(std::size(forms)); ++i) {
        const auto& f = forms[i];
        SCOPED_TRACE(f.number);
        ASSERT_TRUE(books.contains(files[i]));
        const SheetCells sheet = books[files[i]].first();
        const int n = int(f.keys.size());
        for (int k = 1; k <= n; ++k) {
            EXPECT_EQ(cellAt(sheet, R + k - 1, 1), QString::number(k));
            EXPECT_EQ(cellAt(sheet, R + k - 1, 2), f.keys[k - 1]);
        }
        EXPECT_EQ(cellAt(sheet, R + n - 1, f.areaColumn), QString::fromLatin1(f.totalArea));
        // The template's control row moved below the table and its sums
        // cover every written row except the procedure's own total.
        EXPECT_EQ(cellAt(sheet, R + n + 1, f.areaColumn), QString::fromLatin1(f.totalArea));
        EXPECT_EQ(cellAt(sheet, 3, 1), QStringLiteral("с 01.01.2024 по 31.12.2024г."));
    }
    // Form 69 with three rows: numbers 1..3 in rows R..R+2, row R+3 empty,
    // the template row that followed R now at R+4.
    const SheetCells f69 = books[files[4]].first();
    EXPECT_EQ(cellAt(f69, R + 2, 1), QStringLiteral("3"));
    EXPECT_EQ(cellAt(f69, R + 3, 1), QString());
    EXPECT_EQ(cellAt(f69, R + 3, 3), QString());
    EXPECT_EQ(cellAt(f69, R + 4, 3), QStringLiteral("Сумма строк (проверка)"));
    EXPECT_EQ(cellAt(f69, R + 2, 3), QStringLiteral("Итого"));
    EXPECT_EQ(cellAt(f69, R, 6), QStringLiteral("5")); // category 01 of land type 01: 50000 m2
}

// The printed look, read back from the written files: A4 landscape one page
// wide with the headings on every page, narrow code columns, rows as high as
// their wrapped names, "Итого" in the template's total style and form 72's
// average term with one decimal.
TEST_F(PeriodForms, WorkbooksArePrintable)
{
    const int R = 7;
    struct Look {
        int number;
        double maxCodeWidth; // column B; 0 when B is the name column
        int tallRow;         // a row whose name wraps (0: none), counted from R
        int shortRow;        // a row whose texts fit one line
    };
    const Look looks[] = {
        {26, 6, -1, 1},  // "Земли населенных пунктов" fits one line
        {27, 16, -1, -1},
        {28, 8, -1, 0},
        {68, 11, 1, 0},  // "Товарищество с ограниченной ответственностью" wraps
        {69, 6, -1, -1},
        {70, 0, -1, 0},
        {71, 6, -1, -1},
        {72, 6, -1, 0},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.number);
        const QString out = dir.filePath(QStringLiteral("p%1.xlsx").arg(l.number));
        const int rows = produce(l.number, out);
        ASSERT_GT(rows, 1);
        xlsx::Workbook book = xlsx::Workbook::open(out);
        const xlsx::Workbook::PageSetup ps = book.pageSetup(0);
        EXPECT_EQ(ps.paperSize, 9); // A4
        EXPECT_EQ(ps.orientation, QStringLiteral("landscape"));
        EXPECT_TRUE(ps.fitToPage);
        EXPECT_EQ(ps.fitToWidth, 1);
        EXPECT_EQ(ps.fitToHeight, 0); // as many pages down as the rows need
        EXPECT_TRUE(book.sheetDefinedNameText(0, QStringLiteral("_xlnm.Print_Titles")).endsWith(QStringLiteral("$5:$6")))
            << book.sheetDefinedNameText(0, QStringLiteral("_xlnm.Print_Titles")).toStdString();
        if (l.maxCodeWidth > 0) {
            EXPECT_GT(book.columnWidth(0, 2), 0);
            EXPECT_LE(book.columnWidth(0, 2), l.maxCodeWidth + 1); // the file adds the cell padding
            EXPECT_GE(book.columnWidth(0, 3), 25); // the name column
        }
        if (l.tallRow >= 0) {
            EXPECT_GE(book.rowHeight(0, R + l.tallRow), 24);
        }
        if (l.shortRow >= 0) {
            EXPECT_EQ(book.rowHeight(0, R + l.shortRow), 0);
        }

        // "Итого" takes the template's total styles; the data rows and the
        // empty row below keep theirs.
        const auto totalStyle = book.definedName(QStringLiteral("TOTAL_STYLE"));
        ASSERT_TRUE(totalStyle);
        const int last = R + rows - 1;
        const int numberCol = l.number == 70 ? 3 : 5;
        for (int col = 1; col <= reports::periodFormByNumber(l.number)->columnCount; ++col)
            EXPECT_EQ(book.cellStyle(0, last, col), book.cellStyle(0, totalStyle->row, col)) << col;
        EXPECT_NE(book.cellStyle(0, last, numberCol), book.cellStyle(0, R, numberCol));
        EXPECT_EQ(book.cellStyle(0, last + 1, numberCol), book.cellStyle(0, R, numberCol));
        EXPECT_EQ(book.numberFormat(0, last, numberCol), book.numberFormat(0, R, numberCol));
    }
    // Form 72's average term: 10 years shows one decimal, row and total.
    xlsx::Workbook f72 = xlsx::Workbook::open(dir.filePath(QStringLiteral("p72.xlsx")));
    for (int row : {R, R + 1}) {
        EXPECT_EQ(f72.value(0, row, 12), QVariant(10.0));
        EXPECT_EQ(f72.numberFormat(0, row, 12), QStringLiteral("#,##0.0"));
    }
}

TEST(PeriodFormRows, WrappedRowHeight)
{
    const struct {
        std::vector<std::pair<QString, double>> texts;
        double height;
    } cases[] = {
        {{}, 0},
        {{{QStringLiteral("01"), 5}, {QStringLiteral("Земли населенных пунктов"), 30}}, 0},
        {{{QStringLiteral("Земли сельскохозяйственного назначения"), 30}}, 0}, // 38 characters: just fits
        {{{QStringLiteral("Земли сельскохозяйственного назначения"), 20}}, 27},
        // the tallest text decides (42 characters a line at width 30)
        {{{QStringLiteral("Земли сельскохозяйственного назначения"), 30},
          {QStringLiteral("Земли промышленности, транспорта, связи, для нужд космической деятельности, обороны"), 30}},
         27},
        // a word longer than the column breaks inside
        {{{QString(50, QLatin1Char('x')), 10}}, 4 * 12 + 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reports::wrappedRowHeight(c.texts), c.height);
}

TEST(PeriodFormDistricts, TextWithoutANumberIsRefused)
{
    const struct {
        const char* text;
        bool usable;
    } cases[] = {{"", true}, {"   ", true}, {"051", true}, {"51, 52", true}, {"р-н 51", true},
                 {"Район", false}, {", ;", false}, {"все", false}};
    for (const auto& c : cases)
        EXPECT_EQ(reports::districtsTextUsable(QString::fromUtf8(c.text)), c.usable) << c.text;
}

TEST(Form22TemplatePrint, DataSheetIsNotPrinted)
{
    xlsx::Workbook book = xlsx::Workbook::open(QDir(reports::templateFolder()).filePath(QStringLiteral("form22_.xlsx")));
    const int data = book.sheetIndex(QStringLiteral("DATA"));
    ASSERT_GE(data, 1);
    EXPECT_TRUE(book.sheetHidden(data));
    EXPECT_FALSE(book.sheetHidden(0));
    const xlsx::Workbook::PageSetup ps = book.pageSetup(0);
    EXPECT_EQ(ps.paperSize, 9);
    EXPECT_EQ(ps.orientation, QStringLiteral("landscape"));
    EXPECT_TRUE(ps.fitToPage);
    EXPECT_EQ(ps.fitToWidth, 4);
    EXPECT_EQ(ps.fitToHeight, 1);
    const QString titles = book.sheetDefinedNameText(0, QStringLiteral("_xlnm.Print_Titles"));
    EXPECT_TRUE(titles.contains(QStringLiteral("$A:$A")) && titles.contains(QStringLiteral("$4:$5"))) << titles.toStdString();
}

TEST_F(PeriodForms, PeriodWithoutDataWritesNothing)
{
    const QString out = dir.filePath(QStringLiteral("none.xlsx"));
    EXPECT_EQ(produce(26, out, QDate(2026, 1, 1), QDate(2026, 12, 31)), 0);
    EXPECT_EQ(produce(72, out, y0, y1, QStringLiteral("051")), 0);
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(PeriodForms, BrokenTemplateIsRefusedAndNoWorkbookMade)
{
    // A template folder with form 26 lacking FIELD_2 and no form 27 at all.
    QTemporaryDir tpl;
    lxw_workbook* wb = workbook_new(QFile::encodeName(tpl.filePath(QStringLiteral("form26_.xlsx"))).constData());
    worksheet_write_string(workbook_add_worksheet(wb, "Отчет"), 0, 0, "Без имени поля", nullptr);
    workbook_define_name(wb, "PERIOD", "=Отчет!$A$3");
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    const QString out = dir.filePath(QStringLiteral("broken.xlsx"));
    for (int form : {26, 27}) {
        SCOPED_TRACE(form);
        try {
            produce(form, out, y0, y1, {}, tpl.path());
            ADD_FAILURE() << "no error";
        } catch (const reports::ReportError& e) {
            EXPECT_TRUE(e.message().contains(form == 26 ? QStringLiteral("FIELD_2") : QStringLiteral("form27_.xlsx")))
                << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(out));
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()); // no temporary left either
}

// A form is its row in the table and its procedure: the procedure returns
// the row's columns in order, text where the row writes text, whole numbers
// where it counts, four decimals for hectares, one for Decimal1.
TEST_F(PeriodForms, EveryRowOfTheTableHasItsProcedureWithItsColumns)
{
    fb::Transaction tr(*att, fb::TransactionOptions::snapshot());
    fb::Statement st(*att, tr, QStringLiteral(
        "select f.RDB$FIELD_TYPE, f.RDB$FIELD_SCALE from RDB$PROCEDURE_PARAMETERS p "
        "join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
        "where p.RDB$PROCEDURE_NAME = :P and p.RDB$PARAMETER_TYPE = 1 order by p.RDB$PARAMETER_NUMBER"));
    for (const reports::FormRow& row : reports::formTable()) {
        SCOPED_TRACE(row.number);
        st.setText(QStringLiteral("P"), QStringLiteral("REP_FORM_%1").arg(row.number));
        st.open();
        size_t i = 0;
        for (; st.fetch(); ++i) {
            ASSERT_LT(i, row.columns.size()) << "the procedure returns more columns than the row names";
            const int type = st.toInt(0), scale = st.toInt(1);
            const bool text = type == 14 || type == 37; // char, varchar
            const bool number = type == 7 || type == 8 || type == 16; // smallint, integer, bigint (scaled: numeric)
            SCOPED_TRACE(row.columns[i].heading);
            switch (row.columns[i].kind) {
            case reports::FigureKind::Text:
                EXPECT_TRUE(text);
                break;
            case reports::FigureKind::Count:
                EXPECT_TRUE(number && scale == 0);
                break;
            case reports::FigureKind::Hectares:
                EXPECT_TRUE(number && scale == -4);
                break;
            case reports::FigureKind::Decimal1:
                EXPECT_TRUE(number && scale == -1);
                break;
            }
        }
        st.close();
        EXPECT_EQ(i, row.columns.size()) << "the procedure returns fewer columns than the row names";
        EXPECT_LT(size_t(row.nameColumn), row.columns.size());
        EXPECT_EQ(row.columns[size_t(row.nameColumn)].kind, reports::FigureKind::Text) << "\"Итого\" goes into a text column";
    }
    tr.commit();
}

TEST(PeriodFormTable, KindsNumbersAndTexts)
{
    EXPECT_EQ(reports::periodFormByKind(1)->number, 26);
    EXPECT_EQ(reports::periodFormByKind(5)->columnCount, 10);
    EXPECT_EQ(reports::periodFormByKind(8)->name(), QStringLiteral("Форма 72"));
    EXPECT_EQ(reports::periodFormByKind(9), nullptr);
    EXPECT_EQ(reports::periodFormByNumber(68)->statement(),
              QStringLiteral("select * from rep_form_68 (:vdate_start,:vdate_end,:vraion)"));
    EXPECT_EQ(reports::periodText(QDate(2024, 1, 1), QDate(2024, 12, 31)), QStringLiteral("с 01.01.2024 по 31.12.2024г."));
}

TEST(PeriodValue, DefaultDatesAndFaults)
{
    using reports::Period;
    using Fault = Period::Fault;
    const Period standard = Period::standard(QDate(2024, 3, 5));
    EXPECT_EQ(standard.from, QDate(2024, 1, 1));
    EXPECT_EQ(standard.to, QDate(2024, 3, 5));
    EXPECT_EQ(standard.fileText(), QStringLiteral("с 01.01.2024 по 05.03.2024"));

    // typed text, as the dialog's masked fields and the command line give it
    const struct {
        const char* from;
        const char* to;
        Fault fault;
    } cases[] = {
        {"01.01.2024", "31.12.2024", Fault::None},
        {"05.03.2024", "05.03.2024", Fault::None}, // one day
        {"  .  .    ", "31.12.2024", Fault::NoStart},
        {"31.02.2024", "31.12.2024", Fault::NoStart}, // no such day
        {"01.01.2024", "1.1.2024", Fault::NoEnd},
        {"  .  .    ", "  .  .    ", Fault::NoStart},
        {"02.01.2024", "01.01.2024", Fault::Reversed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        const Period p{Period::parseDate(QString::fromLatin1(c.from)), Period::parseDate(QString::fromLatin1(c.to))};
        EXPECT_EQ(p.fault(), c.fault);
        EXPECT_EQ(Period::faultText(p.fault()).isEmpty(), c.fault == Fault::None);
    }
    EXPECT_EQ(Period::faultText(Fault::Reversed), QStringLiteral("Начало периода позже его конца."));
}

} // namespace
