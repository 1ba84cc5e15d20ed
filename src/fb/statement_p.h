// Inside a prepared statement: the described parameters and columns with
// their message buffers. Binding values lives in statementparams.cpp,
// preparing, running and reading in statement.cpp.
#pragma once

#include "fb/client_p.h"

#include <QHash>

#include <cstring>
#include <vector>

namespace fb::detail {

// Locates one parameter or column in its message buffer. offset points to the value and nullOffset
// to its 16-bit null indicator. length is in bytes; for VARCHAR, the data follows a 2-byte length.
// rawScale is the engine's scale, negative for decimals.
struct Slot {
    Column col;
    unsigned sqlType = 0; // without the nullable bit
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned length = 0;  // bytes
    int rawScale = 0;
    int subType = 0;
};

Type typeOf(unsigned sqlType, int scale, int subType);
std::vector<Slot> describe(Status& st, Firebird::IMessageMetadata* meta);

// Computes 10^n by repeated multiplication; n of 0 or less gives 1. Callers pass -rawScale, so a
// rawScale of -3 gives 1000.
inline qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// memcpy reads a value at any offset of the byte buffer, whatever its alignment.
template <typename T>
T readAs(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void writeAs(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace fb::detail

namespace fb {

using detail::readAs;
using detail::Slot;
using detail::writeAs;

// in/inBuf and out/outBuf pair described slots with the engine's message buffers. positionNames is
// indexed by marker, and byName maps each name to its markers. Blob text waits in blobParams until
// writeBlobs turns it into blob ids at execute or open.
struct Statement::Impl {
    Firebird::IStatement* stmt = nullptr;
    Firebird::IResultSet* rs = nullptr;
    Firebird::IMessageMetadata* inMeta = nullptr;
    Firebird::IMessageMetadata* outMeta = nullptr;
    std::vector<unsigned char> inBuf;
    std::vector<unsigned char> outBuf;
    std::vector<Slot> in;
    std::vector<Slot> out;
    std::vector<Column> outColumns;
    QStringList positionNames; // one per marker
    QStringList distinctNames;
    QHash<QString, std::vector<int>> byName;
    QHash<QString, int> columnByName;
    std::vector<QByteArray> blobParams; // text for blob parameters, written at execution
    // Set to 1 where blobParams[i] must be uploaded at the next execute or open; cleared when the
    // parameter is set null.
    std::vector<char> blobPending;
    qint64 affected = 0; // -1: not asked of the engine yet
    // True only while outBuf holds a current row; while false, nullAt reports every column as
    // null.
    bool hasRow = false;
    Attachment* att = nullptr;
    Transaction* tr = nullptr;

    ~Impl();

    // Binding (statementparams.cpp).
    const std::vector<int>& positions(const QString& name) const;
    void writeText(int i, const QString& text);
    void writeInt64(int i, qint64 v);
    void writeScaled(int i, qint64 scaled, int scale);
    void writeDouble(int i, double v);
    void writeDate(int i, const QDate& d);
    void writeTime(int i, const QTime& t);
    void writeTimestamp(int i, const QDateTime& dt);
    void writeVariant(int i, const QVariant& v);
    void writeBlobs(detail::Status& st);
    static QDate parseDate(const QString& text);
    static QDateTime parseTimestamp(const QString& text);

    // Reading (statement.cpp).
    QString readBlobText(const Slot& s) const;

    void setNullAt(int i, bool isNull)
    {
        const Slot& s = in[i];
        // -1 marks null and 0 marks a present value; nullAt reads any nonzero indicator as null.
        writeAs<short>(inBuf.data() + s.nullOffset, isNull ? -1 : 0);
    }

    const Slot& outSlot(int c) const
    {
        // Throws Error for an index outside the described columns, including negative ones.
        if (c < 0 || c >= static_cast<int>(out.size()))
            throw Error(QStringLiteral("Нет столбца с номером %1").arg(c));
        return out[c];
    }

    bool nullAt(const Slot& s) const { return !hasRow || readAs<short>(outBuf.data() + s.nullOffset) != 0; }

    qint64 intValue(const Slot& s) const
    {
        const unsigned char* p = outBuf.data() + s.offset;
        switch (s.sqlType) {
        case SQL_SHORT: return readAs<short>(p);
        case SQL_LONG: return readAs<ISC_LONG>(p);
        case SQL_INT64: return readAs<ISC_INT64>(p);
        case SQL_BOOLEAN: return readAs<FB_BOOLEAN>(p) ? 1 : 0;
        default: return 0;
        }
    }
};

} // namespace fb
