// Deletions of a load: a sender's deletions, the rows they take with them
// by cascade, the deletions the database refuses, and what is remembered of
// deletions received.
#include "replication/repldm_p.h"

#include "data/servererrors.h"

#include <QDir>

#include <functional>

using repl::ReplError;
using namespace repl::detail;
using repl::Loader;

void Loader::DeleteRow(const QString& table, int localId)
{
    TableCtx* t = tableByName_.value(table);
    if (!t)
        throw ReplError(QStringLiteral("Таблица %1 отсутствует в REPL_TABLES").arg(table));
    if (!t->deleteSt)
        t->deleteSt = std::make_unique<fb::Statement>(cx_.att, cx_.trans(),
                                                      QStringLiteral("DELETE FROM %1 where id = :ID").arg(quoted(table)));
    t->deleteSt->setInt(QStringLiteral("ID"), localId);
    t->deleteSt->execute();
    if (t->deleteSt->affectedRows() > 0)
        ++cx_.deleted;
}

// The foreign keys that delete a replicated row with its parent (ON DELETE
// CASCADE), read from the database: for every replicated table one statement
// per table below it that records, before the parent goes, the rows that go
// with it. A grandchild is found through its parent: PO through ZU_PART.
void Loader::readCascades()
{
    cascadeSql_.clear();
    cascadeUp_.clear();
    struct Edge {
        QString child, column;
    };
    QHash<QString, std::vector<Edge>> below; // parent -> children
    {
        fb::Statement st(cx_.att, cx_.trans(),
                         QStringLiteral("select trim(C.RDB$RELATION_NAME), trim(S.RDB$FIELD_NAME), trim(P.RDB$RELATION_NAME) "
                                        "from RDB$RELATION_CONSTRAINTS C "
                                        "join RDB$REF_CONSTRAINTS R on R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                                        "join RDB$RELATION_CONSTRAINTS P on P.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ "
                                        "join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                        "where C.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' and R.RDB$DELETE_RULE = 'CASCADE' "
                                        "and (select count(*) from RDB$INDEX_SEGMENTS N where N.RDB$INDEX_NAME = C.RDB$INDEX_NAME) = 1 "
                                        "order by 3, 1, 2"));
        st.open();
        while (st.fetch()) {
            const QString child = st.toString(0), parent = st.toString(2);
            if (cx_.rule(child) && cx_.rule(parent))
            {
                below[parent].push_back({child, st.toString(1)});
                cascadeUp_[child].push_back({st.toString(1), parent});
            }
        }
    }
    // path: the chain of (table, column pointing at the one above) from a
    // child of the deleted table down to the table recorded.
    std::function<void(const QString&, std::vector<Edge>&)> walk = [&](const QString& top, std::vector<Edge>& path) {
        const QString& at = path.empty() ? top : path.back().child;
        if (path.size() > 8)
            return; // a cycle of cascades; the schema has none
        for (const Edge& e : below.value(at)) {
            path.push_back(e);
            // X0 is the table recorded, X<n-1> the deleted table's child.
            const int n = int(path.size());
            QString from = QStringLiteral("%1 X0").arg(quoted(path[n - 1].child));
            for (int k = 1; k < n; ++k)
                from += QStringLiteral(" join %1 X%2 on X%2.ID = X%3.%4")
                            .arg(quoted(path[n - 1 - k].child))
                            .arg(k)
                            .arg(k - 1)
                            .arg(quoted(path[n - k].column));
            cascadeSql_[top] << QStringLiteral("insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID, LOADED) "
                                               "select '%1', X0.ID, ?, ?, ? from %2 where X%3.%4 = ?")
                                    .arg(e.child, from)
                                    .arg(n - 1)
                                    .arg(quoted(path[0].column));
            walk(top, path);
            path.pop_back();
        }
    };
    for (const auto& r : cx_.rules()) {
        std::vector<Edge> path;
        walk(r.table, path);
    }
}

// Records the rows that the deletion of a row is about to take with it, as
// the load records the rows it deletes itself (the sender's deletion, its
// time): the triggers do not record them in a load's transaction, and the
// next upload of the main database must forward them.
qint64 Loader::recordCascade(const QString& table, int localId, const QDateTime& upd, int db)
{
    qint64 rows = 0;
    for (const QString& sql : cascadeSql_.value(table)) {
        auto& st = cx_.cached(QStringLiteral("cascade ") + sql, sql);
        st->set(0, upd);
        st->set(1, db);
        st->set(2, loadedAt_);
        st->set(3, localId);
        st->execute();
        rows += st->affectedRows();
    }
    return rows;
}

