/*
 * Moves table data between databases as transport files. Each table is written as an XML extract
 * of typed columns and rows. The files are listed with their row counts, sizes and SHA-256 sums in
 * a manifest, and everything is packed into a ZIP archive. On receipt, the archive's headers are
 * checked first. Each member is then unpacked under a size limit taken from the manifest or from
 * the archive's size, and verifyAgainstManifest compares every unpacked file with its manifest
 * sums. Extracts are read whole, row by row through callbacks, or in fixed-size parts on a
 * background thread; malformed input is reported by throwing ReplError.
 */
#include "replication/transport.h"

#include "dbinit/schemaversion.h"

#include "zip/zip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>

namespace repl {

namespace {

// Pairs a column type with the name it carries in an extract's "type" attribute; kTypeNames is
// searched one way by typeName and the other way by typeFromName.
struct TypeName {
    fb::Type type;
    const char* name;
};

// Each listed type appears once, so both lookups are unambiguous. A type absent from this table,
// such as Unknown, is written as "varchar".
constexpr TypeName kTypeNames[] = {
    {fb::Type::SmallInt, "smallint"}, {fb::Type::Integer, "integer"}, {fb::Type::BigInt, "bigint"},
    {fb::Type::Float, "float"},       {fb::Type::Double, "double"},   {fb::Type::Decimal, "decimal"},
    {fb::Type::Char, "char"},         {fb::Type::Varchar, "varchar"}, {fb::Type::TextBlob, "text"},
    {fb::Type::Blob, "blob"},         {fb::Type::Date, "date"},       {fb::Type::Time, "time"},
    {fb::Type::Timestamp, "timestamp"}, {fb::Type::Boolean, "boolean"},
};

// The writer and the reader share these formats. quickDate and quickTime rely on exactly these
// layouts: 10 characters for a date, 12 for a time, and 23 for a timestamp with 'T' at index 10
// and the time from index 11.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");
const QString kStampFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// Characters that XML 1.0 text cannot carry as they are (or that a reader
// would normalise, as CR is): such texts travel in base64.
bool needsBase64(const QString& s)
{
    // The test runs per UTF-16 unit, so a surrogate half, even one of a valid pair, sends the
    // whole text to base64; every character outside the Basic Multilingual Plane therefore does
    // too. Tab and newline pass as they are.
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u == '\r' || (u < 0x20 && u != '\n' && u != '\t') || u == 0xFFFE || u == 0xFFFF
            || c.isSurrogate())
            return true;
    }
    return false;
}

// The text form is chosen by the column's declared type, not by the QVariant's own type. *base64
// tells the caller to write a "b" element instead of a "v" element, so the reader knows to decode
// it.
QString encodeValue(const QVariant& v, fb::Type type, bool* base64)
{
    *base64 = false;
    switch (type) {
    case fb::Type::SmallInt:
    case fb::Type::Integer:
    case fb::Type::BigInt:
        return QString::number(v.toLongLong());
    case fb::Type::Float:
    case fb::Type::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case fb::Type::Date:
        return v.toDate().toString(kDateFormat);
    case fb::Type::Time:
        return v.toTime().toString(kTimeFormat);
    case fb::Type::Timestamp:
        return v.toDateTime().toString(kStampFormat);
    case fb::Type::Boolean:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Blob bytes are always base64, whatever they contain.
    case fb::Type::Blob:
        *base64 = true;
        return QString::fromLatin1(v.toByteArray().toBase64());
    // Decimal, Char, Varchar, TextBlob and any unlisted type take this branch and travel as the
    // variant's string form. Only texts that needsBase64 flags are sent as base64 of their UTF-8
    // bytes; for example "a\rb" goes as base64.
    default: {
        const QString s = v.toString();
        if (needsBase64(s)) {
            *base64 = true;
            return QString::fromLatin1(s.toUtf8().toBase64());
        }
        return s;
    }
    }
}

