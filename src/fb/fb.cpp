/*
 * Wraps the Firebird object interface for the program: an Attachment opens, creates, detaches or
 * drops a database; a Transaction builds its parameter block from TransactionOptions and starts
 * lazily; a Statement prepares SQL, binds values into an input message buffer, and executes or
 * opens a cursor whose rows land in an output buffer. Every call chain goes through a Status,
 * whose check() turns an error state into a ServerError built from the status vector. All SQL,
 * parameter text, names and results cross the wire as WIN1251. The expected order is: connect,
 * then build a Transaction on that attachment, then construct a Statement (which starts the
 * transaction), bind, execute or open, then fetch before reading columns.
 */
#include "fb/fb.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QHash>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Firebird;

namespace fb {
namespace {

// Fetched once, on first use, and kept for the life of the process.
IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

// Fetched once from master(); every date, time and status formatting call below reuses it.
IUtil* util()
{
    static IUtil* u = master()->getUtilInterface();
    return u;
}

// A status holder for one call chain; raises Error when a call failed.
class Status {
public:
    // The raw status comes from master(); all calls go through the wrapper w_, and the raw status
    // is disposed of with the holder.
    Status() : st_(master()->getStatus()), w_(st_) {}
    ~Status() { st_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    // Overloading unary & lets call sites write &st and pass the wrapper that the API expects.
    // Taking the address of a Status therefore never yields the Status itself.
    CheckStatusWrapper* operator&() { return &w_; }
    CheckStatusWrapper* get() { return &w_; }
    // Only the error state raises; a status that carries warnings alone passes.
    void check()
    {
        if (w_.getState() & IStatus::STATE_ERRORS)
            raise();
    }
    [[noreturn]] void raise();
    // Resets the wrapper so the same holder can go on after a failure the caller chooses to
    // tolerate.
    void clear() { w_.init(); }

private:
    IStatus* st_;
    CheckStatusWrapper w_;
};

// Tries UTF-8 first and falls back to WIN1251 as soon as the decode yields any U+FFFD. A lone
// WIN1251 letter byte is invalid UTF-8, so a user exception text in the connection code page takes
// the second path.
QString decodeServerText(const char* text)
{
    const QByteArray bytes(text);
    // Server messages come in UTF-8 or, for texts carried from the database
    // (user exceptions), in the connection code page.
    QString utf8 = QString::fromUtf8(bytes);
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return fromCp1251(bytes);
}

// A negative length means the text is NUL-terminated; isc_arg_cstring clauses pass an explicit
// length instead.
QString statusText(const char* text, qsizetype length = -1)
{
    return decodeServerText(length < 0 ? QByteArray(text) : QByteArray(text, length));
}

// Walks the status vector. Each isc_arg_gds clause opens a new entry, and the string and number
// arguments that follow are attached to the latest entry; arguments before the first gds clause
// are dropped. SQLSTATE is taken from the vector when present, otherwise computed by fb_sqlstate.
// The user-facing message is the client library's own formatted text, and the method always ends
// by throwing ServerError.
void Status::raise()
{
    const intptr_t* v = w_.getErrors();
    std::vector<StatusEntry> entries;
    QString sqlState;
    for (const intptr_t* p = v; *p != isc_arg_end;) {
        switch (*p) {
        case isc_arg_gds:
            entries.push_back({p[1], {}});
            break;
        case isc_arg_string:
        case isc_arg_interpreted:
            if (!entries.empty())
                entries.back().args << statusText(reinterpret_cast<const char*>(p[1]));
            break;
        case isc_arg_cstring:
            if (!entries.empty())
                entries.back().args << statusText(reinterpret_cast<const char*>(p[2]), static_cast<qsizetype>(p[1]));
            break;
        case isc_arg_number:
            if (!entries.empty())
                entries.back().args << QString::number(p[1]);
            break;
        case isc_arg_sql_state:
            sqlState = QString::fromLatin1(reinterpret_cast<const char*>(p[1]));
            break;
        default:
            break;
        }
        // An isc_arg_cstring clause takes three slots (tag, length, pointer) and every other tag
        // takes two. For example, [gds, c, string, p, end] yields one entry {c, [text of p]}.
        p += (*p == isc_arg_cstring) ? 3 : 2;
    }
    // formatStatus writes at most sizeof buf bytes, so a longer server message is cut to fit.
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, st_);
    const QString message = decodeServerText(buf);
    const int sqlCode = static_cast<int>(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(v)));
    if (sqlState.isEmpty()) {
        char state[FB_SQLSTATE_SIZE] = {};
        fb_sqlstate(state, reinterpret_cast<const ISC_STATUS*>(v));
        sqlState = QString::fromLatin1(state);
    }
    // The error state is cleared before the throw; the exception now owns everything that was read
    // from it.
    w_.init();
    throw ServerError(std::move(entries), sqlCode, sqlState, message);
}

// Parameter names are matched upper-case, so :id and :ID name the same parameter.
inline QString upperName(const QString& s) { return s.toUpper(); }

} // namespace

