// The transport file between offices: table extracts in a self-describing
// XML form, the manifest, and the ZIP archive that carries them.
// The format is described in docs/transport-format.md.
#pragma once

#include "fb/fb.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

class QIODevice;
class QXmlStreamWriter;

namespace repl {

// A failure of replication that the user must see (bad transport file, a
// folder that cannot be made, a row missing from its extract...).
class ReplError : public geolira::Error {
public:
    explicit ReplError(const QString& message) : geolira::Error(message) {}
};

// Version of the manifest written; files of kOldestFormat and later are still loaded, each
// under the rules of its version.
constexpr int kFormatVersion = 2;
constexpr int kOldestFormat = 1;
// Version of the extracts inside (unchanged since the first).
constexpr int kExtractFormat = 1;
inline const QString kManifestName = QStringLiteral("MANIFEST.XML");
inline const QString kDelRowsName = QStringLiteral("DEL_ROWS");
inline const QString kKeysName = QStringLiteral("REPL_KEYS_TRANSL");
inline const QString kExtractSuffix = QStringLiteral(".XML");

// Column types of an extract. Names as written in the file.
QString typeName(fb::Type type);
fb::Type typeFromName(const QString& name, bool* ok);
bool isIntegerType(fb::Type type); // smallint, integer, bigint

struct ExtractColumn {
    QString name;
    fb::Type type = fb::Type::Varchar;
    int length = 0;
    int scale = 0;
};

// One extract held in memory: columns in their stored order, rows in their
// stored order, values typed (int/qlonglong, double, QString, QDate, QTime,
// QDateTime, bool, QByteArray), null as an invalid QVariant.
struct Extract {
    QString table;
    std::vector<ExtractColumn> columns;
    std::vector<std::vector<QVariant>> rows;

    int columnIndex(const QString& name) const; // case-insensitive; -1 when absent
};

// Streams one extract into a device.
class ExtractWriter {
public:
    ExtractWriter(QIODevice& device, const QString& table, std::vector<ExtractColumn> columns);
    ~ExtractWriter();
    void addRow(const std::vector<QVariant>& values);
    // Closes the document; throws ReplError when the device failed.
    void finish();
    qint64 rowCount() const { return rows_; }

private:
    QIODevice& device_;
    std::unique_ptr<QXmlStreamWriter> xml_;
    std::vector<ExtractColumn> columns_;
    qint64 rows_ = 0;
};

// Reads a whole extract. Throws ReplError naming the file on any fault (a
// document type declaration included).
Extract readExtract(QIODevice& device, const QString& fileName);
Extract readExtractFile(const QString& path);
// Reads an extract row by row without keeping the rows: onColumns gets the
// table and columns (no rows) before the first row, onRow every row.
void readExtractRows(QIODevice& device, const QString& fileName, const std::function<void(const Extract&)>& onColumns,
                     const std::function<void(std::vector<QVariant>&&)>& onRow);
void readExtractFileRows(const QString& path, const std::function<void(const Extract&)>& onColumns,
                         const std::function<void(std::vector<QVariant>&&)>& onRow);

// Reads an extract file on a thread of its own, in parts of at most partRows
// rows and never more than two parts ahead of the one taking them, so that
// the file is read while the previous part is applied and memory stays
// bounded. Each part carries the table and columns; the last one (possibly
// without rows) ends the file. A fault of the file is thrown by next() after
// the parts read before it. Leaving early stops the thread.
class ExtractPartReader {
public:
    ExtractPartReader(const QString& path, size_t partRows);
    ~ExtractPartReader();
    ExtractPartReader(const ExtractPartReader&) = delete;
    ExtractPartReader& operator=(const ExtractPartReader&) = delete;
    // The next part; false after the last one.
    bool next(Extract& part);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

// Writes a whole extract to a file. Throws ReplError.
void writeExtractFile(const QString& path, const Extract& extract);

// The manifest: what the archive holds and who sent it.
struct ManifestEntry {
    QString name;
    qint64 rows = 0;
    qint64 size = 0;
    QByteArray sha256; // hex
};

struct Manifest {
    int format = kFormatVersion;
    QString kind;        // "GTF" or "LTF"
    int dbNumber = 0;    // sending database
    bool main = false;   // sender is the main database
    QDate from;
    QDate to;
    QDateTime made;      // the instant the rows were read (absent in older files)
    // Since version 2: the star the file belongs to and the sender's numbering
    // of its uploads.
    QString region;      // region code of the sender (CAD_OBL 1)
    QString star;        // identity of the star's main database; empty when the sender has not learnt it
    int seq = 0;         // number of this upload among the sender's uploads
    int prevSeq = 0;     // number of the sender's upload before it, 0 for its first
    QDate prevFrom, prevTo; // that upload's period
    bool full = false;   // the period covers every change the sender ever made
    bool byTime = false; // table extracts in order of UPD (nulls first), DB_ID, ID: loaded in bounded parts
    // The schema version of the sending database (absent in files of
    // databases before the version was recorded: 1).
    int schema = 1;
    std::vector<ManifestEntry> entries;

    const ManifestEntry* find(const QString& name) const;
};

QByteArray manifestXml(const Manifest& manifest);
// Refuses a file written by a database of a newer schema than this
// program's: that database's rows may need columns and rules this one lacks.
// Throws ReplError naming both versions and the upgrade.
void requireKnownSchema(const Manifest& manifest, const QString& fileName);
Manifest parseManifest(const QByteArray& xml); // throws ReplError

// Size and SHA-256 (hex) of a file. Throws ReplError.
ManifestEntry describeFile(const QString& path, const QString& name, qint64 rows);

// Packs files (full paths) into a ZIP archive under their plain names.
// Throws ReplError; a partly written archive is removed.
void writeZip(const QString& archivePath, const QStringList& files);

// Bounds of an unpacked entry when its manifest states no size: the
// archive's size times the ratio, at least the minimum; a manifest itself
// at most kManifestLimit.
constexpr qint64 kUnpackRatioBound = 200;
constexpr qint64 kUnpackMinBound = 16LL << 20;
constexpr qint64 kManifestLimit = 1LL << 20;

// A failed write of a file in words for the user: a full disk is named as
// such (the folder, its disk and what is free), anything else with why.
QString writeFailure(const QString& filePath, const QString& why);

// Unpacks a ZIP archive into folder. Accepts regular files with plain names
// only (no folders, no "..", no links, no absolute paths); refuses anything
// else before writing it. An entry longer than its manifest states or than
// the bound above (a manifest stating more than the bound is refused as soon
// as it is read) is refused without writing the rest of it. onManifest, when
// given, sees the manifest (the first entry of every file this program
// writes) before anything else is unpacked, and may refuse the file by
// throwing. Returns the names written. Throws ReplError.
QStringList unpackZip(const QString& archivePath, const QString& folder,
                      const std::function<void(const Manifest&)>& onManifest = {});

// Checks the unpacked files of folder against the manifest: every entry
// present with its size and checksum, no file that the manifest does not name.
// Throws ReplError.
void verifyAgainstManifest(const Manifest& manifest, const QString& folder, const QStringList& names);

} // namespace repl
