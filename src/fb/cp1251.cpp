// WIN1251 (Windows Cyrillic) conversion. The upper half of the code page is
// a fixed table; everything below 0x80 is ASCII.
#include "fb/fb.h"

#include <array>
#include <unordered_map>

namespace fb {
namespace {

// Indexed by byte value minus 0x80, so byte 0xC6 reads kHigh[0x46]. The value 0xFFFF marks the
// byte with no character: decoding turns it into U+FFFD and the reverse table leaves it out.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0xFFFF, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98 (0x98 unused)
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Built once, on first use, as a function-local static. It maps every assigned upper-half
// character back to its byte, including the 0xC0..0xFF letters that encodeOne handles before it
// gets here.
const std::unordered_map<char16_t, char>& reverseTable()
{
    static const std::unordered_map<char16_t, char> table = [] {
        std::unordered_map<char16_t, char> t;
        for (int i = 0; i < 128; ++i)
            if (kHigh[i] != 0xFFFF)
                t.emplace(kHigh[i], static_cast<char>(0x80 + i));
        return t;
    }();
    return table;
}

// 0x0410..0x044F map linearly onto 0xC0..0xFF; the rest goes through the table.
inline bool encodeOne(char16_t u, char& out)
{
    if (u < 0x80) {
        out = static_cast<char>(u);
        return true;
    }
    // Example: U+0416 gives 0xC0 + 6 = 0xC6, the same byte that kHigh[0x46] decodes to. This saves
    // a hash lookup for the most common letters.
    if (u >= 0x0410 && u <= 0x044F) {
        out = static_cast<char>(0xC0 + (u - 0x0410));
        return true;
    }
    const auto& t = reverseTable();
    auto it = t.find(u);
    // False for any character WIN1251 lacks. This includes every surrogate half, so no character
    // outside the BMP can be encoded.
    if (it == t.end())
        return false;
    out = it->second;
    return true;
}

} // namespace

// Stops at the first character that cannot be encoded and stores it only when offending is
// non-null. Empty text gives true.
bool representableInCp1251(const QString& text, QChar* offending)
{
    char dummy;
    for (QChar c : text) {
        if (!encodeOne(c.unicode(), dummy)) {
            if (offending)
                *offending = c;
            return false;
        }
    }
    return true;
}

// Writes exactly one byte per UTF-16 unit, so the result is as long as the text. It throws at the
// first unit that has no byte, before anything reaches the server.
QByteArray toCp1251(const QString& text)
{
    QByteArray out;
    out.resize(text.size());
    char* p = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!encodeOne(c.unicode(), p[i])) {
            // For a surrogate pair, both units are shown so the user sees the whole character. The
            // U+ code in the message is still that of the first unit alone.
            QString shown = c.isSurrogate() && i + 1 < text.size() ? text.mid(i, 2) : QString(c);
            throw Error(QStringLiteral("Символ «%1» (U+%2) не может быть сохранен в базе данных: "
                                       "кодировка WIN1251 его не содержит.")
                            .arg(shown)
                            .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
        }
    }
    return out;
}

// Never fails: every byte has a result, and the unassigned byte becomes U+FFFD. The caller must
// pass a size that does not run past data.
QString fromCp1251(const char* data, qsizetype size)
{
    QString out;
    out.resize(size);
    QChar* q = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        if (b < 0x80)
            q[i] = QChar(b);
        else {
            const char16_t u = kHigh[b - 0x80];
            q[i] = QChar(u == 0xFFFF ? char16_t(0xFFFD) : u);
        }
    }
    return out;
}

} // namespace fb
