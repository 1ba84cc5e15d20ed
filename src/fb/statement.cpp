// A prepared statement: preparing, running, fetching and reading values.
#include "fb/statement_p.h"

#include <cmath>

using namespace Firebird;

namespace fb {
namespace detail {

// Any of the three integer codes with a negative scale is Decimal: SQL_LONG with scale -2 gives
// Decimal. Blob subtype 1 is TextBlob. Codes not listed give Unknown.
Type typeOf(unsigned sqlType, int scale, int subType)
{
    switch (sqlType) {
    case SQL_SHORT: return scale < 0 ? Type::Decimal : Type::SmallInt;
    case SQL_LONG: return scale < 0 ? Type::Decimal : Type::Integer;
    case SQL_INT64: return scale < 0 ? Type::Decimal : Type::BigInt;
    case SQL_FLOAT: return Type::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Type::Double;
    case SQL_TEXT: return Type::Char;
    case SQL_VARYING: return Type::Varchar;
    case SQL_TYPE_DATE: return Type::Date;
    case SQL_TYPE_TIME: return Type::Time;
    case SQL_TIMESTAMP: return Type::Timestamp;
    case SQL_BLOB: return subType == 1 ? Type::TextBlob : Type::Blob;
    case SQL_BOOLEAN: return Type::Boolean;
    default: return Type::Unknown;
    }
}

// Copies each field's layout into a Slot: the offset of its value and of its null indicator in the
// message buffer, its byte length, scale and subtype, plus its names. Null metadata yields an
// empty list. The status is checked after the count and after each field's calls, so any failure
// throws.
std::vector<Slot> describe(Status& st, IMessageMetadata* meta)
{
    std::vector<Slot> result;
    if (!meta)
        return result;
    const unsigned count = meta->getCount(&st);
    st.check();
    result.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        Slot& s = result[i];
        // The low bit of the type code marks a nullable field. Clearing it lets every later switch
        // compare against the plain SQL_* codes.
        s.sqlType = meta->getType(&st, i) & ~1u;
        s.offset = meta->getOffset(&st, i);
        s.nullOffset = meta->getNullOffset(&st, i);
        s.length = meta->getLength(&st, i);
        s.rawScale = meta->getScale(&st, i);
        s.subType = meta->getSubType(&st, i);
        s.col.name = fromCp1251(QByteArray(meta->getField(&st, i)));
        s.col.alias = fromCp1251(QByteArray(meta->getAlias(&st, i)));
        s.col.relation = fromCp1251(QByteArray(meta->getRelation(&st, i)));
        s.col.nullable = meta->isNullable(&st, i);
        st.check();
        s.col.type = typeOf(s.sqlType, s.rawScale, s.subType);
        // col.scale counts decimal digits: a raw scale of -2 becomes 2.
        s.col.scale = s.rawScale < 0 ? -s.rawScale : 0;
        s.col.length = (s.sqlType == SQL_VARYING || s.sqlType == SQL_TEXT) ? static_cast<int>(s.length) : static_cast<int>(s.length);
        // An empty alias is replaced by the field name, so lookups by alias also find such
        // columns.
        if (s.col.alias.isEmpty())
            s.col.alias = s.col.name;
    }
    return result;
}

} // namespace detail

using detail::pow10;
using detail::Status;
using detail::util;

// In the Firebird API a successful close() of a cursor or free() of a statement also releases the
// interface, so release() is called only when that call failed. Metadata is released directly.
Statement::Impl::~Impl()
{
    if (rs) {
        Status st;
        rs->close(st.get());
        if (st.get()->getState() & IStatus::STATE_ERRORS)
            rs->release();
    }
    if (inMeta)
        inMeta->release();
    if (outMeta)
        outMeta->release();
    if (stmt) {
        Status st;
        stmt->free(st.get());
        if (st.get()->getState() & IStatus::STATE_ERRORS)
            stmt->release();
    }
}

