// The ZIP utility under the transport files and the workbooks: what goes in
// comes back byte for byte under its name, links and folders are told apart
// from files, and the transport refuses them.
#include "replication/transport.h"
#include "zip/zip.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

namespace {

TEST(Zip, MembersComeBackByteForByteUnderTheirNames)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("РАЙОН.XML"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(200000, 'x') + QByteArray("\0\1\2", 3)); // more than one read buffer
    }
    const QByteArray bytes("<a>Ж</a>");
    const QString path = dir.filePath(QStringLiteral("t.zip"));
    {
        zip::Writer w(path, zip::Writer::Compression::Deflate);
        w.add(QStringLiteral("xl/Лист.xml"), bytes, 315532800);
        w.add(QStringLiteral("empty"), QByteArray(), 315532800);
        w.addFile(QStringLiteral("РАЙОН.XML"), source);
        w.close();
    }
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::vector<std::pair<QString, QByteArray>> expected = {
        {QStringLiteral("xl/Лист.xml"), bytes}, {QStringLiteral("empty"), QByteArray()}, {QStringLiteral("РАЙОН.XML"), f.readAll()}};

    zip::Reader r(path);
    zip::Member m;
    for (const auto& [name, data] : expected) {
        ASSERT_TRUE(r.next(&m));
        EXPECT_EQ(m.name, name);
        EXPECT_TRUE(m.plainFile);
        EXPECT_EQ(r.readAll(), data);
    }
    EXPECT_FALSE(r.next(&m));
}

TEST(Zip, LinksAndFoldersAreNotPlainFilesAndTheTransportRefusesThem)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        unsigned type;
        const char* symlink;
    };
    for (const Case& c : {Case{"LINK.XML", AE_IFLNK, "/etc/passwd"}, Case{"FOLDER", AE_IFDIR, nullptr}}) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".zip"));
        archive* a = archive_write_new();
        archive_write_set_format_zip(a);
        ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, c.name);
        archive_entry_set_filetype(e, c.type);
        archive_entry_set_perm(e, 0755);
        if (c.symlink)
            archive_entry_set_symlink(e, c.symlink);
        archive_write_header(a, e);
        archive_entry_free(e);
        archive_write_close(a);
        archive_write_free(a);

        zip::Reader r(path);
        zip::Member m;
        ASSERT_TRUE(r.next(&m));
        EXPECT_FALSE(m.plainFile);

        QTemporaryDir out;
        try {
            repl::unpackZip(path, out.path());
            ADD_FAILURE() << "unpacked";
        } catch (const repl::ReplError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("недопустимый элемент"))) << e.message().toStdString();
        }
        EXPECT_TRUE(QDir(out.path()).isEmpty());
    }
}

TEST(Zip, UnwritablePathAndMissingArchiveAreRefused)
{
    QTemporaryDir dir;
    EXPECT_THROW(zip::Writer(dir.filePath(QStringLiteral("no/such/folder/t.zip"))), zip::Error);
    EXPECT_THROW(zip::Reader(dir.filePath(QStringLiteral("missing.zip"))), zip::Error);
    zip::Writer w(dir.filePath(QStringLiteral("t.zip")));
    EXPECT_THROW(w.addFile(QStringLiteral("A.XML"), dir.filePath(QStringLiteral("missing.xml"))), zip::Error);
}

} // namespace
