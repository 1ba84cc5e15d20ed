// The template of "Выписка по участку" (extract_.xlsx), written by
// geolira-maketpl with the other templates. The program relies on the sheet
// being the first and on the names INFO (the first of the eight values of
// the plot, one under another), PARTS, LANDTYPES, HOLDERS (the first row of
// each list; further rows are inserted under it), DATE and CLERK.
#include <xlsxwriter.h>

#include <string>

bool writePlotExtract(const std::string& dir)
{
    // The file is created inside dir under a fixed name; workbook_new returns null when the
    // library cannot set up the workbook, and the function then reports failure without writing
    // anything.
    const std::string path = dir + "/extract_.xlsx";
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb)
        return false;
    // The property fields are non-const char pointers, so the author text sits in a writable
    // static array rather than a string literal.
    static lxw_doc_properties props{};
    static char author[] = "Геолира";
    props.title = author;
    props.author = author;
    props.created = 946684800; // the same bytes on every build
    workbook_set_properties(wb, &props);

    // Every format starts at Arial 9. The title and section formats then set their own size, and
    // because the later format_set_font_size call wins, that order must stay.
    auto font = [](lxw_format* f) {
        format_set_font_name(f, "Arial");
        format_set_font_size(f, 9);
        return f;
    };
    lxw_format* title = font(workbook_add_format(wb));
    format_set_bold(title);
    format_set_font_size(title, 12);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format* section = font(workbook_add_format(wb));
    format_set_bold(section);
    format_set_font_size(section, 10);
    lxw_format* label = font(workbook_add_format(wb));
    format_set_bold(label);
    format_set_border(label, LXW_BORDER_THIN);
    format_set_text_wrap(label);
    format_set_align(label, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* value = font(workbook_add_format(wb));
    format_set_border(value, LXW_BORDER_THIN);
    format_set_text_wrap(value);
    format_set_align(value, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* head = font(workbook_add_format(wb));
    format_set_bold(head);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_text_wrap(head);
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_align(head, LXW_ALIGN_VERTICAL_CENTER);
    format_set_bg_color(head, 0xEEEEEE);
    lxw_format* number = font(workbook_add_format(wb));
    format_set_border(number, LXW_BORDER_THIN);
    format_set_num_format(number, "#,##0");
    format_set_align(number, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* plain = font(workbook_add_format(wb));

    // defineName below spells this sheet name into each reference, so a new name here needs the
    // same change in that reference text.
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Выписка");
    worksheet_set_paper(ws, 9); // A4
    worksheet_set_portrait(ws);
    worksheet_set_margins(ws, 0.6, 0.4, 0.6, 0.6);
    // One page wide, with the number of pages down left open (0), so long holder lists flow onto
    // further pages.
    worksheet_fit_to_pages(ws, 1, 0);
    // Five columns, A to E. The merged value cells of the plot info and the five holder headings
    // span all of them.
    const double widths[5] = {24, 26, 14, 26, 26};
    for (int c = 0; c < 5; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);

    worksheet_merge_range(ws, 0, 0, 0, 4, "Выписка из земельного кадастра по участку", title);
    const char* const keys[8] = {"Кадастровый номер",     "Местоположение",           "Целевое назначение",
                                 "Категория земель",      "Площадь",                  "Ограничения / обременения",
                                 "Кадастровая стоимость", "Предыдущий кад. номер"};
    // The eight labels take rows 3 to 10 (indexes 2 to 9). INFO names B3, and each value is the
    // merged B:E cell of its row.
    for (int i = 0; i < 8; ++i) {
        const lxw_row_t r = lxw_row_t(2 + i);
        worksheet_write_string(ws, r, 0, keys[i], label);
        worksheet_merge_range(ws, r, 1, r, 4, "", value);
    }

    // Writes the caption at row, the headings on row+1 and one empty bordered data row on row+2,
    // and returns that data row. numberCol picks the single column that gets the thousands format;
    // -1 picks none. Example: table(11, …) fills rows 11 to 13 and returns 13, so PARTS becomes
    // A14.
    auto table = [&](lxw_row_t row, const char* caption, std::initializer_list<const char*> heads, int numberCol) {
        worksheet_write_string(ws, row, 0, caption, section);
        int c = 0;
        for (const char* h : heads)
            worksheet_write_string(ws, row + 1, lxw_col_t(c++), h, head);
        for (int i = 0; i < c; ++i)
            worksheet_write_blank(ws, row + 2, lxw_col_t(i), i == numberCol ? number : value);
        return row + 2;
    };
    const lxw_row_t parts = table(11, "Части участка", {"№ / Описание", "Тип части", "Площадь, кв.м."}, 2);
    const lxw_row_t land = table(15, "Состав угодий", {"Код", "Угодье", "Площадь, кв.м."}, 2);
    // a holder's documents take up to three lines
    worksheet_set_row(ws, 21, 36, nullptr);
    // Rows 19 to 21: the returned index 21 is the row whose height was raised to 36 points just
    // above.
    const lxw_row_t holders = table(19, "Правообладатели",
                                    {"Правообладатель", "Право", "Часть", "Правоустанавливающий документ",
                                     "Правоудостоверяющий документ"},
                                    -1);
    // DATE and CLERK name B24 and B25, the blank cells beside these two labels.
    worksheet_write_string(ws, 23, 0, "Дата выписки", plain);
    worksheet_write_blank(ws, 23, 1, plain);
    worksheet_write_string(ws, 24, 0, "Выписку составил", plain);
    worksheet_write_blank(ws, 24, 1, plain);
    worksheet_write_string(ws, 24, 3, "Подпись ____________________", plain);

    // Takes a zero-based row and column and adds one to the row. The column letter is the single
    // character 'A' + c, so only columns A to Z can be named. Example: (23, 1) gives
    // =Выписка!$B$24.
    auto defineName = [&](const char* n, lxw_row_t r, int c) {
        const std::string ref = "=Выписка!$" + std::string(1, char('A' + c)) + "$" + std::to_string(r + 1);
        workbook_define_name(wb, n, ref.c_str());
    };
    defineName("INFO", 2, 1);
    defineName("PARTS", parts, 0);
    defineName("LANDTYPES", land, 0);
    defineName("HOLDERS", holders, 0);
    defineName("DATE", 23, 1);
    defineName("CLERK", 24, 1);
    // The file is only finished once workbook_close has written it, so the result of the close is
    // what the function returns.
    return workbook_close(wb) == LXW_NO_ERROR;
}
