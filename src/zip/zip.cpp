/*
 * Reads and writes ZIP archives with libarchive. A Reader opens a file for ZIP format only; next
 * moves to each member's header, and read, readAll or copyTo stream that member's data. A Writer
 * writes a header, then the data, for each member, and close completes the archive. Every library
 * failure is thrown as zip::Error carrying the library's message, and an output device failure as
 * WriteError.
 */
#include "zip/zip.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

using namespace Qt::StringLiterals;

namespace zip {

namespace {

QString errorText(archive* a)
{
    const char* s = archive_error_string(a);
    // The library may report a failure without a message, so a fixed text stands in.
    return s ? QString::fromLocal8Bit(s) : u"ошибка архива"_s;
}

// Frees the entry even when writing its header throws.
struct EntryHolder {
    archive_entry* e = archive_entry_new();
    ~EntryHolder() { archive_entry_free(e); }
};

} // namespace

Reader::Reader(const QString& path) : a_(archive_read_new())
{
    archive_read_support_format_zip(a_);
    // The file is read in 64 KiB blocks. A constructor that throws gets no destructor call, so the
    // handle is freed here before the throw.
    if (archive_read_open_filename(a_, QFile::encodeName(path).constData(), 1 << 16) != ARCHIVE_OK) {
        const QString why = errorText(a_);
        archive_read_free(a_);
        throw Error(why);
    }
}

Reader::~Reader() { archive_read_free(a_); }

bool Reader::next(Member* member)
{
    archive_entry* e = nullptr;
    const int rc = archive_read_next_header(a_, &e);
    if (rc == ARCHIVE_EOF)
        return false;
    if (rc != ARCHIVE_OK)
        throw Error(errorText(a_));
    const char* utf8 = archive_entry_pathname_utf8(e);
    // The UTF-8 name is preferred; without one, the raw name is decoded in the local 8-bit
    // encoding.
    member->name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(e));
    // Hard links and symbolic links are excluded even when their type reads as a regular file.
    member->plainFile = archive_entry_filetype(e) == AE_IFREG && !archive_entry_hardlink(e) && !archive_entry_symlink(e);
    return true;
}

qint64 Reader::read(char* buffer, qint64 size)
{
    const la_ssize_t n = archive_read_data(a_, buffer, size_t(size));
    if (n < 0)
        throw Error(errorText(a_));
    return n;
}

QByteArray Reader::readAll()
{
    QByteArray data;
    char buf[1 << 15];
    for (qint64 n; (n = read(buf, sizeof buf)) > 0;)
        data.append(buf, n);
    return data;
}

qint64 Reader::copyTo(QFileDevice& out, qint64 limit)
{
    char buf[1 << 16];
    qint64 total = 0;
    // Each read asks for at most one byte past the limit, so an oversized member is detected
    // without reading further. For example, with limit 10 and nothing copied yet, up to 11 bytes
    // are requested; if 11 arrive, total plus n is 11, above 10, so the result is -1.
    for (qint64 n; (n = read(buf, qMin<qint64>(sizeof buf, limit - total + 1))) > 0;) {
        if (total + n > limit)
            return -1;
        if (out.write(buf, n) != n)
            throw WriteError(out.errorString());
        total += n;
    }
    if (!out.flush())
        throw WriteError(out.errorString());
    return total;
}

Writer::Writer(const QString& path, Compression compression) : a_(archive_write_new())
{
    // The deflate option is set only when asked for. On any failure the handle is freed before the
    // throw, as in the Reader.
    if (archive_write_set_format_zip(a_) != ARCHIVE_OK
        || (compression == Compression::Deflate
            && archive_write_set_options(a_, "zip:compression=deflate") != ARCHIVE_OK)
        || archive_write_open_filename(a_, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        const QString why = errorText(a_);
        archive_write_free(a_);
        throw Error(why);
    }
}

Writer::~Writer() { archive_write_free(a_); }

void Writer::header(const QString& name, qint64 size, qint64 mtime)
{
    EntryHolder e;
    const QByteArray n = name.toUtf8();
    archive_entry_set_pathname_utf8(e.e, n.constData());
    archive_entry_set_filetype(e.e, AE_IFREG);
    // Every member is written as a regular file with permissions 0644.
    archive_entry_set_perm(e.e, 0644);
    archive_entry_set_size(e.e, size);
    archive_entry_set_mtime(e.e, time_t(mtime), 0);
    if (archive_write_header(a_, e.e) != ARCHIVE_OK)
        throw Error(errorText(a_));
}

void Writer::write(const char* data, qint64 size)
{
    // A write that stores fewer bytes than given counts as an error.
    if (archive_write_data(a_, data, size_t(size)) != size)
        throw Error(errorText(a_));
}

void Writer::add(const QString& name, const QByteArray& data, qint64 mtime)
{
    header(name, data.size(), mtime);
    write(data.constData(), data.size());
}

void Writer::addFile(const QString& name, const QString& filePath)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(u"%1: %2"_s.arg(filePath, f.errorString()));
    // The member's size comes from the file's size before its data is read.
    header(name, f.size(), QFileInfo(filePath).lastModified().toSecsSinceEpoch());
    QByteArray buf;
    // An empty read ends the loop at the end of the file and also on a read error; the check below
    // tells the two apart.
    while (!(buf = f.read(1 << 16)).isEmpty())
        write(buf.constData(), buf.size());
    if (f.error() != QFile::NoError)
        throw Error(u"%1: %2"_s.arg(filePath, f.errorString()));
}

void Writer::close()
{
    // Errors at close also throw, so an archive that could not be completed is not taken as
    // finished.
    if (archive_write_close(a_) != ARCHIVE_OK)
        throw Error(errorText(a_));
}

bool plainName(const QString& name)
{
    // For example, "a.txt" passes, while "../a.txt", "dir/a", "c:a", "." and a name holding a NUL
    // character fail.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"."_s && name != u".."_s
        && !name.contains(u':') && !name.contains(QChar(0));
}

} // namespace zip
