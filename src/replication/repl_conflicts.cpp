// Conflicts of a load: rows and deletions it could not apply. Each is stored
// open in REPL_CONFLICTS with what is needed to apply it later (the row held
// back, or the deletion's sender); later loads apply what has become
// possible and mark the conflict settled.
#include "replication/repldm_p.h"

#include "data/dbterms.h"
#include "data/servererrors.h"

#include <QBuffer>
#include <QRegularExpression>

#include <algorithm>

using repl::ReplError;
using namespace repl::detail;
using repl::Loader;

namespace {

// The row held back, as a one-row extract (base64: the column is WIN1251
// text, the row may hold any character).
QString encodeRow(const std::vector<repl::ExtractColumn>& columns, const QString& table, const std::vector<QVariant>& row)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    repl::ExtractWriter w(buf, table, columns);
    w.addRow(row);
    w.finish();
    return QString::fromLatin1(buf.data().toBase64());
}

} // namespace

// A row the database refuses (a value its column cannot hold, a reference to
// a row gone here, a unique value another row holds) is a conflict of its
// own: the server has undone the statement, and the rest of the file goes on.
void Loader::holdRefusedRow(TableCtx& t, int rowIdx, const fb::Error& e)
{
    using namespace fb::codes;
    const bool rowFault = e.code() == 0 // the client layer's refusal of a value (a character, a length)
                          || e.hasCode(ForeignKey) || e.hasCode(NotValid) || e.hasCode(NotValidForColumn)
                          || e.hasCode(UniqueViolation) || e.hasCode(CheckConstraint) || e.hasCode(ArithmeticException)
                          || e.hasCode(StringTruncation) || e.hasCode(Transliteration) || e.hasCode(ExceptionRaised);
    if (!rowFault)
        throw;
    const auto& row = t.ex.rows[rowIdx];
    QString why;
    if (e.code() == 0) {
        // The client layer names a value by its parameter: the column it binds.
        why = e.message();
        static const QRegularExpression param(QStringLiteral("параметра (\\d+)"));
        const QRegularExpressionMatch m = param.match(why);
        const int p = m.hasMatch() ? m.captured(1).toInt() - 1 : -1;
        if (p >= 0 && p < int(boundColumns_.size()))
            why.replace(m.capturedStart(), m.capturedLength(),
                        QStringLiteral("«%1»").arg(columnLabel(t.rule->table, t.ex.columns[boundColumns_[p]].name)));
    } else {
        why = data::errorText(e);
    }
    why = why.simplified();
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    holdRow(t, rowIdx,
            QStringLiteral("Из базы №%2 не загружена запись: %1. Причина: %3. Исправьте запись в базе №%2 — она "
                           "загрузится с её следующим файлом [%4, id %5 базы №%2]")
                .arg(describeFileRow(t, rowIdx))
                .arg(asInt(row[t.colDbId]))
                .arg(why, t.rule->table)
                .arg(asInt(row[t.colId])));
}

// A row of the file not applied: a conflict that keeps the row, so that a
// later load applies it once what held it back is settled.
void Loader::holdRow(TableCtx& t, int rowIdx, const QString& reason, bool reusedId)
{
    const auto& row = t.ex.rows[rowIdx];
    const int id = asInt(row[t.colId]);
    skipRow(t.rule->table, id);
    if (reapplying_)
        return; // still held; its conflict stays open as it is
    addConflict(t.rule->table, id, sender_, row[t.colUpd].toDateTime(), reason, false, asInt(row[t.colDbId]),
                encodeRow(t.ex.columns, t.rule->table, row), reusedId);
}

// The ids of this sender held open as given anew stay so for every later
// file of it, until the administrator settles them.
void Loader::preloadReusedIds(int number)
{
    fb::Statement st(cx_.att, cx_.trans(),
                     QStringLiteral("select TABLE_NAME, ROW_ID from REPL_CONFLICTS "
                                    "where DB_ID = ? and REUSED_ID = 1 and SETTLED is null"));
    st.set(0, sender_);
    st.open();
    while (st.fetch())
        keys_.markReused(st.toString(0).trimmed(), number, st.toInt(1));
    st.close();
}