// ---------------------------------------------------------------- Error

bool Error::hasCode(intptr_t c) const
{
    for (intptr_t s : codes_)
        if (s == c)
            return true;
    return false;
}

namespace {
std::vector<intptr_t> codesOf(const std::vector<StatusEntry>& entries)
{
    std::vector<intptr_t> codes;
    codes.reserve(entries.size());
    for (const StatusEntry& e : entries)
        codes.push_back(e.code);
    return codes;
}
} // namespace

ServerError::ServerError(std::vector<StatusEntry> entries, int sqlCode, QString sqlState, const QString& message)
    : Error(message, codesOf(entries), sqlCode), entries_(std::move(entries)), sqlState_(std::move(sqlState))
{
}

ServerError::ServerError(const ServerError& other, const QString& message)
    : Error(message, other.status(), other.sqlCode()), entries_(other.entries_), sqlState_(other.sqlState_)
{
}

QStringList ServerError::arguments(intptr_t code) const
{
    for (const StatusEntry& e : entries_)
        if (e.code == code)
            return e.args;
    return {};
}

// ---------------------------------------------------------------- named parameters

ParsedSql parseNamedParams(const QString& sql)
{
    // Copies the SQL, rewriting each :name marker to ? and recording its upper-case name. A plain
    // ? records an empty name, so names[k] always belongs to the k-th marker. For example, "A = :a
    // AND B = ? AND C = :a" becomes "A = ? AND B = ? AND C = ?" with names ["A", "", "A"].
    ParsedSql out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isPart = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    while (i < n) {
        const QChar c = sql.at(i);
        // Quoted strings and identifiers are copied unchanged, so a colon inside them is not a
        // marker. A doubled quote stays inside the literal, and an unterminated one runs to the
        // end of the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i++;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.text += QStringView(sql).mid(start, i - start);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype start = i;
            // A line comment is copied up to, but not including, the newline; the next pass copies
            // the newline as ordinary text.
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            out.text += QStringView(sql).mid(start, i - start);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype start = i;
            i += 2;
            // An unterminated block comment runs to the end of the text; qMin keeps i from passing
            // n.
            while (i + 1 < n && !(sql.at(i) == QLatin1Char('*') && sql.at(i + 1) == QLatin1Char('/')))
                ++i;
            i = qMin(n, i + 2);
            out.text += QStringView(sql).mid(start, i - start);
        } else if (c == QLatin1Char(':') && i + 1 < n && isStart(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isPart(sql.at(j)))
                ++j;
            out.names.append(upperName(sql.mid(i + 1, j - i - 1)));
            out.text += QLatin1Char('?');
            i = j;
        } else {
            if (c == QLatin1Char('?'))
                out.names.append(QString());
            out.text += c;
            ++i;
        }
    }
    return out;
}

namespace {
// DDL bodies use ":name" for their own variables; never rewrite them.
bool isDdl(const QString& sql)
{
    // Only the first word of the statement is checked. That word is the trimmed text up to its
    // first space, compared upper-case.
    static const char* kWords[] = {"CREATE", "ALTER", "RECREATE", "DROP", "DECLARE", "GRANT", "REVOKE", "COMMENT", "SET"};
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    for (const char* w : kWords)
        if (head == QLatin1String(w))
            return true;
    return false;
}

// A character that WIN1251 cannot hold throws fb::Error here, before anything is sent to the
// server.
QByteArray encodeSql(const QString& sql) { return toCp1251(sql); }
} // namespace

// ---------------------------------------------------------------- Attachment

struct Attachment::Impl {
    IAttachment* att = nullptr;
    ConnectParams params;
};

Attachment::Attachment() : d(std::make_unique<Impl>()) {}
// Detaches on destruction; close() never throws.
Attachment::~Attachment() { close(); }
Attachment::Attachment(Attachment&&) noexcept = default;
// The object's own attachment is detached before it takes over the other's state. The moved-from
// object is left with a null d, which close() and isConnected() accept.
Attachment& Attachment::operator=(Attachment&& o) noexcept
{
    if (this != &o) {
        close();
        d = std::move(o.d);
    }
    return *this;
}

