// Binding values to the parameters of a prepared statement: every value is
// converted to the parameter's described type, or refused with Error.
#include "fb/statement_p.h"

#include <cmath>
#include <limits>

using namespace Firebird;

namespace fb {

using detail::pow10;
using detail::Status;
using detail::util;

// The name is upper-cased to match the byName keys. A name with no marker in the text throws
// Error, so a misspelt name fails when binding instead of being ignored.
const std::vector<int>& Statement::Impl::positions(const QString& name) const
{
    auto it = byName.find(name.toUpper());
    if (it == byName.end())
        throw Error(QStringLiteral("Параметр %1 не найден в запросе").arg(name));
    return it.value();
}

// Text is encoded to CP1251 first, so length limits count encoded bytes. A blob parameter only
// stores the bytes and marks them pending; the blob itself is created in writeBlobs. CHAR and
// VARCHAR are copied in directly. Other types are parsed from the text and written by the typed
// writers, and text that does not parse throws Error.
void Statement::Impl::writeText(int i, const QString& text)
{
    const Slot& s = in[i];
    const QByteArray bytes = toCp1251(text);
    if (s.sqlType == SQL_BLOB) {
        blobParams[i] = bytes;
        blobPending[i] = 1;
        setNullAt(i, false);
        return;
    }
    if (s.sqlType == SQL_TEXT || s.sqlType == SQL_VARYING) {
        // Text that is too long is refused, never cut: 25 bytes into a 20-byte VARCHAR throws.
        if (static_cast<unsigned>(bytes.size()) > s.length)
            throw Error(QStringLiteral("Значение длиной %1 знаков не помещается в поле %2 (не более %3 знаков): «%4»")
                            .arg(bytes.size())
                            .arg(s.col.name.isEmpty() ? QStringLiteral("параметра %1").arg(i + 1) : s.col.name)
                            .arg(s.length)
                            .arg(text.left(60)));
        unsigned char* p = inBuf.data() + s.offset;
        if (s.sqlType == SQL_VARYING) {
            writeAs<unsigned short>(p, static_cast<unsigned short>(bytes.size()));
            std::memcpy(p + 2, bytes.constData(), bytes.size());
        } else {
            std::memcpy(p, bytes.constData(), bytes.size());
            // CHAR is padded with spaces up to its full declared length.
            std::memset(p + bytes.size(), ' ', s.length - bytes.size());
        }
        setNullAt(i, false);
        return;
    }
    // A number, date or time sent as text: convert here.
    bool ok = false;
    switch (s.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (s.rawScale < 0) {
            // A comma is accepted as the decimal separator: "1,5" becomes 1.5, which writeDouble
            // then scales.
            const double v = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok)
                writeDouble(i, v);
        } else {
            const qint64 v = text.trimmed().toLongLong(&ok);
            if (ok)
                writeInt64(i, v);
        }
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        const double v = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            writeDouble(i, v);
        break;
    }
    case SQL_TYPE_DATE: {
        const QDate d = parseDate(text);
        ok = d.isValid();
        if (ok)
            writeDate(i, d);
        break;
    }
    case SQL_TYPE_TIME: {
        // TIME text must be ISO, such as "08:30:00" or "08:30:00.250".
        const QTime t = QTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        ok = t.isValid();
        if (ok)
            writeTime(i, t);
        break;
    }
    case SQL_TIMESTAMP: {
        const QDateTime dt = parseTimestamp(text);
        ok = dt.isValid();
        if (ok)
            writeTimestamp(i, dt);
        break;
    }
    case SQL_BOOLEAN: {
        const QString t = text.trimmed().toLower();
        // Only true, false, 1 and 0 are accepted, in any letter case, after trimming.
        ok = t == QLatin1String("true") || t == QLatin1String("false") || t == QLatin1String("1") || t == QLatin1String("0");
        if (ok)
            writeInt64(i, (t == QLatin1String("true") || t == QLatin1String("1")) ? 1 : 0);
        break;
    }
    default: break;
    }
    if (!ok)
        throw Error(QStringLiteral("Значение «%1» не подходит для параметра %2").arg(text.left(60)).arg(i + 1));
}

// Tries "dd.MM.yyyy" first, then ISO "yyyy-MM-dd". If neither matches, the QDate is invalid, which
// writeText reports as an Error.
QDate Statement::Impl::parseDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, Qt::ISODate);
    return d;
}

