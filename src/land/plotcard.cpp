/*
 * Reads what a plot card shows through PlotCardQuery: the plot row and panel values, parts, land
 * types, holdings, the change log, and the lineage of previous and derived cadastral numbers.
 * Every query goes through prepared(), which starts the transaction if it is idle and caches the
 * statement by key until release(). A lineage is read level by level into a flat node list. Each
 * node points to its parent's index, and a number already met is added as repeated but not
 * followed, so cycles end. Change-log entries are split from delimited text and captioned from
 * kCaptions, then from the data terms.
 */
#include "land/plotcard.h"

#include "data/dbterms.h"

#include <QHash>
#include <QSet>

#include <functional>

using namespace Qt::StringLiterals;

namespace land {

namespace {

// plot() reads these columns by position: 0 id, 1 full number, 2 address object, 3 purpose text, 4
// category as "(code) name", 5 area, 6 valuation. The left joins keep the plot when it has no
// purpose or category.
const char* const kPlotColumns =
    "select CAD_ZU.ID, CAD_ZU.FULL_CADNUM, CAD_ZU.ADR_OBJECT_ID, ZU_CN.TEXTNAME, "
    "'(' || KZ_SUB.KLKOD || ') ' || KZ_SUB.TEXTNAME, CAD_ZU.SQUARE, CAD_ZU.OCENKA, CAD_ZU.SQ_POSTR "
    "from CAD_ZU left join ZU_CN on ZU_CN.ID = CAD_ZU.ZU_CN_ID "
    "left join KZ_SUB on KZ_SUB.KLKOD = CAD_ZU.KZ_SUB_KLKOD where CAD_ZU.ID = ?";

// Captions of the logged columns, by table ("*": any table).
struct Caption {
    // table is compared case-insensitively, and "*" matches any table. column is compared
    // case-insensitively too.
    const char* table;
    const char* column;
    const char* caption;
};

// An entry for the exact table wins over a "*" entry wherever the two stand in the list. Among "*"
// entries, the first one listed wins.
const Caption kCaptions[] = {
    {"*", "CAD_ZU_ID", "Участок"},
    {"*", "SQUARE", "Площадь, кв.м."},
    {"*", "DB_ID", "Номер БД"},
    {"CAD_ZU", "CAD_KV_ID", "Кадастровый квартал"},
    {"CAD_ZU", "CADNUM", "Номер участка"},
    {"CAD_ZU", "FULL_CADNUM", "Кадастровый номер"},
    {"CAD_ZU", "ADR_OBJECT_ID", "Местоположение"},
    {"CAD_ZU", "SQ_POSTR", "под постройками, кв.м."},
    {"CAD_ZU", "KZ_SUB_KLKOD", "Категория земель"},
    {"CAD_ZU", "ZU_CN_ID", "Целевое назначение"},
    {"CAD_ZU", "OCENKA", "Кадастровая стоимость"},
    {"CAD_ZU", "CAD_RAION_NUM", "Номер района"},
    {"ZU_PART", "ZU_PART_TYPE_ID", "Тип части"},
    {"ZU_PART", "COMMENT", "№ / Описание"},
    {"ZU_UG", "UG_PODVID_KLKOD", "Угодье"},
    {"ZU_OBREM", "OBREM_ID", "Обременение"},
    {"CAD_ZU_PREDCN", "PRED_CN", "Прежний кадастровый номер"},
    {"PO", "ZU_PART_ID", "Часть участка"},
    {"PO", "SUBJECT_ID", "Субъект"},
    {"PO", "PR_PODVID_KLKOD", "Вид права"},
    {"PO", "COND", "Кондоминиум"},
    {"PO", "SROK", "Срок"},
    {"PO", "AR_STAV", "Арендная ставка"},
    {"PO", "DOC_UST_ID", "Правоустанавливающий документ"},
    {"PO", "DOC_UD_ID", "Правоудостоверяющий документ"},
    {"PO", "DOC_ANN_ID", "Документ аннулирования"},
};

} // namespace

// PlotInfo shares this attachment and transaction, so release() must release it too.
PlotCardQuery::PlotCardQuery(fb::Attachment& att, fb::Transaction& tr)
    : att_(att), tr_(tr), info_(std::make_unique<PlotInfo>(att, tr))
{
}

PlotCardQuery::~PlotCardQuery() = default;

// Drops every cached statement. The next prepared() call with any key prepares it again.
void PlotCardQuery::release()
{
    statements_.clear();
    info_->release();
}

// The sql is used only when the key is first seen. Each key must therefore always stand for the
// same text, or the old statement is reused. valueText uses its column names as keys, in the same
// key space.
fb::Statement& PlotCardQuery::prepared(const char* key, const QString& sql)
{
    // Starts the transaction lazily, so the first query after a commit or rollback still runs.
    if (!tr_.isActive())
        tr_.start();
    auto& st = statements_[QString::fromLatin1(key)];
    if (!st)
        st = std::make_unique<fb::Statement>(att_, tr_, sql);
    return *st;
}

// Builds one placeholder per batch slot. With a kBatch of 3 the result is "(?,?,?)". Statements
// built with it must be bound through forBatches, which always fills all kBatch slots.
QString PlotCardQuery::inList() const
{
    QStringList marks;
    for (int i = 0; i < kBatch; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("(") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
}

// Runs the statement once per chunk of kBatch keys and calls row for each fetched row. The last
// chunk is padded with nulls. For example, 5 keys with a kBatch of 3 give two runs: keys 0–2, then
// keys 3–4 plus one null. With no keys nothing runs, and row order follows the chunks.
void PlotCardQuery::forBatches(fb::Statement& st, const QStringList& keys,
                               const std::function<void(fb::Statement&)>& row)
{
    for (qsizetype from = 0; from < keys.size(); from += kBatch) {
        for (int i = 0; i < kBatch; ++i) {
            if (from + i < keys.size())
                st.set(i, keys.at(from + i));
            else
                st.setNull(i); // null matches nothing
        }
        st.open();
        while (st.fetch())
            row(st);
    }
}

// Same chunking as the string version, for integer keys.
void PlotCardQuery::forBatches(fb::Statement& st, const QList<int>& keys,
                               const std::function<void(fb::Statement&)>& row)
{
    for (qsizetype from = 0; from < keys.size(); from += kBatch) {
        for (int i = 0; i < kBatch; ++i) {
            if (from + i < keys.size())
                st.set(i, keys.at(from + i));
            else
                st.setNull(i);
        }
        st.open();
        while (st.fetch())
            row(st);
    }
}

// The number is trimmed before matching. The result is the first matching id, or 0 when no plot
// carries the number.
int PlotCardQuery::findPlot(const QString& fullCadnum)
{
    auto& st = prepared("find", u"select ID from CAD_ZU where FULL_CADNUM = ?"_s);
    st.set(0, fullCadnum.trimmed());
    st.open();
    int id = 0;
    if (st.fetch()) {
        id = st.toInt(0);
        st.close();
    }
    return id;
}

// Returns the plot that owns the part, or 0 when the part id has no row.
int PlotCardQuery::plotOfPart(int partId)
{
    auto& st = prepared("part", u"select CAD_ZU_ID from ZU_PART where ID = ?"_s);
    st.set(0, partId);
    st.open();
    int id = 0;
    if (st.fetch()) {
        id = st.toInt(0);
        st.close();
    }
    return id;
}

// Returns false and leaves row unchanged when the plot does not exist. Area and valuation keep the
// raw column value rather than a typed number.
bool PlotCardQuery::plot(int plotId, PlotRow& row)
{
    auto& st = prepared("plot", QString::fromUtf8(kPlotColumns));
    st.set(0, plotId);
    st.open();
    if (!st.fetch())
        return false;
    row.id = st.toInt(0);
    row.fullCadnum = st.toString(1).trimmed();
    row.adrObjectId = st.toInt(2);
    row.purpose = st.toString(3);
    row.kz = st.toString(4);
    row.square = st.value(5);
    row.ocenka = st.value(6);
    st.close();
    return true;
}

QStringList PlotCardQuery::panel(const PlotRow& row)
{
    return info_->values(row);
}

// Parts come in id order. The comment text is trimmed and the area is read as a 64-bit integer.
QList<CardPart> PlotCardQuery::parts(int plotId)
{
    auto& st = prepared("parts", u"select ZU_PART.ID, ZU_PART.COMMENT, ZU_PART_TYPE.TEXTNAME, ZU_PART.SQUARE "
                                   "from ZU_PART left join ZU_PART_TYPE on ZU_PART_TYPE.ID = ZU_PART.ZU_PART_TYPE_ID "
                                   "where ZU_PART.CAD_ZU_ID = ? order by ZU_PART.ID"_s);
    st.set(0, plotId);
    st.open();
    QList<CardPart> out;
    while (st.fetch())
        out.push_back({st.toInt(0), st.toString(1).trimmed(), st.toString(2), st.toInt64(3)});
    return out;
}

// Rows are ordered by land-type code, then by row id, so repeated codes keep their insertion
// order.
QList<CardLandType> PlotCardQuery::landTypes(int plotId)
{
    auto& st = prepared("ug", u"select ZU_UG.UG_PODVID_KLKOD, UG_PODVID.TEXTNAME, ZU_UG.SQUARE from ZU_UG "
                                "left join UG_PODVID on UG_PODVID.KLKOD = ZU_UG.UG_PODVID_KLKOD "
                                "where ZU_UG.CAD_ZU_ID = ? order by ZU_UG.UG_PODVID_KLKOD, ZU_UG.ID"_s);
    st.set(0, plotId);
    st.open();
    QList<CardLandType> out;
    while (st.fetch())
        out.push_back({st.toString(0).trimmed(), st.toString(1), st.toInt64(2)});
    return out;
}

// The inner join lists only parts that have a holding. Rows are sorted by title-document date,
// then by holding id.
QList<CardHolding> PlotCardQuery::holdings(int plotId)
{
    auto& st = prepared(
        "holdings",
        u"select PO.ID, ZU_PART.COMMENT, ZU_PART_TYPE.TEXTNAME, SUB_NAME.FULL_NAME, PR_PODVID.TEXTNAME, "
          "DOC_UST_TYPE.SHORTNAME, DOC_UST.NOMER, DOC_UST.DATAV, T.DOC, UD.DOC, PO.DOC_ANN_ID, ANN.DOC, ANN_D.DATAV "
          "from ZU_PART join PO on PO.ZU_PART_ID = ZU_PART.ID "
          "left join ZU_PART_TYPE on ZU_PART_TYPE.ID = ZU_PART.ZU_PART_TYPE_ID "
          "left join SUB_NAME on SUB_NAME.SUB_ID = PO.SUBJECT_ID "
          "left join PR_PODVID on PR_PODVID.KLKOD = PO.PR_PODVID_KLKOD "
          "left join DOC_UST on DOC_UST.ID = PO.DOC_UST_ID "
          "left join DOC_UST_TYPE on DOC_UST_TYPE.ID = DOC_UST.DOC_UST_TYPE_ID "
          "left join V_DOC_UST T on T.ID = PO.DOC_UST_ID "
          "left join V_DOC_UD UD on UD.ID = PO.DOC_UD_ID "
          "left join V_DOC_UST ANN on ANN.ID = PO.DOC_ANN_ID "
          "left join DOC_UST ANN_D on ANN_D.ID = PO.DOC_ANN_ID "
          "where ZU_PART.CAD_ZU_ID = ? order by DOC_UST.DATAV, PO.ID"_s);
    st.set(0, plotId);
    st.open();
    QList<CardHolding> out;
    while (st.fetch()) {
        CardHolding h;
        h.id = st.toInt(0);
        const QString comment = st.toString(1).trimmed();
        // A part with a blank comment is labelled with its part type name instead.
        h.part = comment.isEmpty() ? st.toString(2) : comment;
        h.holder = st.toString(3);
        h.right = st.toString(4);
        h.titleType = st.toString(5);
        h.titleNumber = st.toString(6);
        h.titleDate = st.isNull(7) ? QDate() : st.toDate(7);
        h.title = st.toString(8);
        h.certifying = st.toString(9);
        // Annulment fields are filled only when the holding has an annulling document id. If the
        // view has no text for that id, the label becomes "документ <id>".
        if (!st.isNull(10)) {
            h.annulling = st.isNull(11) ? u"документ %1"_s.arg(st.toInt(10)) : st.toString(11);
            h.annulDate = st.isNull(12) ? QDate() : st.toDate(12);
        }
        out.push_back(h);
    }
    return out;
}

// The frontier holds comma-separated plot ids and the seen list holds '|'-wrapped numbers. The
// root's own number is seen from the start, so a reference back to the root is not followed. On
// the overflow row the method closes the statement and returns false, and the maps hold only part
// of the walk.
bool PlotCardQuery::walkPrevious(int plotId, QHash<int, QStringList>& numbersOf, QHash<QString, QList<int>>& plotsOf)
{
    // The server follows the previous numbers from the plot, each number
    // once (a cycle ends where it closes): rows 1 are a plot's previous
    // numbers in their order, rows 2 the plots that carry a number met for
    // the first time. Row 9: the walk outgrew its lists (the caller reads
    // level by level instead).
    QString sql =
        u"execute block (ROOT integer = ?) returns (KIND smallint, PLOT integer, CN varchar(15)) as "
        "declare frontier varchar(30000); "
        "declare next_ varchar(30000); "
        "declare seen varchar(30000); "
        "declare id integer; "
        "declare p integer; "
        "declare c varchar(15); "
        "declare pos integer; "
        "begin "
        "  seen = '|' || (select trim(FULL_CADNUM) from CAD_ZU where ID = :ROOT) || '|'; "
        "  frontier = ROOT || ','; "
        "  while (frontier <> '') do "
        "  begin "
        "    next_ = ''; "
        "    while (frontier <> '') do "
        "    begin "
        "      pos = position(',' in frontier); "
        "      id = cast(left(frontier, pos - 1) as integer); "
        "      frontier = substring(frontier from pos + 1); "
        "      for select trim(PRED_CN) from CAD_ZU_PREDCN where CAD_ZU_ID = :id order by PRED_CN into :c do "
        "      begin "
        "        KIND = 1; PLOT = id; CN = c; suspend; "
        "        if (position('|' || c || '|' in seen) = 0) then "
        "        begin "
        "          if (char_length(seen) > 29000 or char_length(next_) > 29000) then "
        "          begin "
        "            KIND = 9; suspend; exit; "
        "          end "
        "          seen = seen || c || '|'; "
        "          for select ID from CAD_ZU where FULL_CADNUM = :c into :p do "
        "          begin "
        "            KIND = 2; PLOT = p; suspend; "
        "            next_ = next_ || p || ','; "
        "          end "
        "        end "
        "      end "
        "    end "
        "    frontier = next_; "
        "  end "
        "end"_s;
    // ":name" is a bound parameter to the statement class; ": name" is the
    // block's variable to the server
    sql.replace(QLatin1Char(':'), QStringLiteral(": "));
    auto& st = prepared("walkPrevious", sql);
    st.set(0, plotId);
    st.open();
    // Number rows keep the server's PRED_CN order for each plot. Plot rows list every plot that
    // carries a newly met number.
    while (st.fetch()) {
        switch (st.toInt(0)) {
        case 1:
            numbersOf[st.toInt(1)] << st.toString(2);
            break;
        case 2:
            plotsOf[st.toString(2)] << st.toInt(1);
            break;
        default:
            st.close();
            return false;
        }
    }
    return true;
}

// Node 0 is the root, with parent -1. level maps each plot being read to its node index, and the
// ids are sorted so the output order is stable. Example: root A (id 1) has previous numbers B and
// C, and plot 7 carries B. This gives nodes A, B(parent 0), C(parent 0); B takes plot 7, and the
// next level is {7: node 1}. A plot reached from two numbers stays under the later one in sorted
// order.
QList<LineageNode> PlotCardQuery::previous(int plotId)
{
    QList<LineageNode> nodes;
    PlotRow root;
    if (!plot(plotId, root))
        return nodes;
    nodes.push_back({root.fullCadnum, plotId, -1, false});
    QSet<QString> seen{root.fullCadnum};
    // One statement walks the whole history; the levels are laid out here
    // as the level-by-level reading below lays them out.
    QHash<int, QStringList> numbersOf;
    QHash<QString, QList<int>> plotsOf;
    // If the server walk overflows, its partial maps are discarded and the history is read again
    // one level at a time.
    if (!walkPrevious(plotId, numbersOf, plotsOf))
        return previousByLevels(plotId, root);
    QHash<int, int> level{{plotId, 0}};
    while (!level.isEmpty()) {
        QList<int> ids = level.keys();
        std::sort(ids.begin(), ids.end());
        QHash<QString, int> found;
        for (int id : ids) {
            for (const QString& cn : numbersOf.value(id)) {
                LineageNode n{cn, 0, level.value(id), seen.contains(cn)};
                if (!n.repeated) {
                    seen.insert(cn);
                    found.insert(cn, int(nodes.size()));
                }
                nodes.push_back(n);
            }
        }
        level.clear();
        QStringList names = found.keys();
        names.sort();
        for (const QString& cn : names) {
            for (int p : plotsOf.value(cn)) {
                nodes[found.value(cn)].plotId = p;
                level.insert(p, found.value(cn));
            }
        }
    }
    return nodes;
}

// Builds the same node layout as previous(), but each level costs two batched queries. The number
// rows come back ordered by plot id then number, and the ids are sorted, so the order across
// batches matches the server walk.
QList<LineageNode> PlotCardQuery::previousByLevels(int plotId, const PlotRow& root)
{
    QList<LineageNode> nodes;
    nodes.push_back({root.fullCadnum, plotId, -1, false});
    QSet<QString> seen{root.fullCadnum};
    auto& numbers = prepared("prevNumbers", u"select CAD_ZU_ID, trim(PRED_CN) from CAD_ZU_PREDCN "
                                              "where CAD_ZU_ID in %1 order by CAD_ZU_ID, PRED_CN"_s.arg(inList()));
    auto& plots = prepared("plotsByNumber",
                           u"select trim(FULL_CADNUM), ID from CAD_ZU where FULL_CADNUM in %1"_s.arg(inList()));
    // node index of each plot in the level being read
    QHash<int, int> level{{plotId, 0}};
    while (!level.isEmpty()) {
        QList<int> ids = level.keys();
        std::sort(ids.begin(), ids.end());
        QHash<QString, int> found; // new numbers of this level -> node
        forBatches(numbers, ids, [&](fb::Statement& st) {
            const QString cn = st.toString(1);
            LineageNode n{cn, 0, level.value(st.toInt(0)), seen.contains(cn)};
            if (!n.repeated) {
                seen.insert(cn);
                found.insert(cn, int(nodes.size()));
            }
            nodes.push_back(n);
        });
        level.clear();
        QStringList names = found.keys();
        names.sort();
        forBatches(plots, names, [&](fb::Statement& st) {
            // A returned number that is not among this level's new numbers is skipped.
            const int node = found.value(st.toString(0), -1);
            if (node < 0)
                return;
            nodes[node].plotId = st.toInt(1);
            level.insert(st.toInt(1), node);
        });
    }
    return nodes;
}

// Walks forward: each level looks for plots that list one of the level's numbers as a previous
// number. Example: root X (node 0) is named by plots Y and Z, which gives Y(parent 0) and Z(parent
// 0), and the next level is {Y: 1, Z: 2}. The walk stops when a level adds no new number.
QList<LineageNode> PlotCardQuery::derived(int plotId)
{
    QList<LineageNode> nodes;
    PlotRow root;
    if (!plot(plotId, root))
        return nodes;
    nodes.push_back({root.fullCadnum, plotId, -1, false});
    QSet<QString> seen{root.fullCadnum};
    auto& namers = prepared("derived", u"select trim(p.PRED_CN), z.ID, trim(z.FULL_CADNUM) from CAD_ZU_PREDCN p "
                                         "join CAD_ZU z on z.ID = p.CAD_ZU_ID where p.PRED_CN in %1 "
                                         "order by z.FULL_CADNUM"_s
                                           .arg(inList()));
    QHash<QString, int> level{{root.fullCadnum, 0}}; // numbers of the level -> node
    while (!level.isEmpty()) {
        QStringList names = level.keys();
        names.sort();
        QHash<QString, int> next;
        forBatches(namers, names, [&](fb::Statement& st) {
            const QString cn = st.toString(2);
            LineageNode n{cn, st.toInt(1), level.value(st.toString(0)), seen.contains(cn)};
            if (!n.repeated) {
                seen.insert(cn);
                next.insert(cn, int(nodes.size()));
            }
            nodes.push_back(n);
        });
        level = next;
    }
    return nodes;
}

// Newest entries come first. An empty operation code becomes '?'.
QList<CardChange> PlotCardQuery::changes(int plotId)
{
    auto& st = prepared("changes", u"select ID, TABLE_NAME, ROW_ID, OPERATION, CHANGED, USER_NAME, ROLE_NAME, DB_ID, "
                                     "CHANGES from CHANGE_LOG where CAD_ZU_ID = ? order by ID desc"_s);
    st.set(0, plotId);
    st.open();
    QList<CardChange> out;
    while (st.fetch()) {
        CardChange c;
        c.id = st.toInt64(0);
        c.table = st.toString(1).trimmed();
        c.rowId = st.toInt(2);
        const QString op = st.toString(3).trimmed();
        c.operation = op.isEmpty() ? QChar(u'?') : op.at(0);
        c.when = st.toDateTime(4);
        c.user = st.toString(5).trimmed();
        c.role = st.toString(6).trimmed();
        c.db = st.toInt(7);
        c.columns = parseChanges(st.toString(8));
        out.push_back(std::move(c));
    }
    return out;
}

// Turns a logged raw value into readable text for known reference columns. A blank value or an
// unlisted column comes back unchanged, and so does a non-integer value for an integer key. A key
// with no row gives "<value> (удалена)". A document id shows as "№ <number> от dd.MM.yyyy".
QString PlotCardQuery::valueText(const QString& column, const QString& value)
{
    struct Lookup {
        const char* column;
        const char* sql; // one parameter, the value; the text in column 0, a date to add in column 1
        bool integerKey;
    };
    static const Lookup lookups[] = {
        {"CAD_ZU_ID", "select FULL_CADNUM from CAD_ZU where ID = ?", true},
        {"CAD_KV_ID", "select 'квартал ' || trim(CADNUM) from CAD_KV where ID = ?", true},
        {"ADR_OBJECT_ID", "select FULL_NAME from ADR_OBJECT where ID = ?", true},
        {"KZ_SUB_KLKOD", "select TEXTNAME from KZ_SUB where KLKOD = ?", false},
        {"ZU_CN_ID", "select TEXTNAME from ZU_CN where ID = ?", true},
        {"ZU_PART_TYPE_ID", "select TEXTNAME from ZU_PART_TYPE where ID = ?", true},
        {"UG_PODVID_KLKOD", "select TEXTNAME from UG_PODVID where KLKOD = ?", false},
        {"OBREM_ID", "select TEXTNAME from OBREM where ID = ?", true},
        {"ZU_PART_ID",
         "select coalesce(nullif(trim(P.COMMENT), ''), T.TEXTNAME) from ZU_PART P "
         "join ZU_PART_TYPE T on T.ID = P.ZU_PART_TYPE_ID where P.ID = ?",
         true},
        {"SUBJECT_ID", "select FULL_NAME from SUB_NAME where SUB_ID = ?", true},
        {"PR_PODVID_KLKOD", "select TEXTNAME from PR_PODVID where KLKOD = ?", false},
        {"DOC_UST_ID", "select '№ ' || NOMER, DATAV from DOC_UST where ID = ?", true},
        {"DOC_ANN_ID", "select '№ ' || NOMER, DATAV from DOC_UST where ID = ?", true},
        {"DOC_UD_ID", "select '№ ' || NOMER, DATAV from DOC_UD where ID = ?", true},
    };
    const QString v = value.trimmed();
    if (v.isEmpty())
        return value;
    for (const Lookup& l : lookups) {
        // The column is matched case-insensitively, and the first entry that matches decides.
        if (column.compare(QLatin1String(l.column), Qt::CaseInsensitive) != 0)
            continue;
        bool isNumber = false;
        const int id = v.toInt(&isNumber);
        if (l.integerKey && !isNumber)
            return value;
        auto& st = prepared(l.column, QString::fromUtf8(l.sql));
        if (l.integerKey)
            st.set(0, id);
        else
            st.set(0, v);
        st.open();
        QString text;
        if (st.fetch()) {
            text = st.toString(0).trimmed();
            // The date is appended only when the lookup has a second column and it is not null.
            if (st.columnCount() > 1 && !st.isNull(1))
                text += u" от "_s + st.toDate(1).toString(u"dd.MM.yyyy"_s);
            st.close();
            return text;
        }
        return v + u" (удалена)"_s;
    }
    return value;
}

// Returns the trimmed current database user, or empty text if no row comes back.
QString PlotCardQuery::currentUser()
{
    auto& st = prepared("user", u"select current_user from RDB$DATABASE"_s);
    st.open();
    QString user;
    if (st.fetch()) {
        user = st.toString(0).trimmed();
        st.close();
    }
    return user;
}

// Entries are split on the ASCII record separator (30) and fields on the unit separator (31),
// giving column, before and after. Missing fields become empty text and empty entries are skipped.
// Example: "SQUARE␟100␟120" gives one change, SQUARE from 100 to 120.
QList<ColumnChange> PlotCardQuery::parseChanges(const QString& text)
{
    QList<ColumnChange> out;
    const QStringList entries = text.split(QChar(30), Qt::SkipEmptyParts);
    for (const QString& e : entries) {
        const QStringList parts = e.split(QChar(31));
        ColumnChange c;
        c.column = parts.value(0);
        c.before = parts.value(1);
        c.after = parts.value(2);
        out.push_back(c);
    }
    return out;
}

// Lookup order: the entry for the exact table, then the first "*" entry, then the data terms'
// column label, and finally the raw column name.
QString PlotCardQuery::columnCaption(const QString& table, const QString& column)
{
    const Caption* any = nullptr;
    for (const Caption& c : kCaptions) {
        if (column.compare(QLatin1String(c.column), Qt::CaseInsensitive) != 0)
            continue;
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.caption);
        if (c.table[0] == '*' && !any)
            any = &c;
    }
    if (any)
        return QString::fromUtf8(any->caption);
    if (const data::terms::Column* c = data::terms::column(table, column))
        return QString::fromUtf8(c->label);
    return column;
}

// Uses the terms table's one caption, or the raw table name when the terms do not list the table.
QString PlotCardQuery::tableCaption(const QString& table)
{
    if (const data::terms::Table* t = data::terms::table(table))
        return QString::fromUtf8(t->one);
    return table;
}

// Any other code, including the '?' placeholder, is shown as it is.
QString PlotCardQuery::operationCaption(QChar operation)
{
    switch (operation.unicode()) {
    case u'I': return u"добавление"_s;
    case u'U': return u"изменение"_s;
    case u'D': return u"удаление"_s;
    default: return QString(operation);
    }
}

} // namespace land
