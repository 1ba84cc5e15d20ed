// Key translation: which local row a row of another database is, as
// REPL_KEYS_TRANSL records it. A load asks and records a translation a row;
// the answers are kept in memory (all of a sender's when preloaded) and the
// new ones written in batches. Not for the windows.
#pragma once

#include "replication/repl_context.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace repl {

class KeyTranslator {
public:
    explicit KeyTranslator(ReplContext& cx) : cx_(cx) {}

    // The local id of a row of database number (0: none known yet). A
    // district knows every other database's rows under the main database's
    // numbering.
    int TranslateKey(const QString& table, int foreignId, int number);
    bool FindLocalId(const QString& table, int number, int foreignId, int* localId);
    void RecordKeyTranslation(const QString& table, int number, int localId, int foreignId);
    // Every name of the old local row under this number now names the new one.
    void RetargetKeyTranslation(const QString& table, int number, int oldLocal, int newLocal, int foreignId);
    void removeKeyTranslation(const QString& table, int number, int foreignId);
    bool IsStillTranslated(const QString& table, int localId);
    // Whether a translation of a preloaded number names this local row.
    bool namesLocal(const QString& table, int localId) { return translatedLocal_.contains(tkey(table, 0, localId)); }

    // The upload number of the file being loaded: recorded with every
    // translation it makes (0: a file without numbers). reuseFrom: a
    // translation recorded by a file numbered reuseFrom or later names a row
    // the sender's file cannot know of (the sender's numbers went back: a
    // database restored from a copy), so an id it carries may be reused (0:
    // no such check).
    void setFileSeq(int seq, int reuseFrom)
    {
        fileSeq_ = seq;
        reuseFrom_ = reuseFrom;
    }
    // Whether the translation of a preloaded number was recorded by a file
    // numbered reuseFrom or later.
    bool recordedSinceReuse(const QString& table, int number, int foreignId)
    {
        return !reused_.isEmpty() && reused_.contains(tkey(table, number, foreignId));
    }
    // An id of the number's rows given anew by its sender, whatever file
    // recorded its translation.
    void markReused(const QString& table, int number, int foreignId) { reused_.insert(tkey(table, number, foreignId)); }
    // Reads every translation of a number into memory.
    void preloadTranslations(int number);
    // Main database: the district's translations its file carries.
    void LoadKeyTranslations(const QString& folder, int number);
    // District database: the main database's ids of this district's own rows.
    void LoadOwnTranslations(const QString& folder);

    void flushTranslations(); // writes what is held back
    void flushWhenLong();     // keeps what is held back for a batch bounded
    void dropHeldBack();      // forgets what is held back (the transaction is rolled back)
    void forget();            // forgets everything known in memory, for a new load

    // A compact key of (table, database number, id): the maps of a load
    // hold a key a row, and a large file has a million rows.
    quint64 tkey(const QString& table, int number, int id);

private:
    ReplContext& cx_;
    // key translations known in memory: (table, number, foreign) -> local id;
    // complete for the numbers in preloaded_.
    QHash<quint64, int> transl_; // keyed by tkey(table, number, foreign id)
    QSet<int> preloaded_;
    QSet<quint64> translatedLocal_; // tkey(table, 0, local id) named by a translation of a preloaded number
    int fileSeq_ = 0, reuseFrom_ = 0;
    QSet<quint64> reused_; // tkey(table, number, foreign) recorded by a file numbered reuseFrom_ or later
    // Written in batches: translations recorded (TABLE_NAME, DB_ID,
    // ID_VALUE_MY, ID_VALUE_FOREIGN, SEQ), already in transl_. The ...New_ ones
    // are known to be absent from the table and are inserted; the others
    // replace what is there.
    std::vector<std::vector<QVariant>> translNew_, translOut_;
    QHash<QString, quint16> tableIds_;
};

} // namespace repl