// Tries the dotted formats from most to least precise, so date-only text gets midnight. ISO with
// milliseconds comes last. If none match, the QDateTime is invalid.
QDateTime Statement::Impl::parseTimestamp(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* f : {"dd.MM.yyyy hh:mm:ss.zzz", "dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy"}) {
        QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    return dt;
}

// For a scaled column the integer is first multiplied by 10^scale, with a check against qint64
// overflow: 7 into rawScale -2 is stored as 700. SMALLINT and INTEGER are then range-checked. Text
// and blob targets receive the decimal string.
void Statement::Impl::writeInt64(int i, qint64 v)
{
    const Slot& s = in[i];
    unsigned char* p = inBuf.data() + s.offset;
    if (s.rawScale < 0) {
        const qint64 m = pow10(-s.rawScale);
        if (v > std::numeric_limits<qint64>::max() / m || v < std::numeric_limits<qint64>::min() / m)
            throw Error(QStringLiteral("Число %1 слишком велико для параметра %2").arg(v).arg(i + 1));
        v *= m;
    }
    switch (s.sqlType) {
    case SQL_SHORT:
        if (v < std::numeric_limits<short>::min() || v > std::numeric_limits<short>::max())
            throw Error(QStringLiteral("Число %1 не помещается в параметр %2").arg(v).arg(i + 1));
        writeAs<short>(p, static_cast<short>(v));
        break;
    case SQL_LONG:
        if (v < std::numeric_limits<ISC_LONG>::min() || v > std::numeric_limits<ISC_LONG>::max())
            throw Error(QStringLiteral("Число %1 не помещается в параметр %2").arg(v).arg(i + 1));
        writeAs<ISC_LONG>(p, static_cast<ISC_LONG>(v));
        break;
    case SQL_INT64: writeAs<ISC_INT64>(p, v); break;
    case SQL_FLOAT: writeAs<float>(p, static_cast<float>(v)); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: writeAs<double>(p, static_cast<double>(v)); break;
    case SQL_BOOLEAN: writeAs<FB_BOOLEAN>(p, v ? FB_TRUE : FB_FALSE); break;
    case SQL_TEXT:
    case SQL_VARYING:
    // writeText has already cleared the null indicator, so this returns instead of reaching
    // setNullAt.
    case SQL_BLOB: writeText(i, QString::number(v)); return;
    default: throw Error(QStringLiteral("Параметр %1 не принимает число").arg(i + 1));
    }
    setNullAt(i, false);
}

// The value is scaled/10^scale. For integer columns it is rescaled to the column's digits. 12345
// at scale 2 into rawScale -4 becomes 1234500. Into rawScale -1 it becomes (12345+5)/10 = 1235,
// and -12345 becomes (-12345-5)/10 = -1235.
void Statement::Impl::writeScaled(int i, qint64 scaled, int scale)
{
    const Slot& s = in[i];
    if (s.sqlType == SQL_SHORT || s.sqlType == SQL_LONG || s.sqlType == SQL_INT64) {
        const int target = -s.rawScale;
        qint64 v = scaled;
        if (target > scale)
            v *= pow10(target - scale);
        else if (target < scale) {
            // round half away from zero to the target's precision
            const qint64 div = pow10(scale - target);
            v = (v >= 0 ? v + div / 2 : v - div / 2) / div;
        }
        // rawScale is set to 0 so writeInt64 does not multiply a second time; it is restored even
        // when writeInt64 throws.
        const int savedScale = s.rawScale;
        in[i].rawScale = 0; // v is already scaled
        try {
            writeInt64(i, v);
        } catch (...) {
            in[i].rawScale = savedScale;
            throw;
        }
        in[i].rawScale = savedScale;
        return;
    }
    // Targets other than integers get the value as a double: 12345 at scale 2 gives 123.45.
    writeDouble(i, static_cast<double>(scaled) / static_cast<double>(pow10(scale)));
}

