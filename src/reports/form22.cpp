/*
 * Builds Form 22 by turning each cell's template triple (head, row condition, column condition)
 * into Firebird SQL and storing the aggregate in a 37×43 matrix. Triples come from
 * parseForm22Template. The per-cell run executes one statement per cell. The grouped run first
 * gathers cells by head and row condition, then issues one conditional-aggregate statement per
 * head, falling back to per-row and then per-cell statements when one fails. Only the per-cell
 * path records failures. Both runs start the given transaction themselves. writeForm22Workbook
 * then puts the matrix into the template workbook.
 */
#include "reports/form22.h"

#include "reports/periodforms.h"
#include "reports/xlsxbook.h"

#include <QDir>
#include <QFile>
#include <QMap>


#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace reports {

namespace {

// Indexed by the template's row number 1..37; entry 0 is empty and is never chosen by a validated
// template. Each entry is a bare boolean expression, so it can follow "where", "and" or sit inside
// iif().
const char* const kRowConditions[38] = {
    "",
    "cad_zu.kz_sub_klkod in ('01001','01025') and sub_opf.fiz = 1",
    "cad_zu.kz_sub_klkod = '01003' and sub_opf.fiz = 1",
    "cad_zu.kz_sub_klkod like '01%' and sub_opf.id in (49, 50, 51, 58, 59, 62)",
    "cad_zu.kz_sub_klkod like '01%' and sub_opf.id = 52",
    "cad_zu.kz_sub_klkod like '01%' and sub_opf.fiz = 0 and sub_opf.gos = 0 and sub_opf.id not in (49, 50, 51, 52, 58, 59, 62)",
    "cad_zu.kz_sub_klkod like '01%' and sub_opf.id = 54",
    "cad_zu.kz_sub_klkod like '01%' and sub_opf.id = 21",
    "cad_zu.kz_sub_klkod like '01%' and sub_opf.fiz = 0 and sub_opf.gos = 1 and sub_opf.id not in (21, 54)",
    "cad_zu.kz_sub_klkod like '02%' and adr_object.adr_objtype_klkod in ('0202', '0302', '0303', '0404')",
    "cad_zu.kz_sub_klkod = '02003' and sub_opf.fiz = 1 and adr_object.adr_objtype_klkod in ('0202', '0302', '0303', '0404')",
    "cad_zu.kz_sub_klkod in ('02001', '02002') and sub_opf.fiz = 1 and adr_object.adr_objtype_klkod in ('0202', '0302', '0303', '0404')",
    "cad_zu.kz_sub_klkod like '02%' and cad_zu.kz_sub_klkod not in ('02001', '02002', '02003') and sub_opf.fiz = 1 and adr_object.adr_objtype_klkod in ('0202', '0302', '0303', '0404')",
    "cad_zu.kz_sub_klkod like '02%' and (adr_object.adr_objtype_klkod like '05%' or adr_object.adr_objtype_klkod = '0304')",
    "cad_zu.kz_sub_klkod = '02003' and sub_opf.fiz = 1 and (adr_object.adr_objtype_klkod like '05%' or adr_object.adr_objtype_klkod = '0304')",
    "cad_zu.kz_sub_klkod in ('02001', '02002') and sub_opf.fiz = 1 and (adr_object.adr_objtype_klkod like '05%' or adr_object.adr_objtype_klkod = '0304')",
    "cad_zu.kz_sub_klkod like '02%' and cad_zu.kz_sub_klkod not in ('02001', '02002', '02003') and sub_opf.fiz = 1 and (adr_object.adr_objtype_klkod like '05%' or adr_object.adr_objtype_klkod = '0304')",
    "cad_zu.kz_sub_klkod like '01%' and sub_opf.id in (21, 22, 38, 49, 50, 51, 52, 53, 54, 55, 58, 59, 62) and (adr_object.adr_objtype_klkod like '05%' or adr_object.adr_objtype_klkod in ('0202','0302','0303','0304','0404'))",
    "cad_zu.kz_sub_klkod in ('01001', '01025') and (adr_object.adr_objtype_klkod like '05%' or adr_object.adr_objtype_klkod in ('0202','0302','0303','0304','0404'))",
    "(cad_zu.kz_sub_klkod like '05%' or cad_zu.kz_sub_klkod = '02062') and sub_opf.fiz = 0 and (adr_object.adr_objtype_klkod like '05%' or adr_object.adr_objtype_klkod in ('0202','0302','0303','0304','0404'))",
    "cad_zu.kz_sub_klkod in ('03001', '03002', '03003', '03004', '03011')",
    "cad_zu.kz_sub_klkod = '03005'",
    "cad_zu.kz_sub_klkod = '03006'",
    "cad_zu.kz_sub_klkod = '03012'",
    "cad_zu.kz_sub_klkod like '03%' and cad_zu.kz_sub_klkod not in ('03001', '03002', '03003', '03004', '03011', '03005', '03006', '03012')",
    "cad_zu.kz_sub_klkod like '03%' and po.pr_podvid_klkod like '01%'",
    "cad_zu.kz_sub_klkod like '03%' and sub_opf.gos = 0 and po.pr_podvid_klkod like '02%'",
    "cad_zu.kz_sub_klkod like '03%' and sub_opf.gos = 1 and po.pr_podvid_klkod like '02%'",
    "cad_zu.kz_sub_klkod like '04%'",
    "cad_zu.kz_sub_klkod in ('04013', '04014', '04015', '04016')",
    "cad_zu.kz_sub_klkod in ('04001', '04002', '04003', '04004', '04005', '04006', '04007', '04008', '04009', '04010', '04012')",
    "cad_zu.kz_sub_klkod in ('01021', '02051', '05013', '06003', '07004')",
    "cad_zu.kz_sub_klkod like '05%'",
    "cad_zu.kz_sub_klkod = '05013'",
    "cad_zu.kz_sub_klkod = '01009' and sub_opf.fiz = 0 and po.pr_podvid_klkod like '02002%'",
    "cad_zu.kz_sub_klkod like '06%'",
    "cad_zu.kz_sub_klkod like '07%'",
    "cad_zu.kz_sub_klkod = '01050' and po.pr_podvid_klkod like '02002%'",
};

// Indexed by the template's column condition 0..42. Entry 0 adds nothing. Every other entry starts
// with "and" and tests only zu_ug.ug_podvid_klkod, so it can be appended directly after a row
// condition, or stripped by bareCondition and applied in groupSql's outer query.
const char* const kColumnConditions[43] = {
    "",
    "and zu_ug.ug_podvid_klkod like '01001%'",
    "and zu_ug.ug_podvid_klkod like '01004%'",
    "and zu_ug.ug_podvid_klkod in ('01004002', '01004003')",
    "and zu_ug.ug_podvid_klkod = '01004004'",
    "and zu_ug.ug_podvid_klkod = '01002001'",
    "and zu_ug.ug_podvid_klkod like '01005%'",
    "and zu_ug.ug_podvid_klkod = '01005002'",
    "and zu_ug.ug_podvid_klkod like '01006%'",
    "and zu_ug.ug_podvid_klkod = '01006002'",
    "and zu_ug.ug_podvid_klkod = '01006004'",
    "and zu_ug.ug_podvid_klkod = '01006003'",
    "and zu_ug.ug_podvid_klkod like '01003%'",
    "and zu_ug.ug_podvid_klkod like '01003%'",
    "and zu_ug.ug_podvid_klkod like '01007%'",
    "and (zu_ug.ug_podvid_klkod like '01003%' or zu_ug.ug_podvid_klkod like '12%')",
    "and zu_ug.ug_podvid_klkod = '01007001'",
    "and zu_ug.ug_podvid_klkod = '01007002'",
    "and zu_ug.ug_podvid_klkod = '01007003'",
    "and zu_ug.ug_podvid_klkod = '01007004'",
    "and zu_ug.ug_podvid_klkod = '09002007'",
    "and zu_ug.ug_podvid_klkod like '02%'",
    "and zu_ug.ug_podvid_klkod like '02001%'",
    "and zu_ug.ug_podvid_klkod like '02002%'",
    "and zu_ug.ug_podvid_klkod like '02003%'",
    "and zu_ug.ug_podvid_klkod like '03%'",
    "and zu_ug.ug_podvid_klkod like '03002%'",
    "and zu_ug.ug_podvid_klkod like '05%'",
    "and zu_ug.ug_podvid_klkod like '06%'",
    "and zu_ug.ug_podvid_klkod in ('06001001', '06001002')",
    "and zu_ug.ug_podvid_klkod = '06002001'",
    "and zu_ug.ug_podvid_klkod like '06%'",
    "and zu_ug.ug_podvid_klkod in ('06002002','06002003','06002004','06002005','06002006')",
    "and zu_ug.ug_podvid_klkod like '10%'",
    "and zu_ug.ug_podvid_klkod like '07%'",
    "and zu_ug.ug_podvid_klkod like '11%'",
    "and zu_ug.ug_podvid_klkod like '08%'",
    "and zu_ug.ug_podvid_klkod like '09001%'",
    "and (zu_ug.ug_podvid_klkod like '09002%' or zu_ug.ug_podvid_klkod like '09003%')",
    "and zu_ug.ug_podvid_klkod = '09002002'",
    "and zu_ug.ug_podvid_klkod in ('09002011', '09002018', '09002019')",
    "and zu_ug.ug_podvid_klkod like '06003%'",
    "and (zu_ug.ug_podvid_klkod like '09002%' or zu_ug.ug_podvid_klkod like '09003%') and zu_ug.ug_podvid_klkod not in ('09002002', '09002011', '09002018', '09002019')",
};


// The select heads. Area heads sum zu_ug.square; counting heads count
// distinct subjects of holdings that are not annulled.
//
// Plain area heads join land types to plots (and address objects). The area
// heads that reach holdings take the plots through a derived table of the
// plots that have a live holding meeting the row condition: each land-type
// row is counted at most once per cell, however many parts, co-owners or
// re-registrations its plot has, and annulled holdings never count. The
// counting heads join with inner joins.
struct Head {
    // Plain and Holdings sum land-type area; Count counts distinct subjects. The kind picks the
    // SQL shape in form22CellSql and groupSql.
    enum Kind { Plain, Holdings, Count } kind;
    const char* joins; // "from ..." without a where clause
};

// These macros are string-literal fragments pasted into kHeads by adjacent-literal concatenation.
// HOLDERS links parts to holdings, subjects and their legal forms, which row conditions test
// through sub_opf.
#define HOLDERS "inner join po on (zu_part.id = po.zu_part_id) inner join subject on (po.subject_id = subject.id) " \
                "inner join sub_opf on (subject.sub_opf_id = sub_opf.id) "
#define PLOT_OF_PART "inner join cad_zu on (zu_part.cad_zu_id = cad_zu.id) "
#define ADDRESS "inner join adr_object on (cad_zu.adr_object_id = adr_object.id) "
#define COUNTED "from po inner join zu_part on (po.zu_part_id = zu_part.id) inner join cad_zu on (zu_part.cad_zu_id = cad_zu.id) " \
                "inner join subject on (po.subject_id = subject.id) inner join sub_opf on (subject.sub_opf_id = sub_opf.id) " ADDRESS

// Indexed by template head 1..10; entry 0 is only a placeholder. Heads 1, 6 and 8 have identical
// kind and joins, as do 2 and 7. computeForm22Grouped merges those into the lowest-numbered one.
const Head kHeads[11] = {
    {Head::Plain, ""},
    /* 1 */ {Head::Holdings, "from zu_part " HOLDERS PLOT_OF_PART},
    /* 2 */ {Head::Plain, "from zu_ug inner join cad_zu on (zu_ug.cad_zu_id = cad_zu.id) " ADDRESS},
    /* 3 */ {Head::Holdings, "from zu_part " HOLDERS PLOT_OF_PART ADDRESS},
    /* 4 */ {Head::Plain, "from zu_ug inner join cad_zu on (zu_ug.cad_zu_id = cad_zu.id) "},
    /* 5 */ {Head::Holdings, "from zu_part inner join po on (zu_part.id = po.zu_part_id) " PLOT_OF_PART},
    /* 6 */ {Head::Holdings, "from zu_part " HOLDERS PLOT_OF_PART},
    /* 7 */ {Head::Plain, "from zu_ug inner join cad_zu on (zu_ug.cad_zu_id = cad_zu.id) " ADDRESS},
    /* 8 */ {Head::Holdings, "from zu_part " HOLDERS PLOT_OF_PART},
    /* 9 */ {Head::Count, COUNTED},
    /* 10 */ {Head::Count, COUNTED "inner join zu_ug on (cad_zu.id = zu_ug.cad_zu_id) "},
};

// Slot 0 serves any head other than 10, slot 1 serves head 10, which also joins zu_ug. Both end in
// "and " so a row condition can follow.
const char* const kOuterJoinHeads[2] = {
    "select count(distinct po.subject_id) cell from po right outer join zu_part on (po.zu_part_id = zu_part.id) right outer join cad_zu on (zu_part.cad_zu_id = cad_zu.id) right outer join subject on (po.subject_id = subject.id) right outer join sub_opf on (subject.sub_opf_id = sub_opf.id) right outer join adr_object on (cad_zu.adr_object_id = adr_object.id) where (po.doc_ann_id is null) and ",
    "select count(distinct po.subject_id) cell from po right outer join zu_part on (po.zu_part_id = zu_part.id) right outer join cad_zu on (zu_part.cad_zu_id = cad_zu.id) right outer join subject on (po.subject_id = subject.id) right outer join sub_opf on (subject.sub_opf_id = sub_opf.id) right outer join adr_object on (cad_zu.adr_object_id = adr_object.id) right outer join zu_ug on (cad_zu.id = zu_ug.cad_zu_id) where (po.doc_ann_id is null) and ",
};

// No bounds check: row and col must already be within the template ranges.
QString rowCondition(int row) { return QString::fromUtf8(kRowConditions[row]); }
QString columnCondition(int col) { return QString::fromUtf8(kColumnConditions[col]); }

// A column condition as a condition of its own ("and x" -> "x").
QString bareCondition(int col)
{
    // Example: "and zu_ug.ug_podvid_klkod like '02%'" becomes "zu_ug.ug_podvid_klkod like '02%'",
    // ready to be combined inside iif(... and (...)). Entry 0 stays empty.
    QString c = QString::fromUtf8(kColumnConditions[col]).trimmed();
    if (c.startsWith(u"and "_s, Qt::CaseInsensitive))
        c = c.mid(4);
    return c;
}

// A cell's value: null 0; a fraction truncated toward zero.
qint64 cellValue(const fb::Statement& st, int i)
{
    // A sum over no rows is null, so empty cells read as 0.
    if (st.isNull(i))
        return 0;
    const fb::Column& c = st.columns()[size_t(i)];
    // Decimals are split by their raw scaled integer to avoid floating point. Example: scale 2,
    // raw 12345 gives 12345/100 = 123; raw -12345 gives -123, because C++ integer division
    // truncates toward zero.
    if (c.type == fb::Type::Decimal) {
        qint64 div = 1;
        for (int k = 0; k < c.scale; ++k)
            div *= 10;
        return st.rawScaled(i) / div;
    }
    if (c.isInteger())
        return st.toInt64(i);
    // Any other non-integer type goes through double and std::trunc, giving the same toward-zero
    // rule.
    return qint64(std::trunc(st.toDouble(i)));
}

// A cell's place in the matrix, with the column condition it needs, used to pick its aggregate out
// of a grouped result.
struct CellPos {
    int line; // 0-based
    int column;
    int col; // column condition
};

// One cell by its own statement; a failure is recorded and leaves 0.
void runCell(fb::Attachment& att, fb::Transaction& tr, const Form22Triple& t, int line, int column, Form22Result& res)
{
    // Counted before running, so a failed statement still counts.
    ++res.statements;
    try {
        fb::Statement st(att, tr, form22CellSql(t.head, t.row, t.col));
        st.open();
        // An aggregate without group by yields one row; an empty fetch is still treated as 0.
        res.matrix[size_t(line)][size_t(column)] = st.fetch() ? cellValue(st, 0) : 0;
        st.close();
    } catch (const fb::Error& e) {
        res.matrix[size_t(line)][size_t(column)] = 0;
        // The failure stores a 1-based line and a 0-based column, matching Form22Failure's ranges.
        // Only this path records failures.
        res.failures.push_back({line + 1, column, e.message()});
    }
}

} // namespace