// Digits at [pos, pos + n) of text as a number; -1 when any is not a digit.
int digitsAt(const QString& text, qsizetype pos, int n)
{
    // Nothing here checks bounds, so the caller must guarantee that pos + n is within the text;
    // for example digitsAt("x123", 1, 3) gives 123 and digitsAt("x1a3", 1, 3) gives -1.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = text.at(pos + i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The forms the writer produces ("yyyy-MM-dd", "HH:mm:ss.zzz") read
// directly: a general date parser costs more than everything else a load
// does with a row. Anything else is left to the general parser.
QDate quickDate(const QString& text, qsizetype pos)
{
    // The caller guarantees at least pos + 10 characters. An invalid result here only means the
    // caller falls back to QDate::fromString.
    if (text.at(pos + 4) != u'-' || text.at(pos + 7) != u'-')
        return {};
    const int y = digitsAt(text, pos, 4), m = digitsAt(text, pos + 5, 2), d = digitsAt(text, pos + 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return {};
    return QDate(y, m, d); // invalid for a day the calendar lacks
}

QTime quickTime(const QString& text, qsizetype pos)
{
    // Needs pos + 12 characters. QTime::isValid rejects out-of-range fields, so an hour of 25
    // yields an invalid time rather than a wrapped one.
    if (text.at(pos + 2) != u':' || text.at(pos + 5) != u':' || text.at(pos + 8) != u'.')
        return {};
    const int h = digitsAt(text, pos, 2), mi = digitsAt(text, pos + 3, 2), se = digitsAt(text, pos + 6, 2),
              ms = digitsAt(text, pos + 9, 3);
    if (h < 0 || mi < 0 || se < 0 || ms < 0 || !QTime::isValid(h, mi, se, ms))
        return {};
    return QTime(h, mi, se, ms);
}

// Inverse of encodeValue. *ok is set false when the text does not parse as the column type, and
// readExtractRows then refuses the file. SmallInt and Integer go through toInt, so a number beyond
// int range fails even for an Integer column.
QVariant decodeValue(const QString& text, fb::Type type, bool base64, bool* ok)
{
    *ok = true;
    switch (type) {
    case fb::Type::SmallInt:
    case fb::Type::Integer: {
        const int v = text.toInt(ok);
        return v;
    }
    case fb::Type::BigInt: {
        const qlonglong v = text.toLongLong(ok);
        return v;
    }
    case fb::Type::Float:
    case fb::Type::Double: {
        const double v = text.toDouble(ok);
        return v;
    }
    case fb::Type::Date: {
        // The fast path covers only the writer's exact layout. A 10-character text it rejects,
        // such as one naming a day the calendar lacks, still reaches fromString, which sets *ok
        // from its own result.
        if (text.size() == 10) {
            const QDate d = quickDate(text, 0);
            if (d.isValid())
                return d;
        }
        const QDate d = QDate::fromString(text, kDateFormat);
        *ok = d.isValid();
        return d;
    }
    case fb::Type::Time: {
        if (text.size() == 12) {
            const QTime t = quickTime(text, 0);
            if (t.isValid())
                return t;
        }
        const QTime t = QTime::fromString(text, kTimeFormat);
        *ok = t.isValid();
        return t;
    }
    case fb::Type::Timestamp: {
        // QDateTime(d, t) can be invalid even with a valid date and time, for example a local time
        // skipped by a clock change; the general parser then decides.
        if (text.size() == 23 && text.at(10) == u'T') {
            const QDate d = quickDate(text, 0);
            const QTime t = quickTime(text, 11);
            if (d.isValid() && t.isValid()) {
                const QDateTime dt(d, t);
                if (dt.isValid())
                    return dt;
            }
        }
        const QDateTime t = QDateTime::fromString(text, kStampFormat);
        *ok = t.isValid();
        return t;
    }
    case fb::Type::Boolean:
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
        *ok = false;
        return {};
    // *ok stays true here: QByteArray::fromBase64 in its default mode skips characters outside the
    // alphabet instead of failing.
    case fb::Type::Blob:
        return QByteArray::fromBase64(text.toLatin1());
    default:
        // The base64 flag matters only for text types. For numeric, date and boolean columns, the
        // element's text is parsed directly whether it came as "b" or "v".
        if (base64)
            return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
        return text;
    }
}

// Throws ReplError naming the extract file and what is wrong with it. [[noreturn]] lets callers
// use it as the end of a branch without returning a value.
[[noreturn]] void bad(const QString& fileName, const QString& what)
{
    throw ReplError(QStringLiteral("Файл %1 транспортного файла повреждён: %2").arg(fileName, what));
}

} // namespace

// Because of the fallback, a column of an unlisted type is written as varchar and is read back as
// varchar.
QString typeName(fb::Type type)
{
    for (const auto& t : kTypeNames)
        if (t.type == type)
            return QString::fromLatin1(t.name);
    return QStringLiteral("varchar");
}

// The match is exact and case-sensitive; on failure *ok is false and Unknown is returned.
fb::Type typeFromName(const QString& name, bool* ok)
{
    for (const auto& t : kTypeNames)
        if (name == QLatin1String(t.name)) {
            *ok = true;
            return t.type;
        }
    *ok = false;
    return fb::Type::Unknown;
}

bool isIntegerType(fb::Type type)
{
    return type == fb::Type::SmallInt || type == fb::Type::Integer || type == fb::Type::BigInt;
}

// The comparison ignores case, and readExtractRows uses this to refuse duplicates. Two columns
// whose names differ only in case therefore count as the same column.
int Extract::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// --- writer

ExtractWriter::ExtractWriter(QIODevice& device, const QString& table, std::vector<ExtractColumn> columns)
    : device_(device), xml_(std::make_unique<QXmlStreamWriter>(&device)), columns_(std::move(columns))
{
    // Writes the header and the column list, then leaves the extract and rows elements open.
    // addRow calls and then finish must follow in that order. The newline characters put each
    // column and each row on its own line.
    xml_->writeStartDocument();
    xml_->writeCharacters(QStringLiteral("\n"));
    xml_->writeStartElement(QStringLiteral("extract"));
    xml_->writeAttribute(QStringLiteral("format"), QString::number(kExtractFormat));
    xml_->writeAttribute(QStringLiteral("table"), table);
    xml_->writeCharacters(QStringLiteral("\n"));
    xml_->writeStartElement(QStringLiteral("columns"));
    for (const auto& c : columns_) {
        xml_->writeCharacters(QStringLiteral("\n"));
        xml_->writeEmptyElement(QStringLiteral("c"));
        xml_->writeAttribute(QStringLiteral("name"), c.name);
        xml_->writeAttribute(QStringLiteral("type"), typeName(c.type));
        // Length is written only for Char and Varchar with a positive length. Scale is always
        // written for Decimal, even when it is zero.
        if (c.length > 0 && (c.type == fb::Type::Char || c.type == fb::Type::Varchar))
            xml_->writeAttribute(QStringLiteral("length"), QString::number(c.length));
        if (c.type == fb::Type::Decimal)
            xml_->writeAttribute(QStringLiteral("scale"), QString::number(c.scale));
    }
    xml_->writeCharacters(QStringLiteral("\n"));
    xml_->writeEndElement();
    xml_->writeCharacters(QStringLiteral("\n"));
    xml_->writeStartElement(QStringLiteral("rows"));
}

ExtractWriter::~ExtractWriter() = default;

// Writes one value element per declared column, in column order: "n" for null, "b" for base64
// text, "v" for plain text. Positions past the end of values are written as null, and values
// beyond the column count are ignored.
void ExtractWriter::addRow(const std::vector<QVariant>& values)
{
    xml_->writeCharacters(QStringLiteral("\n"));
    xml_->writeStartElement(QStringLiteral("r"));
    for (size_t i = 0; i < columns_.size(); ++i) {
        const QVariant& v = i < values.size() ? values[i] : QVariant();
        if (!v.isValid() || v.isNull()) {
            xml_->writeEmptyElement(QStringLiteral("n"));
            continue;
        }
        bool base64 = false;
        const QString text = encodeValue(v, columns_[i].type, &base64);
        xml_->writeStartElement(base64 ? QStringLiteral("b") : QStringLiteral("v"));
        xml_->writeCharacters(text);
        xml_->writeEndElement();
    }
    xml_->writeEndElement();
    ++rows_;
}

// Closes the rows and extract elements opened by the constructor. QXmlStreamWriter::hasError
// reports a failed write to the device, so the message takes the device's error text.
void ExtractWriter::finish()
{
    xml_->writeCharacters(QStringLiteral("\n"));
    xml_->writeEndElement(); // rows
    xml_->writeCharacters(QStringLiteral("\n"));
    xml_->writeEndElement(); // extract
    xml_->writeEndDocument();
    if (xml_->hasError())
        throw ReplError(QStringLiteral("Ошибка записи файла выгрузки: %1").arg(device_.errorString()));
}

// --- reader

void readExtractRows(QIODevice& device, const QString& fileName, const std::function<void(const Extract&)>& onColumns,
                     const std::function<void(std::vector<QVariant>&&)>& onRow)
{
    // Parses in one streaming pass. onColumns is called once with the header, with its rows left
    // empty, before the first row; onRow is then called for each row in file order. onColumns may
    // be empty, but onRow is called without a check. Any deviation from the writer's layout throws
    // through bad.
    QXmlStreamReader xml(&device);
    Extract ex;
    qint64 rowCount = 0;
    // A document type could declare entities that the values would silently
    // lose or expand; an extract never has one.
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement)
        if (xml.tokenType() == QXmlStreamReader::DTD || xml.tokenType() == QXmlStreamReader::EntityReference)
            bad(fileName, QStringLiteral("объявление типа документа (DTD) не допускается"));
    // The first start element must be extract; an empty or non-XML input also ends up here.
    if (xml.tokenType() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("extract"))
        bad(fileName, QStringLiteral("нет элемента extract"));
    // A missing or non-numeric format attribute reads as 0.
    if (xml.attributes().value(QLatin1String("format")).toInt() != kExtractFormat)
        bad(fileName, QStringLiteral("неизвестная версия формата"));
    ex.table = xml.attributes().value(QLatin1String("table")).toString();
    bool haveColumns = false;
    bool haveRows = false;
    while (xml.readNextStartElement()) {
        // The columns element must come before rows, and each must appear once. A second columns
        // element, rows before columns, or any other element falls to the final else and is
        // refused.
        if (xml.name() == QLatin1String("columns") && !haveColumns) {
            haveColumns = true;
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("c"))
                    bad(fileName, QStringLiteral("неизвестный элемент в описании столбцов"));
                ExtractColumn c;
                const auto attrs = xml.attributes();
                c.name = attrs.value(QLatin1String("name")).toString();
                bool ok = false;
                c.type = typeFromName(attrs.value(QLatin1String("type")).toString(), &ok);
                if (c.name.isEmpty() || !ok)
                    bad(fileName, QStringLiteral("столбец без имени или с неизвестным типом"));
                if (ex.columnIndex(c.name) >= 0)
                    bad(fileName, QStringLiteral("столбец %1 описан дважды").arg(c.name));
                c.length = attrs.value(QLatin1String("length")).toInt();
                c.scale = attrs.value(QLatin1String("scale")).toInt();
                ex.columns.push_back(c);
                // Consumes the rest of the c element so that the next readNextStartElement moves
                // to its next sibling.
                xml.skipCurrentElement();
            }
        } else if (xml.name() == QLatin1String("rows") && haveColumns && !haveRows) {
            haveRows = true;
            if (onColumns)
                onColumns(ex);
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("r"))
                    bad(fileName, QStringLiteral("неизвестный элемент среди строк"));
                std::vector<QVariant> row;
                row.reserve(ex.columns.size());
                // A value's column is its position in the row, so values must appear in column
                // order and nulls must be present as "n" elements.
                while (xml.readNextStartElement()) {
                    // This check comes before indexing ex.columns, so an extra value is refused
                    // without reading past the column list.
                    if (row.size() >= ex.columns.size())
                        bad(fileName, QStringLiteral("в строке %1 лишние значения").arg(rowCount + 1));
                    const auto& col = ex.columns[row.size()];
                    if (xml.name() == QLatin1String("n")) {
                        row.emplace_back();
                        xml.skipCurrentElement();
                        continue;
                    }
                    const bool base64 = xml.name() == QLatin1String("b");
                    if (!base64 && xml.name() != QLatin1String("v"))
                        bad(fileName, QStringLiteral("неизвестный элемент значения"));
                    // ErrorOnUnexpectedElement makes a nested element inside v or b an XML error,
                    // which the next check turns into a refusal.
                    const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                    if (xml.hasError())
                        bad(fileName, xml.errorString());
                    bool ok = true;
                    row.push_back(decodeValue(text, col.type, base64, &ok));
                    // The message quotes at most the first 40 characters of the value.
                    if (!ok)
                        bad(fileName, QStringLiteral("значение \"%1\" столбца %2 не соответствует типу")
                                          .arg(text.left(40), col.name));
                }
                // A row with fewer values than columns is refused. Row numbers in messages count
                // from 1.
                if (row.size() != ex.columns.size())
                    bad(fileName, QStringLiteral("в строке %1 не хватает значений").arg(rowCount + 1));
                ++rowCount;
                onRow(std::move(row));
            }
        } else {
            bad(fileName, QStringLiteral("неожиданный элемент %1").arg(xml.name().toString()));
        }
    }
    // readNextStartElement also returns false on broken or cut-off XML, so only hasError tells
    // that case apart from a normal end.
    if (xml.hasError())
        bad(fileName, xml.errorString());
    // An extract with columns but no rows element is refused; one with an empty rows element is
    // accepted.
    if (!haveColumns || !haveRows)
        bad(fileName, QStringLiteral("нет описания столбцов или строк"));
}