// A row whose parent (through a cascading foreign key) this file deletes as
// well goes with its parent, in the parent's savepoint: when the parent's
// deletion is refused, the row stays as it was.
bool Loader::goesWithItsParent(const QString& table, int localId, int db)
{
    for (const auto& [column, parent] : cascadeUp_.value(table)) {
        auto& st = cx_.cached(QStringLiteral("parentOf ") + table + kSep + column,
                          QStringLiteral("select %1 from %2 where ID = ?").arg(quoted(column), quoted(table)));
        st->set(0, localId);
        st->open();
        const int parentId = st->fetch() && !st->isNull(0) ? st->toInt(0) : 0;
        st->close();
        if (parentId > 0 && deletingLocal_.contains(parent + QLatin1Char('#') + QString::number(parentId))
            && (LocalRowOrigin(parent, parentId) == db || goesWithItsParent(parent, parentId, db)))
            return true;
    }
    return false;
}

// The local rows the file's deletions name, so that a child deletion can
// wait for its parent's.
void Loader::collectDeletions(const std::vector<LoadRow>& rows)
{
    deletingLocal_.clear();
    for (const auto& lr : rows) {
        const int c = cx_.main ? lr.db : 1;
        if (!lr.del || c == cx_.own)
            continue;
        const QString& T = lr.table->rule->table;
        if (const int L = keys_.TranslateKey(T, lr.id, c); L > 0)
            deletingLocal_.insert(T + QLatin1Char('#') + QString::number(L));
    }
}

bool Loader::olderThanDeletion(const QString& table, int c, int id, const QVariant& upd)
{
    auto it = deletedRemote_.constFind(keys_.tkey(table, c, id));
    if (it == deletedRemote_.constEnd())
        return false;
    return upd.isNull() || upd.toDateTime() <= *it;
}

void Loader::preloadDeletions(int number)
{
    fb::Statement st(cx_.att, cx_.trans(),
                     QStringLiteral("select TABLE_NAME, ID_VALUE_FOREIGN, UPD from REPL_DELETED where DB_ID = :N"));
    st.setInt(QStringLiteral("N"), number);
    st.open();
    while (st.fetch())
        deletedRemote_.insert(keys_.tkey(st.toString(0).trimmed(), number, st.toInt(1)), st.toDateTime(2));
}

void Loader::recordDeletionReceived(const QString& table, int c, int id, const QDateTime& upd)
{
    const quint64 k = keys_.tkey(table, c, id);
    auto it = deletedRemote_.constFind(k);
    if (it != deletedRemote_.constEnd() && *it >= upd)
        return;
    auto& st = cx_.cached(QStringLiteral("deletedRemote"),
                      QStringLiteral("UPDATE OR INSERT INTO REPL_DELETED (TABLE_NAME, DB_ID, ID_VALUE_FOREIGN, UPD) "
                                     "VALUES (?, ?, ?, ?) MATCHING (TABLE_NAME, DB_ID, ID_VALUE_FOREIGN)"));
    st->set(0, table);
    st->set(1, c);
    st->set(2, id);
    st->set(3, upd);
    st->execute();
    deletedRemote_.insert(k, upd);
}

// A deletion made by a load is recorded here (the triggers skip the load's
// transaction) so that it travels on.
void Loader::recordLoadedDeletion(const QString& table, int localId, const QDateTime& upd, int db)
{
    auto& st = cx_.cached(QStringLiteral("delrow"),
                      QStringLiteral("insert into DEL_ROWS (TABLE_NAME, ROW_VALUE, UPD, DB_ID, LOADED) "
                                     "values (:T, :L, :U, :N, :W)"));
    st->setText(QStringLiteral("T"), table);
    st->setInt(QStringLiteral("L"), localId);
    st->setTimestamp(QStringLiteral("U"), upd);
    st->setInt(QStringLiteral("N"), db);
    st->setTimestamp(QStringLiteral("W"), loadedAt_);
    st->execute();
}

