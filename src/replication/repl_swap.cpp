// Unique values moved between rows of one sender within one file (two plot
// numbers swapped, a ring of numbers moved round). Row by row each update
// meets the value still held by the row it is to go to, so such an update
// waits for the end of its table; then the rows whose values only other
// waiting rows hold are moved together: their values parked first, then set,
// in one savepoint. What still clashes after the whole table is a conflict
// (or, where a field match is not one, the update as any other).
#include "replication/repldm_p.h"

#include <QSet>

using namespace repl::detail;
using repl::Loader;

// Keeps the row for the end of its table when it is to update localId and
// clash (another row of the same sender) holds its unique values now.
bool Loader::deferUpdate(TableCtx& t, int rowIdx, int c, int id, int localId, int clash)
{
    if (reapplying_)
        return false;
    const QString& T = t.rule->table;
    const auto& row = t.ex.rows[rowIdx];
    if (!(LocalUpdateTime(T, localId) < row[t.colUpd].toDateTime()))
        return false;
    deferredUpdates_.push_back({row, c, id, localId, clash});
    return true;
}

void Loader::applyDeferredUpdates(TableCtx& t)
{
    if (deferredUpdates_.empty())
        return;
    std::vector<DeferredUpdate> w = std::move(deferredUpdates_);
    deferredUpdates_.clear();
    const QString& T = t.rule->table;
    t.ex.rows.clear();
    for (auto& d : w)
        t.ex.rows.push_back(std::move(d.row));

    // A row can move once the row holding its values moves too.
    std::vector<bool> moves(w.size(), true);
    for (bool changed = true; changed;) {
        changed = false;
        QSet<int> moving;
        for (size_t i = 0; i < w.size(); ++i)
            if (moves[i])
                moving.insert(w[i].localId);
        for (size_t i = 0; i < w.size(); ++i)
            if (moves[i] && !moving.contains(w[i].clash)) {
                moves[i] = false;
                changed = true;
            }
    }
    // As without waiting: a clash is a conflict, or the update is tried.
    auto asBefore = [&](size_t i) {
        if (t.rule->conflictOnMatch)
            holdRow(t, int(i), clashReason(t, int(i), w[i].clash));
        else
            UpdateRow(t, int(i), w[i].localId);
    };

    std::vector<size_t> ring;
    for (size_t i = 0; i < w.size(); ++i)
        if (moves[i])
            ring.push_back(i);
    if (!ring.empty()) {
        prepareUpdate(t);
        // The unique text columns of the table get a parked value each (a
        // mark no real value starts with), so that no intermediate state
        // breaks a unique constraint of the database.
        QStringList parkCols;
        for (const auto& cols : t.groupCols)
            for (int ci : cols) {
                const fb::Type ty = t.ex.columns[ci].type;
                if ((ty == fb::Type::Varchar || ty == fb::Type::Char) && !parkCols.contains(t.ex.columns[ci].name))
                    parkCols << t.ex.columns[ci].name;
            }
        QStringList sets;
        for (const QString& col : parkCols)
            sets << quoted(col) + QStringLiteral(" = ?");
        fb::Transaction& tr = cx_.trans();
        cx_.att.executeImmediate(tr, QStringLiteral("SAVEPOINT REPL_MOVE"));
        const size_t pendingBefore = pending_.size();
        QString failure;
        try {
            if (!sets.isEmpty()) {
                fb::Statement park(cx_.att, tr,
                                   QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?")
                                       .arg(quoted(T), sets.join(QStringLiteral(", "))));
                for (size_t i : ring) {
                    const QString mark = QLatin1Char('~') + QString::number(++parked_, 36);
                    int p = 0;
                    for (int k = 0; k < parkCols.size(); ++k)
                        park.set(p++, mark);
                    park.set(p, w[i].localId);
                    park.execute();
                }
            }
            for (size_t i : ring) {
                int U = 0;
                bool searched = false;
                if (FindByUniqueFields(t, int(i), w[i].c, w[i].localId, MatchMode::Any, &U, &searched)
                    && U != w[i].localId) {
                    failure = clashReason(t, int(i), U);
                    break;
                }
                bindRow(t, int(i), *t.updateSt, w[i].localId);
                t.updateSt->set(t.updateSt->paramCount() - 1, w[i].localId);
                t.updateSt->execute();
            }
        } catch (const fb::Error& e) {
            failure = e.message().section(QLatin1Char('\n'), 0, 2).simplified();
        }
        if (failure.isEmpty()) {
            cx_.att.executeImmediate(tr, QStringLiteral("RELEASE SAVEPOINT REPL_MOVE"));
            for (size_t i : ring) {
                ++cx_.updated;
                RecordLoaded(t, w[i].localId, false);
            }
        } else {
            cx_.att.executeImmediate(tr, QStringLiteral("ROLLBACK TO SAVEPOINT REPL_MOVE"));
            cx_.att.executeImmediate(tr, QStringLiteral("RELEASE SAVEPOINT REPL_MOVE"));
            pending_.resize(pendingBefore);
            for (size_t i : ring)
                moves[i] = false;
        }
    }
    for (size_t i = 0; i < w.size(); ++i)
        if (!moves[i])
            asBefore(i);
    std::vector<std::vector<QVariant>>().swap(t.ex.rows);
}
