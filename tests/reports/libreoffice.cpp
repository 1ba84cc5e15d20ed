/*
 * Finds soffice on the executable search path, runs it once headless to convert every given
 * workbook into one CSV file per sheet in a temporary directory, then parses each file back into
 * rows of cell strings. The result is keyed by workbook path and then by sheet name, and cellAt
 * reads it 1-based. readBackWithLibreOffice returns an empty map when soffice is missing, no
 * workbooks are given, or the conversion overruns its time limit.
 */
#include "libreoffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString sofficePath() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// A single pass with one state flag. Inside quotes, a doubled quote adds one quote and a lone
// quote ends quoting, while commas and newlines stay in the cell. Outside quotes, a comma ends a
// cell, a newline ends a row, and carriage returns are dropped so CRLF parses like LF. Example:
// a,"b""c" followed by a newline gives one row {"a", "b"c"}.
SheetCells parseCsv(const QString& text)
{
    SheetCells rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(cell);
            cell.clear();
        } else if (c == u'\n') {
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
        } else if (c != u'\r') {
            cell += c;
        }
    }
    // Keeps a last line that has no trailing newline. Text ending in a newline adds no empty row,
    // and empty text gives no rows.
    if (!cell.isEmpty() || !row.isEmpty()) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

} // namespace

bool libreOfficeAvailable() { return !sofficePath().isEmpty(); }

QMap<QString, BookCells> readBackWithLibreOffice(const QStringList& workbooks)
{
    QMap<QString, BookCells> result;
    const QString soffice = sofficePath();
    if (soffice.isEmpty() || workbooks.isEmpty())
        return result;
    // One profile per test process.
    const QString profile = QDir::tempPath() + QStringLiteral("/geolira-lo-%1").arg(QCoreApplication::applicationPid());
    // The directory and its CSV files are removed when this function returns, so every file is
    // read inside the loop below.
    QTemporaryDir out;
    QStringList args{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("-env:UserInstallation=file://") + profile,
                     QStringLiteral("--convert-to"),
                     // UTF-8, every sheet into its own file, values as stored (not as formatted)
                     QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
                     QStringLiteral("--outdir"), out.path()};
    args += workbooks;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, args);
    // The limit is 240000 ms, four minutes for all workbooks together. On timeout the process is
    // killed and waited for, and nothing is returned, even for workbooks that were already
    // converted.
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        return result;
    }
    for (const QString& wb : workbooks) {
        const QString base = QFileInfo(wb).completeBaseName();
        BookCells book;
        // Sheet files are found by the pattern "<base>-*.csv", where base is the workbook's name
        // without its folder and extension.
        const QStringList files = QDir(out.path()).entryList({base + QStringLiteral("-*.csv")}, QDir::Files);
        for (const QString& f : files) {
            QFile file(QDir(out.path()).filePath(f));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Strips the base, the dash and ".csv". Example: base "f26" and file "f26-Sheet1.csv"
            // (14 characters) give mid(4, 14-3-5=6), which is "Sheet1".
            const QString sheet = f.mid(base.size() + 1, f.size() - base.size() - 5);
            book.insert(sheet, parseCsv(QString::fromUtf8(file.readAll())));
        }
        // A workbook with no readable sheet gets no entry, so callers check contains() before
        // indexing.
        if (!book.isEmpty())
            result.insert(wb, book);
    }
    return result;
}

// Rows are range-checked here. A column outside the row, including 0 or a negative one, yields an
// empty string through QStringList::value.
QString cellAt(const SheetCells& sheet, int row, int col)
{
    if (row < 1 || row > sheet.size())
        return {};
    return sheet[row - 1].value(col - 1);
}
