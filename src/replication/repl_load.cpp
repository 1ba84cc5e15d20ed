#include "replication/repldm_p.h"

#include "connection/utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <map>

using repl::ReplError;
using namespace repl::detail;
using repl::Loader;

// ---------------------------------------------------------------- load

repl::Manifest Loader::unpackAndCheck(const QString& path, const QString& folder)
{
    cx_.addStatus(QStringLiteral("Распаковка транспортного файла"), repl::kNotDone);
    QStringList names;
    // What the manifest alone tells (the kind of file, its star, where it
    // stands among its sender's files) refuses it before the rest is
    // unpacked.
    std::exception_ptr early;
    try {
        names = repl::unpackZip(path, folder, [&](const repl::Manifest& m) {
            try {
                checkManifest(m, path);
            } catch (...) {
                early = std::current_exception();
                throw;
            }
        });
    } catch (const ReplError& e) {
        if (early)
            std::rethrow_exception(early);
        throw ReplError(QStringLiteral("Ошибка распаковки транспортного файла. ") + e.message());
    }
    QFile mf(QDir(folder).filePath(repl::kManifestName));
    if (!names.contains(repl::kManifestName) || !mf.open(QIODevice::ReadOnly))
        throw ReplError(QStringLiteral("Файл %1 не является транспортным файлом: в нём нет оглавления %2")
                            .arg(QFileInfo(path).fileName(), repl::kManifestName));
    const repl::Manifest m = repl::parseManifest(mf.readAll());
    checkManifest(m, path);
    repl::verifyAgainstManifest(m, folder, names);
    cx_.setStatus(repl::kDone);
    return m;
}

void Loader::checkManifest(const repl::Manifest& m, const QString& path)
{
    repl::requireKnownSchema(m, QFileInfo(path).fileName());
    const QString expected = loadExtension().mid(1);
    if (m.kind != expected || m.main == cx_.main)
        throw ReplError(cx_.main ? QStringLiteral("В областную базу загружаются только локальные транспортные файлы (*.LTF); "
                                               "файл %1 — глобальный транспортный файл")
                                    .arg(QFileInfo(path).fileName())
                              : QStringLiteral("В районную базу загружаются только глобальные транспортные файлы (*.GTF); "
                                               "файл %1 — локальный транспортный файл")
                                    .arg(QFileInfo(path).fileName()));
    if (m.dbNumber == cx_.own)
        throw ReplError(QStringLiteral("Транспортный файл выгружен из этой же базы (номер %1)").arg(cx_.own));
    checkStar(m, path);
    checkSenderPeriod(m, path);
}

void Loader::readExtracts(const repl::Manifest& manifest)
{
    tables_.clear();
    tableByName_.clear();
    // A global file of this version also carries the districts' own ids of
    // their rows (REPL_KEYS_TRANSL.XML); one of an older version does not.
    QSet<QString> allowed{repl::kManifestName, repl::kDelRowsName + repl::kExtractSuffix,
                          repl::kKeysName + repl::kExtractSuffix};
    for (const auto& r : cx_.rules())
        allowed.insert(r.table + repl::kExtractSuffix);
    for (const auto& e : manifest.entries)
        if (!allowed.contains(e.name)) {
            QString t = e.name;
            if (t.endsWith(repl::kExtractSuffix))
                t.chop(repl::kExtractSuffix.size());
            throw ReplError(QStringLiteral("Таблица %1 отсутствует в REPL_TABLES: транспортный файл не загружен").arg(t));
        }

    auto requireEntry = [&](const QString& name) {
        if (!manifest.find(name))
            throw ReplError(QStringLiteral("В транспортном файле нет файла %1").arg(name));
    };

    // Every table's context now; its rows are read when its turn comes (the
    // next table's while one is applied), so that memory does not grow with
    // the file.
    for (const auto& r : cx_.rules()) {
        requireEntry(r.table + repl::kExtractSuffix);
        auto t = std::make_unique<TableCtx>();
        t->rule = &r;
        tableByName_.insert(r.table, t.get());
        tables_.push_back(std::move(t));
    }
    requireEntry(repl::kDelRowsName + repl::kExtractSuffix);
    if (cx_.main)
        requireEntry(repl::kKeysName + repl::kExtractSuffix);
}

