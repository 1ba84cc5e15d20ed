// What the parts of the replication engine share while they work on one
// database: the attachment, the transaction rows are read and written in
// (read committed for a load, one snapshot for an upload), the database's
// identity and rules, the statements prepared once, the counters and the
// observer. Not for the windows.
#pragma once

#include "replication/repldm.h"

#include <map>
#include <memory>

namespace repl {

// The region and the identity of the star's main database.
struct Star {
    QString region, star;
};

class ReplContext {
public:
    ReplContext(fb::Attachment& attachment, int dbNumber, bool isMain, ReplObserver* obs);
    ~ReplContext(); // rolls back whatever is not committed
    ReplContext(const ReplContext&) = delete;
    ReplContext& operator=(const ReplContext&) = delete;

    fb::Attachment& att;
    const int own;   // this database's number
    const bool main; // the star's main database
    ReplObserver* observer = nullptr;
    // How long a load waits for a row another user is editing (seconds).
    int lockWait = 10;

    // --- the transaction: started on demand
    fb::Transaction& trans();
    bool inTransaction() const;
    void commitTransaction();   // when active
    void rollbackTransaction(); // when active
    void rollbackQuietly();
    // Drops the prepared statements and the transaction, and goes on in a
    // new one of these options.
    void restartTransaction(const fb::TransactionOptions& options);
    void dropStatements() { stmts_.clear(); }

    // A statement prepared once under key in the running transaction.
    std::unique_ptr<fb::Statement>& cached(const QString& key, const QString& sql);
    // Runs body once per row of values (the first value of a row never
    // null) in executions of a batch of rows; the rows keep their order.
    void runBatched(const QString& key, const QStringList& types, const QString& body,
                    const std::vector<std::vector<QVariant>>& rows);

    // --- REPL_TABLES, read once (readRules reads them again)
    void readRules();
    const std::vector<ReplRule>& rules();
    const ReplRule* rule(const QString& table, bool anyCase = false) const;
    QStringList tableColumns(const QString& table);

    // --- PARAMS and the star
    QString param(const QString& name);
    void putParam(const QString& name, const QString& value);
    Star readStar(); // a main database made before identities existed gets one now

    // --- progress
    void addStatus(const QString& text, const QString& status);
    void setStatus(const QString& status);

    // counters of the last upload or load
    qint64 total = 0, inserted = 0, updated = 0, deleted = 0;

private:
    std::unique_ptr<fb::Transaction> trans_;
    std::vector<ReplRule> rules_;
    bool rulesRead_ = false;
    std::map<QString, std::unique_ptr<fb::Statement>> stmts_;
};

} // namespace repl
