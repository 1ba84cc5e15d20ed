// Named parameters: ":NAME" outside quotes and comments becomes a '?'
// marker, and each marker's name is kept.
#include "fb/client_p.h"

namespace fb {

namespace {
inline QString upperName(const QString& s) { return s.toUpper(); }
} // namespace

ParsedSql parseNamedParams(const QString& sql)
{
    ParsedSql out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isPart = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i++;
            while (i < n) {
                if (sql.at(i) == c) {
                    // A doubled quote character is an escaped quote inside the literal, so both
                    // are skipped and scanning goes on. A literal that is never closed runs to the
                    // end of the text.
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
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            out.text += QStringView(sql).mid(start, i - start);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype start = i;
            i += 2;
            while (i + 1 < n && !(sql.at(i) == QLatin1Char('*') && sql.at(i + 1) == QLatin1Char('/')))
                ++i;
            // qMin keeps i within the text when the block comment is never closed.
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

namespace detail {

// Takes the first space-separated word of the trimmed text, upper-cases it and checks it against
// the listed keywords. "create table t" gives true, "SELECT 1" gives false.
bool isDdl(const QString& sql)
{
    static const char* kWords[] = {"CREATE", "ALTER", "RECREATE", "DROP", "DECLARE", "GRANT", "REVOKE", "COMMENT", "SET"};
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    for (const char* w : kWords)
        if (head == QLatin1String(w))
            return true;
    return false;
}

} // namespace detail
} // namespace fb