// Checks one table's extract (read by readExtractFile) and takes it. An
// error here rolls the whole load back.
void Loader::loadTableRows(TableCtx* t, repl::Extract&& extract, const repl::Manifest& manifest)
{
    {
        const repl::ReplRule& r = *t->rule;
        const QString name = r.table + repl::kExtractSuffix;
        t->ex = std::move(extract);
        if (t->ex.table != r.table)
            throw ReplError(QStringLiteral("Файл %1 содержит таблицу %2").arg(name, t->ex.table));
        const QStringList meta = cx_.tableColumns(r.table);
        if (meta.isEmpty())
            throw ReplError(QStringLiteral("Таблица %1 из REPL_TABLES отсутствует в базе данных").arg(r.table));
        for (const auto& c : t->ex.columns)
            if (!meta.contains(c.name))
                throw ReplError(QStringLiteral("Столбец %1 таблицы %2 отсутствует в базе данных: "
                                               "транспортный файл не загружен")
                                    .arg(c.name, r.table));
        t->colId = t->ex.columnIndex(QStringLiteral("ID"));
        t->colDbId = t->ex.columnIndex(QStringLiteral("DB_ID"));
        t->colUpd = t->ex.columnIndex(QStringLiteral("UPD"));
        if (t->colId < 0 || t->colDbId < 0 || t->colUpd < 0 || !repl::isIntegerType(t->ex.columns[t->colId].type)
            || !repl::isIntegerType(t->ex.columns[t->colDbId].type))
            throw ReplError(QStringLiteral("В файле %1 нет столбцов ID, DB_ID и UPD нужного типа").arg(name));
        t->groupCols.clear();
        t->keyCols.clear();
        t->translateTable.assign(t->ex.columns.size(), -1);
        for (int i = 0; i < r.translateFields.size() && i < r.translateTables.size(); ++i) {
            const int ci = t->ex.columnIndex(r.translateFields[i]);
            if (ci >= 0 && t->translateTable[ci] < 0)
                t->translateTable[ci] = i;
        }
        auto need = [&](const QString& col) {
            const int ci = t->ex.columnIndex(col);
            if (ci < 0)
                throw ReplError(QStringLiteral("В файле %1 нет столбца %2").arg(name, col));
            return ci;
        };
        for (const auto& g : r.uniqueGroups) {
            std::vector<int> cols;
            for (const QString& c : g)
                cols.push_back(need(c));
            t->groupCols.push_back(cols);
        }
        for (const QString& k : r.uniqueKeys)
            t->keyCols.push_back(need(k));
        for (int i = 0; i < int(t->ex.rows.size()); ++i) {
            const auto& row = t->ex.rows[i];
            if (row[t->colId].isNull() || row[t->colDbId].isNull())
                throw ReplError(QStringLiteral("Ошибка поиска идентификатора в загружаемой таблице!"));
            // Every row of a district's file is that district's own row.
            if (cx_.main && row[t->colDbId].toInt() != manifest.dbNumber)
                throw ReplError(QStringLiteral("Файл %1 содержит запись базы №%2, а выгружен базой №%3: "
                                               "транспортный файл не загружен")
                                    .arg(name)
                                    .arg(row[t->colDbId].toInt())
                                    .arg(manifest.dbNumber));
        }
    }
}

