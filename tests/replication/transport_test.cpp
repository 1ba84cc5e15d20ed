// The extract format, the archive and the list and date rules, without a database.
#include "replication/repldm.h"
#include "replication/transport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each case gives a text, the characters that split it and the list splitList must return. Every
// character of the separators splits, so ",;" splits on both, and "A,B" stays whole when only ";"
// splits. Items are trimmed of blanks, and items left empty are dropped, so "" and " ; ;" both
// give an empty list.
TEST(ReplLists, SplitSkipsBlanksAndEmptyItems)
{
    const struct {
        const char* text;
        const char* seps;
        QStringList expected;
    } cases[] = {
        {"A,B;C", ";", {"A,B", "C"}},
        {" A, B ,,C ", ",", {"A", "B", "C"}},
        {"CAD_KV_ID;  ZU_CN_ID,", ",;", {"CAD_KV_ID", "ZU_CN_ID"}},
        {"", ",", {}},
        {" ; ;", ";", {}},
    };
    // The text is streamed after the check so a failure names the case that broke.
    for (const auto& c : cases)
        EXPECT_EQ(repl::splitList(c.text, c.seps), c.expected) << c.text;
}

// The short date form is day, month and year with two-digit day and month. Reading it accepts a
// leading blank and gives an invalid date for an empty text. The proposed file name is "UPL_" and
// the date as year, month and day with no separators: 1 August 2007 gives UPL_20070801.
TEST(ReplDates, ShortFormDayFirst)
{
    EXPECT_EQ(repl::dateText(QDate(2007, 8, 1)), "01.08.2007");
    EXPECT_EQ(repl::dateFromText(" 01.08.2007"), QDate(2007, 8, 1));
    EXPECT_FALSE(repl::dateFromText("").isValid());
    EXPECT_EQ(TReplDM::proposedFileName(QDate(2007, 8, 1)), "UPL_20070801");
}

TEST(ExtractFormat, EveryTypeAndNullSurvivesTheRoundTrip)
{
    // One extract with a column of every type, written and read back, must keep the null state and
    // the value of every cell.
    repl::Extract ex;
    ex.table = "T";
    ex.columns = {{"S", fb::Type::SmallInt, 0, 0},  {"I", fb::Type::Integer, 0, 0},   {"B", fb::Type::BigInt, 0, 0},
                  {"D", fb::Type::Double, 0, 0},    {"C", fb::Type::Char, 5, 0},      {"V", fb::Type::Varchar, 50, 0},
                  {"DT", fb::Type::Date, 0, 0},     {"TM", fb::Type::Time, 0, 0},     {"TS", fb::Type::Timestamp, 0, 0},
                  {"BL", fb::Type::Blob, 0, 0},     {"BO", fb::Type::Boolean, 0, 0}};
    // The first row holds edge values: the largest 32-bit integer, and -9007199254740993 (one past
    // 2^53, which a double cannot hold exactly). It also holds a char padded with blanks, a text
    // with quotes, markup characters, CR LF, Cyrillic and a control character, times with
    // milliseconds and a blob with a zero byte. The second row is mostly nulls, and the third
    // holds zeros, blank-only texts and far-off dates.
    ex.rows = {
        {-5, 2147483647, qlonglong(-9007199254740993LL), 2.5, QString("ab   "), QString("O'Brien <&> \"кв\"\r\nстрока\x01"),
         QDate(2007, 1, 1), QTime(23, 59, 58, 123), QDateTime(QDate(2007, 8, 1), QTime(0, 0, 0, 1)), QByteArray("\0\xff", 2), true},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QString(""), QVariant(), QVariant(), QVariant(),
         QVariant(), false},
        {0, 0, 0, 0.1, QString("  "), QString("  пробелы  "), QDate(1900, 2, 28), QTime(0, 0), QDateTime(QDate(3000, 12, 12), QTime(0, 0)),
         QByteArray(), QVariant()},
    };
    // The writer streams into the buffer while it is open for writing. The buffer is then reopened
    // for reading from its start.
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    repl::ExtractWriter w(buf, ex.table, ex.columns);
    for (const auto& r : ex.rows)
        w.addRow(r);
    // finish closes the document. Without it the reader would see a file cut off in its rows,
    // which the damaged-file test shows is refused.
    w.finish();
    buf.close();
    buf.open(QIODevice::ReadOnly);
    const repl::Extract back = repl::readExtract(buf, "T.XML");
    // Only names and types are compared; the numbers given with the Char and Varchar columns are
    // not checked here.
    ASSERT_EQ(back.columns.size(), ex.columns.size());
    for (size_t c = 0; c < ex.columns.size(); ++c) {
        EXPECT_EQ(back.columns[c].name, ex.columns[c].name);
        EXPECT_EQ(back.columns[c].type, ex.columns[c].type);
    }
    ASSERT_EQ(back.rows.size(), ex.rows.size());
    for (size_t r = 0; r < ex.rows.size(); ++r)
        for (size_t c = 0; c < ex.columns.size(); ++c) {
            const QVariant& a = ex.rows[r][c];
            const QVariant& b = back.rows[r][c];
            EXPECT_EQ(a.isNull(), b.isNull()) << r << "," << c;
            // Non-blob values are compared through their text, so a value read back with an
            // equivalent QVariant type still passes. Blobs are compared byte for byte.
            if (!a.isNull() && ex.columns[c].type != fb::Type::Blob) {
                EXPECT_EQ(a.toString(), b.toString()) << r << "," << c;
            }
            if (!a.isNull() && ex.columns[c].type == fb::Type::Blob) {
                EXPECT_EQ(a.toByteArray(), b.toByteArray());
            }
        }
    // Column 0 is SmallInt and column 5 is Varchar.
    EXPECT_TRUE(repl::isIntegerType(back.columns[0].type));
    EXPECT_FALSE(repl::isIntegerType(back.columns[5].type));
}

