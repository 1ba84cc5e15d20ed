// geolira-report: exit codes, no file on failure or without data, and the
// workbooks it writes.
#include "reportdata.h"
#include "reports/xlsxbook.h"
#include "support/testdb.h"

#include "dbinit/schemaversion.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

namespace {

// One run of the tool: its exit code, plus its standard output and standard error, both decoded as
// UTF-8.
struct ToolRun {
    int code;
    QString out, err;
};

// Starts the geolira-report built next to the test binary, waits for it to finish and collects
// what it printed. umaskValue is applied only inside the child, so the files the tool creates get
// their permissions from it; it defaults to 022. If the tool is still running after 120 seconds,
// the wait records a test failure, but the function still returns whatever code and output it has.
ToolRun report(const QStringList& args, mode_t umaskValue = 022)
{
    QProcess p;
    // The modifier runs in the forked child before exec, so the test process keeps its own umask.
    p.setChildProcessModifier([umaskValue] { ::umask(umaskValue); });
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/geolira-report"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Wrong arguments must exit 2. A database that cannot be opened exits 1 with a message. A period
// without data exits 0 with a notice and writes no file. A good run writes a workbook whose cells
// are then read back.
TEST(GeoliraReport, ExitCodesAndFiles)
{
    // The tool opens the embedded database itself: no attachment stays open here.
    TestDatabase db(TestDatabase::District, 5);
    {
        // The seeding lives in its own block, so the transaction and the attachment are gone
        // before the first tool run.
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction tr(att);
        insertReportDataSet(att, tr);
        tr.commit();
    }
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("r.xlsx"));
    const QStringList base{QStringLiteral("--database"), db.path(), QStringLiteral("--role"), QStringLiteral("DB_MANAGER")};

    // Commands that are all wrong: no arguments, form 25, form 26 without --out, two forms, an
    // output ending in .txt, a date with day 32, and an unknown option.
    const QStringList wrongs[] = {
        {},
        {QStringLiteral("25"), QStringLiteral("--out"), out},
        {QStringLiteral("26")},
        {QStringLiteral("26"), QStringLiteral("27"), QStringLiteral("--out"), out},
        {QStringLiteral("26"), QStringLiteral("--out"), dir.filePath(QStringLiteral("r.txt"))},
        {QStringLiteral("26"), QStringLiteral("--from"), QStringLiteral("32.01.2024"), QStringLiteral("--out"), out},
        {QStringLiteral("26"), QStringLiteral("--no-such-option"), QStringLiteral("--out"), out},
    };
    for (const QStringList& w : wrongs) {
        // The empty list is passed unchanged, so that run gets no arguments at all. Every other
        // list has the database and role appended.
        const ToolRun r = report(w.isEmpty() ? w : w + base);
        EXPECT_EQ(r.code, 2) << w.join(u' ').toStdString();
        // Every case uses the same output path, so a file left by any wrong command would fail
        // every later check.
        EXPECT_FALSE(QFile::exists(out));
    }

    // These arguments are well formed but name a database file that does not exist, so the failure
    // happens at run time: exit 1 rather than 2.
    ToolRun r = report({QStringLiteral("26"), QStringLiteral("--database"), dir.filePath(QStringLiteral("none.fdb")),
                    QStringLiteral("--out"), out});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_FALSE(QFile::exists(out));

    // The period lies where the seeded data has nothing, so the tool succeeds with exit 0 yet
    // writes no file.
    r = report(QStringList{QStringLiteral("69"), QStringLiteral("--from"), QStringLiteral("01.01.2030"),
                           QStringLiteral("--to"), QStringLiteral("31.12.2030"), QStringLiteral("--out"), out} + base);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("За указанный период данные отсутствуют!"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));