// Looks a loaded row up by the columns that identify the same real thing
// entered independently in two databases (UNQ_FIELDS with UNQ_KEYS). A group
// with a null or blank value identifies nothing and is not searched. Rows of
// one database are told apart by their ids, never by their fields: in mode
// Other a candidate of the row's own origin, or one that already stands for
// another row of this sender, is a different row. Mode Own looks for a row
// of this database (a district's own row coming back); mode Any takes any
// candidate. prefer: a local id taken first when it matches.
// searched: some group could be searched.
// senderRow: the first candidate passed over because it stands for another
// row of this sender (0 when none).
bool Loader::FindByUniqueFields(TableCtx& t, int rowIdx, int c, int prefer, MatchMode mode, int* localId,
                                 bool* searched, int* senderRow)
{
    *searched = false;
    if (senderRow)
        *senderRow = 0;
    const auto& row = t.ex.rows[rowIdx];
    const auto& r = *t.rule;
    if (t.uniqueSt.empty()) {
        for (const auto& cols : t.groupCols) {
            QStringList conds;
            for (int ci : cols)
                conds << quoted(t.ex.columns[ci].name) + QStringLiteral(" = ?");
            for (int ci : t.keyCols)
                conds << quoted(t.ex.columns[ci].name) + QStringLiteral(" = ?");
            t.uniqueSt.push_back(std::make_unique<fb::Statement>(
                cx_.att, cx_.trans(),
                QStringLiteral("SELECT ID, DB_ID FROM %1 WHERE %2")
                    .arg(quoted(r.table), conds.join(QStringLiteral(" and ")))));
        }
    }
    std::vector<int> keys;
    for (size_t k = 0; k < t.keyCols.size(); ++k) {
        const QString keyTable = k < size_t(r.keyTables.size()) ? r.keyTables[int(k)] : QString();
        keys.push_back(keys_.TranslateKey(keyTable, asInt(row[t.keyCols[k]]), c));
    }
    const int rowDb = asInt(row[t.colDbId]);
    for (size_t g = 0; g < t.groupCols.size(); ++g) {
        const auto& cols = t.groupCols[g];
        if (std::any_of(cols.begin(), cols.end(), [&](int ci) {
                return row[ci].isNull() || (row[ci].typeId() == QMetaType::QString && row[ci].toString().trimmed().isEmpty());
            }))
            continue;
        *searched = true;
        auto& st = *t.uniqueSt[g];
        int p = 0;
        for (int ci : cols)
            st.set(p++, row[ci]);
        for (int k : keys)
            st.set(p++, k);
        // The candidates in order, the preferred row first and then by key:
        // sorted here, as there are seldom more than one (no sort per row in
        // the engine).
        candidates_.clear();
        st.open();
        while (st.fetch())
            candidates_.emplace_back(st.toInt(0), st.toInt(1));
        st.close();
        std::sort(candidates_.begin(), candidates_.end(), [prefer](const auto& a, const auto& b) {
            return std::pair(a.first != prefer, a.first) < std::pair(b.first != prefer, b.first);
        });
        int found = 0;
        for (const auto& [id, db] : candidates_) {
            if (found != 0)
                break;
            if ((prefer > 0 && id == prefer) || mode == MatchMode::Any)
                found = id;
            else if (mode == MatchMode::Own)
                found = (db == cx_.own && !keys_.namesLocal(r.table, id)) ? id : 0;
            else if (db != rowDb && !keys_.namesLocal(r.table, id))
                found = id;
            if (found == 0 && senderRow && *senderRow == 0 && id != prefer
                && keys_.namesLocal(r.table, id))
                *senderRow = id;
        }
        if (found > 0) {
            *localId = found;
            return true;
        }
    }
    return false;
}

// Binds every column but ID in stored order; translated columns get the
// local id, or null (remembered for the second pass) when there is none yet.
void Loader::bindRow(TableCtx& t, int rowIdx, fb::Statement& st, int localIdForFixes)
{
    const auto& row = t.ex.rows[rowIdx];
    // The numbering of the row's references: its sender's in the main
    // database; the main database's in a district, for every row of a
    // global file (its own rows coming back included).
    const int rowDb = cx_.main ? asInt(row[t.colDbId]) : 1;
    // An update leaves the row's owner as it is.
    const bool update = localIdForFixes > 0;
    int p = 0;
    boundColumns_.clear();
    for (size_t i = 0; i < t.ex.columns.size(); ++i) {
        if (int(i) == t.colId || (update && int(i) == t.colDbId))
            continue;
        boundColumns_.push_back(int(i));
        const int k = t.translateTable[i];
        if (k >= 0) {
            const int foreign = asInt(row[i]);
            const QString& refTable = t.rule->translateTables[k];
            const int n = keys_.TranslateKey(refTable, foreign, rowDb);
            if (n != 0) {
                st.set(p++, n);
            } else {
                st.setNull(p++);
                if (foreign != 0)
                    pending_.push_back({&t, localIdForFixes, int(i), refTable, foreign, rowDb});
            }
        } else {
            st.set(p++, row[i]);
        }
    }
}

int Loader::InsertRow(TableCtx& t, int rowIdx)
{
    if (!t.insertSt) {
        QStringList cols, marks;
        for (size_t i = 0; i < t.ex.columns.size(); ++i)
            if (int(i) != t.colId) {
                cols << quoted(t.ex.columns[i].name);
                marks << QStringLiteral("?");
            }
        t.insertSt = std::make_unique<fb::Statement>(cx_.att, cx_.trans(),
                                                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING ID")
                                                         .arg(quoted(t.rule->table), cols.join(QStringLiteral(", ")),
                                                              marks.join(QStringLiteral(", "))));
    }
    const size_t before = pending_.size();
    try {
        bindRow(t, rowIdx, *t.insertSt, 0);
        t.insertSt->execute();
    } catch (const fb::Error& e) {
        pending_.resize(before);
        holdRefusedRow(t, rowIdx, e);
        return 0;
    }
    ++cx_.inserted;
    const int id = t.insertSt->toInt(0);
    for (size_t i = before; i < pending_.size(); ++i)
        pending_[i].localId = id;
    RecordLoaded(t, id, true);
    return id;
}