Extract readExtract(QIODevice& device, const QString& fileName)
{
    // Collects every row in memory; readExtractRows or ExtractPartReader avoid that for large
    // extracts.
    Extract ex;
    readExtractRows(
        device, fileName,
        [&ex](const Extract& header) {
            ex.table = header.table;
            ex.columns = header.columns;
        },
        [&ex](std::vector<QVariant>&& row) { ex.rows.push_back(std::move(row)); });
    return ex;
}

Extract readExtractFile(const QString& path)
{
    QFile f(path);
    const QString name = QFileInfo(path).fileName();
    // Messages name the file by its base name, and a file that cannot be opened is reported as
    // absent from the transport file.
    if (!f.open(QIODevice::ReadOnly))
        throw ReplError(QStringLiteral("В транспортном файле нет файла %1").arg(name));
    return readExtract(f, name);
}

void readExtractFileRows(const QString& path, const std::function<void(const Extract&)>& onColumns,
                         const std::function<void(std::vector<QVariant>&&)>& onRow)
{
    QFile f(path);
    const QString name = QFileInfo(path).fileName();
    if (!f.open(QIODevice::ReadOnly))
        throw ReplError(QStringLiteral("В транспортном файле нет файла %1").arg(name));
    readExtractRows(f, name, onColumns, onRow);
}