Form22Template parseForm22Template(const QByteArray& text)
{
    // All 37×43 triples are overwritten below, or the function throws.
    Form22Template tpl{};
    const QList<QByteArray> lines = text.split('\n');
    int lineNo = 0;
    for (int r = 0; r < kForm22Rows; ++r) {
        if (lineNo >= lines.size())
            throw ReportError(u"Шаблон Form22.txt: нет строки %1 (нужно 37 строк)"_s.arg(r + 1));
        // simplified() folds runs of blanks and tabs into single spaces and trims the ends, so
        // split(' ') yields exactly the numbers. Lines after the 37th are never read.
        const QByteArray line = lines[lineNo++].simplified();
        const QList<QByteArray> words = line.split(' ');
        // An empty line still splits into one empty word, so it is reported as 0 numbers rather
        // than 1.
        if (line.isEmpty() || words.size() < kForm22Cols * 3)
            throw ReportError(u"Шаблон Form22.txt, строка %1: %2 чисел вместо 129"_s.arg(r + 1).arg(line.isEmpty() ? 0 : words.size()));
        for (int c = 0; c < kForm22Cols; ++c) {
            int v[3];
            for (int k = 0; k < 3; ++k) {
                bool ok = false;
                // Column c uses words 3c..3c+2. The last column, 42, uses words 126..128, and any
                // further words are ignored.
                v[k] = words[c * 3 + k].toInt(&ok);
                if (!ok)
                    throw ReportError(u"Шаблон Form22.txt, строка %1: \"%2\" не число"_s.arg(r + 1).arg(QString::fromLatin1(words[c * 3 + k])));
            }
            // These ranges are what make the unchecked array indexing in kHeads, kRowConditions
            // and kColumnConditions valid.
            if (v[0] < 1 || v[0] > 10 || v[1] < 1 || v[1] > 37 || v[2] < 0 || v[2] > 42)
                throw ReportError(u"Шаблон Form22.txt, строка %1, столбец %2: тройка %3 %4 %5 вне допустимых пределов (1–10, 1–37, 0–42)"_s
                                      .arg(r + 1).arg(c).arg(v[0]).arg(v[1]).arg(v[2]));
            // The narrowing to uint8 is lossless because of the range check just above.
            tpl[size_t(r)][size_t(c)] = {std::uint8_t(v[0]), std::uint8_t(v[1]), std::uint8_t(v[2])};
        }
    }
    return tpl;
}