// Integer columns are multiplied by 10^scale and rounded with nearbyint. 0.125 into rawScale -2
// gives 12.5, stored as 12. The 9.2e18 bound keeps the cast within qint64.
void Statement::Impl::writeDouble(int i, double v)
{
    const Slot& s = in[i];
    unsigned char* p = inBuf.data() + s.offset;
    switch (s.sqlType) {
    case SQL_FLOAT: writeAs<float>(p, static_cast<float>(v)); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: writeAs<double>(p, v); break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const double scaled = v * static_cast<double>(pow10(-s.rawScale));
        const double r = std::nearbyint(scaled); // halves to even
        if (!std::isfinite(r) || std::fabs(r) > 9.2e18)
            throw Error(QStringLiteral("Число %1 слишком велико для параметра %2").arg(v).arg(i + 1));
        // Same temporary zero scale as in writeScaled, since r is already scaled.
        const int saved = s.rawScale;
        in[i].rawScale = 0;
        try {
            writeInt64(i, static_cast<qint64>(r));
        } catch (...) {
            in[i].rawScale = saved;
            throw;
        }
        in[i].rawScale = saved;
        return;
    }
    case SQL_TEXT:
    case SQL_VARYING:
    // 17 significant digits, so a double's text reads back as the same value.
    case SQL_BLOB: writeText(i, QString::number(v, 'g', 17)); return;
    default: throw Error(QStringLiteral("Параметр %1 не принимает число").arg(i + 1));
    }
    setNullAt(i, false);
}

void Statement::Impl::writeDate(int i, const QDate& d)
{
    const Slot& s = in[i];
    unsigned char* p = inBuf.data() + s.offset;
    switch (s.sqlType) {
    case SQL_TYPE_DATE: writeAs<ISC_DATE>(p, util()->encodeDate(d.year(), d.month(), d.day())); break;
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        ts.timestamp_date = util()->encodeDate(d.year(), d.month(), d.day());
        // A time of 0 is midnight.
        ts.timestamp_time = 0;
        writeAs<ISC_TIMESTAMP>(p, ts);
        break;
    }
    case SQL_TEXT:
    case SQL_VARYING: writeText(i, d.toString(QStringLiteral("dd.MM.yyyy"))); return;
    default: throw Error(QStringLiteral("Параметр %1 не принимает дату").arg(i + 1));
    }
    setNullAt(i, false);
}

void Statement::Impl::writeTime(int i, const QTime& t)
{
    const Slot& s = in[i];
    unsigned char* p = inBuf.data() + s.offset;
    // The engine's time fraction is in tenths of a millisecond, hence msec * 10.
    const ISC_TIME it = util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
    switch (s.sqlType) {
    case SQL_TYPE_TIME: writeAs<ISC_TIME>(p, it); break;
    case SQL_TEXT:
    case SQL_VARYING: writeText(i, t.toString(QStringLiteral("hh:mm:ss.zzz"))); return;
    default: throw Error(QStringLiteral("Параметр %1 не принимает время").arg(i + 1));
    }
    setNullAt(i, false);
}

void Statement::Impl::writeTimestamp(int i, const QDateTime& dt)
{
    const Slot& s = in[i];
    unsigned char* p = inBuf.data() + s.offset;
    const QDate d = dt.date();
    const QTime t = dt.time();
    switch (s.sqlType) {
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        ts.timestamp_date = util()->encodeDate(d.year(), d.month(), d.day());
        ts.timestamp_time = util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
        writeAs<ISC_TIMESTAMP>(p, ts);
        break;
    }
    // A DATE target keeps only the date part; the time is dropped.
    case SQL_TYPE_DATE: writeAs<ISC_DATE>(p, util()->encodeDate(d.year(), d.month(), d.day())); break;
    case SQL_TEXT:
    case SQL_VARYING: writeText(i, dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"))); return;
    default: throw Error(QStringLiteral("Параметр %1 не принимает дату и время").arg(i + 1));
    }
    setNullAt(i, false);
}

// An invalid or null QVariant binds null and drops any pending blob text. Integer-like types go to
// writeInt64, and bool goes as 1 or 0. A QByteArray is decoded from CP1251 and bound as text; any
// other type is bound through toString().
void Statement::Impl::writeVariant(int i, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        setNullAt(i, true);
        blobPending[i] = 0;
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: writeInt64(i, v.toLongLong()); break;
    case QMetaType::Bool: writeInt64(i, v.toBool() ? 1 : 0); break;
    case QMetaType::Double:
    case QMetaType::Float: writeDouble(i, v.toDouble()); break;
    case QMetaType::QDate: writeDate(i, v.toDate()); break;
    case QMetaType::QTime: writeTime(i, v.toTime()); break;
    case QMetaType::QDateTime: writeTimestamp(i, v.toDateTime()); break;
    case QMetaType::QByteArray: writeText(i, fromCp1251(v.toByteArray())); break;
    default: writeText(i, v.toString()); break;
    }
}

