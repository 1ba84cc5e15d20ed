/*
 * ListExporter turns the rows of a DatasetModel into a file in one of three formats. write sends
 * workbooks to writeXlsx; for HTML and text it builds the whole file in memory with html() or
 * text() and hands it to QSaveFile, which replaces the target only on commit. The static helpers
 * map between the save dialog's filter entries, typed names and formats, so a caller works out the
 * path and format first and then calls write. Every failure is thrown as ExportError with the path
 * in its message.
 */
#include "framework/exporter.h"

#include "data/datasetmodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

// The save dialog's entries, in the order of Format. formatOfFilter compares against these exact
// strings by index, so reordering them changes which format an entry selects.
const char* const kFilters[] = {"Книга Excel (*.xlsx)", "Web-страница (*.html)",
                                "Текстовый файл с разделителями (*.txt)"};

// Decides whether a column is written to the workbook as a number. Only a field of kind Data with
// one of the integer, floating or decimal server types counts. A column whose field is not in the
// dataset counts as text.
bool isNumberField(const data::DatasetModel& m, int column)
{
    const data::Dataset* ds = m.dataset();
    const int f = ds->fieldIndex(m.columns()[size_t(column)].field);
    if (f < 0 || ds->field(f).kind != data::FieldDef::Kind::Data)
        return false;
    const fb::Type t = ds->field(f).type;
    return t == fb::Type::SmallInt || t == fb::Type::Integer || t == fb::Type::BigInt
           || t == fb::Type::Float || t == fb::Type::Double || t == fb::Type::Decimal;
}

} // namespace

// Every Format is covered. The empty string after the switch is reached only by a value outside
// the enum.
QString ListExporter::extension(Format format)
{
    switch (format) {
    case Format::Xlsx: return QStringLiteral(".xlsx");
    case Format::Html: return QStringLiteral(".html");
    case Format::Text: return QStringLiteral(".txt");
    }
    return {};
}

QString ListExporter::withExtension(const QString& path, Format format)
{
    // Only an empty suffix gets the extension. "list" becomes "list.txt" for Text, while "list.v2"
    // is kept as it is, because QFileInfo reads "v2" as its suffix.
    return QFileInfo(path).suffix().isEmpty() ? path + extension(format) : path;
}

ListExporter::Target ListExporter::target(const QString& typed, Format chosen)
{
    // The suffix is compared lowercased, so "Report.XLSX" keeps its name and is written as Xlsx.
    // "data.xls" becomes "data.xlsx". "list" with Html chosen becomes "list.html", and "list.v2"
    // with Xlsx chosen becomes "list.v2.xlsx".
    const QString suffix = QFileInfo(typed).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return {typed, Format::Xlsx};
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return {typed, Format::Html};
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("csv"))
        return {typed, Format::Text};
    if (suffix == QLatin1String("xls"))
        return {typed + QLatin1Char('x'), Format::Xlsx};
    return {typed + extension(chosen), chosen};
}

QString ListExporter::fileFilter()
{
    // The entries are joined with ";;", the separator QFileDialog expects between filter entries.
    QStringList l;
    for (const char* f : kFilters)
        l << QString::fromUtf8(f);
    return l.join(QStringLiteral(";;"));
}

ListExporter::Format ListExporter::formatOfFilter(const QString& selectedFilter)
{
    // Any other entry falls back to Xlsx, including an empty string.
    if (selectedFilter == QString::fromUtf8(kFilters[1]))
        return Format::Html;
    if (selectedFilter == QString::fromUtf8(kFilters[2]))
        return Format::Text;
    return Format::Xlsx;
}

void ListExporter::write(const QString& path, Format format, const QString& separator) const
{
    // Xlsx is written through its own temporary file. The other two go through QSaveFile, whose
    // commit moves its temporary file onto the target. A failed open, a short write or a failed
    // commit therefore leaves the target as it was.
    if (format == Format::Xlsx) {
        writeXlsx(path);
        return;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw ExportError(QStringLiteral("Не удалось создать файл %1: %2").arg(path, f.errorString()));
    const QByteArray bytes = format == Format::Html ? html() : text(separator);
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw ExportError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, f.errorString()));
}

QByteArray ListExporter::html() const
{
    // The whole page is built in memory: a title from the trimmed list title, one header row from
    // the model's horizontal header, and a row per model row from cellText. Every title and cell
    // is HTML-escaped, so a "<" in a value shows as text.
    QString s;
    s += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
         + title_.trimmed().toHtmlEscaped() + QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    const int cols = model_.columnCount();
    for (int c = 0; c < cols; ++c)
        s += QStringLiteral("<th>") + model_.headerData(c, Qt::Horizontal).toString().toHtmlEscaped() + QStringLiteral("</th>");
    s += QStringLiteral("</tr>\n");
    for (int r = 0; r < model_.rowCount(); ++r) {
        s += QStringLiteral("<tr>");
        for (int c = 0; c < cols; ++c)
            s += QStringLiteral("<td>") + model_.cellText(r, c).toHtmlEscaped() + QStringLiteral("</td>");
        s += QStringLiteral("</tr>\n");
    }
    s += QStringLiteral("</table>\n</body>\n</html>\n");
    return s.toUtf8();
}

