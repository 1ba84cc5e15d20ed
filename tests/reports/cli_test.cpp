// geolira-report: exit codes, no file on failure or without data, and the
// workbooks it writes.
#include "reportdata.h"
#include "reports/xlsxbook.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

struct ToolRun {
    int code;
    QString out, err;
};

ToolRun report(const QStringList& args)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/geolira-report"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(GeoliraReport, ExitCodesAndFiles)
{
    // The tool opens the embedded database itself: no attachment stays open here.
    TestDatabase db(TestDatabase::District, 5);
    {
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction tr(att);
        insertReportDataSet(att, tr);
        tr.commit();
    }
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("r.xlsx"));
    const QStringList base{QStringLiteral("--database"), db.path(), QStringLiteral("--role"), QStringLiteral("DB_MANAGER")};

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
        const ToolRun r = report(w.isEmpty() ? w : w + base);
        EXPECT_EQ(r.code, 2) << w.join(u' ').toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }

    ToolRun r = report({QStringLiteral("26"), QStringLiteral("--database"), dir.filePath(QStringLiteral("none.fdb")),
                    QStringLiteral("--out"), out});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_FALSE(QFile::exists(out));

    r = report(QStringList{QStringLiteral("69"), QStringLiteral("--from"), QStringLiteral("01.01.2030"),
                           QStringLiteral("--to"), QStringLiteral("31.12.2030"), QStringLiteral("--out"), out} + base);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("За указанный период данные отсутствуют!"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));

    r = report(QStringList{QStringLiteral("26"), QStringLiteral("--from"), QStringLiteral("01.01.2024"),
                           QStringLiteral("--to"), QStringLiteral("31.12.2024"), QStringLiteral("--raion"),
                           QStringLiteral("51"), QStringLiteral("--out"), out} + base);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.isEmpty());
    ASSERT_TRUE(QFile::exists(out));
    xlsx::Workbook book = xlsx::Workbook::open(out);
    EXPECT_EQ(book.value(0, 7, 2), QVariant(QStringLiteral("01")));
    EXPECT_EQ(book.value(0, 9, 3), QVariant(QStringLiteral("Итого")));
    EXPECT_EQ(book.value(0, 9, 6), QVariant(1.25)); // 051 only: 12500 m2

    const QString out22 = dir.filePath(QStringLiteral("f22.xlsx"));
    r = report(QStringList{QStringLiteral("22"), QStringLiteral("--out"), out22} + base);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(QFile::exists(out22));
    xlsx::Workbook f22 = xlsx::Workbook::open(out22);
    const int data = f22.sheetIndex(QStringLiteral("DATA"));
    ASSERT_GE(data, 0);
    EXPECT_EQ(f22.value(data, 1, 1).typeId(), QMetaType::Double);
}

} // namespace