Form22Template readForm22Template(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file is reported with its native path and Qt's error text.
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(u"Не удалось прочитать шаблон %1: %2"_s.arg(QDir::toNativeSeparators(path), f.errorString()));
    return parseForm22Template(f.readAll());
}

QString form22CellSql(int head, int row, int col)
{
    const Head& h = kHeads[head];
    const QString joins = QString::fromUtf8(h.joins);
    switch (h.kind) {
    case Head::Plain:
        // Row condition, newline, then the column condition's leading "and". With col 0 the where
        // clause is the row condition alone.
        return u"select sum( zu_ug.square ) cell "_s + joins + u"where \n"_s + rowCondition(row) + u"\n"_s + columnCondition(col);
    case Head::Holdings:
        // The inner select is distinct on plot id, so each plot appears once whatever its number
        // of parts, holders or live holdings. Each land-type row of that plot is therefore summed
        // once. "where 1 = 1" gives the column condition's "and" something to attach to.
        return u"select sum( zu_ug.square ) cell from (select distinct zu_part.cad_zu_id zid "_s + joins
            + u"where po.doc_ann_id is null and \n"_s + rowCondition(row)
            + u") h inner join zu_ug on (zu_ug.cad_zu_id = h.zid) where 1 = 1\n"_s + columnCondition(col);
    case Head::Count:
        break;
    }
    // Reached only for Count heads, after the switch break.
    return u"select count(distinct po.subject_id) cell "_s + joins + u"where (po.doc_ann_id is null) and \n"_s
        + rowCondition(row) + u"\n"_s + columnCondition(col);
}