TEST(ExtractFormat, DamagedFilesAreRefused)
{
    // The texts are, in order: a non-number in an integer column, a row with two values for one
    // column, and a row with none. Then come an unknown type, format 2, a file cut off after a
    // value, an entity declared in an inline document type, one relying on an external document
    // type, and one never declared.
    const char* bad[] = {
        "<extract format=\"1\" table=\"T\"><columns><c name=\"A\" type=\"integer\"/></columns><rows><r><v>x</v></r></rows></extract>",
        "<extract format=\"1\" table=\"T\"><columns><c name=\"A\" type=\"integer\"/></columns><rows><r><v>1</v><v>2</v></r></rows></extract>",
        "<extract format=\"1\" table=\"T\"><columns><c name=\"A\" type=\"integer\"/></columns><rows><r></r></rows></extract>",
        "<extract format=\"1\" table=\"T\"><columns><c name=\"A\" type=\"money\"/></columns><rows/></extract>",
        "<extract format=\"2\" table=\"T\"><columns/><rows/></extract>",
        "<extract format=\"1\" table=\"T\"><columns><c name=\"A\" type=\"integer\"/></columns><rows><r><v>1</v>",
        // A document type: its entities would change values silently.
        "<?xml version=\"1.0\"?><!DOCTYPE extract [<!ENTITY x \"7\">]><extract format=\"1\" table=\"T\"><columns>"
        "<c name=\"A\" type=\"varchar\"/></columns><rows><r><v>&x;</v></r></rows></extract>",
        "<!DOCTYPE extract SYSTEM \"extract.dtd\"><extract format=\"1\" table=\"T\"><columns>"
        "<c name=\"A\" type=\"varchar\"/></columns><rows><r><v>a&ext;b</v></r></rows></extract>",
        "<extract format=\"1\" table=\"T\"><columns><c name=\"A\" type=\"varchar\"/></columns>"
        "<rows><r><v>a&undeclared;b</v></r></rows></extract>",
    };
    // Each damaged text is read from memory, and readExtract must throw ReplError rather than
    // return what it managed to read.
    for (const char* text : bad) {
        QByteArray data(text);
        QBuffer b(&data);
        b.open(QIODevice::ReadOnly);
        EXPECT_THROW(repl::readExtract(b, "T.XML"), repl::ReplError) << text;
    }
}