// State shared by the reader thread and the consumer, all guarded by m. The one condition variable
// serves both directions: the thread waits for room in parts, and next waits for a part or for
// finished.
struct ExtractPartReader::Shared {
    std::mutex m;
    std::condition_variable cv;
    std::deque<Extract> parts;
    bool finished = false; // the last part is queued, or reading failed
    bool stop = false;     // the reader is no longer wanted
    std::exception_ptr error;
};

namespace {
// Thrown inside the reader thread to unwind out of readExtractFileRows once the destructor has set
// stop; the thread catches it and ends quietly.
struct Stopped {};
} // namespace

ExtractPartReader::ExtractPartReader(const QString& path, size_t partRows)
    : shared_(std::make_shared<Shared>())
{
    // The thread starts at once and owns a copy of the shared_ptr, so Shared outlives whichever
    // side finishes first.
    thread_ = std::thread([s = shared_, path, partRows] {
        Extract part;
        // Waits for room (two parts queued at most) and queues the part.
        auto hand = [&](bool last) {
            std::unique_lock lock(s->m);
            // At most two parts wait in the queue, so memory holds about three parts: two queued
            // and one being filled.
            s->cv.wait(lock, [&] { return s->stop || s->parts.size() < 2; });
            if (s->stop)
                throw Stopped{};
            // The fresh part keeps the table name and columns, so every part handed out carries
            // the header.
            Extract next{part.table, part.columns, {}};
            s->parts.push_back(std::move(part));
            part = std::move(next);
            if (last)
                s->finished = true;
            s->cv.notify_all();
        };
        try {
            readExtractFileRows(
                path,
                [&part, partRows](const Extract& header) {
                    part.table = header.table;
                    part.columns = header.columns;
                    part.rows.reserve(partRows);
                },
                [&](std::vector<QVariant>&& row) {
                    part.rows.push_back(std::move(row));
                    if (part.rows.size() >= partRows) {
                        hand(false);
                        // The moved-in fresh part has an empty rows vector, so its capacity is
                        // reserved again.
                        part.rows.reserve(partRows);
                    }
                });
            // The last part may have no rows, when there are no rows at all or the count is an
            // exact multiple of partRows.
            hand(true);
        } catch (const Stopped&) {
        } catch (...) {
            // Any failure, including ReplError from parsing, is stored for next to rethrow, and
            // finished is set so that next stops waiting.
            std::lock_guard lock(s->m);
            s->error = std::current_exception();
            s->finished = true;
            s->cv.notify_all();
        }
    });
}

