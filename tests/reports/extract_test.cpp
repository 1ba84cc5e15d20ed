// "Выписка по участку": the cells of the workbook read back, from the
// engine and from `geolira-report extract`.
#include "libreoffice.h"
#include "reports/extract.h"
#include "reports/periodforms.h"
#include "reports/xlsxbook.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Every test gets a fresh district database and temporary folder. SetUp stores one plot with two
// parts, a land type, an encumbrance and three holdings, one of which is annulled.
class Extract : public ::testing::Test {
protected:
    void SetUp() override
    {
        // For a select, run returns the first column of the first row, or 0 when there is no row.
        // Other statements are executed and return their first output column when they have one,
        // as with "returning ID", and 0 otherwise.
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction tr(att);
        auto run = [&](const QString& sql) {
            fb::Statement st(att, tr, sql);
            if (sql.startsWith(QLatin1String("select"))) {
                st.open();
                const int v = st.fetch() ? st.toInt(0) : 0;
                st.close();
                return v;
            }
            st.execute();
            return st.columnCount() > 0 ? st.toInt(0) : 0;
        };
        // District 021, quarter 001 and plot 028 give the number 02-021-001-028 that the checks
        // expect.
        const int raion = run("insert into CAD_RAION (CADNUM, TEXTNAME) values ('021', 'Район') returning ID");
        const int kv = run(QStringLiteral("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (%1, '001') returning ID").arg(raion));
        const int cn = run("insert into ZU_CN (TEXTNAME) values ('Для ИЖС') returning ID");
        const int adr = run("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (1, 'Абая', '0601') returning ID");
        // Area 1200 and OCENKA 5000 come back as the first part's 1200 and as "5000 тг".
        plot = run(QStringLiteral("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, KZ_SUB_KLKOD, ZU_CN_ID, OCENKA) "
                                  "values (%1, '028', %2, 1200, (select first 1 KLKOD from KZ_SUB order by KLKOD), %3, 5000) "
                                  "returning ID")
                       .arg(kv).arg(adr).arg(cn));
        // The plot's insert must already have left one part. The update marks it '1', and the
        // select reads its ID, or 0 if there is none.
        run(QStringLiteral("update ZU_PART set COMMENT = '1' where CAD_ZU_ID = %1").arg(plot));
        const int part = run(QStringLiteral("select ID from ZU_PART where CAD_ZU_ID = %1").arg(plot));
        // The second part, of type 2 and area 200, must appear on an inserted row.
        run(QStringLiteral("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE, COMMENT) values (%1, 2, 200, '2')").arg(plot));
        run(QStringLiteral("insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) "
                           "values (%1, (select first 1 KLKOD from UG_PODVID order by KLKOD), 900)").arg(plot));
        const int obrem = run("insert into OBREM (TEXTNAME) values ('Сервитут проезда') returning ID");
        run(QStringLiteral("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (%1, %2)").arg(plot).arg(obrem));
        // The first SUB_OPF row with FIZ = 1.
        const int opf = run("select first 1 ID from SUB_OPF where FIZ = 1 order by ID");
        // Holders differ only in surname; OTCH is blank, so names read as "Ахметов Иван".
        auto subject = [&](const char* fam) {
            return run(QStringLiteral("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                                      "values ('%1', 'Иван', '', date '1970-01-01', '123456789012', %2, %3) returning ID")
                           .arg(QString::fromUtf8(fam)).arg(opf).arg(adr));
        };
        const int ustType = run("insert into DOC_UST_TYPE (SHORTNAME, TEXTNAME) values ('Пост.', 'Постановление') returning ID");
        const int ustOrg = run(QStringLiteral("insert into DOC_UST_ORG (TEXTNAME, CAD_RAION_ID) values ('Акимат', %1) returning ID").arg(raion));
        const int udType = run("insert into DOC_UD_TYPE (SHORTNAME, TEXTNAME) values ('Акт', 'Акт') returning ID");
        const int udOrg = run(QStringLiteral("insert into DOC_UD_ORG (TEXTNAME, CAD_RAION_ID) values ('Комитет', %1) returning ID").arg(raion));
        // arg() with two strings fills %1 with the date and %2 with the number in one step.
        auto ust = [&](const char* n, const char* d) {
            return run(QStringLiteral("insert into DOC_UST (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID) values ('%1', '%2', %3, %4) returning ID")
                           .arg(QLatin1String(d), QString::fromUtf8(n)).arg(ustType).arg(ustOrg));
        };
        const int ud = run(QStringLiteral("insert into DOC_UD (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID) values ('2005-02-01', '77', %1, %2) returning ID")
                               .arg(udType).arg(udOrg));
        // All holdings sit on the first part and share document ud. ann is pasted into the SQL as
        // is: an ID or the word null.
        auto holding = [&](int subject, int doc, const QString& ann) {
            run(QStringLiteral("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID) "
                               "values (%1, %2, '01002001001001', 0, %3, %4, %5)")
                    .arg(part).arg(subject).arg(doc).arg(ud).arg(ann));
        };
        const int d1 = ust("П-1", "2005-01-10");
        const int d2 = ust("П-2", "2006-01-10");
        // Старый's holding points its DOC_ANN_ID at d2, so the extract must leave it out, while
        // Ахметов and Беков hold under d2.
        holding(subject("Старый"), d1, QString::number(d2));
        holding(subject("Ахметов"), d2, QStringLiteral("null"));
        holding(subject("Беков"), d2, QStringLiteral("null"));
        // Closed so that the geolira-report process in CommandLine finds no other attachment
        // holding the database.
        tr.commit();
        att.close();
    }

    // The workbook's first sheet as rows of cell texts, columns A..E.
    static QList<QStringList> cells(const QString& path)
    {
        // A fixed block of 30 rows by 5 columns of the first sheet. Cells past the data read as
        // empty strings.
        xlsx::Workbook book = xlsx::Workbook::open(path);
        QList<QStringList> rows;
        for (int r = 1; r <= 30; ++r) {
            QStringList row;
            for (int c = 1; c <= 5; ++c)
                row << book.value(0, r, c).toString();
            rows << row;
        }
        return rows;
    }
    TestDatabase db{TestDatabase::District, 2};
    QTemporaryDir dir;
    // ID of the plot that SetUp stored.
    int plot = 0;
};

// The row whose first cell is the text; empty when none.
QStringList rowOf(const QList<QStringList>& rows, const QString& first, int skip = 0)
{
    // Finds only the first match. skip picks a row that many rows below it, and value() yields an
    // empty list past the end, so a missing row reads as empty.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].value(0) == first)
            return rows.value(i + skip);
    return {};
}

// The panel's rows are at fixed indexes (index 2 is sheet row 3). The tables are found by their
// header text, because inserted rows move them.
void checkCells(const QList<QStringList>& rows, const QDate& date)
{
    // the plot's values in the order of the card's panel
    EXPECT_EQ(rows[2].mid(0, 2), (QStringList{"Кадастровый номер", "02-021-001-028"}));
    EXPECT_TRUE(rows[3].value(1).endsWith("Абая")) << rows[3].value(1).toStdString();
    EXPECT_EQ(rows[4].value(1), "Для ИЖС");
    EXPECT_EQ(rows[7].value(1), "Сервитут проезда");
    EXPECT_EQ(rows[8].value(1), "5000 тг");
    // two parts, the second on an inserted row; the land types below them
    const QStringList p1 = rowOf(rows, "№ / Описание", 1);
    EXPECT_EQ(p1.value(0), "1");
    EXPECT_FALSE(p1.value(1).isEmpty()) << "the part's type";
    EXPECT_EQ(p1.value(2), "1200");
    EXPECT_EQ(rowOf(rows, "№ / Описание", 2).value(0), "2");
    EXPECT_EQ(rowOf(rows, "№ / Описание", 2).value(2), "200");
    // The land type's area is in the row under the "Код" header.
    EXPECT_EQ(rowOf(rows, "Код", 1).value(2), "900");
    // current holders only, with their documents
    const QStringList h1 = rowOf(rows, "Правообладатель", 1), h2 = rowOf(rows, "Правообладатель", 2);
    EXPECT_EQ(h1.value(0), "Ахметов Иван");
    EXPECT_EQ(h2.value(0), "Беков Иван");
    // The documents appear in columns D and E, with dates shown as dd.MM.yyyy: d2 of 2006-01-10
    // and ud of 2005-02-01.
    EXPECT_TRUE(h1.value(3).startsWith("Пост. № П-2 от 10.01.2006")) << h1.value(3).toStdString();
    EXPECT_TRUE(h1.value(4).startsWith("Акт № 77 от 01.02.2005")) << h1.value(4).toStdString();
    // A third row under the holders' header must be empty.
    EXPECT_EQ(rowOf(rows, "Правообладатель", 3).value(0), "") << "the annulled holder is left out";
    for (const QStringList& r : rows)
        EXPECT_FALSE(r.join(' ').contains("Старый"));
    EXPECT_EQ(rowOf(rows, "Дата выписки").value(1), date.toString("dd.MM.yyyy"));
    EXPECT_EQ(rowOf(rows, "Выписку составил").value(1), "SYSDBA");
}

TEST_F(Extract, EngineFillsTheTemplate)
{
    fb::Attachment att;
    att.connect(db.params());
    // The extract runs inside a snapshot transaction that the test supplies.
    fb::Transaction tr(att, fb::TransactionOptions::snapshot());
    const QString out = dir.filePath("e.xlsx");
    // The date is passed explicitly so the date cell can be compared with a fixed value.
    reports::producePlotExtract(att, tr, plot, reports::templateFolder(), out, QDate(2024, 5, 6));
    checkCells(cells(out), QDate(2024, 5, 6));
    // a plot that is gone: no file
    const QString none = dir.filePath("none.xlsx");
    // No plot has this ID; the call must throw before creating the file.
    EXPECT_THROW(reports::producePlotExtract(att, tr, plot + 1000, reports::templateFolder(), none), reports::ReportError);
    EXPECT_FALSE(QFile::exists(none));
    tr.commit();
    att.close();

    // LibreOffice shows the same values
    if (!libreOfficeAvailable())
        GTEST_SKIP() << "soffice is not installed";
    // Results are keyed by path. Row 3, column B here is the same cell as rows[2][1] in cells().
    const auto books = readBackWithLibreOffice({out});
    ASSERT_TRUE(books.contains(out));
    const SheetCells sheet = books[out].first();
    EXPECT_EQ(cellAt(sheet, 3, 2), "02-021-001-028");
}

TEST_F(Extract, CommandLine)
{
    // Prefixes every call with the extract subcommand and returns the exit code and standard
    // error.
    auto tool = [](const QStringList& args) {
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/geolira-report"), QStringList{"extract"} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    };
    const QString out = dir.filePath("cli.xlsx");
    const QStringList base{"--database", db.path(), "--out", out};
    // No --cadnum and a .txt output each exit 2. An unknown number exits 1, names the number and
    // leaves no file.
    EXPECT_EQ(tool({"--database", db.path(), "--out", out}).first, 2) << "no number";
    EXPECT_EQ(tool(QStringList{"--cadnum", "02-021-001-028", "--database", db.path(), "--out", dir.filePath("x.txt")}).first, 2);
    const auto missing = tool(QStringList{"--cadnum", "02-021-001-999"} + base);
    EXPECT_EQ(missing.first, 1);
    EXPECT_TRUE(missing.second.contains("02-021-001-999"));
    EXPECT_FALSE(QFile::exists(out));
    const auto ok = tool(QStringList{"--cadnum", "02-021-001-028"} + base);
    ASSERT_EQ(ok.first, 0) << ok.second.toStdString();
    // Without --date-like input, the tool stamps the current date.
    checkCells(cells(out), QDate::currentDate());
}

} // namespace