QByteArray ListExporter::text(const QString& separator) const
{
    // Writes the header line and then one line per row, joined with separator and ended by "\n".
    // Values are written as cellText gives them, with no quoting.
    QString s;
    const int cols = model_.columnCount();
    QStringList line;
    for (int c = 0; c < cols; ++c)
        line << model_.headerData(c, Qt::Horizontal).toString();
    s += line.join(separator) + QLatin1Char('\n');
    for (int r = 0; r < model_.rowCount(); ++r) {
        line.clear();
        for (int c = 0; c < cols; ++c)
            line << model_.cellText(r, c);
        s += line.join(separator) + QLatin1Char('\n');
    }
    return s.toUtf8();
}

void ListExporter::writeXlsx(const QString& path) const
{
    const QFileInfo target(path);
    // The temporary file sits in the target's folder under a hidden name such as
    // ".list.xlsx.AbC123", so the final rename stays within one folder.
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!tmp.open())
        throw ExportError(QStringLiteral("Не удалось создать файл в папке %1").arg(target.absolutePath()));
    const QString tmpPath = tmp.fileName();
    // Closed so that libxlsxwriter can open the path itself. The QTemporaryFile object lives to
    // the end of the function and, with its default auto-removal, deletes the temporary file on
    // any throw that follows.
    tmp.close();

    const QByteArray tmpName = QFile::encodeName(tmpPath);
    lxw_workbook* wb = workbook_new(tmpName.constData());
    if (!wb)
        throw ExportError(QStringLiteral("Не удалось создать книгу %1").arg(path));
    QByteArray sheetName = title_.trimmed().left(31).toUtf8();
    for (char& ch : sheetName)
        if (QByteArrayLiteral("[]:*?/\\").contains(ch))
            ch = '_';
    // An empty title gives the library's default sheet name. When the given name is refused, ws is
    // null and the default name is tried instead.
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.isEmpty() ? nullptr : sheetName.constData());
    if (!ws)
        ws = workbook_add_worksheet(wb, nullptr);
    // Header cells are bold; data cells get no format.
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);

    const int cols = model_.columnCount();
    std::vector<bool> numeric;
    // One pass over the columns records which ones are numeric, writes the bold header in row 0
    // and sets the width. The width is the grid's pixel width divided by 7 as character widths, so
    // 100 pixels give about 14.3.
    for (int c = 0; c < cols; ++c) {
        numeric.push_back(isNumberField(model_, c));
        const QByteArray h = model_.headerData(c, Qt::Horizontal).toString().toUtf8();
        worksheet_write_string(ws, 0, lxw_col_t(c), h.constData(), bold);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), model_.columns()[size_t(c)].width / 7.0, nullptr);
    }
    const data::Dataset* ds = model_.dataset();
    for (int r = 0; r < model_.rowCount(); ++r) {
        // Model row r maps to its dataset row through datasetRow, while the sheet row is r + 1
        // below the header. Null values and columns with no dataset field are left as empty cells.
        const int row = model_.datasetRow(r);
        for (int c = 0; c < cols; ++c) {
            const int f = ds->fieldIndex(model_.columns()[size_t(c)].field);
            if (f < 0 || ds->isNull(row, f))
                continue;
            // Numbers are written from the dataset's double value so the spreadsheet can calculate
            // with them; everything else is written as the grid's displayed text.
            if (numeric[size_t(c)]) {
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), ds->doubleValue(row, f), nullptr);
            } else {
                const QByteArray t = model_.cellText(r, c).toUtf8();
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), t.constData(), nullptr);
            }
        }
    }
    // workbook_close is where the workbook file is actually written. On error the partial
    // temporary file is removed and the target is untouched.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        QFile::remove(tmpPath);
        throw ExportError(QStringLiteral("Не удалось записать книгу %1: %2")
                              .arg(path, QString::fromUtf8(lxw_strerror(err))));
    }
    // The finished workbook is renamed onto the target path in one step; the names are encoded the
    // way Qt encodes file paths.
    if (std::rename(tmpName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(tmpPath);
        throw ExportError(QStringLiteral("Не удалось записать файл %1").arg(path));
    }
    // QTemporaryFile creates its file readable by the owner only, so the renamed workbook is given
    // owner read-write plus read for group and others.
    QFile(target.absoluteFilePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}