// Setting stop wakes a thread waiting in hand, which then throws Stopped. A thread that is still
// parsing notices stop only at its next hand, so join can wait for up to one more part to be read.
ExtractPartReader::~ExtractPartReader()
{
    {
        std::lock_guard lock(shared_->m);
        shared_->stop = true;
        shared_->cv.notify_all();
    }
    thread_.join();
}

// Parts already queued are returned before a stored error is rethrown. The error stays stored, so
// every later call rethrows it again; a normal end returns false.
bool ExtractPartReader::next(Extract& part)
{
    std::unique_lock lock(shared_->m);
    shared_->cv.wait(lock, [&] { return !shared_->parts.empty() || shared_->finished; });
    if (!shared_->parts.empty()) {
        part = std::move(shared_->parts.front());
        shared_->parts.pop_front();
        // Wakes the reader thread if it was waiting for room.
        shared_->cv.notify_all();
        return true;
    }
    if (shared_->error)
        std::rethrow_exception(shared_->error);
    return false;
}

void writeExtractFile(const QString& path, const Extract& extract)
{
    QFile f(path);
    // The file is truncated. It is closed by QFile's destructor after the flush check.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(path, f.errorString()));
    ExtractWriter w(f, extract.table, extract.columns);
    for (const auto& r : extract.rows)
        w.addRow(r);
    w.finish();
    if (!f.flush())
        throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(path, f.errorString()));
}

// --- manifest

