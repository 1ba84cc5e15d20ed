// The status holder: a failed call of the client library becomes one
// ServerError with the whole status vector.
#include "fb/client_p.h"

using namespace Firebird;

namespace fb::detail {

QString decodeServerText(const QByteArray& bytes)
{
    QString utf8 = QString::fromUtf8(bytes);
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return fromCp1251(bytes);
}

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
                entries.back().args << decodeServerText(QByteArray(reinterpret_cast<const char*>(p[1])));
            break;
        case isc_arg_cstring:
            if (!entries.empty())
                entries.back().args << decodeServerText(QByteArray(reinterpret_cast<const char*>(p[2]), static_cast<qsizetype>(p[1])));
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
        p += (*p == isc_arg_cstring) ? 3 : 2;
    }
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, st_);
    const QString message = decodeServerText(QByteArray(buf));
    const int sqlCode = static_cast<int>(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(v)));
    if (sqlState.isEmpty()) {
        char state[FB_SQLSTATE_SIZE] = {};
        fb_sqlstate(state, reinterpret_cast<const ISC_STATUS*>(v));
        sqlState = QString::fromLatin1(state);
    }
    w_.init();
    throw ServerError(std::move(entries), sqlCode, sqlState, message);
}

} // namespace fb::detail
