#include "reports/periodforms.h"

#include "reports/xlsxbook.h"

#include "assets/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace reports {

namespace {

const std::array<PeriodForm, 8> kForms{{
    {1, 26, "Forma26", 12, 1},
    {2, 27, "Forma27", 12, 1},
    {3, 28, "Forma28", 12, 1},
    {4, 68, "Forma68", 13, 1},
    {5, 69, "Forma69", 10, 1},
    {6, 70, "Forma70", 10, 0},
    {7, 71, "Forma71", 12, 1},
    {8, 72, "Forma72", 12, 1},
}};

// A decimal stored as a scaled integer, as exact text ("-12.0500").
QString decimalText(qint64 scaled, int scale)
{
    if (scale <= 0)
        return QString::number(scaled);
    const bool negative = scaled < 0;
    const quint64 mag = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    quint64 div = 1;
    for (int i = 0; i < scale; ++i)
        div *= 10;
    return (negative ? u"-"_s : QString()) + QString::number(mag / div) + u'.'
        + QString::number(mag % div).rightJustified(scale, u'0');
}

// One cell of a result row as the workbook takes it.
struct Value {
    enum Kind { Empty, Number, Text } kind = Empty;
    QString text; // a number's exact decimal text, or the text
};

} // namespace

const PeriodForm* periodFormByKind(int kind)
{
    for (const PeriodForm& f : kForms)
        if (f.kind == kind)
            return &f;
    return nullptr;
}

const PeriodForm* periodFormByNumber(int number)
{
    for (const PeriodForm& f : kForms)
        if (f.number == number)
            return &f;
    return nullptr;
}

QString templateFolder() { return assets::folder(u"tpl"_s); }

QString periodText(const QDate& from, const QDate& to)
{
    return u"с "_s + from.toString(u"dd.MM.yyyy"_s) + u" по "_s + to.toString(u"dd.MM.yyyy"_s) + u"г."_s;
}

QString noDataMessage() { return u"За указанный период данные отсутствуют!"_s; }

int producePeriodForm(fb::Attachment& att, fb::Transaction& tr, const PeriodForm& form, const QDate& from,
                      const QDate& to, const QString& raion, const QString& templateDir, const QString& outPath)
{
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
    for (const auto& [name, target] : {std::pair{u"PERIOD"_s, period}, std::pair{u"FIELD_2"_s, field}})
        if (!target)
            throw ReportError(u"В шаблоне %1 нет имени %2"_s.arg(QDir::toNativeSeparators(tplPath), name));

    // Every row of the procedure, first (column count − 1) columns.
    const int width = form.columnCount - 1;
    std::vector<std::vector<Value>> rows;
    {
        tr.start();
        fb::Statement st(att, tr, form.statement());
        st.setDate(u"vdate_start"_s, from);
        st.setDate(u"vdate_end"_s, to);
        st.setText(u"vraion"_s, raion);
        st.open();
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
        }
    }
    if (rows.empty())
        return 0;

    try {
        // The period text and the rows go onto the first sheet.
        const int sheet = 0;
        book.setText(sheet, period->row, period->col, periodText(from, to));
        const int r0 = field->row, c0 = field->col;
        int n = 0;
        for (const auto& row : rows) {
            ++n;
            const int target = r0 + n - 1;
            book.setNumber(sheet, target, 1, n);
            for (int i = 0; i < width; ++i) {
                const Value& v = row[size_t(i)];
                if (v.kind == Value::Number)
                    book.setNumberText(sheet, target, c0 + i, v.text);
                else if (v.kind == Value::Text)
                    book.setText(sheet, target, c0 + i, v.text);
            }
            book.insertRow(sheet, r0 + n);
        }
        book.save(outPath);
    } catch (const xlsx::Error& e) {
        throw ReportError(e.message());
    }
    return int(rows.size());
}

} // namespace reports
