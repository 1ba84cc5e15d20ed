// The replication data module: upload of changed rows into a transport file
// and load of a transport file into the database, with key translation.
// No widgets: the windows and geolira-repl drive the same engine.
#pragma once

#include "fb/fb.h"
#include "replication/transport.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QSet>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace repl {
// A row that a load did not apply, with why; stored in REPL_CONFLICTS.
struct Conflict {
    QString table;
    int rowId = 0;   // the row's id as the sender knows it
    int sender = 0;  // sending database
    QDateTime upd;   // time of the row or of its deletion
    QString reason;
    QDateTime settled; // when what it held back was applied; invalid while open
};
} // namespace repl

// How the engine reports what it does. The windows show it in their status
// grid, progress bar and summary label; the command line prints it.
class ReplObserver {
public:
    virtual ~ReplObserver() = default;
    virtual void ClearStatus() {}
    virtual void AddStatus(const QString& text, const QString& status) = 0;
    virtual void SetStatus(const QString& status) = 0;
    virtual void SetSummary(const QString& text) = 0;
    virtual void SetProgressMax(int max) { (void)max; }
    virtual void StepProgress() {}
    // A row of the running load that was not applied (the rest goes on).
    virtual void AddConflict(const repl::Conflict& c) { (void)c; }
};

namespace repl {

inline const QString kNotDone = QStringLiteral("Не выполнено");
inline const QString kRunning = QStringLiteral("Выполняется");
inline const QString kDone = QStringLiteral("Выполнено");

// One rule of REPL_TABLES, lists already split.
struct ReplRule {
    QString table;
    int order = 0;
    std::vector<QStringList> uniqueGroups; // UNQ_FIELDS: groups of columns
    QStringList uniqueKeys;                // UNQ_KEYS
    QStringList keyTables;                 // KEY_TABLES
    QStringList translateFields;           // FIELDS_TO_TRANSLATE
    QStringList translateTables;           // TABLES_TO_TRANSLATE
    bool conflictOnMatch = false;          // UNQ_CONFLICT: a field match is a conflict, never a merge
};

// Splits a list at any of the separator characters; blanks before an item
// are skipped, empty items dropped.
QStringList splitList(const QString& text, const QString& separators);

// The date form of PARAMS: dd.mm.yyyy.
QString dateText(const QDate& d);
QDate dateFromText(const QString& s);

// Reads the database's number (MY_DB_NUM) and main flag (PARAMS IS_MAIN).
struct DbRole {
    int number = 0;
    bool main = false;
};
DbRole readDbRole(fb::Attachment& att);

// The context variable (USER_TRANSACTION) that marks a load's transaction:
// the stamping, deletion-recording and whole-plot-part triggers do nothing in it.
inline const QString kLoadContext = QStringLiteral("GEOLIRA_REPL_LOAD");

// Replication triggers left inactive by an older version of the program
// (which switched them off for a load and could die before switching them
// back). Turns them on again where the user may; returns a message for the
// user, empty when every trigger was active.
QString reactivateTriggers(fb::Attachment& att, bool* allActive = nullptr);

// Names the local time zone explicitly (TZ) when it is not, so that date
// conversions do not look at the zone file again for every value.
void pinTimeZone();

// Conflicts recorded by loads, newest first; only the open ones when asked.
std::vector<Conflict> readConflicts(fb::Attachment& att, int limit = 1000, bool openOnly = false);
QString conflictText(const Conflict& c);

} // namespace repl

namespace repl {
class ReplContext;
}

class TReplDM {
public:
    TReplDM(fb::Attachment& att, int dbNumber, bool isMain, ReplObserver* observer = nullptr);
    ~TReplDM(); // rolls back whatever is not committed
    TReplDM(const TReplDM&) = delete;
    TReplDM& operator=(const TReplDM&) = delete;

    void setObserver(ReplObserver* observer);
    // Where a transport file is unpacked; default: the program's folder + "tmp$load$".
    void setLoadWorkFolder(const QString& folder) { loadFolder_ = folder; }
    QString loadWorkFolder() const;

    int DbNumber() const;
    bool IsMain() const;

    // --- upload
    struct ReplParams {
        QDate start;   // invalid when REPL_DATE is empty or not a date
        QString folder;
    };
    ReplParams ReadReplicationParams();
    // Extension of the transport files this database writes (".GTF" / ".LTF")
    // and of those it loads.
    QString uploadExtension() const;
    QString loadExtension() const;
    static QString proposedFileName(const QDate& end); // "UPL_yyyymmdd"
    // Writes the transport file; returns its path. Throws repl::ReplError or
    // fb::Error; on failure PARAMS keep their values and no transport file is left.
    // An existing file of that name is refused unless replace is set; an end
    // date after today is refused.
    QString Upload(const QString& folder, const QString& fileName, const QDate& start, const QDate& end,
                   bool replace = false);
    // The path an upload would write.
    QString uploadPath(const QString& folder, const QString& fileName) const;

    // --- load; throws repl::ReplError or fb::Error, after which the database
    // is as it was. Rows it cannot apply are conflicts (conflicts()), stored
    // in REPL_CONFLICTS; the rest of the file is loaded.
    void Load(const QString& path);
    const std::vector<repl::Conflict>& conflicts() const { return conflicts_; }

    // --- counters of the last upload or load
    qint64 totalRows() const;
    qint64 newRows() const;
    qint64 updatedRows() const;
    qint64 deletedRows() const;

