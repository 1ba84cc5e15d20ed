/*
 * Translates the ids of rows received from other databases into local ids, kept per table, sender
 * number and foreign id in REPL_KEYS_TRANSL and cached in transl_. A lookup tries transl_ first;
 * for a number whose translations were all preloaded, a miss there is final, and otherwise the
 * table is queried and the answer cached, a miss included. New or changed translations are held in
 * translNew_ and translOut_ and written in batches by flushTranslations. Every method that reads
 * or changes the table directly flushes first, so the rows it sees include the held-back ones.
 * forget clears all of it between loads.
 */
#include "replication/repl_keys.h"
#include "replication/repldm_p.h"

#include "connection/utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <map>

using repl::ReplError;
using namespace repl::detail;

namespace repl {

quint64 KeyTranslator::tkey(const QString& table, int number, int id)
{
    auto it = tableIds_.constFind(table);
    if (it == tableIds_.constEnd())
        it = tableIds_.insert(table, quint16(tableIds_.size() + 1));
    // Table index in the top 16 bits, number truncated to 16 bits next, id in the low 32. The
    // first table seen gets index 1, so table 1, number 3, id 42 packs to (1 << 48) | (3 << 32) |
    // 42. Indexes follow the order of first use and forget does not reset them.
    return (quint64(*it) << 48) | (quint64(quint16(number)) << 32) | quint32(id);
}

int KeyTranslator::TranslateKey(const QString& table, int foreignId, int number)
{
    // Ids of this database's own rows are already local.
    if (number == cx_.own)
        return foreignId;
    // A non-main database keeps every translation under number 1, whatever number the caller
    // passes.
    if (!cx_.main)
        number = 1;
    // ADR_OBJECT id 1 is the same row in every database and is never looked up.
    if (table == QLatin1String("ADR_OBJECT") && foreignId == 1)
        return 1;
    int local = 0;
    FindLocalId(table, number, foreignId, &local);
    return local;
}

bool KeyTranslator::FindLocalId(const QString& table, int number, int foreignId, int* localId)
{
    const quint64 k = tkey(table, number, foreignId);
    auto it = transl_.constFind(k);
    int my = 0;
    if (it != transl_.constEnd()) {
        // A cached 0 is a known miss (removeKeyTranslation stores one) and is returned without a
        // query.
        my = *it;
    } else if (!preloaded_.contains(number)) {
        // Held-back translations are written first so that the select can see them.
        flushTranslations();
        auto& st = cx_.cached(QStringLiteral("findLocal"),
                          QStringLiteral("select ID_VALUE_MY as MYID from REPL_KEYS_TRANSL "
                                         "where TABLE_NAME = :T and DB_ID = :N and ID_VALUE_FOREIGN = :F"));
        st->setText(QStringLiteral("T"), table);
        st->setInt(QStringLiteral("N"), number);
        st->setInt(QStringLiteral("F"), foreignId);
        st->open();
        if (st->fetch())
            my = st->toInt(0);
        st->close();
        // The answer is cached even when it is 0, so the same miss is queried once.
        transl_.insert(k, my);
    }
    if (localId)
        *localId = my;
    return my > 0;
}

void KeyTranslator::preloadTranslations(int number)
{
    fb::Statement st(cx_.att, cx_.trans(),
                     QStringLiteral("select TABLE_NAME, ID_VALUE_FOREIGN, ID_VALUE_MY, SEQ from REPL_KEYS_TRANSL "
                                    "where DB_ID = :N"));
    st.setInt(QStringLiteral("N"), number);
    st.open();
    while (st.fetch())
    {
        const QString table = st.toString(0).trimmed();
        const quint64 k = tkey(table, number, st.toInt(1));
        transl_.insert(k, st.toInt(2));
        // Number 0 marks a local id that some translation points at, whatever database it came
        // from.
        translatedLocal_.insert(tkey(table, 0, st.toInt(2)));
        // reuseFrom_ of 0 turns the check off; otherwise a row whose SEQ is at least reuseFrom_ is
        // marked as reused.
        if (reuseFrom_ > 0 && !st.isNull(3) && st.toInt(3) >= reuseFrom_)
            reused_.insert(k);
    }
    preloaded_.insert(number);
}

void KeyTranslator::RecordKeyTranslation(const QString& table, int number, int localId, int foreignId)
{
    int current = 0;
    FindLocalId(table, number, foreignId, &current);
    // An unchanged mapping queues nothing. The lookup above may itself query the table and flush.
    if (current == localId)
        return;
    // Written with the next batch (flushTranslations): every lookup of the
    // load goes through transl_ first. When the number's translations are all
    // in memory and none names this row, it is a new one.
    const bool fresh = current == 0 && preloaded_.contains(number);
    (fresh ? translNew_ : translOut_).push_back({table, number, localId, foreignId, fileSeq_ > 0 ? QVariant(fileSeq_) : QVariant()});
    // A known-absent translation goes to the plain insert batch, any other to update or insert;
    // either way it is no longer counted as reused.
    reused_.remove(tkey(table, number, foreignId));
    transl_.insert(tkey(table, number, foreignId), localId);
    if (preloaded_.contains(number))
        translatedLocal_.insert(tkey(table, 0, localId));
}

void KeyTranslator::RetargetKeyTranslation(const QString& table, int number, int oldLocal, int newLocal, int foreignId)
{
    (void)foreignId; // every name of the old row under this number now names the new one
    // Flushed first so that held-back rows pointing at oldLocal are retargeted by the update as
    // well.
    flushTranslations();
    auto& st = cx_.cached(QStringLiteral("retarget"),
                      QStringLiteral("update REPL_KEYS_TRANSL set ID_VALUE_MY = :NEW "
                                     "where TABLE_NAME = :T and DB_ID = :N and ID_VALUE_MY = :OLD"));
    st->setInt(QStringLiteral("NEW"), newLocal);
    st->setText(QStringLiteral("T"), table);
    st->setInt(QStringLiteral("N"), number);
    st->setInt(QStringLiteral("OLD"), oldLocal);
    st->execute();
    // The top 32 bits hold table and number, so the loop rewrites every cached translation of this
    // table and number that points at oldLocal, as the update's WHERE does, whatever the foreign
    // id.
    const quint64 prefix = tkey(table, number, 0) >> 32;
    for (auto it = transl_.begin(); it != transl_.end(); ++it)
        if (*it == oldLocal && (it.key() >> 32) == prefix)
            *it = newLocal;
    if (preloaded_.contains(number))
        translatedLocal_.insert(tkey(table, 0, newLocal));
}

void KeyTranslator::removeKeyTranslation(const QString& table, int number, int foreignId)
{
    flushTranslations();
    auto& st = cx_.cached(QStringLiteral("unlink"),
                      QStringLiteral("delete from REPL_KEYS_TRANSL where TABLE_NAME = ? and DB_ID = ? and ID_VALUE_FOREIGN = ?"));
    st->set(0, table);
    st->set(1, number);
    st->set(2, foreignId);
    st->execute();
    // A cached 0 makes later lookups see the removal without querying.
    transl_.insert(tkey(table, number, foreignId), 0);
}

bool KeyTranslator::IsStillTranslated(const QString& table, int localId)
{
    // Flushed so that the count includes held-back translations; the count covers every sender
    // number.
    flushTranslations();
    auto& st = cx_.cached(QStringLiteral("still"),
                      QStringLiteral("SELECT COUNT(*) CNT FROM REPL_KEYS_TRANSL WHERE TABLE_NAME = :T and ID_VALUE_MY = :L"));
    st->setText(QStringLiteral("T"), table);
    st->setInt(QStringLiteral("L"), localId);
    st->open();
    const bool yes = st->fetch() && st->toInt(0) != 0;
    st->close();
    return yes;
}

namespace {

struct KeyColumns {
    int table = -1, db = -1, foreign = -1, my = -1;
};

KeyColumns keyColumns(const repl::Extract& keys)
{
    KeyColumns k{keys.columnIndex(QStringLiteral("TABLE_NAME")), keys.columnIndex(QStringLiteral("DB_ID")),
                 keys.columnIndex(QStringLiteral("ID_VALUE_FOREIGN")), keys.columnIndex(QStringLiteral("ID_VALUE_MY"))};
    // A file missing any of the four columns is refused as a whole.
    if (k.table < 0 || k.db < 0 || k.foreign < 0 || k.my < 0)
        throw ReplError(QStringLiteral("В файле %1 нет нужных столбцов").arg(repl::kKeysName + repl::kExtractSuffix));
    return k;
}

} // namespace

// Main database: the district's translations of the rows its file refers to.
// A district keeps every translation under number 1; anything else in its
// file is not its own translation, and the file is refused.
void KeyTranslator::LoadKeyTranslations(const QString& folder, int number)
{
    // Read row by row: the extract may be as long as the file.
    KeyColumns k;
    // k is filled by the header callback and then indexes every row.
    repl::readExtractFileRows(
        QDir(folder).filePath(repl::kKeysName + repl::kExtractSuffix),
        [&k](const repl::Extract& header) { k = keyColumns(header); },
        [&](std::vector<QVariant>&& row) {
            // One row with DB_ID other than 1 refuses the whole file.
            if (asInt(row[k.db]) != 1)
                throw ReplError(QStringLiteral("Файл %1 содержит соответствие ключей базы №%2: районная база хранит только "
                                               "соответствия областной базы (№1); транспортный файл не загружен")
                                    .arg(repl::kKeysName + repl::kExtractSuffix)
                                    .arg(asInt(row[k.db])));
            const QString table = row[k.table].toString().trimmed();
            if (!cx_.rule(table))
                throw ReplError(
                    QStringLiteral("Таблица %1 отсутствует в REPL_TABLES: транспортный файл не загружен").arg(table));
            const int foreign = asInt(row[k.foreign]);
            if (foreign == 0)
                throw ReplError(QStringLiteral("Ошибка поиска в таблице соответствия"));
            // The district's foreign id is this database's id and its own id is the foreign one,
            // so the columns go in swapped.
            RecordKeyTranslation(table, number, foreign, asInt(row[k.my]));
            // Writing once 20000 translations are held keeps a long file from piling up in memory.
            flushWhenLong();
        });
}

// District database: the main database's ids of this district's own rows,
// so that a row coming back is known by its id, never guessed by its fields.
void KeyTranslator::LoadOwnTranslations(const QString& folder)
{
    const QString path = QDir(folder).filePath(repl::kKeysName + repl::kExtractSuffix);
    if (!QFileInfo::exists(path))
        return; // written by an older version
    KeyColumns k;
    repl::readExtractFileRows(
        path, [&k](const repl::Extract& header) { k = keyColumns(header); },
        [&](std::vector<QVariant>&& row) {
            // Rows of other districts are skipped without error.
            if (asInt(row[k.db]) != cx_.own)
                return;
            const QString table = row[k.table].toString().trimmed();
            if (!cx_.rule(table))
                throw ReplError(
                    QStringLiteral("Таблица %1 отсутствует в REPL_TABLES: транспортный файл не загружен").arg(table));
            const int mine = asInt(row[k.foreign]);
            const int mainId = asInt(row[k.my]);
            // Recorded under number 1 with this database's id as local; a row with either id not
            // positive is skipped.
            if (mine > 0 && mainId > 0)
                RecordKeyTranslation(table, 1, mine, mainId);
            flushWhenLong();
        });
}

void KeyTranslator::flushTranslations()
{
    // With nothing held back, no statement is prepared or run.
    if (translNew_.empty() && translOut_.empty())
        return;
    // New ones first: a translation replaced later in the load was new before.
    cx_.runBatched(QStringLiteral("newTransl"),
               {QStringLiteral("varchar(50)"), QStringLiteral("smallint"), QStringLiteral("integer"), QStringLiteral("integer"),
                QStringLiteral("integer")},
               QStringLiteral("insert into REPL_KEYS_TRANSL (TABLE_NAME, DB_ID, ID_VALUE_MY, ID_VALUE_FOREIGN, SEQ) "
                              "values (%1, %2, %3, %4, %5)"),
               translNew_);
    // Cleared only after the batch ran; when runBatched throws, the held rows stay queued.
    translNew_.clear();
    // One translation per table, number and foreign id: the newest finding wins.
    cx_.runBatched(QStringLiteral("putTransl"),
               {QStringLiteral("varchar(50)"), QStringLiteral("smallint"), QStringLiteral("integer"), QStringLiteral("integer"),
                QStringLiteral("integer")},
               QStringLiteral("update or insert into REPL_KEYS_TRANSL (TABLE_NAME, DB_ID, ID_VALUE_MY, ID_VALUE_FOREIGN, SEQ) "
                              "values (%1, %2, %3, %4, %5) matching (TABLE_NAME, DB_ID, ID_VALUE_FOREIGN)"),
               translOut_);
    translOut_.clear();
}

void KeyTranslator::flushWhenLong()
{
    constexpr size_t kHeldBack = 20000;
    if (translNew_.size() + translOut_.size() >= kHeldBack)
        flushTranslations();
}

void KeyTranslator::dropHeldBack()
{
    // Held-back rows are dropped unwritten, but transl_ still holds them until forget clears it.
    translNew_.clear();
    translOut_.clear();
}

void KeyTranslator::forget()
{
    dropHeldBack();
    transl_.clear();
    translatedLocal_.clear();
    reused_.clear();
    preloaded_.clear();
    // With both at zero, new translations get a null SEQ and preloading marks nothing as reused.
    fileSeq_ = reuseFrom_ = 0;
}

} // namespace repl
