/*
 * Turns the rows of formTable() into numbered period forms and fills a form's xlsx template from
 * its rep_form_ procedure. producePeriodForm checks the district text, then opens the template and
 * reads its PERIOD and FIELD_2 names, the optional TOTAL_STYLE row and the column widths. Only
 * after that does it run the procedure in the given transaction, keeping each row as exact number
 * text or trimmed text. Only when rows came back does it write the period, the rows, their heights
 * and the total styling, then save. Every xlsx::Error becomes a ReportError.
 */
#include "reports/periodforms.h"

#include "reports/xlsxbook.h"

#include "assets/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace reports {

namespace {


// A decimal stored as a scaled integer, as exact text ("-12.0500").
QString decimalText(qint64 scaled, int scale)
{
    // A scale of 0 has no fraction part, so the scaled value is written as it stands.
    if (scale <= 0)
        return QString::number(scaled);
    const bool negative = scaled < 0;
    // The magnitude is taken in unsigned arithmetic, so even the smallest qint64 negates without
    // overflow.
    const quint64 mag = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    quint64 div = 1;
    for (int i = 0; i < scale; ++i)
        div *= 10;
    // The sign is kept apart from the integer part, so small negatives keep it. Example: scaled
    // −120500 with scale 4 gives div 10000, integer part 12 and remainder 500 padded to "0500", so
    // "-12.0500". −500 gives "-0.0500".
    return (negative ? u"-"_s : QString()) + QString::number(mag / div) + u'.'
        + QString::number(mag % div).rightJustified(scale, u'0');
}

// One cell of a result row as the workbook takes it.
struct Value {
    // A NULL column stays Empty, and the writer leaves its cell as the template has it.
    enum Kind { Empty, Number, Text } kind = Empty;
    QString text; // a number's exact decimal text, or the text
};

} // namespace

const std::vector<PeriodForm>& periodForms()
{
    // Built on the first call and kept. Kinds are numbered from 1 in formTable() order, so the
    // first row is kind 1.
    static const std::vector<PeriodForm> forms = [] {
        std::vector<PeriodForm> out;
        int kind = 0;
        for (const FormRow& r : formTable())
            out.push_back({++kind, r.number, r.columnCount(), r.nameColumn, &r});
        return out;
    }();
    return forms;
}

// Linear search; any kind outside 1 to the table's size gives nullptr.
const PeriodForm* periodFormByKind(int kind)
{
    for (const PeriodForm& f : periodForms())
        if (f.kind == kind)
            return &f;
    return nullptr;
}

const PeriodForm* periodFormByNumber(int number)
{
    for (const PeriodForm& f : periodForms())
        if (f.number == number)
            return &f;
    return nullptr;
}

// The numbers are joined with ", " in table order.
QString periodFormNumbers()
{
    QStringList numbers;
    for (const PeriodForm& f : periodForms())
        numbers << QString::number(f.number);
    return numbers.join(u", "_s);
}

Period Period::standard(const QDate& today) { return {QDate(today.year(), 1, 1), today}; }

QString Period::dateText(const QDate& date) { return date.toString(u"dd.MM.yyyy"_s); }

QDate Period::parseDate(const QString& text) { return QDate::fromString(text, u"dd.MM.yyyy"_s); }

Period::Fault Period::fault() const
{
    if (!from.isValid())
        return Fault::NoStart;
    if (!to.isValid())
        return Fault::NoEnd;
    // The start is checked first, so a period missing both dates reports NoStart. Equal dates are
    // a one-day period, not Reversed.
    return from > to ? Fault::Reversed : Fault::None;
}

QString Period::faultText(Fault fault)
{
    switch (fault) {
    case Fault::NoStart:
        return u"Укажите дату начала периода."_s;
    case Fault::NoEnd:
        return u"Укажите дату конца периода."_s;
    case Fault::Reversed:
        return u"Начало периода позже его конца."_s;
    case Fault::None:
        break;
    }
    // None, or any value outside the enum, gives empty text.
    return QString();
}

QString Period::fileText() const { return u"с "_s + dateText(from) + u" по "_s + dateText(to); }

// The same as fileText with the "г." suffix added.
QString Period::text() const { return fileText() + u"г."_s; }

