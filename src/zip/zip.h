// ZIP archives read member by member and written from files or bytes.
#pragma once

#include "fb/error.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFileDevice;
struct archive;
struct archive_entry;

namespace zip {

// What the archive library reported; the message is its text, for the
// caller to put into its own words.
class Error : public geolira::Error {
public:
    using geolira::Error::Error;
};

// A member's data that could not be written out (the device's own words).
class WriteError : public Error {
public:
    using Error::Error;
};

// One member of an archive being read.
struct Member {
    QString name;       // as stored (UTF-8 when the archive says so)
    bool plainFile = false; // a regular file, neither a link nor a folder
};

// Reads an archive from its start. Throws zip::Error.
class Reader {
public:
    explicit Reader(const QString& path);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The next member; false after the last one.
    bool next(Member* member);
    // Up to size bytes of the current member's data; 0 at its end.
    qint64 read(char* buffer, qint64 size);
    // The rest of the current member's data.
    QByteArray readAll();
    // Writes the current member's data to out and flushes it; returns the
    // bytes written, or -1 as soon as the member proves longer than limit
    // (no more than limit bytes are read or written). A failed write throws
    // WriteError.
    qint64 copyTo(QFileDevice& out, qint64 limit);

private:
    archive* a_;
};

// Writes an archive; close() completes it. An archive not closed is
// incomplete (the caller removes the file). Throws zip::Error.
class Writer {
public:
    enum class Compression { Default, Deflate };
    explicit Writer(const QString& path, Compression compression = Compression::Default);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // A member of the given bytes, with permissions 0644 and the time given
    // in seconds since 1970.
    void add(const QString& name, const QByteArray& data, qint64 mtime);
    // A member read from a file, stamped with the file's modification time.
    // A file that cannot be read throws zip::Error naming it.
    void addFile(const QString& name, const QString& filePath);
    void close();

private:
    void header(const QString& name, qint64 size, qint64 mtime);
    void write(const char* data, qint64 size);
    archive* a_;
};

// A member name without folders, drive or special names: what an archive
// from outside may hold to be unpacked into one folder.
bool plainName(const QString& name);

} // namespace zip
