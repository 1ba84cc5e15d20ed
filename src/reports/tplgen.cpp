// geolira-maketpl OUTDIR: writes the report templates form26_.xlsx …
// form72_.xlsx and form22_.xlsx. Run by the build; the output is the same
// on every run (fixed document times), so the templates are reproducible.
// An office may restyle the written files in any spreadsheet program: the
// program relies only on the names PERIOD and FIELD_2 (period forms) and on
// the sheet DATA (form 22).
#include "reports/forms.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using reports::FormColumn;
using reports::FormRow;
using enum reports::FigureKind;

// Bijective base 26: the column is shifted to 1-based and each digit runs from 1 to 26. Example: 0
// gives "A", 25 gives "Z", and 26 gives c = 27, whose last letter is 'A' with c = 1 left, giving
// "AA".
std::string colName(int col0) // 0-based column -> letters
{
    std::string s;
    int c = col0 + 1;
    while (c > 0) {
        s.insert(s.begin(), char('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return s;
}

// Counts code points, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped. Example: "Земли"
// is 10 bytes but 5 characters.
size_t utf8Length(const char* s)
{
    size_t n = 0;
    for (; *s; ++s)
        n += (static_cast<unsigned char>(*s) & 0xC0) != 0x80;
    return n;
}

// Gives every template the same title, author and creation time. The text sits in a writable
// static array because the property fields are non-const char pointers.
void fixProperties(lxw_workbook* wb)
{
    static lxw_doc_properties props{};
    static char name[] = "Геолира";
    props.title = name;
    props.author = name;
    props.created = 946684800; // 2000-01-01: the same bytes on every build
    workbook_set_properties(wb, &props);
}

// Formats are added to one workbook by makeFormats, and the workbook owns them, so a Formats value
// serves only the workbook it was made for.
struct Formats {
    lxw_format *title, *period, *head, *num, *cell, *text, *count, *area, *dec1, *sign, *formNo;
    lxw_format* count22; // form 22: a dash for an empty cell, so the figures stand out
    lxw_format *totLabel, *totNum, *totCount, *totArea, *totDec1; // the "Итого" row
    lxw_format *chkLabel, *chkCount, *chkArea, *chkDec1;     // the control row
};

// Builds every format a template may use, even the ones a given form does not need. Each bordered
// format shares a thin border, Arial 9 and top alignment. The total and check formats layer their
// own look on top of that.
Formats makeFormats(lxw_workbook* wb)
{
    Formats f{};
    auto bordered = [&](lxw_format* x) {
        format_set_border(x, LXW_BORDER_THIN);
        format_set_font_name(x, "Arial");
        format_set_font_size(x, 9);
        format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
        return x;
    };
    f.title = workbook_add_format(wb);
    format_set_bold(f.title);
    format_set_font_size(f.title, 12);
    format_set_align(f.title, LXW_ALIGN_CENTER);
    format_set_align(f.title, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(f.title);
    f.period = workbook_add_format(wb);
    format_set_align(f.period, LXW_ALIGN_CENTER);
    format_set_italic(f.period);
    f.head = bordered(workbook_add_format(wb));
    format_set_bold(f.head);
    format_set_text_wrap(f.head);
    format_set_align(f.head, LXW_ALIGN_CENTER);
    format_set_align(f.head, LXW_ALIGN_VERTICAL_CENTER);
    format_set_bg_color(f.head, 0xEEEEEE);
    f.num = bordered(workbook_add_format(wb));
    format_set_align(f.num, LXW_ALIGN_CENTER);
    format_set_italic(f.num);
    f.cell = bordered(workbook_add_format(wb));
    format_set_align(f.cell, LXW_ALIGN_CENTER);
    f.text = bordered(workbook_add_format(wb));
    format_set_text_wrap(f.text);
    f.count = bordered(workbook_add_format(wb));
    format_set_num_format(f.count, "#,##0");
    f.area = bordered(workbook_add_format(wb));
    format_set_num_format(f.area, "#,##0.0000");
    f.count22 = bordered(workbook_add_format(wb));
    // The three sections cover positive, negative and zero values. For example, 1234 shows
    // grouped, -5 shows with a minus, and 0 shows as the dash.
    format_set_num_format(f.count22, "#,##0;-#,##0;\"–\"");
    f.dec1 = bordered(workbook_add_format(wb));
    format_set_num_format(f.dec1, "#,##0.0");
    // "Итого": bold on a light fill with a double line above.
    auto total = [&](const char* numFormat) {
        lxw_format* x = bordered(workbook_add_format(wb));
        format_set_bold(x);
        format_set_bg_color(x, 0xE4E4E4);
        format_set_top(x, LXW_BORDER_DOUBLE);
        if (numFormat)
            format_set_num_format(x, numFormat);
        return x;
    };
    f.totLabel = total(nullptr);
    // totNum is the same as totLabel but centred. It styles the serial-number cell of the hidden
    // total-style row.
    f.totNum = total(nullptr);
    format_set_align(f.totNum, LXW_ALIGN_CENTER);
    f.totCount = total("#,##0");
    f.totArea = total("#,##0.0000");
    f.totDec1 = total("#,##0.0");
    // The control row is a check, not a total: italic, grey.
    auto check = [&](const char* numFormat) {
        lxw_format* x = bordered(workbook_add_format(wb));
        format_set_italic(x);
        format_set_font_color(x, 0x595959);
        if (numFormat)
            format_set_num_format(x, numFormat);
        return x;
    };
    f.chkLabel = check(nullptr);
    f.chkCount = check("#,##0");
    f.chkArea = check("#,##0.0000");
    f.chkDec1 = check("#,##0.0");
    // sign and formNo skip bordered, so they keep the library's default font.
    f.sign = workbook_add_format(wb);
    f.formNo = workbook_add_format(wb);
    format_set_align(f.formNo, LXW_ALIGN_RIGHT);
    format_set_bold(f.formNo);
    return f;
}

// A4 landscape, narrow margins, centred across the page.
void printSetup(lxw_worksheet* ws)
{
    worksheet_set_paper(ws, 9);
    worksheet_set_landscape(ws);
    worksheet_set_margins(ws, 0.4, 0.4, 0.5, 0.5);
    worksheet_center_horizontally(ws);
}

// Writes one period form from its definition in the form table. Column A is a serial column, and
// each defined column follows it from B on. Returns false only if the workbook cannot be created
// or closed.
bool writePeriodForm(const std::string& dir, const FormRow& def)
{
    const std::string path = dir + "/form" + std::to_string(def.number) + "_.xlsx";
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb)
        return false;
    fixProperties(wb);
    Formats f = makeFormats(wb);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Отчет");
    // The extra column is the serial column A. last is the index of the rightmost column, which
    // the title and period rows span.
    const int ncols = int(def.columns.size()) + 1;
    const int last = ncols - 1;
    // One page wide, as many long as the rows need; the headings on every page.
    printSetup(ws);
    worksheet_fit_to_pages(ws, 1, 0);
    worksheet_set_column(ws, 0, 0, 5, nullptr);
    for (int i = 0; i < int(def.columns.size()); ++i) {
        const FormColumn& c = def.columns[size_t(i)];
        // A width of 0 or less means no width was given. Text columns then get 30 and all other
        // kinds get 13.
        const double width = c.width > 0 ? c.width : c.kind == Text ? 30 : 13;
        worksheet_set_column(ws, lxw_col_t(i + 1), lxw_col_t(i + 1), width, nullptr);
    }

    const std::string formNo = "Форма " + std::to_string(def.number);
    worksheet_write_string(ws, 0, lxw_col_t(last), formNo.c_str(), f.formNo);
    worksheet_set_row(ws, 1, 32, nullptr);
    worksheet_merge_range(ws, 1, 0, 1, lxw_col_t(last), def.title, f.title);
    worksheet_merge_range(ws, 2, 0, 2, lxw_col_t(last), "", f.period); // PERIOD
    // Headings, column numbers, the data row, the control row; below the
    // signatures a hidden row holding the styles of the "Итого" row.
    const lxw_row_t headRow = 4, numRow = 5, dataRow = 6, totalRow = 7, styleRow = 12;
    // Indexes are zero-based. Data row 6 is sheet row 7, which FIELD_2 and the SUMIF ranges name.
    // Style row 12 is sheet row 13, which TOTAL_STYLE names.
    worksheet_set_row(ws, headRow, 64, nullptr);
    // The headings and the column-number row repeat at the top of every printed page.
    worksheet_repeat_rows(ws, headRow, numRow);
    lxw_row_col_options hidden{};
    hidden.hidden = 1;
    // The style row carries formats only, with no values. Hiding it keeps it off the screen and
    // off the print.
    worksheet_set_row_opt(ws, styleRow, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
    worksheet_write_string(ws, headRow, 0, "№ п/п", f.head);
    // The number row counts the columns: the serial column is 1 and defined column i is i + 2.
    worksheet_write_number(ws, numRow, 0, 1, f.num);
    worksheet_write_blank(ws, dataRow, 0, f.cell);
    worksheet_write_string(ws, totalRow, 0, "", f.chkLabel);
    worksheet_write_blank(ws, styleRow, 0, f.totNum);
    // The serial column shifts every defined column one to the right, so nameColumn 0 gives "B".
    const std::string nameCol = colName(def.nameColumn + 1);
    for (int i = 0; i < int(def.columns.size()); ++i) {
        const FormColumn& c = def.columns[size_t(i)];
        const lxw_col_t col = lxw_col_t(i + 1);
        worksheet_write_string(ws, headRow, col, c.heading, f.head);
        worksheet_write_number(ws, numRow, col, i + 2, f.num);
        // Any kind other than Text, Count or Hectares falls through to the one-decimal formats, in
        // all three of these choices.
        lxw_format* data = c.kind == Text ? f.text : c.kind == Count ? f.count : c.kind == Hectares ? f.area : f.dec1;
        lxw_format* tot = c.kind == Text ? f.totLabel : c.kind == Count ? f.totCount : c.kind == Hectares ? f.totArea : f.totDec1;
        lxw_format* chk = c.kind == Text ? f.chkLabel : c.kind == Count ? f.chkCount : c.kind == Hectares ? f.chkArea : f.chkDec1;
        worksheet_write_blank(ws, dataRow, col, data);
        worksheet_write_blank(ws, styleRow, col, tot);
        // In the control row, the name column holds the label. Summed numeric columns get a SUMIF
        // over the data row, and all other cells stay blank with the check format.
        if (i == def.nameColumn) {
            worksheet_write_string(ws, totalRow, col, "Сумма строк (проверка)", chk);
        } else if (c.kind != Text && c.summed) {
            // The procedure's own total row ("Итого") is left out of the sum.
            const std::string letter = colName(i + 1);
            // Example: with nameColumn 0 and column i = 2, this gives
            // =SUMIF(B7:B7,"<>Итого",D7:D7). That covers the template's single data row, sheet row
            // 7.
            const std::string formula = "=SUMIF(" + nameCol + "7:" + nameCol + "7,\"<>Итого\"," + letter + "7:" + letter + "7)";
            worksheet_write_formula(ws, totalRow, col, formula.c_str(), chk);
        } else {
            worksheet_write_blank(ws, totalRow, col, chk);
        }
    }
    worksheet_write_string(ws, totalRow + 2, 1, "Руководитель ____________________", f.sign);
    // The executor's signature goes no further right than column G (index 6), so wide forms keep
    // it near the left.
    worksheet_write_string(ws, totalRow + 2, lxw_col_t(last > 6 ? 6 : last), "Исполнитель ____________________", f.sign);
    worksheet_write_string(ws, totalRow + 3, 1, "Дата составления ______________", f.sign);

    // These names match the indexes above: A3 is the merged period row (index 2), B7 is the first
    // defined column of data row 6, and A13 is hidden style row 12.
    workbook_define_name(wb, "PERIOD", "=Отчет!$A$3");
    workbook_define_name(wb, "FIELD_2", "=Отчет!$B$7");
    workbook_define_name(wb, "TOTAL_STYLE", "=Отчет!$A$13");
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Form 22: the summary sheet first, laid out with headings and referring
// cell by cell to the sheet DATA, where the program writes A1:AQ37.
const char* const kRows22[37] = {
    "Земли крестьянских и фермерских хозяйств граждан",
    "Земли личных подсобных хозяйств граждан",
    "Сельскохозяйственные земли товариществ и обществ",
    "Сельскохозяйственные земли производственных кооперативов",
    "Сельскохозяйственные земли прочих негосударственных юридических лиц",
    "Сельскохозяйственные земли государственных предприятий",
    "Сельскохозяйственные земли государственных учреждений",
    "Сельскохозяйственные земли прочих государственных юридических лиц",
    "Земли населенных пунктов (городов и поселков)",
    "Приусадебные земли граждан в городах и поселках",
    "Земли личных подсобных хозяйств граждан в городах и поселках",
    "Прочие земли граждан в городах и поселках",
    "Земли населенных пунктов (сел)",
    "Приусадебные земли граждан в селах",
    "Земли личных подсобных хозяйств граждан в селах",
    "Прочие земли граждан в селах",
    "Сельскохозяйственные земли юридических лиц в населенных пунктах",
    "Земли крестьянских и фермерских хозяйств в населенных пунктах",
    "Земли лесного фонда юридических лиц в населенных пунктах",
    "Земли промышленности",
    "Земли транспорта",
    "Земли связи",
    "Земли обороны",
    "Прочие земли несельскохозяйственного назначения",
    "Несельскохозяйственные земли в собственности",
    "Несельскохозяйственные земли в пользовании негосударственных лиц",
    "Несельскохозяйственные земли в пользовании государственных лиц",
    "Земли особо охраняемых территорий",
    "Земли оздоровительного и рекреационного назначения",
    "Земли природоохранного и историко-культурного назначения",
    "Земли, занятые лесными насаждениями",
    "Земли лесного фонда",
    "Земли лесного фонда, не покрытые лесом",
    "Земли товарного сельскохозяйственного производства во временном пользовании",
    "Земли водного фонда",
    "Земли запаса",
    "Земли отгонного животноводства во временном пользовании",
};

// One heading per DATA column. Summary column c + 2 shows DATA column c, so these 43 labels fill C
// through AS.
const char* const kCols22[43] = {
    "Количество субъектов", "Пашня", "Сенокосы", "Сенокосы улучшенные и заливные", "Сенокосы орошаемые",
    "Залежь", "Пастбища", "Пастбища улучшенные", "Пастбища сезонные", "Пастбища летние",
    "Пастбища круглогодичные", "Пастбища зимние", "Многолетние насаждения", "Многолетние насаждения, всего",
    "Приусадебные земли и огороды", "Многолетние насаждения и питомники", "Огороды", "Приусадебные участки",
    "Коллективные сады", "Дачные участки", "Земли под кладбищами", "Леса и кустарники", "Покрытые лесом",
    "Не покрытые лесом", "Древесно-кустарниковая растительность", "Земли под водой", "Озера и водохранилища",
    "Земли под застройкой", "Земли под дорогами", "Автомобильные дороги", "Железные дороги",
    "Дороги, всего", "Прочие пути сообщения", "Полезащитные лесные полосы", "Нарушенные земли",
    "Мелиоративное строительство", "Пески", "Овраги и балки", "Прочие земли", "Пустыри",
    "Солонцы и солончаки", "Прогоны", "Прочие неиспользуемые земли",
};

// Builds form 22 from two sheets. The visible summary holds headings, row labels and one formula
// per figure. The hidden DATA sheet holds a zero in every cell those formulas read. Returns false
// only if the workbook cannot be created or closed.
bool writeForm22(const std::string& dir)
{
    const std::string path = dir + "/form22_.xlsx";
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb)
        return false;
    fixProperties(wb);
    Formats f = makeFormats(wb);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Форма 22");
    // The summary sheet is added before DATA, so it stays the workbook's first sheet.
    lxw_worksheet* data = workbook_add_worksheet(wb, "DATA");
    // DATA is the program's input to the table, not part of the print.
    worksheet_hide(data);
    worksheet_activate(ws);
    // 45 columns do not fit one page: four pages across, one down, the
    // headings and the row numbers repeated on each.
    printSetup(ws);
    // 4 pages across and 1 down. Column A repeats on each of them so every page still shows the
    // row numbers.
    worksheet_fit_to_pages(ws, 4, 1);
    worksheet_repeat_rows(ws, 3, 4);
    worksheet_repeat_columns(ws, 0, 0);
    worksheet_set_column(ws, 0, 0, 5, nullptr);
    worksheet_set_column(ws, 1, 1, 62, nullptr);
    // Column A holds the row number, B the category, and C to AS (indexes 2 to 44) the 43 figures.
    worksheet_set_column(ws, 2, 44, 13, nullptr);
    // The title and the form number over the first page's columns.
    worksheet_write_string(ws, 0, 8, "Форма 22", f.formNo);
    worksheet_set_row(ws, 1, 32, nullptr);
    worksheet_merge_range(ws, 1, 0, 1, 8, "Отчет о наличии земель и распределении их по категориям, угодьям и правообладателям",
                          f.title);
    worksheet_write_string(ws, 2, 1, "Площади угодий в квадратных метрах", f.period);
    worksheet_set_row(ws, 3, 72, nullptr);
    worksheet_write_string(ws, 3, 0, "№", f.head);
    worksheet_write_string(ws, 3, 1, "Категории земель и правообладатели", f.head);
    worksheet_write_number(ws, 4, 0, 1, f.num);
    worksheet_write_number(ws, 4, 1, 2, f.num);
    // The figure columns are numbered from 3 on, because A and B carry 1 and 2 in the number row.
    for (int c = 0; c < 43; ++c) {
        worksheet_write_string(ws, 3, lxw_col_t(c + 2), kCols22[c], f.head);
        worksheet_write_number(ws, 4, lxw_col_t(c + 2), c + 3, f.num);
    }
    for (int r = 0; r < 37; ++r) {
        const lxw_row_t row = lxw_row_t(r + 5);
        worksheet_write_number(ws, row, 0, r + 1, f.cell);
        worksheet_write_string(ws, row, 1, kRows22[r], f.text);
        // The limit is in characters, not bytes: utf8Length is needed because each Cyrillic letter
        // takes two bytes in UTF-8.
        if (utf8Length(kRows22[r]) > 70) // wraps in its 62 characters: two lines
            worksheet_set_row(ws, row, 25, nullptr);
        for (int c = 0; c < 43; ++c) {
            // Example: r = 0 and c = 0 give =DATA!A1. The last cell, r = 36 and c = 42, gives
            // =DATA!AQ37.
            const std::string formula = "=DATA!" + colName(c) + std::to_string(r + 1);
            worksheet_write_formula(ws, row, lxw_col_t(c + 2), formula.c_str(), f.count22);
        }
        // Every DATA cell the formulas read starts at zero, so before any data is written the
        // summary shows the zero dash in each figure.
        for (int c = 0; c < 43; ++c)
            worksheet_write_number(data, lxw_row_t(r), lxw_col_t(c), 0, nullptr);
    }
    // The table ends at row index 41 (37 rows from index 5), so the signatures sit two rows below
    // it.
    worksheet_write_string(ws, 43, 1, "Руководитель ____________________", f.sign);
    worksheet_write_string(ws, 44, 1, "Исполнитель ____________________", f.sign);
    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace

bool writePlotExtract(const std::string& dir); // tplextract.cpp

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage and 1 means some template could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: geolira-maketpl OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = writeForm22(dir);
    // The writer is called before ok is read, so one failed template does not stop the rest from
    // being written.
    for (const FormRow& def : reports::formTable())
        ok = writePeriodForm(dir, def) && ok;
    ok = writePlotExtract(dir) && ok;
    if (!ok) {
        std::fprintf(stderr, "geolira-maketpl: cannot write the templates into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