// True when nothing of the deletion is left to do (done, or nothing here to
// delete); false when the database refused it (a conflict).
bool Loader::ApplyDeletion(const LoadRow& lr)
{
    const QString T = lr.table->rule->table;
    const int c = cx_.main ? lr.db : 1;
    if (c == cx_.own)
        return true;
    const QDateTime upd = lr.hasUpd ? lr.updValue : loadedAt_;
    // An id its sender may have given anew (its numbering went back): the
    // row held here under it is another one, and is not deleted.
    if (!reapplying_ && keys_.recordedSinceReuse(T, c, lr.id)) {
        addConflict(T, lr.id, sender_, upd,
                    QStringLiteral("Не выполнено удаление, пришедшее из базы №%1: там удалена запись под номером (id %2), "
                                   "но под этим номером отсюда уже загружена другая запись — %3. База №%1, видимо, "
                                   "восстановлена из старой копии. Загруженная ранее запись оставлена; если её "
                                   "действительно нужно удалить, удалите её вручную [%4]")
                        .arg(lr.db)
                        .arg(lr.id)
                        .arg(describeLocal(T, keys_.TranslateKey(T, lr.id, c)), T),
                    true, lr.db, QString(), true);
        return false;
    }
    recordDeletionReceived(T, c, lr.id, upd);
    const int L = keys_.TranslateKey(T, lr.id, c);
    if (L == 0)
        return true; // nothing of it here
    if (IsDeletedLocally(T, c, L))
        return true;
    // Only the database that created a row deletes it. Another database
    // deleting its copy (a row it received, or its own entry of the same
    // thing found here by its fields) drops its link to this row.
    const int origin = LocalRowOrigin(T, L);
    if (origin == 0)
        return true; // gone here already
    if (origin != lr.db) {
        keys_.removeKeyTranslation(T, c, lr.id);
        return true;
    }
    if (goesWithItsParent(T, L, lr.db))
        return true; // with its parent, whose conflict holds it when refused
    // A row still used here is not deleted: that is a conflict, and the rest
    // of the file goes on.
    fb::Transaction& tr = cx_.trans();
    cx_.att.executeImmediate(tr, QStringLiteral("SAVEPOINT REPL_DELETION"));
    try {
        const qint64 cascaded = recordCascade(T, L, upd, lr.db);
        DeleteRow(T, L);
        if (lr.table->deleteSt->affectedRows() > 0)
            cx_.deleted += cascaded;
    } catch (const fb::Error& e) {
        // a key still pointing at the row, or the database's own refusal
        if (!e.hasCode(fb::codes::ForeignKey) && !e.hasCode(fb::codes::ExceptionRaised))
            throw;
        cx_.att.executeImmediate(tr, QStringLiteral("ROLLBACK TO SAVEPOINT REPL_DELETION"));
        if (reapplying_)
            return false; // still refused: its conflict stays open as it is
        if (!lastTry_) {
            // The file's rows may free it (rows moved by a merge in the
            // sending database): tried again after them.
            deferredDeletions_.push_back(lr);
            return false;
        }
        QString why = data::errorText(e).simplified();
        if (why.endsWith(QLatin1Char('.')))
            why.chop(1);
        addConflict(T, lr.id, sender_, upd,
                    QStringLiteral("Не выполнено удаление, пришедшее из базы №%1: %2 используется в этой базе (%3). "
                                   "Запись оставлена; удаление выполнится со следующей загрузкой, когда на неё "
                                   "перестанут ссылаться [%4, id %5 базы №%1]")
                        .arg(lr.db)
                        .arg(describeLocal(T, L), why, T)
                        .arg(lr.id),
                    true, lr.db);
        return false;
    }
    cx_.att.executeImmediate(tr, QStringLiteral("RELEASE SAVEPOINT REPL_DELETION"));
    if (lr.table->deleteSt->affectedRows() > 0)
        recordLoadedDeletion(T, L, upd, lr.db);
    return true;
}

// The deletions refused before the file's rows, once more after them; what
// is still refused now is a conflict.
void Loader::retryDeferredDeletions()
{
    std::vector<LoadRow> deferred;
    deferred.swap(deferredDeletions_);
    lastTry_ = true;
    try {
        for (const auto& lr : deferred)
            ApplyDeletion(lr);
    } catch (...) {
        lastTry_ = false;
        throw;
    }
    lastTry_ = false;
}

std::vector<Loader::LoadRow> Loader::deletionRows(const QString& folder, const repl::Manifest& manifest)
{
    std::vector<LoadRow> rows;
    const repl::Extract dels = repl::readExtractFile(QDir(folder).filePath(repl::kDelRowsName + repl::kExtractSuffix));
    const int cT = dels.columnIndex(QStringLiteral("TABLE_NAME"));
    const int cR = dels.columnIndex(QStringLiteral("ROW_VALUE"));
    const int cD = dels.columnIndex(QStringLiteral("DB_ID"));
    const int cU = dels.columnIndex(QStringLiteral("UPD"));
    if (cT < 0 || cR < 0 || cD < 0 || cU < 0)
        throw ReplError(QStringLiteral("В файле DEL_ROWS.XML нет нужных столбцов"));
    for (const auto& row : dels.rows) {
        const QString T = row[cT].toString().trimmed();
        TableCtx* t = tableByName_.value(T);
        if (!t)
            throw ReplError(QStringLiteral("Таблица %1 отсутствует в REPL_TABLES: транспортный файл не загружен").arg(T));
        if (row[cR].isNull() || row[cD].isNull())
            throw ReplError(QStringLiteral("Ошибка поиска идентификатора в загружаемой таблице!"));
        LoadRow lr;
        lr.del = true;
        lr.order = t->rule->order;
        lr.db = row[cD].toInt();
        if (cx_.main && lr.db != manifest.dbNumber)
            throw ReplError(QStringLiteral("Файл DEL_ROWS.XML содержит удаление базы №%1, а выгружен базой №%2: "
                                           "транспортный файл не загружен")
                                .arg(lr.db)
                                .arg(manifest.dbNumber));
        lr.id = row[cR].toInt();
        lr.hasUpd = !row[cU].isNull();
        if (lr.hasUpd) {
            lr.updValue = row[cU].toDateTime();
            lr.upd = lr.updValue.toMSecsSinceEpoch();
        }
        lr.table = t;
        rows.push_back(lr);
    }
    std::stable_sort(rows.begin(), rows.end(), LoadRow::before);
    return rows;
}
