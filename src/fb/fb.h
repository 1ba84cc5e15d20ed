// Firebird client layer: owning handles over libfbclient's OO API.
//
// Nothing above this layer includes Firebird headers. All text crosses this
// layer as QString; the connection character set is WIN1251 and the layer
// converts both ways, refusing characters the code page cannot hold.
#pragma once

#include "fb/error.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace fb {

// CP1251 <-> Unicode. toCp1251 throws Error (a refusal of this layer)
// naming the first character that WIN1251 cannot hold; nothing is replaced
// silently.
QByteArray toCp1251(const QString& text);
QString fromCp1251(const char* data, qsizetype size);
inline QString fromCp1251(const QByteArray& a) { return fromCp1251(a.constData(), a.size()); }
bool representableInCp1251(const QString& text, QChar* offending = nullptr);

struct ConnectParams {
    QString database;          // plain path (embedded) or host:path (server)
    QString user;              // user_name
    QString password;          // password
    QString role;              // sql_role_name; empty: none
    QString charset = QStringLiteral("WIN1251"); // lc_ctype
    // 1 or 0: switches the database's forced (synchronous) writes on or off
    // for good when attaching (the owner only); -1: leaves them as they are
    int forcedWrites = -1;
    // > 0: pages of the database's cache when this attachment opens it
    // first (a bulk fill); 0: the server's default
    int cachePages = 0;
    // > 0: writes this page cache into the database's header for good
    // (as gfix -buffers does; the owner only); 0: leaves it as it is
    int setPageBuffers = 0;
};

class Transaction;
class Statement;

class Attachment {
public:
    Attachment();
    ~Attachment();
    Attachment(Attachment&&) noexcept;
    Attachment& operator=(Attachment&&) noexcept;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    // Opens an existing database. Throws ServerError.
    void connect(const ConnectParams& params);
    // Creates a new database with WIN1251 as its default character set,
    // dialect 3; the attachment stays open on it.
    void create(const ConnectParams& params, int pageSize = 8192, bool forcedWrites = true);
    // Detaches; rolls back transactions still active. Never throws.
    void close() noexcept;
    // Detaches and removes the database file (tests). Throws ServerError.
    void dropDatabase();

    bool isConnected() const;
    const ConnectParams& params() const;

    // Runs one statement without preparing it for reuse (DDL, SET GENERATOR, ...).
    void executeImmediate(Transaction& tr, const QString& sql);

    // Stops the statement another thread is running on this attachment: that
    // statement fails with the server's "operation was cancelled"
    // (codes::Cancelled). Callable from any thread; does nothing when nothing
    // runs. Never throws.
    void cancelRunning() noexcept;

    struct Impl;
    Impl* impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

struct TransactionOptions {
    enum class Isolation { ReadCommitted, Snapshot, Consistency };
    Isolation isolation = Isolation::ReadCommitted;
    bool recVersion = true; // read committed: read the latest committed version
    bool wait = false;      // false: nowait
    int lockTimeout = 0;    // seconds, when wait is true; 0: forever
    bool readOnly = false;

    // "read_committed, rec_version, nowait" read/write: both data-module transactions.
    static TransactionOptions readCommitted() { return {}; }
    // A stable view of the database (reports, uploads).
    static TransactionOptions snapshot(bool readOnly = true)
    {
        TransactionOptions o;
        o.isolation = Isolation::Snapshot;
        o.readOnly = readOnly;
        return o;
    }
};

// A transaction on one attachment; started on demand by the statements that
// use it (or by start()). Several may be active on one attachment at once.
class Transaction {
public:
    explicit Transaction(Attachment& att, TransactionOptions options = {});
    ~Transaction(); // rolls back when still active; never throws
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start(); // no-op when active
    bool isActive() const;
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    // Ends the transaction without throwing (rollback); for teardown paths.
    void rollbackQuietly() noexcept;

    Attachment& attachment() const { return att_; }
    const TransactionOptions& options() const { return options_; }

    struct Impl;
    Impl* impl() const { return d.get(); }

private:
    Attachment& att_;
    TransactionOptions options_;
    std::unique_ptr<Impl> d;
};

enum class Type {
    SmallInt, Integer, BigInt, Float, Double,
    Decimal,   // fixed point stored as a scaled integer (scale < 0)
    Char, Varchar, Date, Time, Timestamp, Blob, TextBlob, Boolean, Unknown
};

struct Column {
    QString name;     // field name (the relation's column, or the expression name)
    QString alias;    // name given in the select list; the one used by name lookups
    QString relation; // table or view
    Type type = Type::Unknown;
    int scale = 0;    // decimal places for Decimal (as a positive count)
    int length = 0;   // characters for Char/Varchar, bytes otherwise
    bool nullable = true;

