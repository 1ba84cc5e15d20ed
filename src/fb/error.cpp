// The client layer's errors: refusals of the layer and what the server said.
#include "fb/error.h"

namespace fb {

// Compares codes in vector order. It is always false for the layer's own refusals, whose code list
// is empty.
bool Error::hasCode(intptr_t c) const
{
    for (intptr_t s : codes_)
        if (s == c)
            return true;
    return false;
}

namespace {
// Keeps the gds codes in clause order, so code() returns the first clause's code.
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

// Returns only the first matching clause; later clauses with the same code are not reachable
// through this call.
QStringList ServerError::arguments(intptr_t code) const
{
    for (const StatusEntry& e : entries_)
        if (e.code == code)
            return e.args;
    return {};
}

} // namespace fb
