/*
 * Fills an Excel template with a plot's extract: the card panel lines under INFO, the holder,
 * land-type and part lists under their defined names, and the date and clerk. producePlotExtract
 * does the filling inside a transaction the caller gives. runPlotExtract runs it from the program
 * window with a snapshot transaction and opens the finished workbook. extractMain is the
 * command-line entry: it parses the options, connects, finds the plot by its cadastral number and
 * returns 0 on success, 1 on a failure and 2 on bad usage.
 */
#include "reports/extract.h"

#include "connection/cliconnect.h"
#include "connection/dm.h"
#include "land/plotcard.h"
#include "reports/periodforms.h"
#include "reports/repdm.h"
#include "reports/xlsxbook.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace reports {

namespace {

// An invalid date gives an empty cell rather than a placeholder.
QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(u"dd.MM.yyyy"_s) : QString();
}

xlsx::Workbook::NameTarget target(const xlsx::Workbook& book, const QString& name, const QString& file)
{
    const auto t = book.definedName(name);
    // The defined name must exist and point to a sheet the workbook has; otherwise a ReportError
    // names the template and the missing name.
    if (!t || book.sheetIndex(t->sheet) < 0)
        throw ReportError(u"В шаблоне %1 нет имени %2"_s.arg(file, name));
    return *t;
}

// Writes rows under the name's first row, inserting a row for each after
// the first; an empty list leaves a dash.
void writeRows(xlsx::Workbook& book, const QString& name, const QString& file,
               const QList<QList<QVariant>>& rows)
{
    const auto t = target(book, name, file);
    const int sheet = book.sheetIndex(t.sheet);
    if (rows.isEmpty()) {
        book.setText(sheet, t.row, t.col, u"—"_s);
        return;
    }
    for (int r = 0; r < rows.size(); ++r) {
        // The first row goes into the name's own row and each later one is inserted below it, e.g.
        // three rows fill t.row, then insert and fill t.row+1 and t.row+2.
        if (r > 0)
            book.insertRow(sheet, t.row + r, false);
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            // Only int and long long become numeric cells; any other value, a double included, is
            // written as its text.
            if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                book.setNumber(sheet, t.row + r, t.col + c, v.toLongLong());
            else
                book.setText(sheet, t.row + r, t.col + c, v.toString());
        }
    }
}

} // namespace

void producePlotExtract(fb::Attachment& att, fb::Transaction& tr, int plotId, const QString& templateDir,
                        const QString& outPath, const QDate& date)
{
    land::PlotCardQuery q(att, tr);
    land::PlotRow row;
    // A plot that the query does not find is reported as deleted.
    if (!q.plot(plotId, row))
        throw ReportError(u"Участок не найден: он удален"_s);
    const QString tplPath = QDir(templateDir).filePath(kExtractTemplate);
    if (!QFileInfo::exists(tplPath))
        throw ReportError(u"Нет шаблона выписки %1"_s.arg(QDir::toNativeSeparators(tplPath)));
    xlsx::Workbook book = xlsx::Workbook::open(tplPath);

    const QStringList panel = q.panel(row);
    {
        const auto t = target(book, u"INFO"_s, kExtractTemplate);
        const int sheet = book.sheetIndex(t.sheet);
        // The panel lines go down the rows from INFO's cell without inserting rows, so the
        // template must leave room for them.
        for (int i = 0; i < panel.size(); ++i)
            book.setText(sheet, t.row + i, t.col, panel[i]);
    }
    // Written bottom up: rows inserted for a list move the names below it.
    QList<QList<QVariant>> holders;
    // Annulled holdings are left out; each kept one fills five columns: holder, right, part, title
    // and certifying document.
    for (const land::CardHolding& h : q.holdings(plotId))
        if (!h.annulled())
            holders.push_back({h.holder, h.right, h.part, h.title, h.certifying});
    writeRows(book, u"HOLDERS"_s, kExtractTemplate, holders);
    QList<QList<QVariant>> types;
    for (const land::CardLandType& t : q.landTypes(plotId))
        types.push_back({t.code, t.name, t.square});
    writeRows(book, u"LANDTYPES"_s, kExtractTemplate, types);
    QList<QList<QVariant>> parts;
    for (const land::CardPart& p : q.parts(plotId))
        parts.push_back({p.comment, p.type, p.square});
    writeRows(book, u"PARTS"_s, kExtractTemplate, parts);

    // DATE and CLERK are written after the lists, so they are looked up where the inserted rows
    // have left them.
    for (const auto& [name, text] : {std::pair{u"DATE"_s, dateText(date)}, std::pair{u"CLERK"_s, q.currentUser()}}) {
        const auto t = target(book, name, kExtractTemplate);
        book.setText(book.sheetIndex(t.sheet), t.row, t.col, text);
    }
    book.save(outPath);
}

