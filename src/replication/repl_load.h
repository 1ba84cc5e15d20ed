// Load: a transport file unpacked and checked, its rows applied in one
// transaction with their keys translated, what cannot be applied held as a
// conflict, deletions with what they cascade to, values swapped between
// rows of one sender; and where the files of each sender stand. Not for the
// windows.
#pragma once

#include "replication/repl_keys.h"

#include <functional>

namespace repl {

class Loader {
public:
    Loader(ReplContext& cx, KeyTranslator& keys) : cx_(cx), keys_(keys) {}
    ~Loader();

    // Unpacks into a private folder under workBase (empty: the system's
    // temporary folder); see TReplDM::Load.
    void Load(const QString& path, const QString& workBase);
    const std::vector<Conflict>& conflicts() const { return conflicts_; }
    QString loadExtension() const;

    void commit();   // writes what is held back, commits the transaction when active
    void rollback(); // rolls the transaction back when active, drops what is held back
    void dropHeldBack();

    // --- reads of local rows
    QDateTime LocalUpdateTime(const QString& table, int localId);
    int LocalRowOrigin(const QString& table, int localId);
    bool IsDeletedLocally(const QString& table, int number, int localId);

    // --- where the files of each sender stand (REPL_SENDERS)
    using SenderPosition = TReplDM::SenderPosition;
    std::vector<SenderPosition> senders();
    static QString senderText(const SenderPosition& p);
    bool ResetSender(int db);

private:
    struct TableCtx;
    struct LoadRow;

    // the star and its senders (repl_star.cpp)
    void checkStar(const Manifest& m, const QString& path);
    void checkSenderPeriod(const Manifest& m, const QString& path);
    [[noreturn]] void throwMissedBeforeFirstNumbered(const Manifest& m, const QString& name, const QString& lastFile,
                                                     const QDate& from, const QDate& to, const QDateTime& made);
    void recordSenderPeriod(const Manifest& m, const QString& path);

    // load (repl_load.cpp)
    Manifest unpackAndCheck(const QString& path, const QString& folder);
    void checkManifest(const Manifest& m, const QString& path);
    void readExtracts(const Manifest& manifest);
    void loadTableRows(TableCtx* t, Extract&& extract, const Manifest& manifest);
    std::vector<LoadRow> tableRows(TableCtx* t);
    std::vector<LoadRow> deletionRows(const QString& folder, const Manifest& manifest);
    void markLoadTransaction();
    void ApplyRow(const LoadRow& row);
    bool ApplyDeletion(const LoadRow& row);
    void retryDeferredDeletions();
    void recordLoadedDeletion(const QString& table, int localId, const QDateTime& upd, int db);
    void RowFromAnotherDatabase(TableCtx& t, int rowIdx, int c, int id);
    enum class MatchMode { Other, Own, Any };
    bool FindByUniqueFields(TableCtx& t, int rowIdx, int c, int prefer, MatchMode mode, int* localId, bool* searched,
                            int* senderRow = nullptr);
    // values moved between rows of one sender (repl_swap.cpp)
    bool deferUpdate(TableCtx& t, int rowIdx, int c, int id, int localId, int clash);
    void applyDeferredUpdates(TableCtx& t);
    void prepareUpdate(TableCtx& t);
    QString clashReason(TableCtx& t, int rowIdx, int localId);
    QString missingParent(TableCtx& t, int rowIdx);
    // conflicts (repl_conflicts.cpp)
    void holdRefusedRow(TableCtx& t, int rowIdx, const fb::Error& e);
    void holdRow(TableCtx& t, int rowIdx, const QString& reason, bool reusedId = false);
    QString reusedIdReason(TableCtx& t, int rowIdx, int localId);
    void preloadReusedIds(int number);
    // rows in a clerk's words (repl_words.cpp)
    QString describeRow(const QString& table, const std::function<QVariant(const QString&)>& value,
                        const std::function<int(const QString&, const QString&)>& ref);
    QString describeFileRow(TableCtx& t, int rowIdx);
    QString describeLocal(const QString& table, int localId);
    QString addressText(int localId);
    static bool isLockConflict(const fb::Error& e);
    QString lockedRowText(const LoadRow& lr, const fb::Error& e);
    void settleConflicts();
    bool olderThanDeletion(const QString& table, int c, int id, const QVariant& upd);
    void recordDeletionReceived(const QString& table, int c, int id, const QDateTime& upd);
    void addConflict(const QString& table, int rowId, int sender, const QDateTime& upd, const QString& reason,
                     bool deletion = false, int rowDb = 0, const QString& rowData = QString(), bool reusedId = false);
    void skipRow(const QString& table, int id) { skipped_.insert(table + QLatin1Char('#') + QString::number(id)); }
    void bindRow(TableCtx& t, int rowIdx, fb::Statement& st, int localIdForFixes);
    int InsertRow(TableCtx& t, int rowIdx);
    void RecordLoaded(TableCtx& t, int localId, bool inserted);
    void UpdateRow(TableCtx& t, int rowIdx, int localId);
    void DeleteRow(const QString& table, int localId);
    void readCascades();
    qint64 recordCascade(const QString& table, int localId, const QDateTime& upd, int db);
    bool goesWithItsParent(const QString& table, int localId, int db);
    void collectDeletions(const std::vector<LoadRow>& rows);
    void mergeDuplicate(const QString& table, int from, int to);
    void resolveForwardReferences();
    void preloadDeletions(int number);
    void releaseLoadStatements();