    bool isInteger() const { return type == Type::SmallInt || type == Type::Integer || type == Type::BigInt; }
    bool isNumeric() const { return isInteger() || type == Type::Float || type == Type::Double || type == Type::Decimal; }
    bool isText() const { return type == Type::Char || type == Type::Varchar || type == Type::TextBlob; }
    bool isTemporal() const { return type == Type::Date || type == Type::Time || type == Type::Timestamp; }
};

// A prepared statement. Prepared once, executed many times with new values.
//
// Named parameters ":NAME" are found case-insensitively outside quotes and
// comments and replaced by positional markers; a name may repeat, and binding
// it sets every position it stands in. Values are converted to each
// parameter's described type.
class Statement {
public:
    Statement(Attachment& att, Transaction& tr, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& sql() const { return sql_; }
    Transaction& transaction() const { return tr_; }

    // --- parameters
    int paramCount() const;                  // positional markers
    const QStringList& paramNames() const;   // distinct names, upper case, in first-seen order
    bool hasParam(const QString& name) const;
    const Column& paramColumn(int index) const;
    void clearParams();                      // every parameter becomes null

    void setNull(const QString& name);
    void set(const QString& name, const QVariant& value); // null QVariant: null
    void setInt(const QString& name, int v);
    void setInt64(const QString& name, qint64 v);
    void setDouble(const QString& name, double v);
    void setDecimal(const QString& name, qint64 scaled, int scale); // value = scaled / 10^scale
    void setText(const QString& name, const QString& v);
    void setDate(const QString& name, const QDate& v);
    void setTime(const QString& name, const QTime& v);
    void setTimestamp(const QString& name, const QDateTime& v);

    // Positional binding (0-based), for statements written with '?'.
    void setNull(int index);
    void set(int index, const QVariant& value);

    // --- execution
    // DML, DDL, RETURNING and EXECUTE PROCEDURE. Output values (if any) are
    // readable through the row accessors afterwards.
    void execute();
    // Opens a cursor for a select; rows are read with fetch().
    void open();
    bool fetch();          // false at end (the cursor closes itself)
    void close() noexcept; // closes an open cursor
    bool isOpen() const;
    qint64 affectedRows() const; // rows changed by the last execute()

    // --- output
    int columnCount() const;
    const std::vector<Column>& columns() const;
    int columnIndex(const QString& aliasOrName) const; // -1 when absent; case-insensitive

    bool isNull(int column) const;
    QVariant value(int column) const; // typed: int, qlonglong, double, QString, QDate, QTime, QDateTime, bool; null: QVariant()
    int toInt(int column) const;       // null: 0
    qint64 toInt64(int column) const;  // null: 0
    double toDouble(int column) const; // null: 0
    QString toString(int column) const; // null: empty; CHAR keeps its padding
    QDate toDate(int column) const;
    QTime toTime(int column) const;
    QDateTime toDateTime(int column) const;
    qint64 rawScaled(int column) const; // Decimal: the scaled integer

    bool isNull(const QString& name) const { return isNull(requireColumn(name)); }
    QVariant value(const QString& name) const { return value(requireColumn(name)); }
    int toInt(const QString& name) const { return toInt(requireColumn(name)); }
    qint64 toInt64(const QString& name) const { return toInt64(requireColumn(name)); }
    double toDouble(const QString& name) const { return toDouble(requireColumn(name)); }
    QString toString(const QString& name) const { return toString(requireColumn(name)); }
    QDate toDate(const QString& name) const { return toDate(requireColumn(name)); }
    QDateTime toDateTime(const QString& name) const { return toDateTime(requireColumn(name)); }

    int requireColumn(const QString& name) const; // throws Error when absent

    struct Impl;

private:
    Attachment& att_;
    Transaction& tr_;
    QString sql_;
    std::unique_ptr<Impl> d;
};

// Splits a statement's text into the server form with '?' markers and the
// list of parameter names per position (upper case). Quotes ('', ""), line
// comments and block comments are left alone. Exposed for tests.
struct ParsedSql {
    QString text;
    QStringList names; // one per '?' position
};
ParsedSql parseNamedParams(const QString& sql);

} // namespace fb