const ManifestEntry* Manifest::find(const QString& name) const
{
    // An exact, case-sensitive linear search; parseManifest uses it to refuse a second entry with
    // the same name.
    for (const auto& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// The attributes written depend on the manifest's format version. Versions 2 and above add region,
// star, seq and prev-seq, and also the previous period when prevSeq > 0. The order attribute is
// written only when byTime is set, and schema only when it is above 1; parseManifest leaves schema
// at the Manifest's default when the attribute is absent.
QByteArray manifestXml(const Manifest& m)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("manifest"));
    xml.writeAttribute(QStringLiteral("format"), QString::number(m.format));
    xml.writeAttribute(QStringLiteral("kind"), m.kind);
    xml.writeAttribute(QStringLiteral("db"), QString::number(m.dbNumber));
    xml.writeAttribute(QStringLiteral("role"), m.main ? QStringLiteral("main") : QStringLiteral("district"));
    xml.writeAttribute(QStringLiteral("from"), m.from.toString(kDateFormat));
    xml.writeAttribute(QStringLiteral("to"), m.to.toString(kDateFormat));
    if (m.made.isValid())
        xml.writeAttribute(QStringLiteral("made"), m.made.toString(kStampFormat));
    if (m.format >= 2) {
        xml.writeAttribute(QStringLiteral("region"), m.region);
        xml.writeAttribute(QStringLiteral("star"), m.star);
        xml.writeAttribute(QStringLiteral("seq"), QString::number(m.seq));
        xml.writeAttribute(QStringLiteral("prev-seq"), QString::number(m.prevSeq));
        if (m.prevSeq > 0) {
            xml.writeAttribute(QStringLiteral("prev-from"), m.prevFrom.toString(kDateFormat));
            xml.writeAttribute(QStringLiteral("prev-to"), m.prevTo.toString(kDateFormat));
        }
        xml.writeAttribute(QStringLiteral("full"), m.full ? QStringLiteral("1") : QStringLiteral("0"));
        if (m.byTime)
            xml.writeAttribute(QStringLiteral("order"), QStringLiteral("upd"));
    }
    if (m.schema > 1)
        xml.writeAttribute(QStringLiteral("schema"), QString::number(m.schema));
    for (const auto& e : m.entries) {
        xml.writeEmptyElement(QStringLiteral("file"));
        xml.writeAttribute(QStringLiteral("name"), e.name);
        xml.writeAttribute(QStringLiteral("rows"), QString::number(e.rows));
        xml.writeAttribute(QStringLiteral("size"), QString::number(e.size));
        // The sum is written as hexadecimal text; parseManifest requires it to be 64 characters
        // long.
        xml.writeAttribute(QStringLiteral("sha256"), QString::fromLatin1(e.sha256));
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

void requireKnownSchema(const Manifest& m, const QString& fileName)
{
    // An older or equal schema passes. Only a file made from a newer schema than this program's is
    // refused, before anything is loaded.
    if (m.schema <= dbinit::kSchemaVersion)
        return;
    throw ReplError(QStringLiteral("Транспортный файл %1 выгружен из базы данных более новой версии (версия схемы %2), "
                                   "а эта программа работает с версией схемы %3. Сначала установите новую программу и "
                                   "обновите эту базу данных (geolira-admin upgrade), затем загрузите файл снова. "
                                   "База данных не изменена.")
                        .arg(fileName)
                        .arg(m.schema)
                        .arg(dbinit::kSchemaVersion));
}

// The format range is checked first, with its own message, so a file from an unknown format
// version is not reported as damaged. The from and to dates are taken as they parse, and an
// invalid date is not refused here.
Manifest parseManifest(const QByteArray& data)
{
    const QString fileName = kManifestName;
    QXmlStreamReader xml(data);
    Manifest m;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("manifest"))
        bad(fileName, QStringLiteral("нет элемента manifest"));
    const auto a = xml.attributes();
    bool ok = false;
    m.format = a.value(QLatin1String("format")).toInt(&ok);
    if (!ok)
        bad(fileName, QStringLiteral("не указана версия формата"));
    if (m.format < kOldestFormat || m.format > kFormatVersion)
        throw ReplError(QStringLiteral("Транспортный файл записан в неизвестной версии формата %1 "
                                       "(поддерживаются версии %2–%3)")
                            .arg(m.format)
                            .arg(kOldestFormat)
                            .arg(kFormatVersion));
    m.kind = a.value(QLatin1String("kind")).toString();
    m.dbNumber = a.value(QLatin1String("db")).toInt(&ok);
    if (!ok || (m.kind != QLatin1String("GTF") && m.kind != QLatin1String("LTF")))
        bad(fileName, QStringLiteral("не указан вид файла или номер базы"));
    // Any role other than "main" leaves main false.
    m.main = a.value(QLatin1String("role")) == QLatin1String("main");
    m.from = QDate::fromString(a.value(QLatin1String("from")).toString(), kDateFormat);
    m.to = QDate::fromString(a.value(QLatin1String("to")).toString(), kDateFormat);
    if (a.hasAttribute(QLatin1String("made"))) {
        m.made = QDateTime::fromString(a.value(QLatin1String("made")).toString(), kStampFormat);
        if (!m.made.isValid())
            bad(fileName, QStringLiteral("неверное время выгрузки"));
    }
    if (m.format >= 2) {
        m.region = a.value(QLatin1String("region")).toString();
        m.star = a.value(QLatin1String("star")).toString();
        m.byTime = a.value(QLatin1String("order")) == QLatin1String("upd");
        bool okSeq = false, okPrev = false;
        m.seq = a.value(QLatin1String("seq")).toInt(&okSeq);
        m.prevSeq = a.value(QLatin1String("prev-seq")).toInt(&okPrev);
        // For format 2 and above, seq must be positive, prev-seq must lie in [0, seq) and made
        // must be present; for example seq 5 with prev-seq 4 passes, while prev-seq 5 is refused.
        if (!okSeq || !okPrev || m.seq <= 0 || m.prevSeq < 0 || m.prevSeq >= m.seq || !m.made.isValid())
            bad(fileName, QStringLiteral("не указан номер выгрузки или время выгрузки"));
        if (m.prevSeq > 0) {
            m.prevFrom = QDate::fromString(a.value(QLatin1String("prev-from")).toString(), kDateFormat);
            m.prevTo = QDate::fromString(a.value(QLatin1String("prev-to")).toString(), kDateFormat);
        }
        m.full = a.value(QLatin1String("full")) == QLatin1String("1");
    }
    if (a.hasAttribute(QLatin1String("schema"))) {
        m.schema = a.value(QLatin1String("schema")).toInt(&ok);
        if (!ok || m.schema < 1)
            bad(fileName, QStringLiteral("неверная версия схемы"));
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("file"))
            bad(fileName, QStringLiteral("неизвестный элемент %1").arg(xml.name().toString()));
        const auto fa = xml.attributes();
        ManifestEntry e;
        e.name = fa.value(QLatin1String("name")).toString();
        bool okRows = false, okSize = false;
        e.rows = fa.value(QLatin1String("rows")).toLongLong(&okRows);
        e.size = fa.value(QLatin1String("size")).toLongLong(&okSize);
        e.sha256 = fa.value(QLatin1String("sha256")).toLatin1();
        // Only the length of the sum is checked here. The content is compared later with
        // describeFile's result by verifyAgainstManifest.
        if (e.name.isEmpty() || !okRows || !okSize || e.sha256.size() != 64 || m.find(e.name))
            bad(fileName, QStringLiteral("неверное описание файла %1").arg(e.name));
        m.entries.push_back(e);
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        bad(fileName, xml.errorString());
    return m;
}

// The file is hashed by streaming it through QCryptographicHash. rows is passed through as given,
// not counted from the file.
ManifestEntry describeFile(const QString& path, const QString& name, qint64 rows)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReplError(QStringLiteral("Невозможно прочитать файл %1: %2").arg(path, f.errorString()));
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        throw ReplError(QStringLiteral("Невозможно прочитать файл %1: %2").arg(path, f.errorString()));
    ManifestEntry e;
    e.name = name;
    e.rows = rows;
    e.size = f.size();
    // toHex gives lowercase hexadecimal, and verifyAgainstManifest compares it byte for byte with
    // the manifest's text.
    e.sha256 = h.result().toHex();
    return e;
}

// --- archive

void writeZip(const QString& archivePath, const QStringList& files)
{
    // Each file is stored under its base name, in the order of files. On any zip::Error the
    // partial archive is deleted before ReplError is thrown.
    try {
        zip::Writer w(archivePath);
        for (const QString& path : files)
            w.addFile(QFileInfo(path).fileName(), path);
        w.close();
    } catch (const zip::Error& e) {
        QFile::remove(archivePath);
        throw ReplError(QStringLiteral("Ошибка упаковки транспортного файла: %1").arg(e.message()));
    }
}

