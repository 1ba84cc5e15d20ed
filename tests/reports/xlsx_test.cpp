// The template engine on small hand-made templates: references moved by row
// insertion, the period cell, numbers and texts, and what LibreOffice reads
// back from the filled copy.
#include "libreoffice.h"
#include "reports/xlsxbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

struct ShiftCase {
    const char* formula;
    const char* own;
    const char* target;
    int row;
    bool adjacent;
    const char* expected;
};

TEST(XlsxShift, FormulaReferences)
{
    const ShiftCase cases[] = {
        {"SUM(E12:E12)", "S", "S", 13, true, "SUM(E12:E13)"},        // total under the first data row grows
        {"SUM(E12:E12)", "S", "S", 13, false, "SUM(E12:E12)"},       // not without adjacency
        {"E12", "S", "S", 13, true, "E12"},                          // a single cell above stays
        {"E13+$E$14", "S", "S", 13, true, "E14+$E$15"},              // at and below move, absolute too
        {"SUM(E10:E20)", "S", "S", 13, false, "SUM(E10:E21)"},       // spanning range grows
        {"SUM($B$14:$C$15)", "S", "S", 13, false, "SUM($B$15:$C$16)"},
        {"Other!E13", "S", "S", 13, true, "Other!E13"},              // another sheet is not moved
        {"'Лист 1'!E13*2", "X", "Лист 1", 13, true, "'Лист 1'!E14*2"}, // quoted qualifier
        {"Лист1!$E$13", "", "Лист1", 13, true, "Лист1!$E$14"},        // defined name text
        {"\"E13\"&E13", "S", "S", 13, true, "\"E13\"&E14"},           // strings are not references
        {"LOG10(E13)", "S", "S", 13, true, "LOG10(E14)"},            // a function name is not a cell
        {"SUM(13:13)", "S", "S", 13, true, "SUM(14:14)"},            // whole rows
        {"SUM(A:A)", "S", "S", 1, true, "SUM(A:A)"},                 // whole columns do not move
        {"FIELD_2*2", "S", "S", 1, true, "FIELD_2*2"},               // names are not cells
        {"SUMIF(C7:C7,\"<>Итого\",D7:D7)", "S", "S", 8, true, "SUMIF(C7:C8,\"<>Итого\",D7:D8)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xlsx::shiftFormula(QString::fromUtf8(c.formula), QString::fromUtf8(c.own), QString::fromUtf8(c.target),
                                     c.row, c.adjacent),
                  QString::fromUtf8(c.expected))
            << c.formula;
}

// A template in the shape of a report: PERIOD at B3, FIELD_2 at B6, a total
// under it, a merged signature row with a height of its own, a name on the
// total, and a second sheet that refers to the first.
QString makeTemplate(const QString& dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("hand.xlsx"));
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
    lxw_worksheet* sum = workbook_add_worksheet(wb, "Свод");
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "0.00");
    format_set_border(money, LXW_BORDER_THIN);
    lxw_format* plain = workbook_add_format(wb);
    format_set_border(plain, LXW_BORDER_THIN);
    worksheet_merge_range(ws, 0, 0, 0, 4, "Заголовок", nullptr);
    worksheet_write_string(ws, 4, 1, "Имя", nullptr);
    worksheet_set_row(ws, 5, 18, nullptr);
    worksheet_write_blank(ws, 5, 0, plain);
    worksheet_write_blank(ws, 5, 1, plain);
    worksheet_write_blank(ws, 5, 4, money);
    worksheet_write_string(ws, 6, 0, "Итого", nullptr);
    worksheet_write_formula(ws, 6, 4, "=SUM(E6:E6)", nullptr);
    worksheet_set_row(ws, 7, 30, nullptr);
    worksheet_merge_range(ws, 7, 0, 7, 2, "Подпись", nullptr);
    worksheet_write_formula(sum, 1, 1, "=Лист1!E7", nullptr);
    worksheet_write_formula(sum, 2, 1, "=SUM(Лист1!E6:E6)*2", nullptr);
    workbook_define_name(wb, "PERIOD", "=Лист1!$B$3");
    workbook_define_name(wb, "FIELD_2", "=Лист1!$B$6");
    workbook_define_name(wb, "TOTAL", "=Лист1!$E$7");
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return path;
}