QString templateFolder() { return assets::folder(u"tpl"_s); }

QString periodText(const QDate& from, const QDate& to) { return Period{from, to}.text(); }

// A blank or all-space text means every district. Otherwise a single digit anywhere is enough:
// "р-н 5" passes, "Район" fails.
bool districtsTextUsable(const QString& raion)
{
    if (raion.trimmed().isEmpty())
        return true;
    for (const QChar c : raion)
        if (c >= u'0' && c <= u'9')
            return true;
    return false;
}

QString districtsTextMessage(const QString& raion)
{
    return u"В списке районов нет ни одного номера района: \"%1\". Укажите номера районов через запятую "
           "или оставьте поле пустым для всех районов."_s.arg(raion.trimmed());
}

double wrappedRowHeight(const std::vector<std::pair<QString, double>>& textsAndWidths)
{
    // Arial 9 pt, the templates' table font: a unit of column width holds
    // about 1.55 characters of Russian text as printed; 1.45 leaves a margin.
    // 12 points a line.
    int lines = 1;
    for (const auto& [text, width] : textsAndWidths) {
        // Characters per line, one fewer for safety. A width of 30 gives int(43.5) − 1 = 42. A
        // width of 0 is taken as 8.43, giving int(12.22) − 1 = 11. The value is never below 1.
        const int perLine = std::max(1, int((width > 0 ? width : 8.43) * 1.45) - 1);
        int n = 1, used = 0;
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
            int len = int(word.size());
            // A word that does not fit after a space on the current line starts a new one.
            if (used > 0 && used + 1 + len > perLine) {
                ++n;
                used = 0;
            }
            // With 11 per line, a 25-character word adds two lines and leaves 3 characters on the
            // last one.
            while (len > perLine) { // a word longer than a line breaks where it must
                ++n;
                len -= perLine;
            }
            used += (used > 0 ? 1 : 0) + len;
        }
        lines = std::max(lines, n);
    }
    // The tallest cell decides. Three lines give 3 × 12 + 3 = 39 points; a single line gives 0,
    // which keeps the default height.
    return lines > 1 ? lines * 12.0 + 3 : 0;
}

QString noDataMessage() { return u"За указанный период данные отсутствуют!"_s; }