// Opens the blob whose id sits in the row buffer, inside this statement's transaction. It reads
// segments of up to 16384 bytes until getSegment reports no more data. Subtype 1 is decoded as
// CP1251 text; other blobs are returned as lowercase hex, so bytes 0x0A 0xFF give "0aff".
QString Statement::Impl::readBlobText(const Slot& s) const
{
    Status st;
    ISC_QUAD id = readAs<ISC_QUAD>(outBuf.data() + s.offset);
    IBlob* blob = att->impl()->att->openBlob(&st, tr->impl()->tra, &id, 0, nullptr);
    st.check();
    QByteArray bytes;
    char buf[16384];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(&st, sizeof buf, buf, &got);
        // The blob is released before check() throws, because the exception skips the close below.
        if (st.get()->getState() & IStatus::STATE_ERRORS) {
            blob->release();
            st.check();
        }
        // Each call's bytes are appended before the end test, including those of the call that
        // ends the loop.
        bytes.append(buf, got);
        if (r == IStatus::RESULT_NO_DATA)
            break;
    }
    blob->close(&st);
    st.check();
    return s.subType == 1 ? fromCp1251(bytes) : QString::fromLatin1(bytes.toHex());
}

// Non-DDL text has its named markers rewritten to "?" before preparing. DDL goes to the engine
// unchanged, so its parameters are reachable by index only. The constructor then prepares,
// describes input and output, and sizes both message buffers from the metadata. It marks every
// parameter null, so executing with nothing bound sends nulls.
Statement::Statement(Attachment& att, Transaction& tr, const QString& sql)
    : att_(att), tr_(tr), sql_(sql), d(std::make_unique<Impl>())
{
    d->att = &att;
    d->tr = &tr;
    QString text = sql;
    if (!detail::isDdl(sql)) {
        ParsedSql parsed = parseNamedParams(sql);
        text = parsed.text;
        d->positionNames = parsed.names;
    }
    tr.start();
    Status st;
    const QByteArray bytes = detail::encodeSql(text);
    d->stmt = att.impl()->att->prepare(&st, tr.impl()->tra, 0, bytes.constData(), SQL_DIALECT_V6,
                                       IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    d->inMeta = d->stmt->getInputMetadata(&st);
    st.check();
    d->outMeta = d->stmt->getOutputMetadata(&st);
    st.check();
    d->in = describe(st, d->inMeta);
    d->out = describe(st, d->outMeta);
    // Both buffers are zero-filled to the engine's message length; every slot offset indexes into
    // them.
    d->inBuf.assign(d->inMeta ? d->inMeta->getMessageLength(&st) : 0, 0);
    d->outBuf.assign(d->outMeta ? d->outMeta->getMessageLength(&st) : 0, 0);
    st.check();
    d->blobParams.resize(d->in.size());
    d->blobPending.assign(d->in.size(), 0);
    for (size_t i = 0; i < d->in.size(); ++i)
        d->setNullAt(static_cast<int>(i), true);
    // Pads names with empty entries when the engine reports more parameters than markers were
    // found, as with DDL text. Positions past the last marker then have no name.
    while (d->positionNames.size() < static_cast<qsizetype>(d->in.size()))
        d->positionNames.append(QString());
    // byName maps each upper-cased name to all of its marker positions, so ":id" used twice is
    // bound at both. distinctNames keeps the order of first appearance.
    for (qsizetype i = 0; i < d->positionNames.size(); ++i) {
        const QString& n = d->positionNames.at(i);
        if (n.isEmpty())
            continue;
        if (!d->byName.contains(n))
            d->distinctNames.append(n);
        d->byName[n].push_back(static_cast<int>(i));
    }
    // Aliases are registered first; field names are added only where no alias or earlier name
    // claimed the key, and on duplicates the lowest index wins. "SELECT a.ID, b.ID AS X" maps ID
    // to 0 and X to 1.
    d->outColumns.reserve(d->out.size());
    for (size_t i = 0; i < d->out.size(); ++i) {
        d->outColumns.push_back(d->out[i].col);
        const QString alias = d->out[i].col.alias.toUpper();
        if (!d->columnByName.contains(alias))
            d->columnByName.insert(alias, static_cast<int>(i));
    }
    for (size_t i = 0; i < d->out.size(); ++i) {
        const QString name = d->out[i].col.name.toUpper();
        if (!name.isEmpty() && !d->columnByName.contains(name))
            d->columnByName.insert(name, static_cast<int>(i));
    }
}

Statement::~Statement() = default;

int Statement::paramCount() const { return static_cast<int>(d->in.size()); }
const QStringList& Statement::paramNames() const { return d->distinctNames; }
bool Statement::hasParam(const QString& name) const { return d->byName.contains(name.toUpper()); }
const Column& Statement::paramColumn(int index) const { return d->in.at(index).col; }

// Closes any open cursor and calls start() on the transaction. Pending blob parameters are
// uploaded before running, since writeBlobs stores the new blob ids in inBuf. When the statement
// has output columns, its single row lands in outBuf and becomes readable at once.
void Statement::execute()
{
    close();
    tr_.start();
    Status st;
    d->writeBlobs(st);
    d->hasRow = false;
    d->affected = 0;
    d->stmt->execute(&st, tr_.impl()->tra, d->inMeta, d->inBuf.empty() ? nullptr : d->inBuf.data(), d->outMeta,
                     d->outBuf.empty() ? nullptr : d->outBuf.data());
    st.check();
    d->hasRow = !d->out.empty();
    // Asked of the engine when wanted: most executes never ask, and the
    // question is a call of its own.
    d->affected = -1;
}

// Opens a cursor over the bound input. hasRow stays false until the first fetch(), so every read
// before it returns null or a default value.
void Statement::open()
{
    affectedRows(); // still that of the last execute()
    close();
    tr_.start();
    Status st;
    d->writeBlobs(st);
    d->hasRow = false;
    d->rs = d->stmt->openCursor(&st, tr_.impl()->tra, d->inMeta, d->inBuf.empty() ? nullptr : d->inBuf.data(),
                                d->outMeta, 0);
    st.check();
}

// Without a cursor this returns false. At end of data the cursor is closed, so isOpen() turns
// false and later fetches also return false. With hasRow false, every column then reads as null.
bool Statement::fetch()
{
    if (!d->rs)
        return false;
    Status st;
    const int r = d->rs->fetchNext(&st, d->outBuf.data());
    st.check();
    if (r == IStatus::RESULT_OK) {
        d->hasRow = true;
        return true;
    }
    d->hasRow = false;
    close();
    return false;
}

// Errors from the engine are not thrown here. If close failed, the interface is released instead,
// and rs is cleared either way.
void Statement::close() noexcept
{
    if (!d->rs)
        return;
    Status st;
    d->rs->close(st.get());
    if (st.get()->getState() & IStatus::STATE_ERRORS)
        d->rs->release();
    d->rs = nullptr;
}

bool Statement::isOpen() const { return d->rs != nullptr; }
// The engine is asked once per execute and the answer is cached in affected. An engine error
// clears the status and caches 0.
qint64 Statement::affectedRows() const
{
    if (d->affected < 0) {
        Status st;
        d->affected = static_cast<qint64>(d->stmt->getAffectedRecords(&st));
        if (st.get()->getState() & IStatus::STATE_ERRORS) {
            st.clear();
            d->affected = 0;
        }
    }
    return d->affected;
}
int Statement::columnCount() const { return static_cast<int>(d->out.size()); }
const std::vector<Column>& Statement::columns() const { return d->outColumns; }

// The lookup is case-insensitive because the map keys were upper-cased in the constructor; an
// unknown name gives -1.
int Statement::columnIndex(const QString& aliasOrName) const
{
    return d->columnByName.value(aliasOrName.toUpper(), -1);
}

int Statement::requireColumn(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Столбец %1 не найден в результате запроса").arg(name));
    return i;
}

bool Statement::isNull(int column) const { return d->nullAt(d->outSlot(column)); }

// The result type follows col.type: SmallInt and Integer give int, BigInt gives qlonglong, and
// scaled and floating columns give double. Text and blobs give QString, with non-text blobs as
// hex. Dates and times give QDate, QTime or QDateTime, and Boolean gives bool. A null value or a
// missing row gives an invalid QVariant.
QVariant Statement::value(int column) const
{
    const Slot& s = d->outSlot(column);
    if (d->nullAt(s))
        return {};
    switch (s.col.type) {
    case Type::SmallInt:
    case Type::Integer: return static_cast<int>(d->intValue(s));
    case Type::BigInt: return static_cast<qlonglong>(d->intValue(s));
    case Type::Decimal:
    case Type::Float:
    case Type::Double: return toDouble(column);
    case Type::Char:
    case Type::Varchar:
    case Type::TextBlob:
    case Type::Blob: return toString(column);
    case Type::Date: return toDate(column);
    case Type::Time: return toTime(column);
    case Type::Timestamp: return toDateTime(column);
    case Type::Boolean: return d->intValue(s) != 0;
    case Type::Unknown: break;
    }
    return {};
}

int Statement::toInt(int column) const { return static_cast<int>(toInt64(column)); }

// Decimals and floats are rounded with nearbyint, which in the default rounding mode sends halves
// to even: 2.5 gives 2. Text is trimmed and parsed, and unparseable text gives 0.
qint64 Statement::toInt64(int column) const
{
    const Slot& s = d->outSlot(column);
    if (d->nullAt(s))
        return 0;
    switch (s.col.type) {
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt:
    case Type::Boolean: return d->intValue(s);
    case Type::Decimal:
    case Type::Float:
    case Type::Double: return static_cast<qint64>(std::nearbyint(toDouble(column)));
    case Type::Char:
    case Type::Varchar:
    case Type::TextBlob: return toString(column).trimmed().toLongLong();
    default: return 0;
    }
}

// Scaled integers are divided by 10^scale: stored 12345 with rawScale -2 gives 123.45. Text
// columns are trimmed and parsed.
double Statement::toDouble(int column) const
{
    const Slot& s = d->outSlot(column);
    if (d->nullAt(s))
        return 0;
    const unsigned char* p = d->outBuf.data() + s.offset;
    switch (s.sqlType) {
    case SQL_FLOAT: return readAs<float>(p);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return readAs<double>(p);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return static_cast<double>(d->intValue(s)) / static_cast<double>(pow10(-s.rawScale));
    case SQL_TEXT:
    case SQL_VARYING: return toString(column).trimmed().toDouble();
    default: return 0;
    }
}

// Returns the stored integer without applying the scale, e.g. 12345 for 123.45 at scale 2.
// Decimals can thus be read exactly, without going through double.
qint64 Statement::rawScaled(int column) const
{
    const Slot& s = d->outSlot(column);
    return d->nullAt(s) ? 0 : d->intValue(s);
}

QString Statement::toString(int column) const
{
    const Slot& s = d->outSlot(column);
    if (d->nullAt(s))
        return {};
    const unsigned char* p = d->outBuf.data() + s.offset;
    switch (s.sqlType) {
    // CHAR values keep their blank padding up to the declared byte length.
    case SQL_TEXT: return fromCp1251(reinterpret_cast<const char*>(p), s.length);
    case SQL_VARYING: {
        // A VARCHAR value starts with a 2-byte length, followed by the bytes.
        const unsigned short len = readAs<unsigned short>(p);
        return fromCp1251(reinterpret_cast<const char*>(p + 2), len);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // The text is built from integer parts to stay exact. v=-12345 at scale 2 gives whole
        // -123, frac 45 and "-123.45". v=-5 gives whole 0 and frac 5, i.e. "0.05"; the sign is
        // then prepended to give "-0.05", because whole carries no sign.
        if (s.rawScale < 0) {
            const qint64 v = d->intValue(s);
            const qint64 m = pow10(-s.rawScale);
            const qint64 whole = v / m;
            const qint64 frac = v < 0 ? -(v % m) : v % m;
            QString text = QString::number(whole) + QLatin1Char('.') +
                           QString::number(frac).rightJustified(-s.rawScale, QLatin1Char('0'));
            if (v < 0 && whole == 0)
                text.prepend(QLatin1Char('-'));
            return text;
        }
        return QString::number(d->intValue(s));
    case SQL_FLOAT:
    case SQL_DOUBLE:
    // 15 significant digits, so a double prints without the noise of its last binary digits.
    case SQL_D_FLOAT: return QString::number(toDouble(column), 'g', 15);
    case SQL_TYPE_DATE: return toDate(column).toString(QStringLiteral("dd.MM.yyyy"));
    case SQL_TYPE_TIME: return toTime(column).toString(QStringLiteral("hh:mm:ss"));
    case SQL_TIMESTAMP: return toDateTime(column).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case SQL_BLOB: return d->readBlobText(s);
    case SQL_BOOLEAN: return d->intValue(s) ? QStringLiteral("true") : QStringLiteral("false");
    default: return {};
    }
}

// DATE and the date part of TIMESTAMP are decoded by the engine's utility. Text columns go through
// parseDate, first as "dd.MM.yyyy", then as ISO. Other types give an invalid QDate.
QDate Statement::toDate(int column) const
{
    const Slot& s = d->outSlot(column);
    if (d->nullAt(s))
        return {};
    const unsigned char* p = d->outBuf.data() + s.offset;
    unsigned y = 0, m = 0, dd = 0;
    if (s.sqlType == SQL_TYPE_DATE)
        util()->decodeDate(readAs<ISC_DATE>(p), &y, &m, &dd);
    else if (s.sqlType == SQL_TIMESTAMP)
        util()->decodeDate(readAs<ISC_TIMESTAMP>(p).timestamp_date, &y, &m, &dd);
    else if (s.sqlType == SQL_TEXT || s.sqlType == SQL_VARYING)
        return Impl::parseDate(toString(column));
    else
        return {};
    return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(dd));
}

QTime Statement::toTime(int column) const
{
    const Slot& s = d->outSlot(column);
    if (d->nullAt(s))
        return {};
    const unsigned char* p = d->outBuf.data() + s.offset;
    ISC_TIME t;
    if (s.sqlType == SQL_TYPE_TIME)
        t = readAs<ISC_TIME>(p);
    else if (s.sqlType == SQL_TIMESTAMP)
        t = readAs<ISC_TIMESTAMP>(p).timestamp_time;
    else
        return {};
    unsigned h = 0, mi = 0, se = 0, fr = 0;
    util()->decodeTime(t, &h, &mi, &se, &fr);
    // The engine's time fraction counts tenths of a millisecond, so a fraction of 12345 gives 1234
    // ms.
    return QTime(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(se), static_cast<int>(fr / 10));
}

// DATE is given midnight, text is parsed by parseTimestamp, and TIMESTAMP combines toDate and
// toTime of the same column.
QDateTime Statement::toDateTime(int column) const
{
    const Slot& s = d->outSlot(column);
    if (d->nullAt(s))
        return {};
    if (s.sqlType == SQL_TYPE_DATE)
        return QDateTime(toDate(column), QTime(0, 0));
    if (s.sqlType == SQL_TEXT || s.sqlType == SQL_VARYING)
        return Impl::parseTimestamp(toString(column));
    if (s.sqlType != SQL_TIMESTAMP)
        return {};
    return QDateTime(toDate(column), toTime(column));
}

} // namespace fb