QString form22OuterJoinCellSql(int head, int row, int col)
{
    // head selects only between the two slots; row and col are used unchecked, as in
    // form22CellSql.
    return QString::fromUtf8(kOuterJoinHeads[head == 10 ? 1 : 0]) + u"\n"_s + QString::fromUtf8(kRowConditions[row])
        + u"\n"_s + QString::fromUtf8(kColumnConditions[col]);
}

Form22Result computeForm22PerCell(fb::Attachment& att, fb::Transaction& tr, const Form22Template& tpl,
                                  const Form22Progress& progress)
{
    Form22Result res;
    // Starts the transaction once; every cell statement then runs inside it.
    tr.start();
    int done = 0;
    for (int r = 0; r < kForm22Rows; ++r)
        for (int c = 0; c < kForm22Cols; ++c) {
            // Progress is asked before each cell with the count already done. Cancelling returns
            // the partial result; cells not yet reached stay 0.
            if (progress && !progress(done)) {
                res.cancelled = true;
                return res;
            }
            runCell(att, tr, tpl[size_t(r)][size_t(c)], r, c, res);
            ++done;
        }
    // A final call reports all 1591 cells done, and may still mark the run cancelled.
    if (progress && !progress(done))
        res.cancelled = true;
    return res;
}

namespace {

// The cells of one head, by row condition; each row with its distinct
// column conditions.
struct RowCells {
    int row;
    std::vector<CellPos> cells;
    // Positions in cols line up with the aggregate columns groupSql emits for this row. runGroup
    // looks up indexes there.
    std::vector<int> cols; // distinct, in first-seen order
};

// One statement for several rows of one head: an aggregate per (row,
// column condition), in the order of `rows` and their `cols`. The inner
// query evaluates each row condition once per joined row as a flag and
// groups by land-type code and flags (and subject for the counting heads);
// the outer query, over the few grouped rows named zu_ug, applies the
// column conditions to the flagged sums.
QString groupSql(int head, const std::vector<RowCells>& rows)
{
    const Head& h = kHeads[head];
    const QString joins = QString::fromUtf8(h.joins);
    // Count heads have land-type codes only when their joins include zu_ug, which is head 10 and
    // not head 9.
    const bool hasLandTypes = h.kind != Head::Count || joins.contains(u"zu_ug"_s);
    QStringList aggs, any, flags, keys;
    for (size_t i = 0; i < rows.size(); ++i) {
        any.append(u"("_s + rowCondition(rows[i].row) + u")"_s);
        // Flag i belongs to rows[i]. It is computed in the inner query as column f<i> and read in
        // the outer query through the alias zu_ug.
        const QString flag = u"zu_ug.f%1 = 1"_s.arg(i);
        for (int col : rows[i].cols) {
            // Column condition 0 leaves only the flag test, so the aggregate covers every land
            // type of that row.
            const QString cond = flag + (col == 0 ? QString() : u" and ("_s + bareCondition(col) + u")"_s);
            // iif yields null for non-matching rows, and count(distinct) ignores nulls. The
            // subject key in the inner grouping keeps each subject present for that count.
            aggs.append(h.kind == Head::Count ? u"count(distinct iif("_s + cond + u", zu_ug.subject_id, null))"_s
                                              : u"sum(iif("_s + cond + u", zu_ug.square, 0))"_s);
        }
    }
    // The inner where keeps only joined rows meeting at least one of the group's row conditions.
    const QString anyRow = u"("_s + any.join(u"\n or "_s) + u")"_s;
    // Grouping keys come first, then flags. Their positions become the ordinal group-by list built
    // below.
    if (h.kind == Head::Count)
        keys.append(u"po.subject_id subject_id"_s);
    if (hasLandTypes)
        keys.append(u"zu_ug.ug_podvid_klkod ug_podvid_klkod"_s);
    // For Holdings heads, flags come from the per-plot derived table h. For the others, each
    // joined row evaluates its row condition directly.
    for (size_t i = 0; i < rows.size(); ++i)
        flags.append((h.kind == Head::Holdings ? u"h.f%1"_s.arg(i) : u"iif("_s + any[qsizetype(i)] + u", 1, 0)"_s)
                     + u" f%1"_s.arg(i));
    QStringList groupBy;
    // Example: a Plain head with two rows has one key and two flags, giving "group by 1, 2, 3".
    // The square sum is aggregated, not grouped.
    for (qsizetype i = 1; i <= keys.size() + flags.size(); ++i)
        groupBy.append(QString::number(i));
    // The per-group square sum becomes the outer query's zu_ug.square.
    QString inner = u"select "_s + (keys + flags).join(u",\n  "_s)
        + (h.kind == Head::Count ? QString() : u",\n  sum(zu_ug.square) square"_s) + u"\n"_s;
    switch (h.kind) {
    case Head::Plain:
        inner += joins + u"where "_s + anyRow;
        break;
    case Head::Holdings: {
        QStringList plotFlags;
        for (size_t i = 0; i < rows.size(); ++i)
            plotFlags.append(u"max(iif("_s + any[qsizetype(i)] + u", 1, 0)) f%1"_s.arg(i));
        // max(iif(...)) sets a plot's flag to 1 if any live holding on it meets that row
        // condition. Grouping by plot then joins each land-type row of the plot once, matching the
        // distinct-plot rule of form22CellSql.
        inner += u"from (select zu_part.cad_zu_id zid, "_s + plotFlags.join(u",\n  "_s) + u"\n"_s + joins
            + u"where po.doc_ann_id is null and "_s + anyRow
            + u"\ngroup by zu_part.cad_zu_id) h inner join zu_ug on (zu_ug.cad_zu_id = h.zid)"_s;
        break;
    }
    case Head::Count:
        inner += joins + u"where (po.doc_ann_id is null) and "_s + anyRow;
        break;
    }
    inner += u"\ngroup by "_s + groupBy.join(u", "_s);
    // The outer select has no group by, so it returns one row of aggregates in the order of rows
    // and their cols.
    return u"select "_s + aggs.join(u",\n  "_s) + u"\nfrom ("_s + inner + u") zu_ug"_s;
}

// Runs one grouped statement; false when it failed (nothing stored).
bool runGroup(fb::Attachment& att, fb::Transaction& tr, int head, const std::vector<RowCells>& rows, Form22Result& res)
{
    ++res.statements;
    try {
        fb::Statement st(att, tr, groupSql(head, rows));
        st.open();
        // The single outer row is expected; if none comes back, every cell of the group gets 0.
        const bool any = st.fetch();
        int base = 0;
        for (const RowCells& r : rows) {
            for (const CellPos& p : r.cells) {
                // base is the number of aggregates before this row. Example: rows[0].cols {0,5}
                // and rows[1].cols {3}. A rows[1] cell with col 3 reads index 2+0 = 2.
                const int idx = base + int(std::find(r.cols.begin(), r.cols.end(), p.col) - r.cols.begin());
                res.matrix[size_t(p.line)][size_t(p.column)] = any ? cellValue(st, idx) : 0;
            }
            base += int(r.cols.size());
        }
        st.close();
        return true;
    } catch (const fb::Error&) {
        // Nothing is recorded here. The caller falls back, and the per-cell run records any
        // reason.
        return false;
    }
}

} // namespace