TEST(XlsxBook, FillLikeAReport)
{
    QTemporaryDir dir;
    const QString tpl = makeTemplate(dir.path());
    xlsx::Workbook book = xlsx::Workbook::open(tpl);
    ASSERT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Лист1"), QStringLiteral("Свод")}));
    const auto period = book.definedName(QStringLiteral("PERIOD"));
    const auto field = book.definedName(QStringLiteral("FIELD_2"));
    ASSERT_TRUE(period && field);
    EXPECT_EQ(period->row, 3);
    EXPECT_EQ(period->col, 2);
    EXPECT_EQ(field->row, 6);
    EXPECT_EQ(field->col, 2);
    EXPECT_FALSE(book.definedName(QStringLiteral("NOSUCH")));
    const int dataStyle = book.cellStyle(0, 6, 5);
    EXPECT_NE(dataStyle, 0);

    book.setText(0, 3, 2, QStringLiteral("с 01.01.2024 по 31.12.2024г."));
    const char* names[] = {"первая", "вторая", "третья"};
    for (int n = 1; n <= 3; ++n) {
        const int row = 6 + n - 1;
        book.setNumber(0, row, 1, n);
        book.setText(0, row, 2, QString::fromUtf8(names[n - 1]));
        book.setNumberText(0, row, 5, QStringLiteral("%1.2500").arg(n * 10));
        book.insertRow(0, 6 + n);
    }
    EXPECT_THROW(book.setNumberText(0, 1, 1, QStringLiteral("12,5")), xlsx::Error);

    // Three written rows and one inserted empty row: the total moved from 7 to 10.
    EXPECT_EQ(book.formula(0, 10, 5), QStringLiteral("SUM(E6:E9)"));
    EXPECT_EQ(book.value(0, 10, 1), QVariant(QStringLiteral("Итого")));
    EXPECT_TRUE(book.value(0, 9, 1).isNull());
    EXPECT_EQ(book.cellStyle(0, 9, 5), dataStyle); // the inserted row is formatted as the row above
    EXPECT_EQ(book.rowHeight(0, 9), 18);
    EXPECT_EQ(book.rowHeight(0, 11), 30); // the signature row kept its height
    EXPECT_TRUE(book.mergedRanges(0).contains(QStringLiteral("A11:C11")));
    EXPECT_TRUE(book.mergedRanges(0).contains(QStringLiteral("A1:E1")));
    EXPECT_EQ(book.definedNameText(QStringLiteral("TOTAL")), QStringLiteral("Лист1!$E$10"));
    EXPECT_EQ(book.formula(1, 2, 2), QStringLiteral("Лист1!E10"));
    EXPECT_EQ(book.formula(1, 3, 2), QStringLiteral("SUM(Лист1!E6:E9)*2"));
    // Numbers as numbers, texts as texts.
    EXPECT_EQ(book.value(0, 7, 1).typeId(), QMetaType::Double);
    EXPECT_EQ(book.value(0, 7, 5), QVariant(20.25));
    EXPECT_EQ(book.value(0, 7, 2), QVariant(QStringLiteral("вторая")));

    const QString out = QDir(dir.path()).filePath(QStringLiteral("filled.xlsx"));
    book.save(out);

    // The saved copy reads back the same and asks for recalculation.
    xlsx::Workbook again = xlsx::Workbook::open(out);
    EXPECT_TRUE(again.recalcOnLoad());
    EXPECT_EQ(again.formula(0, 10, 5), QStringLiteral("SUM(E6:E9)"));
    EXPECT_EQ(again.value(0, 3, 2), QVariant(QStringLiteral("с 01.01.2024 по 31.12.2024г.")));
    EXPECT_EQ(again.definedName(QStringLiteral("TOTAL"))->row, 10);

    if (!libreOfficeAvailable())
        GTEST_SKIP() << "soffice is not installed";
    const auto books = readBackWithLibreOffice({out});
    ASSERT_TRUE(books.contains(out));
    const SheetCells sheet = books[out].value(QStringLiteral("Лист1"));
    const SheetCells summary = books[out].value(QStringLiteral("Свод"));
    EXPECT_EQ(cellAt(sheet, 3, 2), QStringLiteral("с 01.01.2024 по 31.12.2024г."));
    EXPECT_EQ(cellAt(sheet, 6, 1), QStringLiteral("1"));
    EXPECT_EQ(cellAt(sheet, 8, 2), QStringLiteral("третья"));
    EXPECT_EQ(cellAt(sheet, 8, 5), QStringLiteral("30.25"));
    EXPECT_EQ(cellAt(sheet, 10, 5), QStringLiteral("60.75"));
    EXPECT_EQ(cellAt(sheet, 11, 1), QStringLiteral("Подпись"));
    EXPECT_EQ(cellAt(summary, 2, 2), QStringLiteral("60.75"));
    EXPECT_EQ(cellAt(summary, 3, 2), QStringLiteral("121.5"));
}

TEST(XlsxBook, RefusesWhatIsNotAWorkbook)
{
    QTemporaryDir dir;
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("none.xlsx"));
    EXPECT_THROW(xlsx::Workbook::open(missing), xlsx::Error);
    const QString text = QDir(dir.path()).filePath(QStringLiteral("text.xlsx"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip");
    f.close();
    EXPECT_THROW(xlsx::Workbook::open(text), xlsx::Error);
}

} // namespace
