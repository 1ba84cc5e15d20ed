// geolira-maketpl OUTDIR: writes the report templates form26_.xlsx …
// form72_.xlsx and form22_.xlsx. Run by the build; the output is the same
// on every run (fixed document times), so the templates are reproducible.
// An office may restyle the written files in any spreadsheet program: the
// program relies only on the names PERIOD and FIELD_2 (period forms) and on
// the sheet DATA (form 22).
#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

enum Kind { Txt, Cnt, Ha }; // text, whole number, hectares with four decimals

struct Col {
    const char* heading;
    Kind kind;
    bool summed = true; // the template's control row sums this column
};

struct FormDef {
    int number;
    const char* title;
    int nameCol; // 0-based result column holding "Итого"
    std::vector<Col> cols; // after the running number
};

const std::vector<FormDef> kForms = {
    {26, "Государственная регистрация прав на земельные участки по категориям земель", 1,
     {{"Код", Txt}, {"Категория земель", Txt}, {"Участков с зарегистрированными правами", Cnt},
      {"Зарегистрировано прав", Cnt}, {"Площадь, га", Ha}, {"в т.ч. собственность, га", Ha},
      {"частная собственность, га", Ha}, {"государственная собственность, га", Ha},
      {"землепользование, га", Ha}, {"временное землепользование, га", Ha}, {"Прекращено прав", Cnt}}},
    {27, "Зарегистрированные права на земельные участки по видам прав и правообладателям", 1,
     {{"Код", Txt}, {"Вид права", Txt}, {"Зарегистрировано прав", Cnt}, {"Участков", Cnt},
      {"Площадь, га", Ha}, {"Прав физических лиц", Cnt}, {"Площадь физических лиц, га", Ha},
      {"Прав негосударственных юридических лиц", Cnt}, {"Площадь негосударственных юридических лиц, га", Ha},
      {"Прав государственных юридических лиц", Cnt}, {"Площадь государственных юридических лиц, га", Ha}}},
    {28, "Государственная регистрация прав на земельные участки по кадастровым районам", 1,
     {{"Номер района", Txt}, {"Кадастровый район", Txt}, {"Участков с зарегистрированными правами", Cnt},
      {"Зарегистрировано прав", Cnt}, {"Площадь, га", Ha}, {"Прав собственности", Cnt},
      {"Площадь собственности, га", Ha}, {"Прав землепользования", Cnt}, {"Площадь землепользования, га", Ha},
      {"в т.ч. временного, га", Ha}, {"Прекращено прав", Cnt}}},
    {68, "Права на земельные участки по организационно-правовым формам правообладателей", 1,
     {{"Сокращение", Txt}, {"Организационно-правовая форма", Txt}, {"Вид правообладателя", Txt},
      {"Правообладателей", Cnt}, {"Зарегистрировано прав", Cnt}, {"Участков", Cnt}, {"Площадь, га", Ha},
      {"Собственность, га", Ha}, {"Постоянное землепользование, га", Ha},
      {"Временное землепользование, га", Ha}, {"Арендная плата, тенге", Cnt}, {"Прекращено прав", Cnt}}},
    {69, "Состав угодий земельных участков с зарегистрированными правами", 1,
     {{"Код", Txt}, {"Угодье", Txt}, {"Участков", Cnt, false}, {"Площадь, га", Ha},
      {"сельскохозяйственного назначения, га", Ha}, {"населенных пунктов, га", Ha},
      {"промышленности, транспорта и иного назначения, га", Ha},
      {"особо охраняемых территорий, лесного и водного фонда, га", Ha}, {"запаса, га", Ha}}},
    {70, "Земельные участки по целевому назначению", 0,
     {{"Целевое назначение", Txt}, {"Участков", Cnt}, {"Площадь, га", Ha}, {"Площадь под постройками, га", Ha},
      {"Кадастровая стоимость, тенге", Cnt}, {"Зарегистрировано прав", Cnt},
      {"Площадь участков физических лиц, га", Ha}, {"Площадь участков юридических лиц, га", Ha},
      {"Участков с обременениями", Cnt}}},
    {71, "Прекращенные права на земельные участки по категориям земель", 1,
     {{"Код", Txt}, {"Категория земель", Txt}, {"Прекращено прав", Cnt}, {"Участков", Cnt},
      {"Площадь, га", Ha}, {"Прав собственности", Cnt}, {"Площадь собственности, га", Ha},
      {"Прав землепользования", Cnt}, {"Площадь землепользования, га", Ha}, {"Прав физических лиц", Cnt},
      {"Прав юридических лиц", Cnt}}},
    {72, "Временное землепользование по категориям земель", 1,
     {{"Код", Txt}, {"Категория земель", Txt}, {"Зарегистрировано прав", Cnt}, {"Участков", Cnt},
      {"Площадь, га", Ha}, {"краткосрочное, га", Ha}, {"долгосрочное, га", Ha}, {"возмездное, га", Ha},
      {"безвозмездное, га", Ha}, {"Арендная плата, тенге", Cnt}, {"Средний срок, лет", Cnt, false}}},
};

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

