/*
 * Checks ListExporter and the grid's export action against a register of 26 districts, one of
 * whose names holds markup characters. Direct writes are read back from disk: the workbook through
 * the unzip tool, and HTML and text as UTF-8. The dialog tests drive the save dialog through
 * onNextModal, pick a filter and a file name, and answer the separator and confirmation boxes.
 * They then judge what was written by its first bytes. Several tests also check that no extra or
 * temporary file remains in the temporary directory.
 */
#include "framework/exporter.h"
#include "guifixture.h"
#include "testregister.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Prints one member of the archive to standard output with unzip -p, waiting up to ten seconds. If
// unzip cannot run, the result is empty and the checks that follow fail.
QByteArray unzipMember(const QString& zip, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

class ExportTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // Numbers are three-digit and zero-padded, so 7 becomes '007'. The extra row '999' carries
        // <, >, & and double quotes to test escaping.
        QStringList rows;
        for (int i = 1; i <= 25; ++i)
            rows << QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('%1', 'Район №%2')")
                        .arg(i, 3, 10, QLatin1Char('0'))
                        .arg(i);
        rows << QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('999', 'A<b> & \"c\"')");
        exec(rows);
        w = new TfTestRaions;
        w->showInHost();
        w->OpenByMode(0, 0);
        ASSERT_EQ(w->DATASET->rowCount(), 26);
    }
    TfTestRaions* w = nullptr;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ExportTest, WorkbookHoldsEveryRow)
{
    const QString path = ListExporter::withExtension(dir.filePath(QStringLiteral("list")), ListExporter::Format::Xlsx);
    EXPECT_TRUE(path.endsWith(QStringLiteral(".xlsx")));
    ListExporter(*w->model, w->title()).write(path, ListExporter::Format::Xlsx);
    ASSERT_TRUE(QFileInfo::exists(path));
    const QString sheet = QString::fromUtf8(unzipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString strings = QString::fromUtf8(unzipMember(path, QStringLiteral("xl/sharedStrings.xml")));
    EXPECT_EQ(sheet.count(QStringLiteral("<row ")), 27); // header and every row
    // Район №1< anchors on the end of the shared string, so it matches Район №1 alone and not
    // Район №10 to №19.
    for (const QString& s : {QStringLiteral("Номер"), QStringLiteral("Наименование"), QStringLiteral("Район №1<"),
                             QStringLiteral("Район №25"), QStringLiteral("A&lt;b&gt; &amp; \"c\"")})
        EXPECT_TRUE(strings.contains(s)) << s.toStdString() << "\n" << strings.left(600).toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>26</v>"))); // the key written as a number
}

TEST_F(ExportTest, HtmlAndTextHoldEveryRowEscaped)
{
    const QString html = dir.filePath(QStringLiteral("list.html"));
    ListExporter(*w->model, w->title()).write(html, ListExporter::Format::Html);
    QFile h(html);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(h.readAll());
    EXPECT_EQ(page.count(QStringLiteral("<tr>")), 27);
    // HTML escapes the double quotes as well, whereas the workbook's shared strings keep them as
    // they are.
    EXPECT_TRUE(page.contains(QStringLiteral("<td>A&lt;b&gt; &amp; &quot;c&quot;</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("charset=\"utf-8\"")));

    const QString txt = dir.filePath(QStringLiteral("list.txt"));
    // No title is passed for the text file, and | is given as the separator.
    ListExporter(*w->model).write(txt, ListExporter::Format::Text, QStringLiteral("|"));
    QFile t(txt);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(t.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 27);
    // The first line is the header row, followed by one line per record in the grid's order.
    EXPECT_EQ(lines[0], QStringLiteral("Номер|Наименование|Код"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("001|Район №1|")));
}

TEST_F(ExportTest, FailedExportLeavesNoFile)
{
    // A folder where the file should be: the rename cannot replace it.
    const QString blocked = dir.filePath(QStringLiteral("blocked.xlsx"));
    QDir().mkpath(blocked + QStringLiteral("/inside"));
    EXPECT_THROW(ListExporter(*w->model).write(blocked, ListExporter::Format::Xlsx), ExportError);
    // The second path names a folder that does not exist.
    EXPECT_THROW(ListExporter(*w->model).write(dir.filePath(QStringLiteral("no/such/dir/x.txt")),
                                               ListExporter::Format::Text), ExportError);
    // Hidden files are listed too, so a leftover temporary file would show. blocked.xlsx is a
    // directory and is not listed.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty()) << left.join(',').toStdString();
}

namespace {

// The first bytes of a written file tell its format.
QString formatOnDisk(const QString& path)
{
    // Reads at most 16 bytes. PK starts a zip archive and so an xlsx workbook, an HTML doctype
    // means html, and anything else counts as text.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("missing");
    const QByteArray head = f.read(16);
    if (head.startsWith("PK"))
        return QStringLiteral("xlsx");
    if (head.startsWith("<!DOCTYPE html"))
        return QStringLiteral("html");
    return QStringLiteral("text");
}

} // namespace

TEST_F(ExportTest, TypedExtensionDecidesTheFormatThroughTheSaveDialog)
{
    struct Case {
        const char* typed;
        int filter; // entry of the save dialog's filter left chosen
        const char* written;
        const char* format;
    };
    // A typed extension the exporter knows decides the format and is kept in any case. Otherwise
    // the chosen filter's extension is appended: entry 0 gives .xlsx and entry 1 gives .html. A
    // dot inside a name such as "Районы. Справочник" does not count as an extension, and old.xls
    // becomes old.xlsx.
    const Case cases[] = {
        {"raions.html", 0, "raions.html", "html"},
        {"raions.HTM", 0, "raions.HTM", "html"},
        {"raions.csv", 0, "raions.csv", "text"},
        {"raions.xlsx", 1, "raions.xlsx", "xlsx"},
        {"raions.txt", 1, "raions.txt", "text"},
        {"raions", 1, "raions.html", "html"},
        {"Районы. Справочник", 0, "Районы. Справочник.xlsx", "xlsx"},
        {"old.xls", 2, "old.xlsx", "xlsx"},
    };
    const QStringList filters = ListExporter::fileFilter().split(QStringLiteral(";;"));
    for (const Case& c : cases) {
        const QString typed = dir.filePath(QString::fromUtf8(c.typed));
        const QString expected = dir.filePath(QString::fromUtf8(c.written));
        QString confirmation;
        onNextModal([&](QWidget* dlg) {
            auto* fd = qobject_cast<QFileDialog*>(dlg);
            ASSERT_NE(fd, nullptr) << dlg->metaObject()->className();
            fd->selectNameFilter(filters.at(c.filter));
            fd->selectFile(typed);
            // A text export first opens a separator dialog. The nested handler records the message
            // that follows into confirmation and then accepts the separator dialog.
            if (QString::fromUtf8(c.format) == QLatin1String("text"))
                onNextModal([&](QWidget* sep) {
                    answerMessage(QMessageBox::Ok, &confirmation, nullptr, sep);
                    static_cast<QDialog*>(sep)->accept();
                }, fd);
            else
                answerMessage(QMessageBox::Ok, &confirmation, nullptr, fd);
            static_cast<QDialog*>(fd)->accept();
        });
        w->chaExport->trigger();
        QApplication::processEvents();
        EXPECT_EQ(formatOnDisk(expected), QString::fromUtf8(c.format)) << c.typed;
        // The confirmation must name the file actually written, in native separators.
        EXPECT_TRUE(confirmation.contains(QDir::toNativeSeparators(expected))) << c.typed << " "
                                                                               << confirmation.toStdString();
        QFile::remove(expected);
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // After the written file is removed, the folder must be empty: nothing under the typed
        // name and no temporary file.
        EXPECT_TRUE(left.isEmpty()) << c.typed << ": " << left.join(',').toStdString();
    }
}

// A name typed without extension is replaced only after the question about
// the file that will really be written.
TEST_F(ExportTest, ReplaceQuestionNamesTheFileWithItsExtension)
{
    const QString typed = dir.filePath(QStringLiteral("raions"));
    const QString written = typed + QStringLiteral(".xlsx");
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Да" : "Нет");
        {
            // A file already holds the name that will be written. Its content reads as text, so an
            // xlsx result later shows it was replaced.
            QFile old(written);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("earlier work");
        }
        QString question, done;
        onNextModal([&](QWidget* dlg) {
            auto* fd = qobject_cast<QFileDialog*>(dlg);
            ASSERT_NE(fd, nullptr);
            // Entry 0 of the filters yields .xlsx for a name without an extension.
            fd->selectNameFilter(ListExporter::fileFilter().split(QStringLiteral(";;")).at(0));
            fd->selectFile(typed);
            onNextModal([&](QWidget* box) {
                auto* ask = qobject_cast<QMessageBox*>(box);
                ASSERT_NE(ask, nullptr);
                question = ask->text();
                if (replace)
                    answerMessage(QMessageBox::Ok, &done, nullptr, ask);
                // No keeps the earlier file. Yes replaces it, and the confirmation that follows is
                // captured in done.
                ask->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            }, fd);
            static_cast<QDialog*>(fd)->accept();
        });
        w->chaExport->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(question.contains(QDir::toNativeSeparators(written))) << question.toStdString();
        EXPECT_EQ(formatOnDisk(written), replace ? QStringLiteral("xlsx") : QStringLiteral("text"));
        EXPECT_EQ(done.isEmpty(), !replace);
        EXPECT_FALSE(QFileInfo::exists(typed)) << "nothing is written under the typed name";
    }
}