namespace {
// Charset goes in as Latin-1; user, password and role go in as WIN1251. The role is added only
// when non-empty. Insert errors collect in st and are checked once at the end. The caller owns the
// returned builder and must dispose of it.
IXpbBuilder* buildDpb(Status& st, const ConnectParams& p)
{
    IXpbBuilder* dpb = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    dpb->insertString(&st, isc_dpb_lc_ctype, p.charset.toLatin1().constData());
    dpb->insertString(&st, isc_dpb_user_name, toCp1251(p.user).constData());
    dpb->insertString(&st, isc_dpb_password, toCp1251(p.password).constData());
    if (!p.role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, toCp1251(p.role).constData());
    st.check();
    return dpb;
}
} // namespace

// Closes any current attachment first, so a failed connect leaves the object disconnected. params
// are stored only after the server accepts the attachment.
void Attachment::connect(const ConnectParams& params)
{
    close();
    Status st;
    IXpbBuilder* dpb = buildDpb(st, params);
    const QByteArray path = params.database.toLocal8Bit();
    IProvider* prov = master()->getDispatcher();
    // The buffer getters share st with attachDatabase. The builder and the provider are freed
    // before the check, so they are released on success and on failure alike.
    IAttachment* att = prov->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    prov->release();
    st.check();
    d->att = att;
    d->params = params;
}

// Creates the database in dialect 3 with WIN1251 as its default charset, matching the encoding
// used for all text sent here. forcedWrites becomes 1 or 0.
void Attachment::create(const ConnectParams& params, int pageSize, bool forcedWrites)
{
    close();
    Status st;
    IXpbBuilder* dpb = buildDpb(st, params);
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    dpb->insertInt(&st, isc_dpb_page_size, pageSize);
    dpb->insertString(&st, isc_dpb_set_db_charset, "WIN1251");
    dpb->insertInt(&st, isc_dpb_force_write, forcedWrites ? 1 : 0);
    st.check();
    const QByteArray path = params.database.toLocal8Bit();
    IProvider* prov = master()->getDispatcher();
    IAttachment* att = prov->createDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    prov->release();
    st.check();
    d->att = att;
    d->params = params;
}

// Never throws. If detach fails, the interface is released anyway, and the handle is cleared in
// both cases.
void Attachment::close() noexcept
{
    if (!d || !d->att)
        return;
    Status st;
    d->att->detach(st.get());
    if (st.get()->getState() & IStatus::STATE_ERRORS) {
        // Open transactions or statements keep it busy: drop them with it.
        st.clear();
        d->att->release();
    }
    d->att = nullptr;
}

// On failure the exception propagates and the handle is kept. On success the attachment no longer
// exists, so the handle is cleared without a detach.
void Attachment::dropDatabase()
{
    if (!d->att)
        throw Error(QStringLiteral("Нет подключения к базе данных"));
    Status st;
    d->att->dropDatabase(&st);
    st.check();
    d->att = nullptr;
}

// False both for a moved-from object (null d) and when no database is attached.
bool Attachment::isConnected() const { return d && d->att; }
const ConnectParams& Attachment::params() const { return d->params; }

// ---------------------------------------------------------------- Transaction

struct Transaction::Impl {
    ITransaction* tra = nullptr;
};

// Keeps a reference to the attachment, which must outlive the transaction. Nothing reaches the
// server until start().
Transaction::Transaction(Attachment& att, TransactionOptions options)
    : att_(att), options_(options), d(std::make_unique<Impl>())
{
}

// A transaction still active when the object is destroyed is rolled back, without throwing.
Transaction::~Transaction() { rollbackQuietly(); }