int producePeriodForm(fb::Attachment& att, fb::Transaction& tr, const PeriodForm& form, const QDate& from,
                      const QDate& to, const QString& raion, const QString& templateDir, const QString& outPath,
                      const std::function<bool()>& keepGoing)
{
    // Refused before the template is opened or the database touched.
    if (!districtsTextUsable(raion))
        throw ReportError(districtsTextMessage(raion));
    // The template first: a broken one is refused before the procedure runs.
    const QString tplPath = QDir(templateDir).filePath(form.templateFile());
    xlsx::Workbook book;
    std::optional<xlsx::Workbook::NameTarget> period, field;
    try {
        book = xlsx::Workbook::open(tplPath);
        period = book.definedName(u"PERIOD"_s);
        field = book.definedName(u"FIELD_2"_s);
    } catch (const xlsx::Error& e) {
        throw ReportError(e.message());
    }
    // Both names are required. The message gives the template path with native separators.
    for (const auto& [name, target] : {std::pair{u"PERIOD"_s, period}, std::pair{u"FIELD_2"_s, field}})
        if (!target)
            throw ReportError(u"В шаблоне %1 нет имени %2"_s.arg(QDir::toNativeSeparators(tplPath), name));
    // The number of result columns to read. Template column 1 holds the running number, hence the
    // minus one.
    const int width = form.columnCount - 1;
    // The optional name TOTAL_STYLE marks a row whose cell styles the
    // procedure's "Итого" row takes, so the total stands out as one.
    std::vector<int> totalStyles;
    std::vector<double> widths;
    try {
        // TOTAL_STYLE counts only when it lies on the first sheet. The styles of columns 1 to
        // columnCount are read from its row and stored at index col − 1.
        if (const auto total = book.definedName(u"TOTAL_STYLE"_s); total && book.sheetIndex(total->sheet) == 0)
            for (int col = 1; col <= form.columnCount; ++col)
                totalStyles.push_back(book.cellStyle(0, total->row, col));
        // One width per result column, starting at FIELD_2's column. These feed wrappedRowHeight.
        for (int i = 0; i < width; ++i)
            widths.push_back(book.columnWidth(0, field->col + i));
    } catch (const xlsx::Error& e) {
        throw ReportError(e.message());
    }

    // Every row of the procedure, first (column count − 1) columns.
    std::vector<std::vector<Value>> rows;
    {
        tr.start();
        fb::Statement st(att, tr, form.statement());
        st.setDate(u"vdate_start"_s, from);
        st.setDate(u"vdate_end"_s, to);
        st.setText(u"vraion"_s, raion);
        st.open();
        // Any columns past width are ignored; fewer columns are refused.
        if (st.columnCount() < width)
            throw ReportError(u"Процедура rep_form_%1 возвращает %2 столбцов вместо %3"_s.arg(form.number)
                                  .arg(st.columnCount())
                                  .arg(width));
        while (st.fetch()) {
            std::vector<Value> row(static_cast<size_t>(width));
            for (int i = 0; i < width; ++i) {
                if (st.isNull(i))
                    continue;
                const fb::Column& c = st.columns()[size_t(i)];
                Value& v = row[size_t(i)];
                // Decimals come from the raw scaled value, so their digits stay exact. Integers
                // are written whole, other numerics fixed to 4 decimals, and anything else as
                // trimmed text.
                if (c.type == fb::Type::Decimal) {
                    v = {Value::Number, decimalText(st.rawScaled(i), c.scale)};
                } else if (c.isInteger()) {
                    v = {Value::Number, QString::number(st.toInt64(i))};
                } else if (c.isNumeric()) {
                    v = {Value::Number, QString::number(st.toDouble(i), 'f', 4)};
                } else {
                    v = {Value::Text, st.toString(i).trimmed()};
                }
            }
            rows.push_back(std::move(row));
            // keepGoing is asked every 256 rows, and once more after the last fetch, so a cancel
            // during a short result still stops before anything is written.
            if (keepGoing && rows.size() % 256 == 0 && !keepGoing())
                throw ReportCancelled();
        }
    }
    if (keepGoing && !keepGoing())
        throw ReportCancelled();
    // With no rows it returns before writing, so no file is created at outPath.
    if (rows.empty())
        return 0;

    try {
        // The period text and the rows go onto the first sheet.
        const int sheet = 0;
        book.setText(sheet, period->row, period->col, Period{from, to}.text());
        const int r0 = field->row, c0 = field->col;
        int n = 0;
        for (const auto& row : rows) {
            ++n;
            // Row n goes to FIELD_2's row + n − 1. With FIELD_2 on row 8, the first row lands on 8
            // and the second on 9.
            const int target = r0 + n - 1;
            book.setNumber(sheet, target, 1, n);
            std::vector<std::pair<QString, double>> texts;
            for (int i = 0; i < width; ++i) {
                const Value& v = row[size_t(i)];
                if (v.kind == Value::Number)
                    book.setNumberText(sheet, target, c0 + i, v.text);
                else if (v.kind == Value::Text) {
                    book.setText(sheet, target, c0 + i, v.text);
                    texts.emplace_back(v.text, widths[size_t(i)]);
                }
            }
            // Long names wrap within their cells: the row grows to hold them.
            book.setRowHeight(sheet, target, wrappedRowHeight(texts));
            // A row is inserted below each written row. This keeps an empty row ready for the next
            // write and pushes the template's content below FIELD_2 further down.
            book.insertRow(sheet, r0 + n);
            // Styled after the insertion, so the empty row below keeps the data rows' look.
            const Value& name = row[size_t(form.nameColumn)];
            // The total is recognised only by the exact text "Итого" in nameColumn. Text was
            // trimmed on reading, so padded names still match.
            if (!totalStyles.empty() && name.kind == Value::Text && name.text == u"Итого"_s)
                for (int col = 1; col <= form.columnCount; ++col)
                    book.setCellStyle(sheet, target, col, totalStyles[size_t(col - 1)]);
        }
        book.save(outPath);
    } catch (const xlsx::Error& e) {
        throw ReportError(e.message());
    }
    return int(rows.size());
}

} // namespace reports