    // District 51 is given without its leading zero, and the totals below show it selects district
    // 051.
    r = report(QStringList{QStringLiteral("26"), QStringLiteral("--from"), QStringLiteral("01.01.2024"),
                           QStringLiteral("--to"), QStringLiteral("31.12.2024"), QStringLiteral("--raion"),
                           QStringLiteral("51"), QStringLiteral("--out"), out} + base);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // A successful run prints nothing at all.
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.isEmpty());
    ASSERT_TRUE(QFile::exists(out));
    xlsx::Workbook book = xlsx::Workbook::open(out);
    // value(sheet, row, column) counts rows and columns from 1; row 7, column B holds the text
    // "01", not a number.
    EXPECT_EQ(book.value(0, 7, 2), QVariant(QStringLiteral("01")));
    EXPECT_EQ(book.value(0, 9, 3), QVariant(QStringLiteral("Итого")));
    // The 12500 m² of district 051 divided by 10000 gives the 1.25 in the total row.
    EXPECT_EQ(book.value(0, 9, 6), QVariant(1.25)); // 051 only: 12500 m2

    // Form 22 is run without a period or district. Its DATA sheet is found by name, and its first
    // cell must be stored as a number.
    const QString out22 = dir.filePath(QStringLiteral("f22.xlsx"));
    r = report(QStringList{QStringLiteral("22"), QStringLiteral("--out"), out22} + base);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(QFile::exists(out22));
    xlsx::Workbook f22 = xlsx::Workbook::open(out22);
    const int data = f22.sheetIndex(QStringLiteral("DATA"));
    ASSERT_GE(data, 0);
    EXPECT_EQ(f22.value(data, 1, 1).typeId(), QMetaType::Double);
}

// What a scheduler relies on: an existing workbook is never replaced without
// --replace, a district text without a number and a period for form 22 are
// refused, a database held by another process is named in Russian, and form
// 22 with failed cells does not exit 0.
TEST(GeoliraReport, ScheduledRunCases)
{
    // Same seeding as above, closed before any run.
    TestDatabase db(TestDatabase::District, 5);
    {
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction tr(att);
        insertReportDataSet(att, tr);
        tr.commit();
    }
    QTemporaryDir dir;
    // A database without the project's objects (but of this schema version,
    // so that it is opened at all): every form-22 cell fails.
    const QString bare = dir.filePath(QStringLiteral("bare.fdb"));
    {
        // The bare database gets only the version table and the current schema version, so the
        // tool opens it and then fails on every form-22 query. Its parameters are copied from db
        // with only the file path replaced.
        fb::Attachment att;
        fb::ConnectParams cp = db.params(QString());
        cp.database = bare;
        att.create(cp);
        // Each statement is committed before the next one runs, so the version table exists by the
        // time writeSchemaVersion runs in a fresh transaction.
        for (const QString& sql : dbinit::versionTableSql()) {
            fb::Transaction tr(att);
            att.executeImmediate(tr, sql);
            tr.commit();
        }
        fb::Transaction tr(att);
        dbinit::writeSchemaVersion(att, tr, dbinit::kSchemaVersion);
        tr.commit();
    }
    // These bytes are not a workbook, so Untouched can compare them exactly.
    const QByteArray oldBytes = "an earlier workbook";
    // Before is the state of the output before a run: absent, holding oldBytes, or holding them
    // read-only. After is what the run must leave.
    enum Before { Absent, Present, ReadOnly };
    enum After { NoFile, Untouched, Workbook };
    struct Case {
        const char* what;
        QStringList args; // {db}, {bare} stand for the databases
        Before before;
        int code;
        const char* errHas;
        After after;
        // When set, the test holds its own attachment to db open for the whole run.
        bool lockDatabase = false;
    };
    const QString y0 = QStringLiteral("01.01.2024"), y1 = QStringLiteral("31.12.2024");
    // Exit codes used: 0 for success, 1 for a refusal at run time, 2 for wrong arguments, and 3
    // for form 22 with failed cells, where a workbook is still written. "р-н 51" is accepted,
    // while "Район" is refused.
    const Case cases[] = {
        {"existing out", {"26", "--from", y0, "--to", y1, "--database", "{db}"}, Present, 1, "--replace", Untouched},
        {"existing read-only out", {"26", "--from", y0, "--to", y1, "--database", "{db}"}, ReadOnly, 1, "--replace",
         Untouched},
        {"existing out, --replace", {"26", "--from", y0, "--to", y1, "--database", "{db}", "--replace"}, Present, 0, "",
         Workbook},
        {"read-only out, --replace", {"26", "--from", y0, "--to", y1, "--database", "{db}", "--replace"}, ReadOnly, 0,
         "", Workbook},
        {"district text without a number", {"26", "--raion", "Район", "--database", "{db}"}, Absent, 2,
         "нет ни одного номера района", NoFile},
        {"district text of separators only", {"28", "--raion", ", ;", "--database", "{db}"}, Absent, 2,
         "нет ни одного номера района", NoFile},
        {"district text with a typo around a number", {"26", "--from", y0, "--to", y1, "--raion", "р-н 51",
                                                        "--database", "{db}"},
         Absent, 0, "", Workbook},
        {"blank district text: all districts", {"26", "--from", y0, "--to", y1, "--raion", "  ", "--database", "{db}"},
         Absent, 0, "", Workbook},
        {"form 22 with --from", {"22", "--from", y0, "--database", "{db}"}, Absent, 2, "--from", NoFile},
        {"form 22 with --to", {"22", "--to", y1, "--database", "{db}"}, Absent, 2, "--to", NoFile},
        {"form 22 with --raion", {"22", "--raion", "051", "--database", "{db}"}, Absent, 2, "--raion", NoFile},
        {"form 22 with failing cells", {"22", "--database", "{bare}"}, Absent, 3, "Ошибка в запросе", Workbook},
        {"database held by another process", {"26", "--database", "{db}"}, Absent, 1, "открыта другой программой",
         NoFile, true},
        {"missing database", {"26", "--database", "{bare}.none"}, Absent, 1, "Не удается найти файл БД", NoFile},
    };
    const QString out = dir.filePath(QStringLiteral("r.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A previous case may have left the file read-only, so write permission is restored before
        // removal. Both calls ignore failure, which covers a missing file.
        QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(out);
        if (c.before != Absent) {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(oldBytes);
            f.close();
            if (c.before == ReadOnly)
                QFile::setPermissions(out, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        QStringList args;
        // a is a copy, so replace() leaves the case untouched. "{bare}.none" becomes a file name
        // next to bare that does not exist.
        for (QString a : c.args)
            args << a.replace(QStringLiteral("{db}"), db.path()).replace(QStringLiteral("{bare}"), bare);
        args << QStringLiteral("--out") << out;
        std::unique_ptr<fb::Attachment> holder;
        if (c.lockDatabase) {
            holder = std::make_unique<fb::Attachment>();
            holder->connect(db.params());
        }
        // The lock is released right after the run, before the next case starts.
        const ToolRun r = report(args);
        holder.reset();
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errHas))) << r.err.toStdString();
        // No case may pass through the raw "I/O error" text; every refusal must come in the tool's
        // own words.
        EXPECT_FALSE(r.err.contains(QStringLiteral("I/O error"))) << r.err.toStdString();
        switch (c.after) {
        case NoFile:
            EXPECT_FALSE(QFile::exists(out));
            break;
        case Untouched: {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), oldBytes);
            break;
        }
        case Workbook:
            ASSERT_TRUE(QFile::exists(out));
            // Only checks that the file opens as a workbook, not what its cells hold.
            EXPECT_NO_THROW(xlsx::Workbook::open(out));
            break;
        }
    }
}

