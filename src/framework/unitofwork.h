// UnitOfWork: the writes of one user action in a transaction. Constructing
// it starts the transaction (when not yet active); commit() commits
// retaining its context, so open lists stay open; a unit left without
// commit() rolls back retaining when it goes out of scope (an exception, an
// early return). keepOpen() leaves the transaction as it is: the action goes
// on (a dialog that stays open after a refused post). An edit dialog holds
// one unit from its opening to its closing (TfDialog::write).
//
//     UnitOfWork work;          // the edit transaction of the data module
//     DATASET->remove();
//     work.commit();
#pragma once

namespace fb {
class Transaction;
}

class UnitOfWork {
public:
    // On the data module's edit transaction (none when not connected).
    UnitOfWork();
    explicit UnitOfWork(fb::Transaction* transaction);
    ~UnitOfWork() noexcept;
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    // Commits retaining; the unit is done.
    void commit();
    // Commits retaining what was written so far; the unit goes on.
    void commitSoFar();
    // Rolls back retaining what was written so far; the unit goes on. Throws
    // what the server says; rollbackQuietly() says nothing (the failure the
    // user sees is another one, or the server has dropped the transaction).
    void rollback();
    void rollbackQuietly() noexcept;
    void keepOpen() noexcept { done_ = true; }

    // The data module's edit transaction; nullptr when not connected.
    static fb::Transaction* editTransaction();

private:
    fb::Transaction* tr_;
    bool done_ = false;
};