// Does nothing when a transaction is already active. This lets executeImmediate, Statement and
// execute/open all call it freely, including after a commit or rollback has ended the previous
// one.
void Transaction::start()
{
    if (d->tra)
        return;
    if (!att_.isConnected())
        throw Error(QStringLiteral("Нет подключения к базе данных"));
    Status st;
    IXpbBuilder* tpb = util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    st.check();
    switch (options_.isolation) {
    case TransactionOptions::Isolation::ReadCommitted:
        tpb->insertTag(&st, isc_tpb_read_committed);
        // With record versions, a read-committed transaction reads the latest committed version.
        // Without them, it runs into a record that has an uncommitted newer version.
        tpb->insertTag(&st, options_.recVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
        break;
    case TransactionOptions::Isolation::Snapshot:
        tpb->insertTag(&st, isc_tpb_concurrency);
        break;
    case TransactionOptions::Isolation::Consistency:
        tpb->insertTag(&st, isc_tpb_consistency);
        break;
    }
    if (options_.wait) {
        tpb->insertTag(&st, isc_tpb_wait);
        // The lock timeout is added only for a waiting transaction with a positive value;
        // otherwise the wait has no timeout from this block.
        if (options_.lockTimeout > 0)
            tpb->insertInt(&st, isc_tpb_lock_timeout, options_.lockTimeout);
    } else {
        tpb->insertTag(&st, isc_tpb_nowait);
    }
    tpb->insertTag(&st, options_.readOnly ? isc_tpb_read : isc_tpb_write);
    st.check();
    // The TPB is disposed of before the check, so the builder is freed whether or not the start
    // succeeded.
    ITransaction* tra = att_.impl()->att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    st.check();
    d->tra = tra;
}

bool Transaction::isActive() const { return d->tra != nullptr; }

// No-op when inactive. On failure the handle is kept, so the transaction can still be rolled back.
void Transaction::commit()
{
    if (!d->tra)
        return;
    Status st;
    d->tra->commit(&st);
    st.check();
    d->tra = nullptr;
}

// The handle stays active after a retaining commit; only the changes are committed.
void Transaction::commitRetaining()
{
    if (!d->tra)
        return;
    Status st;
    d->tra->commitRetaining(&st);
    st.check();
}

// On failure the handle is kept and the exception propagates; use rollbackQuietly where throwing
// is not allowed.
void Transaction::rollback()
{
    if (!d->tra)
        return;
    Status st;
    d->tra->rollback(&st);
    st.check();
    d->tra = nullptr;
}

void Transaction::rollbackRetaining()
{
    if (!d->tra)
        return;
    Status st;
    d->tra->rollbackRetaining(&st);
    st.check();
}

// Never throws. On a failed rollback the interface is released, and the handle is cleared in both
// cases.
void Transaction::rollbackQuietly() noexcept
{
    if (!d || !d->tra)
        return;
    Status st;
    d->tra->rollback(st.get());
    if (st.get()->getState() & IStatus::STATE_ERRORS)
        d->tra->release(); // the attachment is gone already
    d->tra = nullptr;
}

// Starts the transaction when needed. The SQL is sent as is: it takes no parameters, returns no
// output, and ":name" is not rewritten here.
void Attachment::executeImmediate(Transaction& tr, const QString& sql)
{
    tr.start();
    Status st;
    const QByteArray text = encodeSql(sql);
    d->att->execute(&st, tr.impl()->tra, 0, text.constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    st.check();
}

// ---------------------------------------------------------------- Statement

namespace {

// Location and type of one field inside an input or output message buffer, as reported by the
// message metadata.
struct Slot {
    Column col;
    unsigned sqlType = 0; // without the nullable bit
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned length = 0;  // bytes
    int rawScale = 0;
    // Blob subtype; 1 marks a text blob.
    int subType = 0;
};

// Integer types with a negative scale are fixed-point decimals. A column stored as SQL_LONG with
// scale -2 is Decimal, and the same type with scale 0 is Integer.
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

// Returns an empty list for a null metadata pointer. Errors from the per-field getters collect in
// st and are checked once per field. A column without an alias takes its field name as alias.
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
        // Clearing bit 0 maps an odd (nullable) type code onto its even base code, so the switches
        // below need only the base codes.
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
        // col.scale is the number of fraction digits, for example 2 for a raw scale of -2.
        s.col.scale = s.rawScale < 0 ? -s.rawScale : 0;
        // col.length is the slot's byte length for every type; for WIN1251 text this is also the
        // number of characters.
        s.col.length = (s.sqlType == SQL_VARYING || s.sqlType == SQL_TEXT) ? static_cast<int>(s.length) : static_cast<int>(s.length);
        if (s.col.alias.isEmpty())
            s.col.alias = s.col.name;
    }
    return result;
}

// Returns 1 for n <= 0. The result fits qint64 for n up to 18.
qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// memcpy keeps reads and writes at arbitrary buffer offsets free of alignment and aliasing
// problems.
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

} // namespace

// Holds the prepared statement, its two message buffers, their slot layouts, the name maps, and
// the open cursor, if any.
struct Statement::Impl {
    IStatement* stmt = nullptr;
    IResultSet* rs = nullptr;
    IMessageMetadata* inMeta = nullptr;
    IMessageMetadata* outMeta = nullptr;
    std::vector<unsigned char> inBuf;
    std::vector<unsigned char> outBuf;
    std::vector<Slot> in;
    std::vector<Slot> out;
    std::vector<Column> outColumns;
    // Padded in the constructor so it has exactly one entry per input slot.
    QStringList positionNames; // one per marker
    QStringList distinctNames;
    // Upper-case parameter name to every marker index that uses it.
    QHash<QString, std::vector<int>> byName;
    // Upper-case column alias or field name to column index.
    QHash<QString, int> columnByName;
    std::vector<QByteArray> blobParams; // text for blob parameters, written at execution
    // 1 when blobParams[i] holds text still to be written into a new blob at the next execute or
    // open.
    std::vector<char> blobPending;
    qint64 affected = 0;
    // True only while outBuf holds a row; every column reads as NULL otherwise.
    bool hasRow = false;
    Attachment* att = nullptr;
    Transaction* tr = nullptr;