QString writeFailure(const QString& filePath, const QString& why)
{
    // The disk-full message is chosen when the error text is the system's ENOSPC text or less than
    // 1 MiB is free. When QStorageInfo is invalid, free is -1 and only the error text can choose
    // it. The free space is shown in KB, rounded down and never negative; for example 524288 bytes
    // free gives 512 KB.
    const QString folder = QFileInfo(filePath).absolutePath();
    const QStorageInfo info(folder);
    const qint64 free = info.isValid() ? info.bytesAvailable() : -1;
    if (why == qt_error_string(ENOSPC) || (free >= 0 && free < (1LL << 20)))
        return QStringLiteral("Недостаточно места на диске: не удалось записать файл %1 (каталог %2, диск %3, "
                              "свободно %4 КБ)")
            .arg(QFileInfo(filePath).fileName(), QDir::toNativeSeparators(folder),
                 QDir::toNativeSeparators(info.rootPath()))
            .arg(std::max<qint64>(free, 0) / 1024);
    return QStringLiteral("Невозможно записать файл %1: %2").arg(QDir::toNativeSeparators(filePath), why);
}

namespace {

quint32 le32(const char* p)
{
    // ZIP fields are little-endian. The uchar casts keep bytes of 0x80 and above from
    // sign-extending.
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 | quint32(uchar(p[3])) << 24;
}

quint16 le16(const char* p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

// The archive is whole: it ends with its central directory, and every local
// header says what the directory says of its entry (a file cut short, or a
// byte changed in a header, is refused before anything is unpacked). The
// data themselves are checked by their sums in the manifest.
void checkArchiveWhole(const QString& path)
{
    // Only the file name is filled in here, so %2 stays free for each refusal's reason.
    const QString broken = QStringLiteral("Транспортный файл %1 повреждён (обрезан или изменён): %2")
                               .arg(QFileInfo(path).fileName());
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReplError(QStringLiteral("Невозможно прочитать файл %1: %2").arg(path, f.errorString()));
    const qint64 size = f.size();
    // The end record is 22 bytes, and its comment can add up to 0xFFFF more, so the record must
    // lie in this tail.
    const qint64 tailSize = std::min<qint64>(size, 22 + 0xFFFF);
    f.seek(size - tailSize);
    const QByteArray tail = f.read(tailSize);
    qint64 eocd = -1;
    // Scanning backwards, a signature counts only if its comment length makes the record end
    // exactly at the end of the file. With no comment, the record must be the last 22 bytes. A
    // file shorter than 22 bytes never enters the loop and is refused.
    for (qint64 i = tail.size() - 22; i >= 0; --i)
        if (tail.at(i) == 'P' && tail.at(i + 1) == 'K' && tail.at(i + 2) == 5 && tail.at(i + 3) == 6
            && i + 22 + le16(tail.constData() + i + 20) == tail.size()) {
            eocd = i;
            break;
        }
    if (eocd < 0)
        throw ReplError(broken.arg(QStringLiteral("нет конца архива")));
    const char* e = tail.constData() + eocd;
    const quint16 count = le16(e + 10);
    const quint32 dirSize = le32(e + 12);
    const quint32 dirOffset = le32(e + 16);
    if (count == 0xFFFF || dirSize == 0xFFFFFFFFu || dirOffset == 0xFFFFFFFFu)
        return; // a ZIP64 archive: its own records describe it
    const qint64 eocdAt = size - tailSize + eocd;
    // The directory must end no later than the end record.
    if (qint64(dirOffset) + dirSize > eocdAt)
        throw ReplError(broken.arg(QStringLiteral("оглавление архива выходит за его пределы")));
    f.seek(dirOffset);
    const QByteArray dir = f.read(dirSize);
    qint64 at = 0;
    for (int n = 0; n < count; ++n) {
        if (at + 46 > dir.size() || le32(dir.constData() + at) != 0x02014b50u)
            throw ReplError(broken.arg(QStringLiteral("оглавление архива неполно")));
        const char* c = dir.constData() + at;
        const quint16 flags = le16(c + 8);
        const quint16 nameLen = le16(c + 28);
        // A central entry is 46 fixed bytes followed by its name, extra field and comment, whose
        // lengths are at offsets 28, 30 and 32; the local header's offset is at 42.
        const qint64 next = at + 46 + nameLen + le16(c + 30) + le16(c + 32);
        const quint32 local = le32(c + 42);
        // The local header plus its name must lie wholly before the central directory.
        if (next > dir.size() || qint64(local) + 30 + nameLen > dirOffset)
            throw ReplError(broken.arg(QStringLiteral("оглавление архива неполно")));
        const QByteArray name = dir.mid(at + 46, nameLen);
        f.seek(local);
        const QByteArray h = f.read(30 + nameLen);
        // signature; version needed, flags, method, time, date; sums and sizes
        // unless they follow the data; the name
        const bool same = h.size() == 30 + nameLen && le32(h.constData()) == 0x04034b50u
                          && h.mid(4, 10) == dir.mid(at + 6, 10)
                          && ((flags & 0x8) != 0 || h.mid(14, 12) == dir.mid(at + 16, 12))
                          && le16(h.constData() + 26) == nameLen && h.mid(30) == name;
        if (!same)
            throw ReplError(broken.arg(QStringLiteral("заголовок файла %1 не совпадает с оглавлением архива")
                                           .arg(QString::fromUtf8(name))));
        at = next;
    }
}

} // namespace

QStringList unpackZip(const QString& archivePath, const QString& folder,
                      const std::function<void(const Manifest&)>& onManifest)
{
    // The archive's headers are checked before any member is written to the folder.
    checkArchiveWhole(archivePath);
    // No entry is written beyond the size its manifest states (the manifest
    // comes first in every file this program writes); before the manifest,
    // or for an entry it does not name, beyond a bound drawn from the
    // archive's own size (extracts pack ten to thirty times; deflate cannot
    // pack more than about a thousand times). A zip bomb is cut off there.
    const qint64 archiveSize = QFileInfo(archivePath).size();
    // Until the manifest has been unpacked and parsed, stated is empty, so every member is limited
    // by bound alone.
    const qint64 bound = std::max<qint64>(kUnpackMinBound, archiveSize * kUnpackRatioBound);
    QHash<QString, qint64> stated;
    try {
        zip::Reader r(archivePath);
        QStringList names;
        QSet<QString> seen;
        zip::Member m;
        while (r.next(&m)) {
            const QString& name = m.name;
            if (!zip::plainName(name) || !m.plainFile)
                throw ReplError(QStringLiteral("Транспортный файл содержит недопустимый элемент \"%1\": "
                                               "допускаются только файлы без каталогов")
                                    .arg(name));
            // Names are compared in upper case, because two names differing only in case would be
            // a single file on a case-insensitive file system.
            if (seen.contains(name.toUpper()))
                throw ReplError(QStringLiteral("Транспортный файл содержит файл %1 дважды").arg(name));
            seen.insert(name.toUpper());
            QFile out(QDir(folder).filePath(name));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw ReplError(QStringLiteral("Невозможно записать файл %1: %2").arg(out.fileName(), out.errorString()));
            const bool known = stated.contains(name);
            // The manifest itself may not exceed kManifestLimit. A member the manifest names may
            // not exceed its stated size, and any other member may not exceed bound.
            const qint64 limit = name == kManifestName ? std::min(bound, kManifestLimit)
                                                       : std::min(bound, stated.value(name, bound));
            qint64 n = 0;
            try {
                // A negative count from copyTo is taken to mean that the member is larger than
                // limit.
                n = r.copyTo(out, limit);
            } catch (const zip::WriteError& e) {
                out.close();
                out.remove();
                // A write failure becomes writeFailure's message, so a full disk is reported as
                // such; the partial file is removed first.
                throw ReplError(writeFailure(out.fileName(), e.message()));
            }
            if (n < 0) {
                out.close();
                out.remove();
                throw ReplError(known ? QStringLiteral("Файл %1 в транспортном файле больше, чем указано в его "
                                                       "оглавлении (%2 байт): транспортный файл повреждён или изменён")
                                            .arg(name)
                                            .arg(limit)
                                      : QStringLiteral("Файл %1 в транспортном файле больше допустимого (%2 байт при "
                                                       "размере транспортного файла %3 байт): транспортный файл "
                                                       "повреждён или изменён")
                                            .arg(name)
                                            .arg(limit)
                                            .arg(archiveSize));
            }
            out.close();
            // The manifest is parsed as soon as it is written, so the members after it are limited
            // by their stated sizes. A parse failure is ignored here: stated stays empty and
            // onManifest is not called.
            if (name == kManifestName && out.open(QIODevice::ReadOnly)) {
                // A manifest that cannot be read is refused by the caller.
                std::optional<Manifest> manifest;
                try {
                    manifest = parseManifest(out.readAll());
                } catch (const ReplError&) {
                }
                out.close();
                if (manifest) {
                    for (const auto& e : manifest->entries) {
                        // A stated size above bound is refused before any later member is
                        // unpacked.
                        if (e.size > bound)
                            throw ReplError(QStringLiteral("Оглавление транспортного файла указывает для файла %1 "
                                                           "размер %2 байт — больше допустимого (%3 байт при размере "
                                                           "транспортного файла %4 байт): транспортный файл повреждён "
                                                           "или изменён")
                                                .arg(e.name)
                                                .arg(e.size)
                                                .arg(bound)
                                                .arg(archiveSize));
                        stated.insert(e.name, e.size);
                    }
                    if (onManifest)
                        onManifest(*manifest);
                }
            }
            // Names are collected in archive order, the manifest included.
            names << name;
        }
        return names;
    } catch (const zip::Error& e) {
        // Only zip::Error is converted here; a ReplError thrown above passes out unchanged.
        throw ReplError(QStringLiteral("Ошибка распаковки транспортного файла: %1").arg(e.message()));
    }
}

// Checks both directions. First, every unpacked name other than the manifest must be listed in it.
// Then every listed file must have been unpacked, and its size and SHA-256 are computed again and
// compared. Names are matched exactly here. Row counts are not compared, because describeFile is
// given the manifest's own count.
void verifyAgainstManifest(const Manifest& manifest, const QString& folder, const QStringList& names)
{
    for (const QString& n : names) {
        if (n == kManifestName)
            continue;
        if (!manifest.find(n))
            throw ReplError(QStringLiteral("Файл %1 не описан в оглавлении транспортного файла").arg(n));
    }
    for (const auto& e : manifest.entries) {
        if (!names.contains(e.name))
            throw ReplError(QStringLiteral("Транспортный файл неполон: нет файла %1").arg(e.name));
        const ManifestEntry actual = describeFile(QDir(folder).filePath(e.name), e.name, e.rows);
        if (actual.size != e.size || actual.sha256 != e.sha256)
            throw ReplError(QStringLiteral("Транспортный файл повреждён или изменён: "
                                           "не совпадает контрольная сумма файла %1")
                                .arg(e.name));
    }
}

} // namespace repl