// The main database notes when a load applied a row: its upload forwards the
// row by that time as well as by its stamp.
void Loader::RecordLoaded(TableCtx& t, int localId, bool inserted)
{
    if (!cx_.main || localId <= 0)
        return;
    // Written with the table's batch.
    if (inserted) {
        loadedNew_[t.rule->table].push_back(localId);
        ++loadedNewCount_;
    } else
        loadedOut_.push_back({t.rule->table, localId, loadedAt_});
}

void Loader::prepareUpdate(TableCtx& t)
{
    if (!t.updateSt) {
        QStringList items;
        for (size_t i = 0; i < t.ex.columns.size(); ++i)
            if (int(i) != t.colId && int(i) != t.colDbId)
                items << quoted(t.ex.columns[i].name) + QStringLiteral(" = ?");
        t.updateSt = std::make_unique<fb::Statement>(
            cx_.att, cx_.trans(),
            QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(quoted(t.rule->table), items.join(QStringLiteral(", "))));
    }
}

void Loader::UpdateRow(TableCtx& t, int rowIdx, int localId)
{
    prepareUpdate(t);
    const size_t before = pending_.size();
    try {
        bindRow(t, rowIdx, *t.updateSt, localId);
        t.updateSt->set(t.updateSt->paramCount() - 1, localId);
        t.updateSt->execute();
    } catch (const fb::Error& e) {
        pending_.resize(before);
        holdRefusedRow(t, rowIdx, e);
        return;
    }
    ++cx_.updated;
    RecordLoaded(t, localId, false);
}

// A row found to duplicate another local row: what refers to it is moved to
// the surviving row before it goes, so nothing is lost with it. In the main
// database the merge travels like any change: the moved rows are stamped
// and noted as loaded (its next upload forwards them) and the deletion is
// recorded under the database that created the row.
void Loader::mergeDuplicate(const QString& table, int from, int to)
{
    for (const auto& r : cx_.rules()) {
        TableCtx* t = tableByName_.value(r.table);
        for (int i = 0; i < r.translateFields.size() && i < r.translateTables.size(); ++i) {
            if (r.translateTables[i] != table || !t)
                continue;
            const QString col = quoted(r.translateFields[i]);
            if (cx_.main) {
                auto& note = cx_.cached(QStringLiteral("mergeNote ") + r.table + kSep + col,
                                    QStringLiteral("merge into REPL_LOADED L using (select ID from %1 where %2 = ?) S "
                                                   "on L.TABLE_NAME = '%3' and L.ID = S.ID "
                                                   "when matched then update set LOADED = ? "
                                                   "when not matched then insert (TABLE_NAME, ID, LOADED) values ('%3', S.ID, ?)")
                                        .arg(quoted(r.table), col, r.table));
                note->set(0, from);
                note->set(1, loadedAt_);
                note->set(2, loadedAt_);
                note->execute();
                auto& st = cx_.cached(QStringLiteral("merge ") + r.table + kSep + col,
                                  QStringLiteral("UPDATE %1 SET %2 = ?, UPD = ? WHERE %2 = ?").arg(quoted(r.table), col));
                st->set(0, to);
                st->set(1, loadedAt_);
                st->set(2, from);
                st->execute();
            } else {
                auto& st = cx_.cached(QStringLiteral("merge ") + r.table + kSep + col,
                                  QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(quoted(r.table), col));
                st->set(0, to);
                st->set(1, from);
                st->execute();
            }
        }
    }
    const int origin = LocalRowOrigin(table, from);
    DeleteRow(table, from);
    if (cx_.main && origin > 0 && tableByName_.value(table)->deleteSt->affectedRows() > 0)
        recordLoadedDeletion(table, from, loadedAt_, origin);
}

QString Loader::clashReason(TableCtx& t, int rowIdx, int localId)
{
    const auto& row = t.ex.rows[rowIdx];
    QStringList values;
    for (const auto& cols : t.groupCols)
        for (int ci : cols)
            values << QStringLiteral("%1 %2").arg(columnLabel(t.rule->table, t.ex.columns[ci].name).toLower(),
                                                 row[ci].toString().trimmed());
    return QStringLiteral("Из базы №%2 не загружена запись: %1. Причина: %3 — уже у другой записи этой базы: %4 (создана в "
                          "базе №%5). "
                          "Исправьте значение в одной из баз; запись и зависящие от неё записи загрузятся со "
                          "следующим файлом базы №%2 [%6, id %7 базы №%2; здесь id %8]")
        .arg(describeFileRow(t, rowIdx))
        .arg(asInt(row[t.colDbId]))
        .arg(values.join(QStringLiteral(", ")), describeLocal(t.rule->table, localId))
        .arg(LocalRowOrigin(t.rule->table, localId))
        .arg(t.rule->table)
        .arg(asInt(row[t.colId]))
        .arg(localId);
}