    // The cursor is closed before the statement is freed. Any close or free that fails still
    // releases its interface.
    ~Impl()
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

    // Unknown names throw fb::Error; names are compared upper-case.
    const std::vector<int>& positions(const QString& name) const
    {
        auto it = byName.find(name.toUpper());
        if (it == byName.end())
            throw Error(QStringLiteral("Параметр %1 не найден в запросе").arg(name));
        return it.value();
    }

    // The null indicator is a short: -1 means NULL and 0 means a value is present.
    void setNullAt(int i, bool isNull)
    {
        const Slot& s = in[i];
        writeAs<short>(inBuf.data() + s.nullOffset, isNull ? -1 : 0);
    }

    // The text is encoded before the type is looked at, so a character WIN1251 lacks throws for
    // every target type. Blob text is only stored here and written by writeBlobs. CHAR and VARCHAR
    // are length-checked in bytes. Other types parse the text, and a parse failure throws an error
    // naming the 1-based parameter number.
    void writeText(int i, const QString& text)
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
            if (static_cast<unsigned>(bytes.size()) > s.length)
                throw Error(QStringLiteral("Значение длиной %1 знаков не помещается в поле %2 (не более %3 знаков): «%4»")
                                .arg(bytes.size())
                                .arg(s.col.name.isEmpty() ? QStringLiteral("параметра %1").arg(i + 1) : s.col.name)
                                .arg(s.length)
                                .arg(text.left(60)));
            unsigned char* p = inBuf.data() + s.offset;
            if (s.sqlType == SQL_VARYING) {
                // VARCHAR layout: a 2-byte length followed by the bytes, with no padding.
                writeAs<unsigned short>(p, static_cast<unsigned short>(bytes.size()));
                std::memcpy(p + 2, bytes.constData(), bytes.size());
            } else {
                std::memcpy(p, bytes.constData(), bytes.size());
                // CHAR is padded with spaces to its full length; "ab" in CHAR(5) becomes "ab   ".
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
                // A decimal comma is accepted: "12,5" parses as 12.5 and goes through
                // writeDouble's scaling.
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
            // Only true, false, 1 and 0 are accepted, in any letter case after trimming.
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

    // Tries dd.MM.yyyy first and the ISO form yyyy-MM-dd second. It returns an invalid date when
    // neither matches.
    static QDate parseDate(const QString& text)
    {
        const QString t = text.trimmed();
        QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid())
            d = QDate::fromString(t, Qt::ISODate);
        return d;
    }

    static QDateTime parseTimestamp(const QString& text)
    {
        const QString t = text.trimmed();
        // The formats are tried from most to least precise. A date alone gives a timestamp at
        // midnight; ISO is the last try.
        for (const char* f : {"dd.MM.yyyy hh:mm:ss.zzz", "dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy"}) {
            QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
            if (dt.isValid())
                return dt;
        }
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        return dt;
    }

