// Shared by the parts of the replication engine; not for the windows.
#pragma once

#include "replication/repl_context.h"
#include "replication/repl_keys.h"
#include "replication/repl_load.h"
#include "replication/repldm.h"

#include <QDateTime>
#include <QHash>

namespace repl::detail {

inline const QString kSep = QStringLiteral("\x1f");

// PARAMS: the identity of the star's main database.
inline const QString kStarParam = QStringLiteral("STAR_ID");

// A row of a table in the user's words, capitalised: "Земельный участок".
QString tableOne(const QString& table);
// A column in the user's words ("Кадастровый номер"), or its name.
QString columnLabel(const QString& table, const QString& column);

inline QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A text for a WIN1251 column that may hold any character (a file name, an
// engine message quoting a refused value): what WIN1251 lacks becomes '?'.
inline QString win1251Safe(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        const bool ok = u < 0x80 || (u >= 0x401 && u <= 0x45F && u != 0x40D && u != 0x450 && u != 0x45D)
                        || u == 0xAB || u == 0xBB || u == 0xA0 || u == 0x2013 || u == 0x2014 || u == 0x2116
                        || u == 0x2026 || u == 0x201C || u == 0x201D || u == 0x201E;
        if (!ok)
            c = QLatin1Char('?');
    }
    return out;
}

// A path or file name in a WIN1251 column: kept as it is when WIN1251 has
// every character of it; otherwise marked and percent-encoded (UTF-8), so
// that any name is stored and read back whole.
inline const QString kUtf8Mark = QStringLiteral("<utf8>");

inline QString storedName(const QString& name)
{
    if (win1251Safe(name) == name && !name.startsWith(kUtf8Mark))
        return name;
    QString out = kUtf8Mark;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c != QLatin1Char('%') && !c.isSurrogate() && win1251Safe(QString(c)) == QString(c)) {
            out += c;
            continue;
        }
        // a character outside the basic plane travels as its pair
        const qsizetype n = c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate() ? 2 : 1;
        out += QString::fromLatin1(name.mid(i, n).toUtf8().toPercentEncoding());
        i += n - 1;
    }
    return out;
}

// storedName of as much of the name as fits in length characters.
inline QString storedName(QString name, int length)
{
    QString s = storedName(name);
    while (s.size() > length) {
        name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1);
        s = storedName(name);
    }
    return s;
}

inline QString nameFromStored(const QString& stored)
{
    if (!stored.startsWith(kUtf8Mark))
        return stored;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(stored.mid(kUtf8Mark.size()).toUtf8()));
}

// A text for a WIN1251 column that keeps every character: one WIN1251 lacks
// is written as "&#xHEX;" (its code point), as much as fits in length
// characters. textFromStored gives the text back.
inline QString storedText(const QString& text, int length)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        QString piece(c);
        if (win1251Safe(piece) != piece || c == QLatin1Char('&')) {
            char32_t code = c.unicode();
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                code = QChar::surrogateToUcs4(c, text[++i]);
            piece = c == QLatin1Char('&') ? QStringLiteral("&#x26;")
                                          : QStringLiteral("&#x%1;").arg(QString::number(quint32(code), 16).toUpper());
        }
        if (out.size() + piece.size() > length)
            break;
        out += piece;
    }
    return out;
}

inline QString textFromStored(const QString& stored)
{
    if (!stored.contains(QLatin1String("&#x")))
        return stored;
    QString out;
    qsizetype i = 0;
    while (i < stored.size()) {
        const qsizetype at = stored.indexOf(QLatin1String("&#x"), i);
        const qsizetype end = at < 0 ? -1 : stored.indexOf(QLatin1Char(';'), at);
        bool ok = false;
        const uint code = end > at + 3 && end - at <= 9 ? stored.mid(at + 3, end - at - 3).toUInt(&ok, 16) : 0;
        if (at < 0 || !ok || code > 0x10FFFF) {
            out += stored.mid(i, at < 0 ? -1 : at + 3 - i);
            if (at < 0)
                break;
            i = at + 3;
            continue;
        }
        out += stored.mid(i, at - i);
        const char32_t c = code;
        out += QString::fromUcs4(&c, 1);
        i = end + 1;
    }
    return out;
}

inline int asInt(const QVariant& v)
{
    return (v.isValid() && !v.isNull()) ? v.toInt() : 0;
}

// "01.01.2007 00:00": a local row stamped on or before it is never overwritten.
inline const QDateTime kProtectedUntil(QDate(2007, 1, 1), QTime(0, 0));
inline const QDateTime kFarFuture(QDate(3000, 12, 12), QTime(0, 0));

// Work folders of a load or an upload carry the id of the process that made
// them (kOwnerFile), so that the next one removes those a killed process left.
inline const QString kOwnerFile = QStringLiteral("owner.pid");
void markWorkFolder(const QString& folder);
// Removes the folders of base matching pattern (a name filter) whose owner
// process is gone; folders without an owner file are left alone.
void removeStaleWorkFolders(const QString& base, const QString& pattern);

} // namespace repl::detail

// One table of a load: its rule, its extract read once and indexed, and its
// statements prepared once.
struct repl::Loader::TableCtx {
    const repl::ReplRule* rule = nullptr;
    repl::Extract ex;
    int colId = -1, colDbId = -1, colUpd = -1;
    std::vector<int> translateTable; // per extract column: position in rule->translateTables, or -1
    // unique search: per group the extract columns, then the key columns
    std::vector<std::vector<int>> groupCols;
    std::vector<int> keyCols;
    std::vector<std::unique_ptr<fb::Statement>> uniqueSt;
    std::unique_ptr<fb::Statement> insertSt, updateSt, deleteSt;

};

struct repl::Loader::LoadRow {
    int order = 0; // TABLE_ORDER of its table (deletions too)
    bool hasUpd = false;
    qint64 upd = 0;
    QDateTime updValue;
    int db = 0;
    int id = 0;
    bool del = false;
    TableCtx* table = nullptr;
    int row = -1;

    // Deletions first, children before parents (a row goes before what it
    // hangs on); then rows, parents before children; within a table by time,
    // database number and id. A null time sorts first; ties keep their order
    // (stable sort).
    static bool before(const LoadRow& a, const LoadRow& b)
    {
        if (a.del != b.del)
            return a.del;
        if (a.order != b.order)
            return a.del ? a.order > b.order : a.order < b.order;
        if (a.hasUpd != b.hasUpd)
            return !a.hasUpd;
        if (a.hasUpd && a.upd != b.upd)
            return a.upd < b.upd;
        if (a.db != b.db)
            return a.db < b.db;
        return a.id < b.id;
    }
};