Form22Result computeForm22Grouped(fb::Attachment& att, fb::Transaction& tr, const Form22Template& tpl,
                                  const Form22Progress& progress)
{
    Form22Result res;
    // Starts the transaction once; all grouped and fallback statements share it.
    tr.start();
    // Cells by head, then by row condition, in the order they first appear.
    // A row condition met under two heads of the same joins is one row here.
    std::vector<std::vector<RowCells>> byHead(11);
    for (int r = 0; r < kForm22Rows; ++r)
        for (int c = 0; c < kForm22Cols; ++c) {
            const Form22Triple& t = tpl[size_t(r)][size_t(c)];
            // Heads with the same joins (1, 6, 8; 2, 7) share one statement.
            int head = t.head;
            // Maps a head to the lowest-numbered head with identical kind and joins. For example,
            // 6 and 8 map to 1 and 7 maps to 2, while 3 stays 3 because it adds the address join.
            for (int e = 1; e < head; ++e)
                if (kHeads[e].kind == kHeads[head].kind && qstrcmp(kHeads[e].joins, kHeads[head].joins) == 0) {
                    head = e;
                    break;
                }
            auto& rows = byHead[size_t(head)];
            // A linear search that keeps first-seen order, so statement layout follows the
            // template's reading order.
            auto it = std::find_if(rows.begin(), rows.end(), [&](const RowCells& x) { return x.row == t.row; });
            if (it == rows.end()) {
                rows.push_back({t.row, {}, {}});
                it = rows.end() - 1;
            }
            it->cells.push_back({r, c, t.col});
            // Repeated column conditions in one row share a single aggregate column.
            if (std::find(it->cols.begin(), it->cols.end(), int(t.col)) == it->cols.end())
                it->cols.push_back(t.col);
        }
    int done = 0;
    // Counts the cells a group covers, so done advances by the same amounts as in the per-cell
    // run.
    auto cellsOf = [](const std::vector<RowCells>& rows) {
        int n = 0;
        for (const auto& r : rows)
            n += int(r.cells.size());
        return n;
    };
    // Heads are visited in numeric order, not in template order.
    for (int head = 1; head <= 10; ++head) {
        const auto& rows = byHead[size_t(head)];
        if (rows.empty())
            continue;
        if (progress && !progress(done)) {
            res.cancelled = true;
            return res;
        }
        // The whole head at once; a failing statement falls back to its
        // rows, and a failing row to its cells, each with its own reason.
        if (runGroup(att, tr, head, rows, res)) {
            done += cellsOf(rows);
        } else {
            for (const RowCells& r : rows) {
                if (progress && !progress(done)) {
                    res.cancelled = true;
                    return res;
                }
                // A single-row group already failed as a whole, so its repeat is skipped and its
                // cells go straight to per-cell statements.
                if (rows.size() > 1 && runGroup(att, tr, head, {r}, res)) {
                    done += int(r.cells.size());
                    continue;
                }
                for (const CellPos& p : r.cells) {
                    if (progress && !progress(done)) {
                        res.cancelled = true;
                        return res;
                    }
                    runCell(att, tr, tpl[size_t(p.line)][size_t(p.column)], p.line, p.column, res);
                    ++done;
                }
            }
        }
    }
    // Fallback order follows head and row, not template position. Sorting by line then column
    // makes the failure list independent of that order.
    std::sort(res.failures.begin(), res.failures.end(), [](const Form22Failure& a, const Form22Failure& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    if (progress && !progress(done))
        res.cancelled = true;
    return res;
}

void writeForm22Workbook(const Form22Matrix& matrix, const QString& templateDir, const QString& outPath)
{
    // The template file name is fixed; only its directory comes from the caller.
    const QString tplPath = QDir(templateDir).filePath(u"form22_.xlsx"_s);
    try {
        xlsx::Workbook book = xlsx::Workbook::open(tplPath);
        const int sheet = book.sheetIndex(u"DATA"_s);
        if (sheet < 0)
            throw ReportError(u"В шаблоне %1 нет листа DATA"_s.arg(QDir::toNativeSeparators(tplPath)));
        for (int r = 0; r < kForm22Rows; ++r)
            for (int c = 0; c < kForm22Cols; ++c)
                book.setNumber(sheet, r + 1, c + 1, matrix[size_t(r)][size_t(c)]);
        book.save(outPath);
    } catch (const xlsx::Error& e) {
        // Workbook errors reach the caller as ReportError with the same message.
        throw ReportError(e.message());
    }
}

} // namespace reports