void fixProperties(lxw_workbook* wb)
{
    static lxw_doc_properties props{};
    static char name[] = "Геолира";
    props.title = name;
    props.author = name;
    props.created = 946684800; // 2000-01-01: the same bytes on every build
    workbook_set_properties(wb, &props);
}

struct Formats {
    lxw_format *title, *period, *head, *num, *cell, *text, *count, *area, *totLabel, *totCount, *totArea, *sign, *formNo;
};

Formats makeFormats(lxw_workbook* wb)
{
    Formats f{};
    auto bordered = [&](lxw_format* x) {
        format_set_border(x, LXW_BORDER_THIN);
        format_set_font_name(x, "Arial");
        format_set_font_size(x, 9);
        return x;
    };
    f.title = workbook_add_format(wb);
    format_set_bold(f.title);
    format_set_font_size(f.title, 12);
    format_set_align(f.title, LXW_ALIGN_CENTER);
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
    f.totLabel = bordered(workbook_add_format(wb));
    format_set_bold(f.totLabel);
    f.totCount = bordered(workbook_add_format(wb));
    format_set_bold(f.totCount);
    format_set_num_format(f.totCount, "#,##0");
    f.totArea = bordered(workbook_add_format(wb));
    format_set_bold(f.totArea);
    format_set_num_format(f.totArea, "#,##0.0000");
    f.sign = workbook_add_format(wb);
    f.formNo = workbook_add_format(wb);
    format_set_align(f.formNo, LXW_ALIGN_RIGHT);
    format_set_bold(f.formNo);
    return f;
}

bool writePeriodForm(const std::string& dir, const FormDef& def)
{
    const std::string path = dir + "/form" + std::to_string(def.number) + "_.xlsx";
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb)
        return false;
    fixProperties(wb);
    Formats f = makeFormats(wb);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Отчет");
    const int ncols = int(def.cols.size()) + 1;
    const int last = ncols - 1;
    worksheet_set_landscape(ws);
    worksheet_fit_to_pages(ws, 1, 0);
    worksheet_set_column(ws, 0, 0, 5, nullptr);
    for (int i = 0; i < int(def.cols.size()); ++i)
        worksheet_set_column(ws, lxw_col_t(i + 1), lxw_col_t(i + 1), def.cols[size_t(i)].kind == Txt ? 26 : 14, nullptr);

    const std::string formNo = "Форма " + std::to_string(def.number);
    worksheet_write_string(ws, 0, lxw_col_t(last), formNo.c_str(), f.formNo);
    worksheet_set_row(ws, 1, 32, nullptr);
    worksheet_merge_range(ws, 1, 0, 1, lxw_col_t(last), def.title, f.title);
    worksheet_merge_range(ws, 2, 0, 2, lxw_col_t(last), "", f.period); // PERIOD
    // Headings, column numbers, the data row, the control total.
    const lxw_row_t headRow = 4, numRow = 5, dataRow = 6, totalRow = 7;
    worksheet_set_row(ws, headRow, 64, nullptr);
    worksheet_write_string(ws, headRow, 0, "№ п/п", f.head);
    worksheet_write_number(ws, numRow, 0, 1, f.num);
    worksheet_write_blank(ws, dataRow, 0, f.cell);
    worksheet_write_string(ws, totalRow, 0, "", f.totLabel);
    const std::string nameCol = colName(def.nameCol + 1);
    for (int i = 0; i < int(def.cols.size()); ++i) {
        const Col& c = def.cols[size_t(i)];
        const lxw_col_t col = lxw_col_t(i + 1);
        worksheet_write_string(ws, headRow, col, c.heading, f.head);
        worksheet_write_number(ws, numRow, col, i + 2, f.num);
        worksheet_write_blank(ws, dataRow, col, c.kind == Txt ? f.text : c.kind == Cnt ? f.count : f.area);
        if (i == def.nameCol) {
            worksheet_write_string(ws, totalRow, col, "Сумма строк (проверка)", f.totLabel);
        } else if (c.kind != Txt && c.summed) {
            // The procedure's own total row ("Итого") is left out of the sum.
            const std::string letter = colName(i + 1);
            const std::string formula = "=SUMIF(" + nameCol + "7:" + nameCol + "7,\"<>Итого\"," + letter + "7:" + letter + "7)";
            worksheet_write_formula(ws, totalRow, col, formula.c_str(), c.kind == Cnt ? f.totCount : f.totArea);
        } else {
            worksheet_write_blank(ws, totalRow, col, f.totLabel);
        }
    }
    worksheet_write_string(ws, totalRow + 2, 1, "Руководитель ____________________", f.sign);
    worksheet_write_string(ws, totalRow + 2, lxw_col_t(last > 6 ? 6 : last), "Исполнитель ____________________", f.sign);
    worksheet_write_string(ws, totalRow + 3, 1, "Дата составления ______________", f.sign);

    workbook_define_name(wb, "PERIOD", "=Отчет!$A$3");
    workbook_define_name(wb, "FIELD_2", "=Отчет!$B$7");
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