// An extract read in parts on a thread of its own: every row once and in
// order, each part with the table and columns, the last part ending the
// file; a fault is thrown after the parts read before it; leaving early
// does not wait for the rest of the file.
TEST(ExtractFormat, ReadInPartsOnAThreadOfItsOwn)
{
    QTemporaryDir dir;
    // Writes one integer column with values 0 to rows-1, optionally followed by a row holding x,
    // which an integer column refuses. The QFile is closed and flushed when it goes out of scope
    // at the return, before any reader opens the path.
    auto write = [&](const QString& name, int rows, bool damagedAtEnd) {
        QByteArray text = "<extract format=\"1\" table=\"T\"><columns><c name=\"A\" type=\"integer\"/></columns><rows>";
        for (int i = 0; i < rows; ++i)
            text += "<r><v>" + QByteArray::number(i) + "</v></r>";
        text += damagedAtEnd ? "<r><v>x</v></r></rows></extract>" : "</rows></extract>";
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    };
    struct Case {
        int rows, partRows;
        std::vector<size_t> sizes;
    };
    // Each case is the row count, the rows per part and the part sizes expected. 0 rows give one
    // empty part, and 2 rows in parts of 3 give one part of 2. 6 rows give 3, 3 and a closing
    // empty part, while 7 rows give 3, 3 and 1. So a full last part is followed by an empty one,
    // but a short part ends the file itself.
    for (const Case& c : std::vector<Case>{{0, 3, {0}}, {2, 3, {2}}, {6, 3, {3, 3, 0}}, {7, 3, {3, 3, 1}}}) {
        // Every case rewrites T.XML; opening for writing truncates the file left by the case
        // before.
        repl::ExtractPartReader reader(write("T.XML", c.rows, false), size_t(c.partRows));
        repl::Extract part;
        std::vector<size_t> sizes;
        int expected = 0;
        // next fills part and returns false once the file is done. expected runs across all parts,
        // so each value must appear once and in order.
        while (reader.next(part)) {
            EXPECT_EQ(part.table, "T");
            ASSERT_EQ(part.columns.size(), 1u);
            sizes.push_back(part.rows.size());
            for (const auto& row : part.rows)
                EXPECT_EQ(row.at(0).toInt(), expected++);
        }
        EXPECT_EQ(sizes, c.sizes) << c.rows << " rows";
        EXPECT_EQ(expected, c.rows);
    }

    // Five good rows in parts of 2, then the bad row. The parts holding 0 and 1 and then 2 and 3
    // are handed out, and the part that would hold 4 and the bad row throws instead. So parts ends
    // at 2.
    repl::ExtractPartReader damaged(write("D.XML", 5, true), 2);
    repl::Extract part;
    int parts = 0;
    auto drain = [&] {
        while (damaged.next(part))
            ++parts;
    };
    EXPECT_THROW(drain(), repl::ReplError);
    EXPECT_EQ(parts, 2);
    // Constructing a reader for a missing file does not throw; the fault comes out of the first
    // next.
    repl::ExtractPartReader missing(dir.filePath("NONE.XML"), 2);
    EXPECT_THROW(missing.next(part), repl::ReplError);

    // Taken once and left: the thread waiting for room stops.
    repl::ExtractPartReader left(write("L.XML", 1000, false), 10);
    // Only 10 of 1000 rows are taken before left is destroyed at the end of the test, so the test
    // ends only if destruction stops a thread still waiting to hand out parts.
    ASSERT_TRUE(left.next(part));
    EXPECT_EQ(part.rows.size(), 10u);
}