void Loader::RowFromAnotherDatabase(TableCtx& t, int rowIdx, int c, int id)
{
    const QString& T = t.rule->table;
    const auto& row = t.ex.rows[rowIdx];
    const QDateTime upd = row[t.colUpd].toDateTime();
    // A row no newer than its recorded deletion never comes back, and a row
    // hanging on a row that was not loaded is not loaded either.
    if (olderThanDeletion(T, c, id, row[t.colUpd])) {
        skipRow(T, id);
        return;
    }
    // The id names a row recorded by a file this sender's file cannot know
    // of (its numbering went back), or one already held as such: a
    // different row under a reused id is a conflict, never an update. The
    // same row unchanged is no change at all.
    if (keys_.recordedSinceReuse(T, c, id)) {
        int M = 0;
        if (keys_.FindLocalId(T, c, id, &M) && LocalRowOrigin(T, M) != 0 && LocalUpdateTime(T, M) != upd) {
            holdRow(t, rowIdx, reusedIdReason(t, rowIdx, M), true);
            return;
        }
    }
    if (const QString why = missingParent(t, rowIdx); !why.isEmpty()) {
        holdRow(t, rowIdx, why);
        return;
    }
    const MatchMode mode = t.rule->conflictOnMatch ? MatchMode::Any : MatchMode::Other;
    bool searched = false;
    int M = 0;
    // A translation naming a row no longer here is no translation: the row
    // is inserted again (and the translation replaced).
    if (keys_.FindLocalId(T, c, id, &M) && LocalRowOrigin(T, M) != 0) {
        int U = 0, S = 0;
        const bool found = FindByUniqueFields(t, rowIdx, c, M, mode, &U, &searched, &S);
        // Unique values another row of this sender holds now may be freed by
        // a later row of the file (two numbers swapped): the update waits
        // for the end of the table.
        if (found && U != M && t.rule->conflictOnMatch && keys_.namesLocal(T, U)
            && deferUpdate(t, rowIdx, c, id, M, U))
            return;
        if (S > 0 && !(found && U != M) && deferUpdate(t, rowIdx, c, id, M, S))
            return;
        if (found && U != M) {
            if (t.rule->conflictOnMatch) {
                holdRow(t, rowIdx, clashReason(t, rowIdx, U));
                return;
            }
            // The row turned out to be another local row: what pointed at it follows.
            keys_.RetargetKeyTranslation(T, c, M, U, id);
            if (!keys_.IsStillTranslated(T, M))
                mergeDuplicate(T, M, U);
            return;
        }
        // Found as itself, known by its translation alone, or its
        // identifying values changed where it was edited (a plot renumbered,
        // a reference entry renamed) and no other row holds the new ones: the
        // same row, updated when newer whichever database created it.
        if (LocalUpdateTime(T, M) < upd)
            UpdateRow(t, rowIdx, M);
        return;
    }
    int U = 0;
    if (FindByUniqueFields(t, rowIdx, c, 0, mode, &U, &searched)) {
        if (t.rule->conflictOnMatch) {
            holdRow(t, rowIdx, clashReason(t, rowIdx, U));
            return;
        }
        keys_.RecordKeyTranslation(T, c, U, id);
        return;
    }
    const int N = InsertRow(t, rowIdx);
    if (N > 0)
        keys_.RecordKeyTranslation(T, c, N, id);
}