    // --- key translation and row reads, in ReplTrans (started on demand)
    int TranslateKey(const QString& table, int foreignId, int number);
    bool FindLocalId(const QString& table, int number, int foreignId, int* localId);
    void RecordKeyTranslation(const QString& table, int number, int localId, int foreignId);
    bool IsStillTranslated(const QString& table, int localId);
    QDateTime LocalUpdateTime(const QString& table, int localId);
    int LocalRowOrigin(const QString& table, int localId);
    bool IsDeletedLocally(const QString& table, int number, int localId);
    void commit();   // writes what is held back, commits ReplTrans when active
    void rollback(); // rolls ReplTrans back when active, drops what is held back

    const std::vector<repl::ReplRule>& rules();

    // --- where the files of each sender stand (REPL_SENDERS)
    struct SenderPosition {
        int db = 0;
        QDate from, to;
        QDateTime made, loaded;
        QString fileName;
        int seq = 0; // number of the upload; 0 for a file of an older version
    };
    std::vector<SenderPosition> senders();
    static QString senderText(const SenderPosition& p);
    // Forgets the position of a sender: its next file loads whatever it
    // follows (for a sender whose clock ran ahead, or a database restored
    // from a copy). False when nothing was recorded for it.
    bool ResetSender(int db);

private:
    struct TableCtx;
    struct LoadRow;
    struct Upload_;

    void flushTranslations();
    void flushLoadWrites();
    void flushLoadWritesWhenLong(); // keeps what is held back for a batch bounded
    fb::Statement& readLocalRow(const QString& table, int localId);

    // upload (repl_upload.cpp)
    void checkUploadArguments(const QString& folder, const QString& fileName, const QDate& start, const QDate& end,
                              bool replace) const;
    void writeTableExtract(Upload_& u, const repl::ReplRule& r);
    void writeKeyExtract(Upload_& u);
    void writeDeletionExtract(Upload_& u);
    void packAndVerify(Upload_& u);
    void saveReplicationParams(const QString& folder, const QDate& end);
    int senderOfFile(const QString& path, const QString& scratch, bool* main);
    void checkNameFree(const Upload_& u, bool replace);

    // the star and its senders (repl_star.cpp)
    void fillUploadIdentity(repl::Manifest& m, const QDateTime& from);
    void checkStar(const repl::Manifest& m, const QString& path);

    // load (repl_load.cpp)
    repl::Manifest unpackAndCheck(const QString& path, const QString& folder);
    void checkSenderPeriod(const repl::Manifest& m, const QString& path);
    void recordSenderPeriod(const repl::Manifest& m, const QString& path);
    void readExtracts(const repl::Manifest& manifest);
    void loadTableRows(TableCtx* t, repl::Extract&& extract, const repl::Manifest& manifest);
    std::vector<LoadRow> tableRows(TableCtx* t);
    std::vector<LoadRow> deletionRows(const QString& folder, const repl::Manifest& manifest);
    void markLoadTransaction();
    void LoadKeyTranslations(const QString& folder, int number);
    void LoadOwnTranslations(const QString& folder);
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
    void holdRow(TableCtx& t, int rowIdx, const QString& reason);
    void settleConflicts();
    void removeKeyTranslation(const QString& table, int number, int foreignId);
    bool olderThanDeletion(const QString& table, int c, int id, const QVariant& upd);
    void recordDeletionReceived(const QString& table, int c, int id, const QDateTime& upd);
    void addConflict(const QString& table, int rowId, int sender, const QDateTime& upd, const QString& reason,
                     bool deletion = false, int rowDb = 0, const QString& rowData = QString());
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
    void RetargetKeyTranslation(const QString& table, int number, int oldLocal, int newLocal, int foreignId);
    void mergeDuplicate(const QString& table, int from, int to);
    void resolveForwardReferences();
    void preloadTranslations(int number);
    void preloadDeletions(int number);
    void releaseLoadStatements();

    std::unique_ptr<repl::ReplContext> ctx_;
    repl::ReplContext& cx_;
    QString loadFolder_;

    // key translations known in memory: (table, number, foreign) -> local id;
    // complete for the numbers in preloaded_.
    QHash<quint64, int> transl_; // keyed by tkey(table, number, foreign id)
    QSet<int> preloaded_;
    QSet<quint64> translatedLocal_; // tkey(table, 0, local id) named by a translation of the running load's sender
    // Written in batches (flushLoadWrites) rather than a statement a row:
    // translations recorded (TABLE_NAME, DB_ID, ID_VALUE_MY, ID_VALUE_FOREIGN),
    // already in transl_; rows applied by the load (REPL_LOADED: TABLE_NAME,
    // ID, LOADED). The ...New_ ones are known to be absent from their table
    // and are inserted; the others replace what is there.
    std::vector<std::vector<QVariant>> translNew_, translOut_, loadedNew_, loadedOut_;
    // deletions received: (table, number, foreign) -> time of the deletion
    QHash<quint64, QDateTime> deletedRemote_;
    // A compact key of (table, database number, id): the maps of a load
    // hold a key a row, and a large file has a million rows.
    quint64 tkey(const QString& table, int number, int id);
    QHash<QString, quint16> tableIds_;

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
    std::vector<repl::Conflict> conflicts_;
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
    QString loadFileName_;
    int sender_ = 0;
    QString learntStar_; // the star a district learns from the file being loaded

    QDateTime loadedAt_; // when the running load started applying rows
};
