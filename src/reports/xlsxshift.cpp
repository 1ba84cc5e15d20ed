// Row references of formulas, defined names and ranges moved for an
// inserted row, the way a spreadsheet's "insert row" moves them.
#include "reports/xlsxshift.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace xlsx {

namespace {


// --- cell names

int columnNumber(QStringView letters)
{
    // Reads column letters as a bijective base-26 number with no zero digit, so "A" gives 1, "Z"
    // gives 26 and "AB" gives 1*26+2 = 28; the letters are not checked, and every caller shown
    // passes only letters matched by cellRe.
    int c = 0;
    for (QChar ch : letters)
        c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
    return c;
}

// Inverse of columnNumber: for 28, (28-1)%26 = 1 gives 'B', then col becomes 1, and (1-1)%26 = 0
// gives 'A', so the result is "AB"; a column of 0 or less yields an empty string.
QString columnLetters(int col)
{
    QString s;
    while (col > 0) {
        const int r = (col - 1) % 26;
        s.prepend(QChar('A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

// --- formula references

bool isNameChar(QChar c)
{
    // The colon and the exclamation mark are not name characters, so a token stops at a range
    // separator or a sheet separator, while "$A$1" or "Sheet1" is read whole.
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'\\';
}

const QRegularExpression& cellRe()
{
    // Anchored, so the whole token must be a cell; capture 1 is the column's $, 2 the letters
    // (either case), 3 the row's $, 4 the row digits.
    static const QRegularExpression re(u"^(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]{1,7})$"_s);
    return re;
}
const QRegularExpression& rowRe()
{
    static const QRegularExpression re(u"^(\\$?)([0-9]{1,7})$"_s);
    return re;
}

// One end of a reference: a cell (A1), a whole row (1) or a whole column (A).
struct RefEnd {
    enum Kind { Cell, Row, Column, Other } kind = Other;
    QString colPart; // "$A" or "A"
    QString rowAbs;  // "$" or ""
    int row = 0;
    QString text;

    // Tries cell, then whole row, then whole column; anything else becomes Other, and the original
    // text is kept so that render() can return it unchanged.
    static RefEnd parse(const QString& t)
    {
        RefEnd e;
        e.text = t;
        auto m = cellRe().match(t);
        if (m.hasMatch()) {
            e.kind = Cell;
            e.colPart = m.captured(1) + m.captured(2);
            e.rowAbs = m.captured(3);
            e.row = m.captured(4).toInt();
            return e;
        }
        m = rowRe().match(t);
        if (m.hasMatch()) {
            e.kind = Row;
            e.rowAbs = m.captured(1);
            e.row = m.captured(2).toInt();
            return e;
        }
        static const QRegularExpression colRe(u"^\\$?[A-Za-z]{1,3}$"_s);
        if (colRe.match(t).hasMatch())
            e.kind = Column;
        return e;
    }
    // Cell and Row are rebuilt from their parts, keeping the letter case and every $ marker;
    // Column and Other give back the parsed text.
    QString render() const
    {
        if (kind == Cell)
            return colPart + rowAbs + QString::number(row);
        if (kind == Row)
            return rowAbs + QString::number(row);
        return text;
    }
};

// Rows first..last after a row is inserted at ins.
void shiftRange(int& first, int& last, int ins, bool expandAdjacent)
{
    // Absolute markers do not stop the shift. With ins 13, rows 12..12 become 12..13 only through
    // expandAdjacent; with ins 12 they become 13..13; rows 10..15 with ins 12 become 10..16.
    if (first >= ins) {
        ++first;
        ++last;
    } else if (last >= ins || (expandAdjacent && last == ins - 1)) {
        ++last;
    }
}

} // namespace

// "'It''s'" becomes "It's"; a lone quote is too short and comes back as it is.
QString unquoteSheet(const QString& s)
{
    if (s.size() >= 2 && s.startsWith(u'\'') && s.endsWith(u'\''))
        return s.mid(1, s.size() - 2).replace(u"''"_s, u"'"_s);
    return s;
}

QString shiftPlainRange(const QString& range, int ins)
{
    const qsizetype colon = range.indexOf(u':');
    if (colon < 0) {
        RefEnd e = RefEnd::parse(range);
        // Without a colon, only a cell reference moves; a lone row or column reference stays.
        if (e.kind == RefEnd::Cell && e.row >= ins)
            ++e.row;
        return e.render();
    }
    RefEnd a = RefEnd::parse(range.left(colon)), b = RefEnd::parse(range.mid(colon + 1));
    if ((a.kind == RefEnd::Cell || a.kind == RefEnd::Row) && a.kind == b.kind) {
        // Adjacency is off here, so merged ranges and sqref ranges grow only when they span the
        // inserted row.
        shiftRange(a.row, b.row, ins, false);
        return a.render() + u':' + b.render();
    }
    // Mixed or column-only ranges such as "A1:3" or "A:C" are returned untouched.
    return range;
}

QString shiftSqref(const QString& sqref, int ins)
{
    // SkipEmptyParts drops repeated spaces, so the joined list has single spaces.
    QStringList parts = sqref.split(u' ', Qt::SkipEmptyParts);
    for (QString& p : parts)
        p = shiftPlainRange(p, ins);
    return parts.join(u' ');
}

QString cellName(int row, int col) { return columnLetters(col) + QString::number(row); }

bool parseCellName(const QString& name, int* row, int* col)
{
    const auto m = cellRe().match(name);
    if (!m.hasMatch())
        return false;
    *col = columnNumber(m.capturedView(2));
    *row = m.captured(4).toInt();
    // The regex guarantees letters, so this check rejects only row 0, as in "A0".
    return *row > 0 && *col > 0;
}

// Copies the formula character by character: string literals and bracketed parts pass verbatim,
// and references move only when their sheet, either the unquoted qualifier or ownSheet when none
// is given, equals targetSheet; an empty sheet name never matches.
QString shiftFormula(const QString& f, const QString& ownSheet, const QString& targetSheet, int ins, bool expandAdjacent)
{
    QString out;
    out.reserve(f.size() + 8);
    const qsizetype n = f.size();
    qsizetype i = 0;

    // Reads one name-like token starting at i (may be empty).
    auto token = [&](qsizetype& p) {
        const qsizetype s = p;
        while (p < n && isNameChar(f[p]))
            ++p;
        return f.mid(s, p - s);
    };

    while (i < n) {
        const QChar c = f[i];
        // Doubled quotes inside the literal are skipped; an unterminated literal is copied to the
        // end.
        if (c == u'"') { // string literal
            qsizetype j = i + 1;
            while (j < n) {
                if (f[j] == u'"') {
                    if (j + 1 < n && f[j + 1] == u'"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += f.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == u'[') { // structured or external reference: left alone
            const qsizetype j = f.indexOf(u']', i);
            const qsizetype end = j < 0 ? n : j + 1;
            out += f.mid(i, end - i);
            i = end;
            continue;
        }
        QString sheetText; // as written, with its quotes
        qsizetype p = i;
        // A quoted name that is not followed by '!' is copied verbatim and not treated as a sheet.
        if (c == u'\'') {
            qsizetype j = i + 1;
            while (j < n) {
                if (f[j] == u'\'') {
                    if (j + 1 < n && f[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j + 1 < n && f[j + 1] == u'!') {
                sheetText = f.mid(i, j - i + 1);
                p = j + 2;
            } else {
                out += f.mid(i, j - i + 1);
                i = j + 1;
                continue;
            }
        } else if (isNameChar(c)) {
            // Preceded by a name character means we are inside a token already handled.
            qsizetype q = i;
            const QString t = token(q);
            if (q < n && f[q] == u'!') {
                sheetText = t;
                p = q + 1;
            }
        } else {
            out += c;
            ++i;
            continue;
        }

        // A reference (possibly after a sheet qualifier) or another token.
        qsizetype q = p;
        const QString first = token(q);
        // The guard moves i forward by at least one character, so the loop cannot stall.
        if (first.isEmpty()) { // "Sheet!#REF!" and the like
            out += f.mid(i, q - i);
            i = q == i ? i + 1 : q;
            continue;
        }
        const QString sheet = sheetText.isEmpty() ? ownSheet : unquoteSheet(sheetText);
        const bool applies = !sheet.isEmpty() && sheet == targetSheet;
        const QString prefix = sheetText.isEmpty() ? QString() : sheetText + u'!';

        // Range "a:b"?
        if (q < n && f[q] == u':') {
            qsizetype r = q + 1;
            const QString second = token(r);
            RefEnd a = RefEnd::parse(first), b = RefEnd::parse(second);
            if (!second.isEmpty() && a.kind == b.kind && (a.kind == RefEnd::Cell || a.kind == RefEnd::Row)) {
                if (applies)
                    shiftRange(a.row, b.row, ins, expandAdjacent);
                out += prefix + a.render() + u':' + b.render();
                i = r;
                continue;
            }
        }
        RefEnd a = RefEnd::parse(first);
        // A function name such as LOG10( is not a cell.
        qsizetype after = q;
        // Spaces are skipped, so "LOG10 (" is still recognised as a function call.
        while (after < n && f[after] == u' ')
            ++after;
        const bool isFunction = after < n && f[after] == u'(';
        if (a.kind == RefEnd::Cell && !isFunction) {
            // A single cell moves only when it is at or below the insertion, so E12 with ins 12
            // becomes E13; adjacency never applies to single cells.
            if (applies && a.row >= ins)
                ++a.row;
            out += prefix + a.render();
        } else {
            // Whole-row and whole-column tokens, names and numeric constants such as "5" are
            // copied as written.
            out += prefix + first;
        }
        i = q;
    }
    return out;
}

} // namespace xlsx