// Why a row cannot be applied for want of a row it refers to: a parent
// refused in this file, or one that has no translation here (refused by an
// earlier file, or never received). Empty when every parent is here. A
// reference to the row's own table may point at a row later in the file and
// is settled after the last row.
QString Loader::missingParent(TableCtx& t, int rowIdx)
{
    const auto& row = t.ex.rows[rowIdx];
    const int rowDb = asInt(row[t.colDbId]);
    for (size_t i = 0; i < t.translateTable.size(); ++i) {
        const int k = t.translateTable[i];
        const int foreign = k >= 0 ? asInt(row[i]) : 0;
        if (foreign == 0)
            continue;
        const QString& refTable = t.rule->translateTables[k];
        const QString col = t.ex.columns[i].name;
        const bool refused = !skipped_.isEmpty() && skipped_.contains(refTable + QLatin1Char('#') + QString::number(foreign));
        if (!refused && (refTable == t.rule->table || keys_.TranslateKey(refTable, foreign, rowDb) != 0))
            continue;
        const QString what = describeFileRow(t, rowIdx);
        const QString parent = tableOne(refTable).toLower();
        const QString tail = QStringLiteral(" [%1, id %2 базы №%3; %4 → %5, id %6]")
                                 .arg(t.rule->table)
                                 .arg(asInt(row[t.colId]))
                                 .arg(sender_)
                                 .arg(col, refTable)
                                 .arg(foreign);
        if (refused)
            return QStringLiteral("Из базы №%2 не загружена запись: %1. Причина: не загружена запись, к которой она "
                                  "относится (%3, поле «%4»), — см. конфликт той записи; эта загрузится вместе с ней")
                       .arg(what)
                       .arg(sender_)
                       .arg(parent, columnLabel(t.rule->table, col))
                + tail;
        return QStringLiteral("Из базы №%2 не загружена запись: %1. Причина: в этой базе нет записи, на которую она "
                              "ссылается (%3, поле «%4»): та не была загружена. Загрузите пропущенные файлы базы №%2 "
                              "или попросите её сделать полную выгрузку")
                   .arg(what)
                   .arg(sender_)
                   .arg(parent, columnLabel(t.rule->table, col))
            + tail;
    }
    return QString();
}

void Loader::ApplyRow(const LoadRow& lr)
{
    if (lr.del) {
        ApplyDeletion(lr);
        return;
    }
    TableCtx& t = *lr.table;
    const QString& T = t.rule->table;
    const int c = cx_.main ? lr.db : 1;
    const auto& row = t.ex.rows[lr.row];
    const int rowDb = asInt(row[t.colDbId]);
    // The root address object (id 1) is every database's own and the same
    // everywhere: it is never loaded.
    if (lr.id == 1 && rowDb == 1 && T == QLatin1String("ADR_OBJECT"))
        return;
    if (rowDb != cx_.own) {
        cx_.addStatus(QStringLiteral("Обработка ") + T, repl::kRunning);
        try {
            RowFromAnotherDatabase(t, lr.row, c, lr.id);
        } catch (const fb::Error& e) {
            // A value the client layer cannot pass to this database (a
            // character outside WIN1251) is refused before anything is written.
            if (e.code() != 0)
                throw;
            holdRefusedRow(t, lr.row, e);
        }
    } else if (!cx_.main) {
        // Its own row back: known by the translation the file carried; a file
        // of an older version has none, and the row is looked for by its fields.
        // A change made to it in the main database (newer than this
        // database's own last change of it) is taken; the owner stays.
        int U = 0;
        bool searched = false;
        if (keys_.FindLocalId(T, 1, lr.id, &U)) {
            if (lr.hasUpd && LocalUpdateTime(T, U) < lr.updValue) {
                try {
                    UpdateRow(t, lr.row, U);
                } catch (const fb::Error& e) {
                    if (e.code() != 0)
                        throw;
                    holdRefusedRow(t, lr.row, e);
                }
            }
        } else if (FindByUniqueFields(t, lr.row, 1, 0, MatchMode::Own, &U, &searched)) {
            keys_.RecordKeyTranslation(T, 1, U, lr.id);
        }
    }
}

void Loader::resolveForwardReferences()
{
    // The last null written for a column wins; earlier ones are superseded.
    // The database may have stored such a null as 0 (no reference).
    std::map<std::tuple<TableCtx*, int, int>, const Pending*> last;
    for (const auto& p : pending_)
        last[{p.table, p.localId, p.column}] = &p;
    for (const auto& [k, p] : last) {
        if (p->localId <= 0)
            continue;
        const int n = keys_.TranslateKey(p->refTable, p->foreignId, p->number);
        if (n == 0)
            continue;
        const QString col = quoted(p->table->ex.columns[p->column].name);
        auto& st = cx_.cached(QStringLiteral("fix ") + p->table->rule->table + kSep + col,
                          QStringLiteral("UPDATE %1 SET %2 = :V WHERE ID = :ID AND (%2 IS NULL OR %2 = 0)")
                              .arg(quoted(p->table->rule->table), col));
        st->setInt(QStringLiteral("V"), n);
        st->setInt(QStringLiteral("ID"), p->localId);
        st->execute();
    }
    pending_.clear();
}