// Dates and times are read exactly as written; a text that is not a real
// date or time is refused, whatever its shape.
TEST(ExtractFormat, DateAndTimeTextsReadExactlyOrRefused)
{
    // The timestamp cases refuse 29 February 2007 (not a leap year), month 13, hour 24 and minute
    // 60. They also refuse a blank instead of T, a letter in the hour and a text without
    // milliseconds. The date cases refuse 29 February 1900, since a century is a leap year only
    // when divisible by 400, as well as a one-digit month and slashes. The time cases refuse
    // minute 61 and a one-digit hour with a four-digit fraction.
    const struct {
        const char* type;
        const char* text;
        QVariant expected; // invalid: the file is refused
    } cases[] = {
        {"timestamp", "2007-08-01T10:15:00.000", QDateTime(QDate(2007, 8, 1), QTime(10, 15))},
        {"timestamp", "1999-12-31T23:59:59.999", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999))},
        {"timestamp", "2008-02-29T00:00:00.001", QDateTime(QDate(2008, 2, 29), QTime(0, 0, 0, 1))},
        {"timestamp", "2007-02-29T00:00:00.000", QVariant()},
        {"timestamp", "2007-13-01T00:00:00.000", QVariant()},
        {"timestamp", "2007-08-01T24:00:00.000", QVariant()},
        {"timestamp", "2007-08-01T10:60:00.000", QVariant()},
        {"timestamp", "2007-08-01 10:15:00.000", QVariant()},
        {"timestamp", "2007-08-01T1a:15:00.000", QVariant()},
        {"timestamp", "2007-08-01T10:15:00", QVariant()},
        {"date", "2007-08-01", QDate(2007, 8, 1)},
        {"date", "1900-02-28", QDate(1900, 2, 28)},
        {"date", "1900-02-29", QVariant()},
        {"date", "2007-8-01", QVariant()},
        {"date", "2007/08/01", QVariant()},
        {"time", "23:59:58.123", QTime(23, 59, 58, 123)},
        {"time", "00:00:00.000", QTime(0, 0)},
        {"time", "23:61:00.000", QVariant()},
        {"time", "2:15:00.0000", QVariant()},
    };
    // Each case becomes a one-column, one-row extract of its type read from memory.
    for (const auto& c : cases) {
        QByteArray data = QByteArray("<extract format=\"1\" table=\"T\"><columns><c name=\"A\" type=\"") + c.type
                          + "\"/></columns><rows><r><v>" + c.text + "</v></r></rows></extract>";
        QBuffer b(&data);
        b.open(QIODevice::ReadOnly);
        // A default QVariant marks a case the reader must refuse.
        if (!c.expected.isValid()) {
            EXPECT_THROW(repl::readExtract(b, "T.XML"), repl::ReplError) << c.text;
            continue;
        }
        const repl::Extract ex = repl::readExtract(b, "T.XML");
        ASSERT_EQ(ex.rows.size(), 1u) << c.text;
        EXPECT_EQ(ex.rows[0][0], c.expected) << c.text;
        // The type is compared as well as the value, so a date must come back as a QDate, not as a
        // text or a QDateTime.
        EXPECT_EQ(ex.rows[0][0].metaType(), c.expected.metaType()) << c.text;
    }
}

TEST(Manifest, RoundTrip)
{
    // A manifest written with manifestXml and read with parseManifest keeps its kind, number,
    // dates and entries.
    repl::Manifest m;
    m.kind = "LTF";
    m.dbNumber = 2;
    m.from = QDate(2007, 7, 10);
    m.to = QDate(2007, 8, 1);
    m.made = QDateTime(QDate(2007, 8, 1), QTime(17, 5));
    m.seq = 1;
    // The entry's digest is 64 characters, the length of a SHA-256 digest written in hex; only its
    // rows and digest are checked back.
    m.entries.push_back({"OBREM.XML", 3, 120, QByteArray(64, 'a')});
    const repl::Manifest back = repl::parseManifest(repl::manifestXml(m));
    EXPECT_EQ(back.kind, "LTF");
    EXPECT_EQ(back.dbNumber, 2);
    // main is never set here and comes back false.
    EXPECT_FALSE(back.main);
    EXPECT_EQ(back.to, m.to);
    ASSERT_EQ(back.entries.size(), 1u);
    EXPECT_EQ(back.entries[0].rows, 3);
    EXPECT_EQ(back.entries[0].sha256, QByteArray(64, 'a'));
}

