// What a load reads of local rows and writes about them in batches.
#include "replication/repldm_p.h"

#include <algorithm>

using repl::Loader;
using repl::ReplError;
using namespace repl::detail;

// Keeps a load's bookkeeping of loaded rows in memory and writes it in batches, and reads the
// local state of a row that an incoming one is compared against. Inserted ids are gathered per
// table in loadedNew_ and updated rows in loadedOut_. They are written on commit, or earlier once
// 20000 are held, and rollback drops them along with the translations held back in keys_. The
// local reads use statements cached by the connection, which are opened, fetched once and closed.
Loader::~Loader() = default;

QString Loader::loadExtension() const
{
    // The main database loads the districts' .LTF files, and a district loads the main database's
    // .GTF files.
    return cx_.main ? QStringLiteral(".LTF") : QStringLiteral(".GTF");
}

void Loader::commit()
{
    if (cx_.inTransaction()) {
        // Held-back writes are flushed only into an open transaction, so they commit together with
        // the rows they describe.
        flushLoadWrites();
        cx_.commitTransaction();
    }
}

void Loader::rollback()
{
    // These are dropped before the rollback so that records of undone rows are never written
    // later.
    dropHeldBack();
    cx_.rollbackTransaction();
}

void Loader::dropHeldBack()
{
    keys_.dropHeldBack();
    loadedNew_.clear();
    loadedNewCount_ = 0;
    loadedOut_.clear();
}

void Loader::flushLoadWrites()
{
    keys_.flushTranslations();
    // The rows the load inserted have keys never issued before, taken from
    // the table's generator one after another: a record per run of
    // consecutive keys (a key another writer took meanwhile ends a run).
    std::vector<std::vector<QVariant>> runs;
    for (auto it = loadedNew_.begin(); it != loadedNew_.end(); ++it) {
        std::vector<int>& ids = it.value();
        // Example: ids 7, 5, 6, 9 sort to 5, 6, 7, 9 and give two runs, 5–7 and 9–9.
        std::sort(ids.begin(), ids.end());
        for (size_t i = 0; i < ids.size();) {
            size_t j = i + 1;
            while (j < ids.size() && ids[j] == ids[j - 1] + 1)
                ++j;
            runs.push_back({it.key(), ids[i], ids[j - 1], loadedAt_});
            i = j;
        }
    }
    loadedNew_.clear();
    loadedNewCount_ = 0;
    cx_.runBatched(QStringLiteral("newLoaded"),
               {QStringLiteral("varchar(50)"), QStringLiteral("integer"), QStringLiteral("integer"),
                QStringLiteral("timestamp")},
               QStringLiteral("insert into REPL_LOADED_RUNS (TABLE_NAME, FIRST_ID, LAST_ID, LOADED) values (%1, %2, %3, %4)"),
               runs);
    cx_.runBatched(QStringLiteral("putLoaded"),
               {QStringLiteral("varchar(50)"), QStringLiteral("integer"), QStringLiteral("timestamp")},
               QStringLiteral("update or insert into REPL_LOADED (TABLE_NAME, ID, LOADED) values (%1, %2, %3) "
                              "matching (TABLE_NAME, ID)"),
               loadedOut_);
    loadedOut_.clear();
}

void Loader::flushLoadWritesWhenLong()
{
    constexpr size_t kHeldBack = 20000;
    keys_.flushWhenLong();
    // Inserted ids and updated rows count together, so 15000 inserted and 5000 updated trigger a
    // flush.
    if (loadedNewCount_ + loadedOut_.size() >= kHeldBack)
        flushLoadWrites();
}

fb::Statement& Loader::readLocalRow(const QString& table, int localId)
{
    cx_.rules();
    if (!cx_.rule(table))
        throw ReplError(QStringLiteral("Таблица %1 отсутствует в REPL_TABLES").arg(table));
    // The statement is cached per table and returned open, so the caller must fetch and close it.
    auto& st = cx_.cached(QStringLiteral("read ") + table,
                      QStringLiteral("SELECT UPD, DB_ID FROM %1 WHERE ID = :ID").arg(quoted(table)));
    st->setInt(QStringLiteral("ID"), localId);
    st->open();
    return *st;
}

QDateTime Loader::LocalUpdateTime(const QString& table, int localId)
{
    fb::Statement& st = readLocalRow(table, localId);
    QDateTime upd;
    if (st.fetch() && !st.isNull(0))
        upd = st.toDateTime(0);
    st.close();
    // A missing row, a null stamp or a stamp at or before kProtectedUntil gives kFarFuture, so a
    // comparison such as deferUpdate's never finds an incoming stamp newer.
    if (!upd.isValid() || upd <= kProtectedUntil)
        return kFarFuture;
    return upd;
}

int Loader::LocalRowOrigin(const QString& table, int localId)
{
    fb::Statement& st = readLocalRow(table, localId);
    // Gives 0 when no local row has that id.
    const int db = st.fetch() ? st.toInt(1) : 0;
    st.close();
    return db;
}

bool Loader::IsDeletedLocally(const QString& table, int number, int localId)
{
    auto& st = cx_.cached(QStringLiteral("deleted"),
                      QStringLiteral("SELECT count(*) as CNT from DEL_ROWS WHERE TABLE_NAME = :T and ROW_VALUE = :L "
                                     "and DB_ID = :N"));
    st->setText(QStringLiteral("T"), table);
    st->setInt(QStringLiteral("L"), localId);
    st->setInt(QStringLiteral("N"), number);
    st->open();
    // This is true for any number of matching DEL_ROWS rows above zero.
    const bool yes = st->fetch() && st->toInt(0) > 0;
    st->close();
    return yes;
}

