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
class KeyTranslator;
class Loader;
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
    // How long a load waits for a row another user is editing before it
    // stops (seconds; 10 unless set).
    void setLockWait(int seconds);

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
    const std::vector<repl::Conflict>& conflicts() const;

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
    // What forgetting a sender's position lets through, for the question
    // or the report of the reset.
    static QString resetSenderWarning(int db);
    bool ResetSender(int db);

private:
    std::unique_ptr<repl::ReplContext> ctx_;
    repl::ReplContext& cx_;
    std::unique_ptr<repl::KeyTranslator> keysOwned_;
    repl::KeyTranslator& keys_;
    std::unique_ptr<repl::Loader> loaderOwned_;
    repl::Loader& loader_;
    QString loadFolder_;
};