void Loader::markLoadTransaction()
{
    fb::Statement st(cx_.att, cx_.trans(),
                     QStringLiteral("select rdb$set_context('USER_TRANSACTION', '%1', '%2') from rdb$database").arg(repl::kLoadContext).arg(sender_));
    st.open();
    st.fetch();
    st.close();
}

std::vector<Loader::LoadRow> Loader::tableRows(TableCtx* t)
{
    std::vector<LoadRow> rows;
    rows.reserve(t->ex.rows.size());
    for (int i = 0; i < int(t->ex.rows.size()); ++i) {
        const auto& row = t->ex.rows[i];
        LoadRow lr;
        lr.order = t->rule->order;
        lr.db = row[t->colDbId].toInt();
        lr.id = row[t->colId].toInt();
        lr.hasUpd = !row[t->colUpd].isNull();
        if (lr.hasUpd) {
            lr.updValue = row[t->colUpd].toDateTime();
            lr.upd = lr.updValue.toMSecsSinceEpoch();
        }
        lr.table = t;
        lr.row = i;
        rows.push_back(lr);
    }
    std::stable_sort(rows.begin(), rows.end(), LoadRow::before);
    return rows;
}

// Ends a load's statements; what is still held back for a batch is dropped
// (written by now when the load succeeded).
void Loader::releaseLoadStatements()
{
    dropHeldBack();
    cx_.dropStatements();
    for (auto& t : tables_) {
        t->uniqueSt.clear();
        t->insertSt.reset();
        t->updateSt.reset();
        t->deleteSt.reset();
    }
}