// Workbooks are made with the permissions the user's umask gives any new
// file, so colleagues can read a shared reports folder.
TEST(GeoliraReport, WorkbookFollowsTheUmask)
{
    // Seeded and closed as in the other tests.
    TestDatabase db(TestDatabase::District, 5);
    {
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction tr(att);
        insertReportDataSet(att, tr);
        tr.commit();
    }
    QTemporaryDir dir;
    // A new file gets mode 0666 with the umask bits cleared: 022 gives 0644, 027 gives 0640, 002
    // gives 0664.
    const struct {
        mode_t umask;
        QFile::Permissions perms;
    } cases[] = {
        {022, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther},
        {027, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup},
        {002, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther},
    };
    for (const auto& c : cases) {
        // The name carries the umask in three octal digits, e.g. "u022.xlsx", so each case writes
        // a fresh file and needs no --replace.
        const QString out = dir.filePath(QStringLiteral("u%1.xlsx").arg(c.umask, 3, 8, QLatin1Char('0')));
        const ToolRun r = report({QStringLiteral("26"), QStringLiteral("--from"), QStringLiteral("01.01.2024"),
                                  QStringLiteral("--to"), QStringLiteral("31.12.2024"), QStringLiteral("--database"),
                                  db.path(), QStringLiteral("--out"), out},
                                 c.umask);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // QFile also reports the current user's bits as separate flags, so only the owner, group
        // and other bits are compared.
        const QFile::Permissions unixBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        EXPECT_EQ(QFileInfo(out).permissions() & unixBits, c.perms) << out.toStdString();
    }
}

} // namespace