    // For a scaled target, v counts whole units and is multiplied by 10^-scale first, with an
    // overflow check: 15 into scale -2 is stored as 1500. SMALLINT and INTEGER are range-checked,
    // while BIGINT takes the value as is. Text and blob targets receive the decimal digits as
    // text.
    void writeInt64(int i, qint64 v)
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
        // writeText sets the null indicator itself, so this path returns early.
        case SQL_BLOB: writeText(i, QString::number(v)); return;
        default: throw Error(QStringLiteral("Параметр %1 не принимает число").arg(i + 1));
        }
        setNullAt(i, false);
    }

    // scaled holds a value with scale fraction digits, for example 12345 with scale 3 for 12.345.
    // For integer targets it is rescaled to the target's digits: more digits multiply, fewer round
    // half away from zero. 12345 into scale -2 gives (12345+5)/10 = 1235, and -12345 gives -1235.
    void writeScaled(int i, qint64 scaled, int scale)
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
            const int savedScale = s.rawScale;
            // The slot's scale is zeroed so writeInt64 does not multiply a second time. It is
            // restored on both the normal and the throwing path, because the slot layout is shared
            // by every later write.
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
        // Non-integer targets get the quotient, for example 12345 / 10^3 = 12.345.
        writeDouble(i, static_cast<double>(scaled) / static_cast<double>(pow10(scale)));
    }

    // For integer targets the value is scaled by 10^-scale and rounded to the nearest integer.
    // Under the default rounding mode halves go to even: 2.5 with scale 0 stores 2, and 3.5 stores
    // 4. Text targets get 17 significant digits, enough to read the same double back.
    void writeDouble(int i, double v)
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
            // The 9.2e18 bound stays below the qint64 maximum (about 9.22e18), so the cast after
            // it is defined.
            if (!std::isfinite(r) || std::fabs(r) > 9.2e18)
                throw Error(QStringLiteral("Число %1 слишком велико для параметра %2").arg(v).arg(i + 1));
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
        case SQL_BLOB: writeText(i, QString::number(v, 'g', 17)); return;
        default: throw Error(QStringLiteral("Параметр %1 не принимает число").arg(i + 1));
        }
        setNullAt(i, false);
    }

    // A TIMESTAMP target gets midnight as its time; text targets get dd.MM.yyyy.
    void writeDate(int i, const QDate& d)
    {
        const Slot& s = in[i];
        unsigned char* p = inBuf.data() + s.offset;
        switch (s.sqlType) {
        case SQL_TYPE_DATE: writeAs<ISC_DATE>(p, util()->encodeDate(d.year(), d.month(), d.day())); break;
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            ts.timestamp_date = util()->encodeDate(d.year(), d.month(), d.day());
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

    void writeTime(int i, const QTime& t)
    {
        const Slot& s = in[i];
        unsigned char* p = inBuf.data() + s.offset;
        // The time encoding counts fractions in units of 1/10000 s, so 250 ms becomes 2500.
        const ISC_TIME it = util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
        switch (s.sqlType) {
        case SQL_TYPE_TIME: writeAs<ISC_TIME>(p, it); break;
        case SQL_TEXT:
        case SQL_VARYING: writeText(i, t.toString(QStringLiteral("hh:mm:ss.zzz"))); return;
        default: throw Error(QStringLiteral("Параметр %1 не принимает время").arg(i + 1));
        }
        setNullAt(i, false);
    }

    // A DATE target keeps only the date part and drops the time.
    void writeTimestamp(int i, const QDateTime& dt)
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
        case SQL_TYPE_DATE: writeAs<ISC_DATE>(p, util()->encodeDate(d.year(), d.month(), d.day())); break;
        case SQL_TEXT:
        case SQL_VARYING: writeText(i, dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"))); return;
        default: throw Error(QStringLiteral("Параметр %1 не принимает дату и время").arg(i + 1));
        }
        setNullAt(i, false);
    }

    // An invalid or null variant makes the parameter NULL and cancels any pending blob text.
    // Integer and char types go through toLongLong, and bool becomes 1 or 0. A byte array is read
    // as WIN1251 text. Any other type is sent as its string form.
    void writeVariant(int i, const QVariant& v)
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

    // For each pending slot, a new blob is created in the statement's transaction and its id is
    // written into the slot. The pending flag stays set, so each later execute or open writes a
    // fresh blob from the same text. 70000 bytes are written as segments of 32000, 32000 and 6000;
    // empty text gives an empty blob.
    void writeBlobs(Status& st)
    {
        for (size_t i = 0; i < in.size(); ++i) {
            if (!blobPending[i])
                continue;
            ISC_QUAD id;
            IBlob* blob = att->impl()->att->createBlob(&st, tr->impl()->tra, &id, 0, nullptr);
            st.check();
            const QByteArray& bytes = blobParams[i];
            for (qsizetype off = 0; off < bytes.size(); off += 32000) {
                const unsigned len = static_cast<unsigned>(qMin<qsizetype>(32000, bytes.size() - off));
                blob->putSegment(&st, len, bytes.constData() + off);
                // On a failed segment write, the blob interface is released before check() throws.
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

    // Reads the blob through the statement's attachment and transaction in 16384-byte chunks. Each
    // chunk is appended before the end-of-data test, so the last one is kept. Text blobs (subtype
    // 1) are decoded from WIN1251; any other subtype comes back as lowercase hex, so bytes 0A FF
    // give "0aff".
    QString readBlobText(const Slot& s) const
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
            if (st.get()->getState() & IStatus::STATE_ERRORS) {
                blob->release();
                st.check();
            }
            bytes.append(buf, got);
            if (r == IStatus::RESULT_NO_DATA)
                break;
        }
        blob->close(&st);
        st.check();
        return s.subType == 1 ? fromCp1251(bytes) : QString::fromLatin1(bytes.toHex());
    }

    // Out-of-range indexes throw instead of reading past the slot list.
    const Slot& outSlot(int c) const
    {
        if (c < 0 || c >= static_cast<int>(out.size()))
            throw Error(QStringLiteral("Нет столбца с номером %1").arg(c));
        return out[c];
    }

    // With no current row every column reports NULL, so the accessors never read an unfilled
    // buffer as data.
    bool nullAt(const Slot& s) const { return !hasRow || readAs<short>(outBuf.data() + s.nullOffset) != 0; }

    // Returns the stored integer without applying the scale. Booleans give 0 or 1, and every other
    // type gives 0.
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

// DDL is prepared unchanged, because its ":name" are the body's own variables; any other SQL has
// its named markers rewritten to ?. The transaction is started because prepare needs one. Both
// buffers are sized from the metadata, zero-filled, and every parameter starts as NULL.
Statement::Statement(Attachment& att, Transaction& tr, const QString& sql)
    : att_(att), tr_(tr), sql_(sql), d(std::make_unique<Impl>())
{
    d->att = &att;
    d->tr = &tr;
    QString text = sql;
    if (!isDdl(sql)) {
        ParsedSql parsed = parseNamedParams(sql);
        text = parsed.text;
        d->positionNames = parsed.names;
    }
    tr.start();
    Status st;
    const QByteArray bytes = encodeSql(text);
    d->stmt = att.impl()->att->prepare(&st, tr.impl()->tra, 0, bytes.constData(), SQL_DIALECT_V6,
                                       IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    d->inMeta = d->stmt->getInputMetadata(&st);
    st.check();
    d->outMeta = d->stmt->getOutputMetadata(&st);
    st.check();
    d->in = describe(st, d->inMeta);
    d->out = describe(st, d->outMeta);
    // The message-length calls share st and are checked together right after.
    d->inBuf.assign(d->inMeta ? d->inMeta->getMessageLength(&st) : 0, 0);
    d->outBuf.assign(d->outMeta ? d->outMeta->getMessageLength(&st) : 0, 0);
    st.check();
    d->blobParams.resize(d->in.size());
    d->blobPending.assign(d->in.size(), 0);
    for (size_t i = 0; i < d->in.size(); ++i)
        d->setNullAt(static_cast<int>(i), true);
    // Pads the name list so there is one entry per input slot the server reports, whether or not
    // the parser saw that marker.
    while (d->positionNames.size() < static_cast<qsizetype>(d->in.size()))
        d->positionNames.append(QString());
    for (qsizetype i = 0; i < d->positionNames.size(); ++i) {
        const QString& n = d->positionNames.at(i);
        if (n.isEmpty())
            continue;
        // distinctNames keeps the names in order of first appearance, once each.
        if (!d->byName.contains(n))
            d->distinctNames.append(n);
        d->byName[n].push_back(static_cast<int>(i));
    }
    d->outColumns.reserve(d->out.size());
    for (size_t i = 0; i < d->out.size(); ++i) {
        d->outColumns.push_back(d->out[i].col);
        const QString alias = d->out[i].col.alias.toUpper();
        // Aliases are registered first and the first column wins among duplicates. Field names are
        // added afterwards only when still free, so an alias X hides a later column whose field is
        // named X.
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

// Counts input markers, not distinct names; a name used twice counts twice.
int Statement::paramCount() const { return static_cast<int>(d->in.size()); }
const QStringList& Statement::paramNames() const { return d->distinctNames; }
bool Statement::hasParam(const QString& name) const { return d->byName.contains(name.toUpper()); }
const Column& Statement::paramColumn(int index) const { return d->in.at(index).col; }

// Every parameter becomes NULL and pending blob text is dropped; the old bytes stay in the buffer
// but are ignored while NULL.
void Statement::clearParams()
{
    for (size_t i = 0; i < d->in.size(); ++i) {
        d->setNullAt(static_cast<int>(i), true);
        d->blobPending[i] = 0;
    }
}

// Sets every marker with this name to NULL.
void Statement::setNull(const QString& name)
{
    for (int i : d->positions(name)) {
        d->setNullAt(i, true);
        d->blobPending[i] = 0;
    }
}

// The same value is written to every position of the name. If one write throws, earlier positions
// keep the new value.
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

// scaled carries scale fraction digits: (12345, 2) stands for 123.45.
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

// An invalid date makes the parameter NULL instead of throwing.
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

// index is zero-based and range-checked against the marker count.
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

// Closes any open cursor and starts the transaction again if a commit ended it. Blobs are written
// before the call so their ids are in the input buffer. Output, if any, is a single row placed
// directly in outBuf.
void Statement::execute()
{
    close();
    tr_.start();
    Status st;
    d->writeBlobs(st);
    d->hasRow = false;
    d->stmt->execute(&st, tr_.impl()->tra, d->inMeta, d->inBuf.empty() ? nullptr : d->inBuf.data(), d->outMeta,
                     d->outBuf.empty() ? nullptr : d->outBuf.data());
    st.check();
    // After a successful execute, hasRow is true whenever the statement has output columns.
    d->hasRow = !d->out.empty();
    d->affected = static_cast<qint64>(d->stmt->getAffectedRecords(&st));
    // A failure to count affected rows is not treated as an error; the count is set to 0.
    if (st.get()->getState() & IStatus::STATE_ERRORS) {
        st.clear();
        d->affected = 0;
    }
}

// Opens a cursor; no row is current until fetch() succeeds.
void Statement::open()
{
    close();
    tr_.start();
    Status st;
    d->writeBlobs(st);
    d->hasRow = false;
    d->rs = d->stmt->openCursor(&st, tr_.impl()->tra, d->inMeta, d->inBuf.empty() ? nullptr : d->inBuf.data(),
                                d->outMeta, 0);
    st.check();
}

// Returns false when no cursor is open. At end of data the cursor is closed, so isOpen() turns
// false after the last row. Errors throw and leave the cursor open.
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

// Never throws. A cursor whose close fails still has its interface released.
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
qint64 Statement::affectedRows() const { return d->affected; }
int Statement::columnCount() const { return static_cast<int>(d->out.size()); }
const std::vector<Column>& Statement::columns() const { return d->outColumns; }

// Case-insensitive; -1 when neither an alias nor a field name matches.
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

// SmallInt and Integer come back as int and BigInt as qlonglong. Decimals come back as double,
// which can lose exact digits; rawScaled keeps them. Blob columns give their text or hex form.
// Unknown types give an invalid variant.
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

// Takes the 64-bit value and cuts it to int by a plain cast.
int Statement::toInt(int column) const { return static_cast<int>(toInt64(column)); }

// NULL gives 0. Decimals and floats round to the nearest integer with halves to even, so 2.5 gives
// 2. Text that does not parse as an integer gives 0, as do dates.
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

// Scaled integers are divided by 10^-scale: 12345 stored with scale -2 gives 123.45, and unscaled
// integers divide by 1. Booleans and dates give 0.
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

// Gives the stored integer as is, for example 12345 for 123.45 in a two-digit decimal column. Pair
// it with columns()[c].scale.
qint64 Statement::rawScaled(int column) const
{
    const Slot& s = d->outSlot(column);
    return d->nullAt(s) ? 0 : d->intValue(s);
}

// CHAR text keeps its pad spaces. Dates and times are formatted without milliseconds, and blob
// columns are read from the server on each call.
QString Statement::toString(int column) const
{
    const Slot& s = d->outSlot(column);
    if (d->nullAt(s))
        return {};
    const unsigned char* p = d->outBuf.data() + s.offset;
    switch (s.sqlType) {
    case SQL_TEXT: return fromCp1251(reinterpret_cast<const char*>(p), s.length);
    case SQL_VARYING: {
        const unsigned short len = readAs<unsigned short>(p);
        return fromCp1251(reinterpret_cast<const char*>(p + 2), len);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Decimal digits are built from integer parts, so no binary rounding creeps in. -12345
        // with scale -2 gives whole -123 and frac 45, so "-123.45". -5 gives whole 0, so the sign
        // is prepended: "-0.05".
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
    case SQL_D_FLOAT: return QString::number(toDouble(column), 'g', 15);
    case SQL_TYPE_DATE: return toDate(column).toString(QStringLiteral("dd.MM.yyyy"));
    case SQL_TYPE_TIME: return toTime(column).toString(QStringLiteral("hh:mm:ss"));
    case SQL_TIMESTAMP: return toDateTime(column).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case SQL_BLOB: return d->readBlobText(s);
    case SQL_BOOLEAN: return d->intValue(s) ? QStringLiteral("true") : QStringLiteral("false");
    default: return {};
    }
}

// DATE and the date part of TIMESTAMP are decoded, and text is parsed like a date parameter. Any
// other type gives an invalid date.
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
    // Fractions are in 1/10000 s, so 2500 becomes 250 ms.
    return QTime(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(se), static_cast<int>(fr / 10));
}

// A DATE gives midnight of that day, and text is parsed like a timestamp parameter. Types other
// than these and TIMESTAMP give an invalid value.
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