// A row that came under the id of a row already loaded from its sender by a
// file the sender no longer knows of (it was restored from a copy).
QString Loader::reusedIdReason(TableCtx& t, int rowIdx, int localId)
{
    const auto& row = t.ex.rows[rowIdx];
    const QString T = t.rule->table;
    return QStringLiteral("Из базы №%2 не загружена запись: %1. Причина: она пришла под номером (id %3), под которым "
                          "отсюда уже загружена другая запись — %4. База №%2, видимо, восстановлена из старой копии "
                          "и выдала этот номер заново. Новая "
                          "запись не загружена, загруженная ранее не изменена. Чтобы новая запись дошла, в базе №%2 "
                          "её нужно ввести заново (удалить и создать снова: она получит новый номер), а прежнюю, "
                          "если она там утрачена, восстановить")
        .arg(describeFileRow(t, rowIdx))
        .arg(asInt(row[t.colDbId]))
        .arg(asInt(row[t.colId]))
        .arg(describeLocal(T, localId));
}

void Loader::addConflict(const QString& table, int rowId, int sender, const QDateTime& upd, const QString& reason,
                          bool deletion, int rowDb, const QString& rowData, bool reusedId)
{
    repl::Conflict c;
    c.table = table;
    c.rowId = rowId;
    c.sender = sender;
    c.upd = upd;
    c.reason = reason;
    const QString storedReason = storedText(reason, 500);
    heldThisLoad_.insert(table + QLatin1Char('#') + QString::number(rowId));
    // The same conflict met again (a later file carrying the same deletion)
    // is listed for this load but stored once while it is open.
    auto& known = cx_.cached(QStringLiteral("conflictKnown"),
                         QStringLiteral("SELECT COUNT(*) FROM REPL_CONFLICTS WHERE TABLE_NAME = ? AND ROW_ID = ? AND DB_ID = ? "
                                        "AND ROW_UPD IS NOT DISTINCT FROM ? AND REASON = ? AND SETTLED IS NULL"));
    known->set(0, table);
    known->set(1, rowId);
    known->set(2, sender);
    if (upd.isValid())
        known->set(3, upd);
    else
        known->setNull(3);
    known->set(4, storedReason);
    known->open();
    const bool stored = known->fetch() && known->toInt(0) > 0;
    known->close();
    if (cx_.observer)
        cx_.observer->AddConflict(c);
    if (stored) {
        conflicts_.push_back(std::move(c));
        return;
    }
    auto& st = cx_.cached(QStringLiteral("conflict"),
                      QStringLiteral("INSERT INTO REPL_CONFLICTS (ID, TABLE_NAME, ROW_ID, DB_ID, ROW_UPD, REASON, LOADED, "
                                     "FILE_NAME, IS_DELETION, ROW_DB, ROW_DATA, REUSED_ID) "
                                     "VALUES (NEXT VALUE FOR GEN_REPL_CONFLICTS_ID, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    st->set(0, table);
    st->set(1, rowId);
    st->set(2, sender);
    if (upd.isValid())
        st->set(3, upd);
    else
        st->setNull(3);
    st->set(4, storedReason);
    st->set(5, loadedAt_);
    st->set(6, storedName(loadFileName_, 255));
    st->set(7, deletion ? 1 : 0);
    st->set(8, rowDb);
    if (rowData.isEmpty())
        st->setNull(9);
    else
        st->set(9, rowData);
    st->set(10, reusedId ? 1 : 0);
    st->execute();
    conflicts_.push_back(std::move(c));
}

// After the file's rows: the open conflicts that can be settled now are.
// A row held back is settled once it is here (its sender sent it again, or
// it loads now: its parent has arrived, the row it clashed with is gone);
// a refused deletion once the row is gone. Rows held for this load's sender
// are applied again (parents first); refused deletions of any sender are
// tried again. What is still refused stays open without being listed again.
// A row or deletion under an id its sender gave anew stays open for the
// administrator: its id names another row here.
void Loader::settleConflicts()
{
    struct Open {
        int id = 0;
        TableCtx* table = nullptr;
        int rowId = 0, db = 0, rowDb = 0;
        QDateTime upd;
        bool deletion = false;
        QString data;
    };
    std::vector<Open> open;
    {
        auto& st = cx_.cached(QStringLiteral("openConflicts"),
                          QStringLiteral("SELECT ID, TABLE_NAME, ROW_ID, DB_ID, ROW_UPD, IS_DELETION, ROW_DB, ROW_DATA "
                                         "FROM REPL_CONFLICTS WHERE SETTLED IS NULL AND (DB_ID = ? OR IS_DELETION = 1) "
                                         "AND REUSED_ID = 0 "
                                         "ORDER BY ID"));
        st->set(0, sender_);
        st->open();
        while (st->fetch()) {
            Open o;
            o.id = st->toInt(0);
            o.table = tableByName_.value(st->toString(1).trimmed());
            o.rowId = st->toInt(2);
            o.db = st->toInt(3);
            if (!st->isNull(4))
                o.upd = st->toDateTime(4);
            o.deletion = st->toInt(5) != 0;
            o.rowDb = st->toInt(6);
            o.data = st->toString(7);
            // A table no longer replicated, or a row refused again by this
            // very file: nothing to do now.
            if (o.table && !heldThisLoad_.contains(o.table->rule->table + QLatin1Char('#') + QString::number(o.rowId)))
                open.push_back(std::move(o));
        }
    }
    if (open.empty())
        return;
    std::stable_sort(open.begin(), open.end(), [](const Open& a, const Open& b) {
        return a.deletion != b.deletion ? !a.deletion : a.table->rule->order < b.table->rule->order;
    });
    auto& settle = cx_.cached(QStringLiteral("settle"), QStringLiteral("UPDATE REPL_CONFLICTS SET SETTLED = ? WHERE ID = ?"));
    auto settled = [&](const Open& o) {
        settle->set(0, loadedAt_);
        settle->set(1, o.id);
        settle->execute();
    };
    deletingLocal_.clear();
    reapplying_ = true;
    try {
        for (const Open& o : open) {
            ++reapplied_;
            TableCtx& t = *o.table;
            const QString& T = t.rule->table;
            if (o.deletion) {
                LoadRow lr;
                lr.del = true;
                lr.table = &t;
                lr.order = t.rule->order;
                lr.id = o.rowId;
                lr.db = o.rowDb > 0 ? o.rowDb : o.db;
                lr.hasUpd = o.upd.isValid();
                lr.updValue = o.upd;
                if (ApplyDeletion(lr))
                    settled(o);
                continue;
            }
            const int c = cx_.main ? o.db : 1;
            auto isHere = [&] {
                int L = 0;
                return keys_.FindLocalId(T, c, o.rowId, &L) && LocalRowOrigin(T, L) != 0;
            };
            if (isHere()) {
                settled(o);
                continue;
            }
            if (o.data.isEmpty() || o.db != sender_ || t.colId < 0)
                continue;
            repl::Extract held;
            {
                QByteArray bytes = QByteArray::fromBase64(o.data.toLatin1());
                QBuffer buf(&bytes);
                buf.open(QIODevice::ReadOnly);
                try {
                    held = repl::readExtract(buf, T);
                } catch (const ReplError&) {
                    continue; // unreadable: it stays open for the manager
                }
            }
            if (held.rows.size() != 1)
                continue;
            // In the column order of this file's extract of the table.
            std::vector<QVariant> row(t.ex.columns.size());
            for (size_t i = 0; i < t.ex.columns.size(); ++i)
                if (const int k = held.columnIndex(t.ex.columns[i].name); k >= 0)
                    row[i] = held.rows[0][k];
            if (asInt(row[t.colId]) != o.rowId)
                continue;
            t.ex.rows.assign(1, std::move(row));
            if (olderThanDeletion(T, c, o.rowId, t.ex.rows[0][t.colUpd])) {
                settled(o); // deleted by its sender since
            } else if (missingParent(t, 0).isEmpty()) {
                RowFromAnotherDatabase(t, 0, c, o.rowId);
                if (isHere())
                    settled(o);
            }
            std::vector<std::vector<QVariant>>().swap(t.ex.rows);
        }
    } catch (...) {
        reapplying_ = false;
        throw;
    }
    reapplying_ = false;
}
