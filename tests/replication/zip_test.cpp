// The ZIP utility under the transport files and the workbooks: what goes in
// comes back byte for byte under its name, links and folders are told apart
// from files, and the transport refuses them.
#include "replication/transport.h"
#include "zip/zip.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <functional>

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

// An entry that unpacks to more than its archive can honestly hold (a zip
// bomb: 300 MB of zeros in a few hundred KB) is cut off at the size the
// manifest states for it, or at a bound drawn from the archive's size when
// no manifest came before it; a manifest stating more than that bound is
// refused before the entry is unpacked at all. The file is refused and
// nothing near its real size is written.
TEST(Zip, EntryLargerThanStatedIsCutOffAndRefused)
{
    constexpr qint64 kBomb = 300LL << 20;
    struct Case {
        const char* what;
        bool manifestFirst;
        qint64 stated;      // size of SUBJECT.XML in the manifest
        qint64 mostWritten; // of SUBJECT.XML
    };
    for (const Case& c : {Case{"size stated by the manifest", true, 4096, 4096},
                          Case{"real size stated by the manifest", true, kBomb, 0},
                          Case{"no manifest before the entry", false, 4096, 64LL << 20}}) {
        SCOPED_TRACE(c.what);
        const QByteArray manifest =
            "<?xml version=\"1.0\"?>\n<manifest format=\"2\" kind=\"LTF\" db=\"2\" main=\"0\" from=\"01.01.2020\" "
            "to=\"02.01.2020\"><file name=\"SUBJECT.XML\" rows=\"1\" size=\"" + QByteArray::number(c.stated)
            + "\" sha256=\"" + QByteArray(64, '0') + "\"/></manifest>\n";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bomb.LTF"));
        archive* a = archive_write_new();
        archive_write_set_format_zip(a);
        archive_write_set_options(a, "zip:compression=deflate");
        ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
        auto member = [&](const char* name, qint64 size, const std::function<void()>& data) {
            archive_entry* e = archive_entry_new();
            archive_entry_set_pathname(e, name);
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_entry_set_size(e, size);
            archive_write_header(a, e);
            archive_entry_free(e);
            data();
        };
        auto writeManifest = [&] {
            member("MANIFEST.XML", manifest.size(), [&] { archive_write_data(a, manifest.constData(), size_t(manifest.size())); });
        };
        if (c.manifestFirst)
            writeManifest();
        member("SUBJECT.XML", kBomb, [&] {
            const QByteArray zeros(1 << 20, '\0');
            for (qint64 n = 0; n < kBomb; n += zeros.size())
                archive_write_data(a, zeros.constData(), size_t(zeros.size()));
        });
        if (!c.manifestFirst)
            writeManifest();
        archive_write_close(a);
        archive_write_free(a);
        ASSERT_LT(QFileInfo(path).size(), 1 << 20);

        QTemporaryDir out;
        try {
            repl::unpackZip(path, out.path());
            ADD_FAILURE() << "unpacked";
        } catch (const repl::ReplError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("SUBJECT.XML"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("больше"))) << e.message().toStdString();
        }
        const QFileInfo written(out.filePath(QStringLiteral("SUBJECT.XML")));
        EXPECT_LE(written.exists() ? written.size() : 0, c.mostWritten);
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
