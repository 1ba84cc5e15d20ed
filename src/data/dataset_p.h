// What the reading and the editing halves of Dataset share.
#pragma once

#include <QtGlobal>

namespace data::detail {

// A timestamp is kept as milliseconds since the start of the Julian day count.
inline constexpr qint64 msPerDay = 86400000;

inline double pow10(int n)
{
    double r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace data::detail