void runPlotExtract(int plotId, QWidget* parent)
{
    TDM* dm = TDM::instance();
    TRepDM* rep = TRepDM::instance();
    // Without the data modules or with a non-positive plot id the call does nothing.
    if (!dm || !rep || plotId <= 0)
        return;
    fb::Transaction tr(dm->DBConn(), fb::TransactionOptions::snapshot());
    QString cadnum;
    {
        land::PlotCardQuery q(dm->DBConn(), tr);
        land::PlotRow row;
        // The cadastral number only names the output file; when the plot is not found the id is
        // used instead, and producePlotExtract then throws.
        if (q.plot(plotId, row))
            cadnum = row.fullCadnum;
    }
    const QString path = rep->newReportPath(u"Выписка "_s + (cadnum.isEmpty() ? QString::number(plotId) : cadnum));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // On any failure the wait cursor is restored and the transaction rolled back before the
    // exception goes on; on success the transaction is committed before the report is opened.
    try {
        producePlotExtract(dm->DBConn(), tr, plotId, rep->templateDir(), path);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        tr.rollbackQuietly();
        throw;
    }
    QApplication::restoreOverrideCursor();
    tr.commit();
    rep->openReport(path, parent);
}

int extractMain(const QStringList& arguments)
{
    QTextStream err(stderr);
    QCommandLineParser p;
    p.setApplicationDescription(u"Выписка по участку в книгу Excel.\n"
                                "  geolira-report extract --cadnum 02-021-001-028 --database PATH --out ФАЙЛ.xlsx"_s);
    p.addHelpOption();
    const QCommandLineOption cadOpt(u"cadnum"_s, u"Кадастровый номер участка"_s, u"number"_s);
    const CliConnection connection;
    const QCommandLineOption& dbOpt = connection.database;
    const QCommandLineOption outOpt(u"out"_s, u"Файл книги (.xlsx)"_s, u"file"_s);
    p.addOptions({cadOpt, dbOpt, connection.user, connection.role, outOpt});
    auto usage = [&](const QString& why) {
        err << why << Qt::endl << p.helpText() << Qt::endl;
        return 2;
    };
    // the first argument names the command
    if (!p.parse(QStringList{u"geolira-report extract"_s} + arguments.mid(1)))
        return usage(p.errorText());
    if (p.isSet(u"help"_s)) {
        QTextStream(stdout) << p.helpText();
        return 0;
    }
    if (!p.positionalArguments().isEmpty())
        return usage(u"Лишние аргументы: "_s + p.positionalArguments().join(u' '));
    if (!p.isSet(cadOpt) || !p.isSet(dbOpt) || !p.isSet(outOpt))
        return usage(u"Нужны --cadnum, --database и --out."_s);
    // A relative --out path is taken from the current folder and cleaned before its extension is
    // checked.
    const QString out = QDir::cleanPath(QDir::current().absoluteFilePath(p.value(outOpt)));
    if (!out.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        return usage(u"Файл книги должен иметь расширение .xlsx: "_s + p.value(outOpt));
    try {
        fb::Attachment att;
        att.connect(connection.params(p));
        fb::Transaction tr(att, fb::TransactionOptions::snapshot());
        int plotId = 0;
        {
            land::PlotCardQuery q(att, tr);
            plotId = q.findPlot(p.value(cadOpt));
        }
        // findPlot gives 0 for an unknown cadastral number, which ends with exit code 1 and no
        // workbook.
        if (plotId == 0) {
            err << "Ошибка: участок " << p.value(cadOpt) << " не найден" << Qt::endl;
            return 1;
        }
        producePlotExtract(att, tr, plotId, templateFolder(), out);
        tr.commit();
    } catch (const geolira::Error& e) { // the report's, the workbook's and the server's refusals
        err << "Ошибка: " << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception& e) {
        err << "Ошибка: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace reports