bool writeForm22(const std::string& dir)
{
    const std::string path = dir + "/form22_.xlsx";
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb)
        return false;
    fixProperties(wb);
    Formats f = makeFormats(wb);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Форма 22");
    lxw_worksheet* data = workbook_add_worksheet(wb, "DATA");
    worksheet_set_landscape(ws);
    worksheet_fit_to_pages(ws, 1, 0);
    worksheet_set_column(ws, 0, 0, 5, nullptr);
    worksheet_set_column(ws, 1, 1, 44, nullptr);
    worksheet_set_column(ws, 2, 44, 12, nullptr);
    worksheet_write_string(ws, 0, 44, "Форма 22", f.formNo);
    worksheet_merge_range(ws, 1, 0, 1, 20, "Отчет о наличии земель и распределении их по категориям, угодьям и правообладателям",
                          f.title);
    worksheet_write_string(ws, 2, 1, "Площади угодий в квадратных метрах", f.period);
    worksheet_set_row(ws, 3, 72, nullptr);
    worksheet_write_string(ws, 3, 0, "№", f.head);
    worksheet_write_string(ws, 3, 1, "Категории земель и правообладатели", f.head);
    worksheet_write_number(ws, 4, 0, 1, f.num);
    worksheet_write_number(ws, 4, 1, 2, f.num);
    for (int c = 0; c < 43; ++c) {
        worksheet_write_string(ws, 3, lxw_col_t(c + 2), kCols22[c], f.head);
        worksheet_write_number(ws, 4, lxw_col_t(c + 2), c + 3, f.num);
    }
    for (int r = 0; r < 37; ++r) {
        const lxw_row_t row = lxw_row_t(r + 5);
        worksheet_write_number(ws, row, 0, r + 1, f.cell);
        worksheet_write_string(ws, row, 1, kRows22[r], f.text);
        for (int c = 0; c < 43; ++c) {
            const std::string formula = "=DATA!" + colName(c) + std::to_string(r + 1);
            worksheet_write_formula(ws, row, lxw_col_t(c + 2), formula.c_str(), f.count);
        }
        for (int c = 0; c < 43; ++c)
            worksheet_write_number(data, lxw_row_t(r), lxw_col_t(c), 0, nullptr);
    }
    worksheet_write_string(ws, 43, 1, "Руководитель ____________________", f.sign);
    worksheet_write_string(ws, 44, 1, "Исполнитель ____________________", f.sign);
    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace

bool writePlotExtract(const std::string& dir); // tplextract.cpp

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: geolira-maketpl OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = writeForm22(dir);
    for (const FormDef& def : kForms)
        ok = writePeriodForm(dir, def) && ok;
    ok = writePlotExtract(dir) && ok;
    if (!ok) {
        std::fprintf(stderr, "geolira-maketpl: cannot write the templates into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