    // batched writes, reads of local rows (repl_rows.cpp)
    void flushLoadWrites();
    void flushLoadWritesWhenLong(); // keeps what is held back for a batch bounded
    fb::Statement& readLocalRow(const QString& table, int localId);

    ReplContext& cx_;
    KeyTranslator& keys_;
    // Written in batches (flushLoadWrites) rather than a statement a row:
    // rows the load updated (REPL_LOADED: TABLE_NAME, ID, LOADED), and the
    // keys of the rows it inserted by table, written as runs of consecutive
    // keys (REPL_LOADED_RUNS).
    std::vector<std::vector<QVariant>> loadedOut_;
    QHash<QString, std::vector<int>> loadedNew_;
    size_t loadedNewCount_ = 0; // keys held in loadedNew_
    std::vector<std::pair<int, int>> candidates_; // FindByUniqueFields: (ID, DB_ID) of the rows found
    // deletions received: (table, number, foreign) -> time of the deletion
    QHash<quint64, QDateTime> deletedRemote_;

    std::vector<std::unique_ptr<TableCtx>> tables_;
    QHash<QString, TableCtx*> tableByName_;
    struct Pending {
        TableCtx* table;
        int localId;
        int column;
        QString refTable;
        int foreignId;
        int number;
    };
    std::vector<Pending> pending_;
    // per replicated table: one insert ... select per table its deletion
    // cascades to (children, their children), recording those rows in DEL_ROWS
    QHash<QString, QStringList> cascadeSql_;
    // per replicated table: (column, parent table) of its cascading foreign keys
    QHash<QString, std::vector<std::pair<QString, QString>>> cascadeUp_;
    QSet<QString> deletingLocal_; // "table#local id" that the file's deletions name
    QSet<QString> skipped_; // rows of the file not applied: "table#id" in the file's numbering
    std::vector<Conflict> conflicts_;
    QSet<QString> heldThisLoad_; // "table#id" of the conflicts of the running load
    bool reapplying_ = false;
    std::vector<LoadRow> deferredDeletions_; // refused before the file's rows, tried again after them
    struct DeferredUpdate {
        std::vector<QVariant> row;
        int c = 0, id = 0;
        int localId = 0; // the row it updates
        int clash = 0;   // the row of the same sender that holds its unique values now
    };
    std::vector<DeferredUpdate> deferredUpdates_; // of the table being applied, tried after its last row
    int parked_ = 0;                              // parked values given by the running load
    bool lastTry_ = false;    // applying rows held by earlier loads: a refusal leaves its conflict as it is
    std::vector<int> boundColumns_; // bindRow: the extract column of each parameter bound
    QString loadFileName_;
    int sender_ = 0;
    int reuseFrom_ = 0; // see KeyTranslator::setFileSeq
    QString sameFileAs_; // the name the same upload was loaded under before (empty: another upload)
    qint64 reapplied_ = 0; // rows and deletions of earlier loads' conflicts tried by this one
    QString learntStar_; // the star a district learns from the file being loaded

    QDateTime loadedAt_; // when the running load started applying rows
};

} // namespace repl
