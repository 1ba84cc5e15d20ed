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
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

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

} // namespace repl

class TReplDM {
public:
    TReplDM(fb::Attachment& att, int dbNumber, bool isMain, ReplObserver* observer = nullptr);
    ~TReplDM(); // rolls back whatever is not committed
    TReplDM(const TReplDM&) = delete;
    TReplDM& operator=(const TReplDM&) = delete;

    void setObserver(ReplObserver* observer) { observer_ = observer; }
    // Where a transport file is unpacked; default: the program's folder + "tmp$load$".
    void setLoadWorkFolder(const QString& folder) { loadFolder_ = folder; }
    QString loadWorkFolder() const;

    int DbNumber() const { return own_; }
    bool IsMain() const { return main_; }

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
    QString Upload(const QString& folder, const QString& fileName, const QDate& start, const QDate& end);

    // --- load; throws repl::ReplError or fb::Error, after which the database
    // is as it was and the triggers are active.
    void Load(const QString& path);

    // --- counters of the last upload or load
    qint64 totalRows() const { return total_; }
    qint64 newRows() const { return new_; }
    qint64 updatedRows() const { return updated_; }
    qint64 deletedRows() const { return deleted_; }

    // --- key translation and row reads, in ReplTrans (started on demand)
    int TranslateKey(const QString& table, int foreignId, int number);
    bool FindLocalId(const QString& table, int number, int foreignId, int* localId);
    void RecordKeyTranslation(const QString& table, int number, int localId, int foreignId);
    bool IsStillTranslated(const QString& table, int localId);
    QDateTime LocalUpdateTime(const QString& table, int localId);
    int LocalRowOrigin(const QString& table, int localId);
    bool IsDeletedLocally(const QString& table, int number, int localId);
    void SetReplicationTriggers(bool active);
    void commit();   // commits ReplTrans when active
    void rollback(); // rolls ReplTrans back when active

    const std::vector<repl::ReplRule>& rules();

private:
    struct TableCtx;
    struct LoadRow;

    fb::Transaction& trans();
    void readRules();
    const repl::ReplRule* rule(const QString& table, bool anyCase = false) const;
    std::unique_ptr<fb::Statement>& cached(const QString& key, const QString& sql);
    void addStatus(const QString& t, const QString& s);
    void setStatus(const QString& s);
    QStringList tableColumns(const QString& table);
    fb::Statement& readLocalRow(const QString& table, int localId);

    // upload
    void writeTableExtract(const repl::ReplRule& r, const QString& path, const QDateTime& from,
                           const QDateTime& upper, std::vector<repl::ManifestEntry>& entries,
                           std::vector<std::vector<QVariant>>& keyRows, QSet<QString>& keySeen);

    // load
    repl::Manifest unpackAndCheck(const QString& path, const QString& folder);
    void readExtracts(const QString& folder, const repl::Manifest& manifest);
    void LoadKeyTranslations(const QString& folder, int number);
    void ApplyRow(const LoadRow& row);
    void ApplyDeletion(const LoadRow& row);
    void RowFromAnotherDatabase(TableCtx& t, int rowIdx, int c, int id);
    bool FindByUniqueFields(TableCtx& t, int rowIdx, int c, int* localId);
    void bindRow(TableCtx& t, int rowIdx, fb::Statement& st, int localIdForFixes);
    int InsertRow(TableCtx& t, int rowIdx);
    void RecordLoaded(TableCtx& t, int localId);
    void UpdateRow(TableCtx& t, int rowIdx, int localId);
    void DeleteRow(const QString& table, int localId);
    void RetargetKeyTranslation(const QString& table, int number, int oldLocal, int newLocal, int foreignId);
    void mergeDuplicate(const QString& table, int from, int to);
    void resolveForwardReferences();
    void preloadTranslations(int number);

    fb::Attachment& att_;
    int own_;
    bool main_;
    ReplObserver* observer_;
    QString loadFolder_;

    std::unique_ptr<fb::Transaction> replTrans_;
    std::unique_ptr<fb::Transaction> altTrgTrans_;
    std::vector<repl::ReplRule> rules_;
    bool rulesRead_ = false;
    std::map<QString, std::unique_ptr<fb::Statement>> stmts_;

    // key translations known in memory: (table, number, foreign) -> local id;
    // complete for the numbers in preloaded_.
    QHash<QString, int> transl_;
    QSet<int> preloaded_;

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

    qint64 total_ = 0, new_ = 0, updated_ = 0, deleted_ = 0;
    QDateTime loadedAt_; // when the running load started applying rows
};