// The star and the upload's number travel from version 2 on; a manifest of
// version 1 has neither and still reads; one of version 2 without its
// number is refused.
TEST(Manifest, StarAndNumberTravelFromVersionTwo)
{
    repl::Manifest m;
    m.kind = "GTF";
    m.dbNumber = 1;
    m.main = true;
    m.from = QDate(2007, 7, 10);
    m.to = QDate(2007, 8, 1);
    m.made = QDateTime(QDate(2007, 8, 1), QTime(17, 5, 12, 345));
    m.region = "02";
    m.star = "8a6f2e1c-0b4d-4c55-9a57-1f0e2d3c4b5a";
    m.seq = 7;
    m.prevSeq = 6;
    m.prevFrom = QDate(2007, 7, 1);
    m.prevTo = QDate(2007, 7, 9);
    m.full = true;
    // The format is not set before this point, and the value read back shows the manifest is
    // written as version 2. byTime left unset reads back false, and once set it travels.
    repl::Manifest back = repl::parseManifest(repl::manifestXml(m));
    EXPECT_FALSE(back.byTime);
    m.byTime = true;
    back = repl::parseManifest(repl::manifestXml(m));
    EXPECT_TRUE(back.byTime);
    EXPECT_EQ(back.format, 2);
    EXPECT_EQ(back.region, "02");
    EXPECT_EQ(back.star, m.star);
    EXPECT_EQ(back.seq, 7);
    EXPECT_EQ(back.prevSeq, 6);
    EXPECT_EQ(back.prevFrom, m.prevFrom);
    EXPECT_EQ(back.prevTo, m.prevTo);
    EXPECT_TRUE(back.full);

    // Written as version 1, the manifest still reads, but seq, byTime, star and full come back at
    // their empty or zero values even though they were set.
    m.format = 1;
    back = repl::parseManifest(repl::manifestXml(m));
    EXPECT_EQ(back.format, 1);
    EXPECT_EQ(back.seq, 0);
    EXPECT_FALSE(back.byTime);
    EXPECT_TRUE(back.star.isEmpty());
    EXPECT_FALSE(back.full);

    // In version 2, a seq of 0 or of -1 is taken as missing and the manifest is refused. prevSeq
    // is set to 0 on each try.
    for (int seq : {0, -1}) {
        m.format = 2;
        m.seq = seq;
        m.prevSeq = 0;
        EXPECT_THROW(repl::parseManifest(repl::manifestXml(m)), repl::ReplError) << seq;
    }
    m.format = 3;
    // A version above 2 is refused.
    EXPECT_THROW(repl::parseManifest(repl::manifestXml(m)), repl::ReplError);
}

TEST(Archive, PacksAndUnpacksPlainFiles)
{
    // Two files of 100000 equal bytes are packed and unpacked into another folder. unpackZip
    // returns the entries' bare names in packing order.
    QTemporaryDir src, dst;
    QStringList files;
    for (const char* n : {"A.XML", "B.XML"}) {
        QFile f(src.path() + "/" + n);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(100000, n[0]));
        files << f.fileName();
    }
    const QString zip = src.path() + "/x.zip";
    repl::writeZip(zip, files);
    EXPECT_EQ(repl::unpackZip(zip, dst.path()), QStringList({"A.XML", "B.XML"}));
    QFile a(dst.path() + "/A.XML");
    a.open(QIODevice::ReadOnly);
    EXPECT_EQ(a.readAll(), QByteArray(100000, 'A'));
}

// A full disk while a transport file is unpacked is named as such, for a
// large entry and for one small enough to sit in a write buffer. The disk
// is the kernel's own full device: the entries' places lead to /dev/full.
TEST(Archive, FullDiskWhileUnpackingIsNamed)
{
    // The test needs a writable /dev/full, where every write fails with no space left.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        GTEST_SKIP() << "no /dev/full here";
    // Each round points a different entry's destination at /dev/full. A is 300000 bytes and B only
    // 100, so both a failure while writing and one held back in a write buffer are reached.
    for (const char* full : {"A.XML", "B.XML"}) {
        SCOPED_TRACE(full);
        QTemporaryDir src, dst;
        QStringList files;
        for (const auto& [n, size] : {std::pair{"A.XML", 300000}, std::pair{"B.XML", 100}}) {
            QFile f(src.path() + "/" + n);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(size, n[0]));
            files << f.fileName();
        }
        const QString zip = src.path() + "/x.zip";
        repl::writeZip(zip, files);
        // The link is made before unpacking, so unpackZip writes through it into /dev/full.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dst.path() + "/" + full));
        // unpackZip must throw ReplError, and its message must hold both the no-space text and the
        // name of the entry that failed. Returning normally is a failure.
        try {
            repl::unpackZip(zip, dst.path());
            ADD_FAILURE() << "unpacked";
        } catch (const repl::ReplError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Недостаточно места на диске"))
                        && e.message().contains(QString::fromLatin1(full)))
                << e.message().toStdString();
        }
    }
}

} // namespace