// Each pending blob parameter gets a new blob in the statement's transaction. Its bytes are
// written in 32000-byte segments, the blob is closed, and its id is stored at the slot offset.
// blobPending stays set, so the same text is uploaded again at every execute or open until the
// parameter is rebound or nulled.
void Statement::Impl::writeBlobs(Status& st)
{
    for (size_t i = 0; i < in.size(); ++i) {
        if (!blobPending[i])
            continue;
        ISC_QUAD id;
        IBlob* blob = att->impl()->att->createBlob(&st, tr->impl()->tra, &id, 0, nullptr);
        st.check();
        const QByteArray& bytes = blobParams[i];
        // 70000 bytes go as 32000, 32000 and 6000; empty text writes no segments and leaves an
        // empty blob.
        for (qsizetype off = 0; off < bytes.size(); off += 32000) {
            const unsigned len = static_cast<unsigned>(qMin<qsizetype>(32000, bytes.size() - off));
            blob->putSegment(&st, len, bytes.constData() + off);
            // The blob is released before check() throws, since the exception skips close.
            if (st.get()->getState() & IStatus::STATE_ERRORS) {
                blob->release();
                st.check();
            }
        }
        blob->close(&st);
        st.check();
        writeAs<ISC_QUAD>(inBuf.data() + in[i].offset, id);
    }
}

// Marks every parameter null and drops all pending blob text, as after preparing.
void Statement::clearParams()
{
    for (size_t i = 0; i < d->in.size(); ++i) {
        d->setNullAt(static_cast<int>(i), true);
        d->blobPending[i] = 0;
    }
}

void Statement::setNull(const QString& name)
{
    for (int i : d->positions(name)) {
        d->setNullAt(i, true);
        d->blobPending[i] = 0;
    }
}

void Statement::set(const QString& name, const QVariant& value)
{
    for (int i : d->positions(name))
        d->writeVariant(i, value);
}

void Statement::setInt(const QString& name, int v)
{
    for (int i : d->positions(name))
        d->writeInt64(i, v);
}

void Statement::setInt64(const QString& name, qint64 v)
{
    for (int i : d->positions(name))
        d->writeInt64(i, v);
}

void Statement::setDouble(const QString& name, double v)
{
    for (int i : d->positions(name))
        d->writeDouble(i, v);
}

void Statement::setDecimal(const QString& name, qint64 scaled, int scale)
{
    for (int i : d->positions(name))
        d->writeScaled(i, scaled, scale);
}

void Statement::setText(const QString& name, const QString& v)
{
    for (int i : d->positions(name))
        d->writeText(i, v);
}

// An invalid QDate binds null at every position of the name.
void Statement::setDate(const QString& name, const QDate& v)
{
    for (int i : d->positions(name)) {
        if (v.isValid())
            d->writeDate(i, v);
        else
            d->setNullAt(i, true);
    }
}

void Statement::setTime(const QString& name, const QTime& v)
{
    for (int i : d->positions(name)) {
        if (v.isValid())
            d->writeTime(i, v);
        else
            d->setNullAt(i, true);
    }
}

void Statement::setTimestamp(const QString& name, const QDateTime& v)
{
    for (int i : d->positions(name)) {
        if (v.isValid())
            d->writeTimestamp(i, v);
        else
            d->setNullAt(i, true);
    }
}

// The index is 0-based and counts markers in order, so this also reaches unnamed "?" markers.
void Statement::setNull(int index)
{
    if (index < 0 || index >= paramCount())
        throw Error(QStringLiteral("Нет параметра с номером %1").arg(index));
    d->setNullAt(index, true);
    d->blobPending[index] = 0;
}

void Statement::set(int index, const QVariant& value)
{
    if (index < 0 || index >= paramCount())
        throw Error(QStringLiteral("Нет параметра с номером %1").arg(index));
    d->writeVariant(index, value);
}

} // namespace fb