void Loader::Load(const QString& path, const QString& workBase)
{
    cx_.total = cx_.inserted = cx_.updated = cx_.deleted = 0;
    repl::pinTimeZone();
    if (cx_.observer) {
        cx_.observer->SetSummary(QString());
        cx_.observer->ClearStatus();
    }
    // Nothing of an earlier, failed operation may be committed with this one.
    rollback();
    cx_.dropStatements();
    tables_.clear();
    tableByName_.clear();
    keys_.forget();
    deletedRemote_.clear();
    pending_.clear();
    skipped_.clear();
    conflicts_.clear();
    heldThisLoad_.clear();
    deferredDeletions_.clear();
    deferredUpdates_.clear();
    parked_ = 0;
    reuseFrom_ = 0;
    loadFileName_ = QFileInfo(path).fileName();

    // Triggers an older version left switched off are switched on again
    // before anything else touches the tables.
    bool triggersOk = true;
    const QString triggers = repl::reactivateTriggers(cx_.att, &triggersOk);

    // A private folder per load: two loads at once never share one, and the
    // program's own folder may be read-only.
    const QString base = workBase.isEmpty() ? QDir::tempPath() : workBase;
    if (!QDir().mkpath(base))
        throw ReplError(QStringLiteral("Невозможно создать временный каталог %1").arg(QDir::toNativeSeparators(base)));
    removeStaleWorkFolders(base, QStringLiteral("geolira-load-??????"));
    QTemporaryDir tmp(QDir(base).filePath(QStringLiteral("geolira-load-XXXXXX")));
    if (!tmp.isValid())
        throw ReplError(QStringLiteral("Невозможно создать временный каталог в %1: %2")
                            .arg(QDir::toNativeSeparators(base), tmp.errorString()));
    const QString folder = tmp.path();
    markWorkFolder(folder);

    if (!triggers.isEmpty())
        cx_.addStatus(triggers, triggersOk ? repl::kDone : repl::kNotDone);

    std::vector<LoadRow> rows;
    repl::Manifest manifest;
    try {
        manifest = unpackAndCheck(path, folder);
        cx_.addStatus(QStringLiteral("Сортировка записей для репликации"), repl::kRunning);
        cx_.readRules();
        readExtracts(manifest);
        rows = deletionRows(folder, manifest);
        qint64 expected = qint64(rows.size());
        for (const auto& e : manifest.entries)
            if (tableByName_.contains(QString(e.name).chopped(repl::kExtractSuffix.size())))
                expected += e.rows;
        cx_.total = expected;
        cx_.setStatus(repl::kDone);
    } catch (...) {
        releaseLoadStatements();
        cx_.rollbackQuietly();
        throw;
    }

    if (cx_.observer)
        cx_.observer->SetProgressMax(int(cx_.total));

    try {
        // Everything of one load goes into one transaction, marked for the
        // triggers: a failed or killed load changes nothing and leaves
        // nothing behind.
        // Rows are changed in a transaction that waits a little for a row
        // another user is editing, rather than failing at once.
        fb::TransactionOptions waiting = fb::TransactionOptions::readCommitted();
        waiting.wait = true;
        waiting.lockTimeout = std::max(1, cx_.lockWait);
        cx_.restartTransaction(waiting);
        sender_ = manifest.dbNumber;
        keys_.setFileSeq(manifest.format >= 2 ? manifest.seq : 0, reuseFrom_);
        markLoadTransaction();
        loadedAt_ = QDateTime::currentDateTime();
        const int c = cx_.main ? sender_ : 1;
        keys_.preloadTranslations(c);
        preloadReusedIds(c);
        preloadDeletions(c);
        readCascades();
        if (cx_.main)
            keys_.LoadKeyTranslations(folder, sender_);
        else
            keys_.LoadOwnTranslations(folder);
        keys_.flushTranslations();
        qint64 applied = 0;
        auto apply = [&](const std::vector<LoadRow>& batch) {
            for (const auto& lr : batch) {
                try {
                    ApplyRow(lr);
                } catch (const fb::Error& e) {
                    if (!isLockConflict(e))
                        throw;
                    throw ReplError(lockedRowText(lr, e));
                }
                flushLoadWritesWhenLong();
                ++applied;
                if (cx_.observer) {
                    cx_.observer->StepProgress();
                    cx_.observer->SetStatus(repl::kDone);
                }
            }
        };
        collectDeletions(rows);
        apply(rows); // the deletions
        rows.clear();
        // A file in order of time: each table is read and applied in parts
        // of bounded size, so that memory does not grow with the file; the
        // next part is read on another thread while this one is applied.
        if (manifest.byTime) {
            constexpr size_t kPart = 4000;
            for (auto& tp : tables_) {
                TableCtx* t = tp.get();
                repl::ExtractPartReader reader(QDir(folder).filePath(t->rule->table + repl::kExtractSuffix), kPart);
                repl::Extract part;
                while (reader.next(part)) {
                    loadTableRows(t, std::move(part), manifest);
                    apply(tableRows(t));
                    std::vector<std::vector<QVariant>>().swap(t->ex.rows);
                }
                applyDeferredUpdates(*t);
                flushLoadWrites();
            }
        }
        // A file of an older version: whole tables, sorted here; the next
        // table's extract is read on another thread while this one's rows are
        // applied (the server works on this one).
        auto readAhead = [&folder](const QString& table) {
            return std::async(std::launch::async, [path = QDir(folder).filePath(table + repl::kExtractSuffix)] {
                return repl::readExtractFile(path);
            });
        };
        std::future<repl::Extract> next;
        if (!tables_.empty() && !manifest.byTime)
            next = readAhead(tables_.front()->rule->table);
        for (size_t i = 0; i < tables_.size() && !manifest.byTime; ++i) {
            TableCtx* t = tables_[i].get();
            repl::Extract ex = next.get();
            if (i + 1 < tables_.size())
                next = readAhead(tables_[i + 1]->rule->table);
            loadTableRows(t, std::move(ex), manifest);
            apply(tableRows(t));
            applyDeferredUpdates(*t);
            flushLoadWrites();
            // Only the columns stay: later tables refer to them.
            std::vector<std::vector<QVariant>>().swap(t->ex.rows);
        }
        retryDeferredDeletions();
        reapplied_ = 0;
        settleConflicts();
        // Rows held by earlier loads and applied now count as processed too.
        cx_.total = applied + reapplied_;
        resolveForwardReferences();
        recordSenderPeriod(manifest, path);
        flushLoadWrites();
        releaseLoadStatements();
        commit();
        cx_.restartTransaction(fb::TransactionOptions::readCommitted());
    } catch (...) {
        releaseLoadStatements();
        cx_.rollbackQuietly();
        cx_.restartTransaction(fb::TransactionOptions::readCommitted());
        conflicts_.clear();
        throw;
    }

    tables_.clear();
    tableByName_.clear();
    cx_.addStatus(QStringLiteral("Удаление временных файлов"), repl::kRunning);
    tmp.remove();
    cx_.setStatus(repl::kDone);
    if (cx_.observer) {
        QString summary = QStringLiteral("Обработано записей: %1, из них: новых-%2, обновленных-%3, удаленных-%4")
                              .arg(cx_.total)
                              .arg(cx_.inserted)
                              .arg(cx_.updated)
                              .arg(cx_.deleted);
        if (!conflicts_.empty())
            summary += QStringLiteral(", конфликтов-%1 (не загружены, см. список конфликтов)").arg(conflicts_.size());
        cx_.observer->SetSummary(summary);
    }
}
