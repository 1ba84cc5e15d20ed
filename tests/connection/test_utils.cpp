/*
 * Tests the helpers in connection/utils: SqlLiteral, which writes a variant of a given column type
 * as SQL literal text, and quoteSqlText; RunAndWait, which starts a program with an argument list
 * and blocks until it exits; and DeleteSilently, which removes a file or a whole folder. The
 * process and file tests work inside a QTemporaryDir that is removed when the test ends.
 */
#include "connection/utils.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// name only labels failure output; value and type go to SqlLiteral, and expected is the exact text
// it must return.
struct LiteralCase {
    const char* name;
    QVariant value;
    fb::Type type;
    QString expected;
};

class SqlLiteralTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(SqlLiteralTest, WritesTheValue)
{
    const LiteralCase& c = GetParam();
    EXPECT_EQ(SqlLiteral(c.value, c.type), c.expected) << c.name;
}

// Text is trimmed and quoted with each apostrophe doubled, so injected SQL stays inside the
// literal; both an invalid and a typed null variant give null; integers are plain digits,
// including a 64-bit value above 2^53 that would lose its last digit through a double; floating
// values round to integers with ties to even (2.5 to 2, 3.5 to 4, -2.5 to -2, but 2.51 to 3);
// dates are day.month.year and timestamps carry three millisecond digits (45 ms is .045). The
// lambda names the tests case0, case1 and so on by index.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlLiteralTest,
    ::testing::Values(
        LiteralCase{"text trimmed", QVariant(QStringLiteral("  abc  ")), fb::Type::Varchar, QStringLiteral("'abc'")},
        LiteralCase{"null date", QVariant(), fb::Type::Date, QStringLiteral("null")},
        LiteralCase{"null typed date", QVariant(QMetaType::fromType<QDate>()), fb::Type::Date, QStringLiteral("null")},
        LiteralCase{"negative integer", QVariant(-5), fb::Type::Integer, QStringLiteral("-5")},
        LiteralCase{"small integer", QVariant(7), fb::Type::SmallInt, QStringLiteral("7")},
        LiteralCase{"large integer", QVariant(qlonglong(9007199254740993LL)), fb::Type::BigInt,
                    QStringLiteral("9007199254740993")},
        LiteralCase{"half to even down", QVariant(2.5), fb::Type::Double, QStringLiteral("2")},
        LiteralCase{"half to even up", QVariant(3.5), fb::Type::Double, QStringLiteral("4")},
        LiteralCase{"negative half", QVariant(-2.5), fb::Type::Float, QStringLiteral("-2")},
        LiteralCase{"not a half", QVariant(2.51), fb::Type::Double, QStringLiteral("3")},
        LiteralCase{"apostrophe doubled", QVariant(QStringLiteral("O'Brien")), fb::Type::Varchar,
                    QStringLiteral("'O''Brien'")},
        LiteralCase{"injection stays text", QVariant(QStringLiteral("x'); delete from PARAMS; --")),
                    fb::Type::Varchar, QStringLiteral("'x''); delete from PARAMS; --'")},
        LiteralCase{"cyrillic", QVariant(QStringLiteral(" Иванов Иван ")), fb::Type::Char,
                    QStringLiteral("'Иванов Иван'")},
        LiteralCase{"empty text", QVariant(QString()), fb::Type::Varchar, QStringLiteral("''")},
        LiteralCase{"date day first", QVariant(QDate(2007, 8, 1)), fb::Type::Date, QStringLiteral("'01.08.2007'")},
        LiteralCase{"time", QVariant(QTime(9, 5, 7)), fb::Type::Time, QStringLiteral("'09:05:07'")},
        LiteralCase{"timestamp", QVariant(QDateTime(QDate(2007, 8, 1), QTime(13, 2, 3, 45))), fb::Type::Timestamp,
                    QStringLiteral("'01.08.2007 13:02:03.045'")}),
    [](const ::testing::TestParamInfo<LiteralCase>& info) { return "case" + std::to_string(info.index); });

TEST(QuoteSqlText, DoublesQuotesAndKeepsBlanks)
{
    // Unlike SqlLiteral this keeps leading and trailing blanks; " a'b'' " becomes ' a''b'''' '
    // with every apostrophe doubled.
    EXPECT_EQ(quoteSqlText(QStringLiteral(" a'b'' ")), QStringLiteral("' a''b'''' '"));
}

TEST(RunAndWait, WaitsForTheProgramToEnd)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("done"));
    // The marker appears only after a pause: it exists on return only if the call waited.
    ASSERT_TRUE(RunAndWait(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("sleep 0.3; touch \"$0\""), marker}));
    EXPECT_TRUE(QFile::exists(marker));
}

TEST(RunAndWait, ArgumentsAreNotInterpretedByAShell)
{
    QTemporaryDir dir;
    // Were the argument passed through a shell, the semicolon would run a second touch and create
    // "injected"; instead touch gets one argument and makes a file whose name holds the blanks and
    // the semicolon.
    const QString odd = dir.filePath(QStringLiteral("a b; touch injected"));
    ASSERT_TRUE(RunAndWait(QStringLiteral("touch"), {odd}));
    EXPECT_TRUE(QFile::exists(odd));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("injected"))));
}

TEST(RunAndWait, MissingProgramGivesFalse)
{
    // A program that cannot be started gives false.
    EXPECT_FALSE(RunAndWait(QStringLiteral("/nonexistent/geolira-no-such-program"), {}));
}

// Builds a folder holding a subfolder with a file, plus a lone file; both are removed with true,
// and a path that never existed gives false. The $ in the folder name is taken literally.
TEST(DeleteSilently, RemovesFilesAndFoldersWithContents)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("tmp$1/inner"));
    const QString folder = dir.filePath(QStringLiteral("tmp$1"));
    QFile f(folder + QStringLiteral("/inner/x.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString file = dir.filePath(QStringLiteral("single.gtf"));
    QFile g(file);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.close();

    EXPECT_TRUE(DeleteSilently(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(DeleteSilently(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(DeleteSilently(dir.filePath(QStringLiteral("never-was"))));
}

} // namespace
