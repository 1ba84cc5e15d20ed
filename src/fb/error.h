// The program's errors: one family.
//
// geolira::Error carries the text the user is shown; every layer derives its
// own errors from it (the client layer's refusals, the dataset's, the
// exporter's, replication's). fb::ServerError is the one kind that the
// database server or its client library reported: it carries the status
// vector, so that code which must react to a server failure (roll back, put
// the refusal into the user's words) catches exactly that type.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace geolira {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace geolira

namespace fb {

// Well-known codes of the status vector.
namespace codes {
constexpr intptr_t LoginRefused = 335544472;   // isc_login
constexpr intptr_t FileNotFound = 335544344;   // isc_io_error (cannot open file)
constexpr intptr_t LockConflict = 335544345;   // isc_lock_conflict
constexpr intptr_t Deadlock = 335544336;       // isc_deadlock (first code of an update conflict)
constexpr intptr_t UpdateConflict = 335544451; // isc_update_conflict
constexpr intptr_t ConcurrentTransaction = 335544878; // isc_concurrent_transaction
constexpr intptr_t UniqueViolation = 335544665; // isc_unique_key_violation
constexpr intptr_t ForeignKey = 335544466;     // isc_foreign_key
constexpr intptr_t ForeignKeyTargetMissing = 335544838;    // isc_foreign_key_target_doesnt_exist
constexpr intptr_t ForeignKeyReferencesPresent = 335544839; // isc_foreign_key_references_present
constexpr intptr_t ProblematicKeyValue = 335545072;         // isc_problematic_key_value
constexpr intptr_t NoPermission = 335544352;   // isc_no_priv
constexpr intptr_t NotValid = 335544347;       // isc_not_valid (validation error, not null)
constexpr intptr_t NotValidForColumn = 335545036; // isc_not_valid_for_var
constexpr intptr_t CheckConstraint = 335544558; // isc_check_constraint
constexpr intptr_t ArithmeticException = 335544321; // isc_arith_except
constexpr intptr_t StringTruncation = 335544914; // isc_string_truncation
constexpr intptr_t TruncationLimits = 335545033; // isc_trunc_limits
constexpr intptr_t FileInUse = 335545107;      // database opened by another process
constexpr intptr_t Transliteration = 335544565; // isc_transliteration_failed
constexpr intptr_t ExceptionRaised = 335544517; // isc_except (user exception)
constexpr intptr_t ExceptionNamed = 335545016;  // isc_except2 (name of the user exception)
constexpr intptr_t Cancelled = 335544794;      // isc_cancelled (Attachment::cancelRunning)
constexpr intptr_t ReadOnlyTransaction = 335544361; // isc_read_only_trans (a write in a read-only transaction)
// The connection to the server is gone (network cut, server stopped).
constexpr intptr_t NetworkError = 335544721;   // isc_network_error
constexpr intptr_t NetReadError = 335544726;   // isc_net_read_err
constexpr intptr_t NetWriteError = 335544727;  // isc_net_write_err
constexpr intptr_t LostConnection = 335544741; // isc_lost_db_connection
constexpr intptr_t AttachmentShutdown = 335544856; // isc_att_shutdown
constexpr intptr_t DatabaseShutdown = 335544528;   // isc_shutdown
} // namespace codes

// A failure of the client layer. Raised as it is for the layer's own
// refusals, before anything reaches the server: a character that WIN1251
// cannot hold, a text longer than its column, an unknown parameter or column.
// The code accessors are empty for those.
class Error : public geolira::Error {
public:
    explicit Error(const QString& message) : geolira::Error(message) {}

    const std::vector<intptr_t>& status() const { return codes_; } // gds codes in order
    intptr_t code() const { return codes_.empty() ? 0 : codes_.front(); }
    bool hasCode(intptr_t c) const; // anywhere in the vector
    int sqlCode() const { return sqlCode_; }

protected:
    Error(const QString& message, std::vector<intptr_t> codes, int sqlCode)
        : geolira::Error(message), codes_(std::move(codes)), sqlCode_(sqlCode) {}

private:
    std::vector<intptr_t> codes_;
    int sqlCode_ = 0;
};

// One clause of a status vector: its gds code and the arguments of its
// message (strings and numbers, in order).
struct StatusEntry {
    intptr_t code = 0;
    QStringList args;
};

// What the server or the client library reported: the whole status vector
// with the arguments of each clause, SQLCODE and SQLSTATE, and the server's
// own text as the message.
class ServerError : public Error {
public:
    ServerError(std::vector<StatusEntry> entries, int sqlCode, QString sqlState, const QString& message);
    // The same failure with another text (a script name put in front, say).
    ServerError(const ServerError& other, const QString& message);

    const std::vector<StatusEntry>& entries() const { return entries_; }
    // Arguments of the first clause with this code; empty when absent.
    QStringList arguments(intptr_t code) const;
    const QString& sqlState() const { return sqlState_; }

private:
    std::vector<StatusEntry> entries_;
    QString sqlState_;
};

} // namespace fb
