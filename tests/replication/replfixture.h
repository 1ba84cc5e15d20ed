// A star of embedded cadastre databases (main, districts) for the
// replication tests, with small SQL helpers and transport-file surgery.
#pragma once

#include "fb/fb.h"
#include "replication/repldm.h"
#include "replication/transport.h"
#include "support/testdb.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct LogLine {
    QString text;
    QString status;
};

class TestLog : public ReplObserver {
public:
    void ClearStatus() override { lines.clear(); }
    void AddStatus(const QString& t, const QString& s) override
    {
        lines.push_back({t, s});
        if (onStep)
            onStep(t);
    }
    void SetStatus(const QString& s) override
    {
        if (!lines.empty())
            lines.back().status = s;
    }
    void SetSummary(const QString& t) override { summary = t; }
    void SetProgressMax(int m) override { progressMax = m; progress = 0; }
    void StepProgress() override { ++progress; }

    std::vector<LogLine> lines;
    QString summary;
    int progressMax = -1;
    int progress = 0;
    // Called with every step the engine announces (an upload announces each
    // table before reading it): lets a test act in the middle of an operation.
    std::function<void(const QString& step)> onStep;
};

// One database of the star with its engine.
class Office {
public:
    Office(TestDatabase::Kind kind, int number, const QString& workRoot);
    ~Office();

    fb::Attachment att;
    TestLog log;
    std::unique_ptr<TReplDM> dm;
    int number = 0;
    bool main = false;

    // Runs one statement with '?' values in its own committed transaction;
    // returns the first column of the first row (RETURNING or select) or null.
    // unstamped: in a transaction marked as a load's, so the triggers leave
    // UPD, DB_ID and DEL_ROWS alone.
    QVariant exec(const QString& sql, const std::vector<QVariant>& values = {}, bool unstamped = false);
    qint64 count(const QString& table, const QString& where = QString());
    // Rows of the replicated tables described by content, references
    // replaced by the content of the rows they point to: equal across
    // databases when the same data is held with any ids.
    std::map<QString, QStringList> content(const std::function<bool(const QString& table, int dbId)>& keep = {});
    QString rowContent(const QString& table, int id);
    bool triggersActive();
    // "TABLE.COLUMN -> REF: n" for every reference to a missing row.
    QStringList orphans();
    // Upload of everything changed today into folder; returns the file path.
    QString uploadToday(const QString& folder, const QString& name = QStringLiteral("UPL"), bool replace = false);
    // A second attachment to the same database, as another user's program.
    std::unique_ptr<fb::Attachment> attachAgain();

private:
    TestDatabase db_;
    std::map<QString, QString> memo_;
};

struct Entered {
    int street = 0, town = 0, raion = 0, kv = 0, plot = 0, part = 0, subject = 0, predcn = 0;
};

// What a district office enters through its windows: addresses, a quarter,
// a plot with parts, land types, encumbrances and previous numbers, a
// subject with an identity document, documents and a holding.
Entered enterDistrictData(Office& o, const QString& tag);

// A star of a main database (1) and districts 2 and 3 in a fresh folder,
// with a folder "files" for their transport files. After each test every
// replication trigger is still active and, unless a test turns it off, no
// reference points at a missing row in any of the three.
class StarOfThree : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;
    // Later changes need a later time stamp than what is already there.
    static void tick();

    // A plot of quarter 021:001 (made when missing) with cadastral number cadnum.
    int plotIn(Office& o, const QString& cadnum = QStringLiteral("0001"));
    // A person with the given РНН.
    int subjectIn(Office& o, const QString& rnn, const QString& fam = QStringLiteral("Иванов"));
    // Upload of everything changed today, under a name of its own.
    QString upload(Office& o);
    // The message of a refused load; empty when the file loaded.
    static QString refusal(Office& o, const QString& file);
    // District to main, main to both districts.
    void exchange(Office& from);

    QTemporaryDir work;
    QString files;
    std::unique_ptr<Office> main, d2, d3;
    int n_ = 0;
    bool checkOrphans_ = true;
};

// Unpacks a transport file, lets edit change the folder's files, and packs
// it again with a manifest describing the edited files (so that only the
// edit is wrong, not the checksums). The manifest can be edited too.
void rewriteTransport(const QString& path, const std::function<void(const QString& folder)>& edit,
                      const std::function<void(repl::Manifest&)>& editManifest = {});

// Writes a ZIP archive of (name, data) entries as given.
void writeRawZip(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& entries);

// Readable failures for texts in gtest messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << '}';
}
inline void PrintTo(const QDateTime& t, std::ostream* os)
{
    *os << t.toString(Qt::ISODateWithMs).toStdString();
}
