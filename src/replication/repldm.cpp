/*
 * Exposes replication to the rest of the program through TReplDM, plus helpers for list splitting,
 * dd.MM.yyyy dates, the database's role, stored conflicts, the time zone and work-folder cleanup.
 * TReplDM owns a ReplContext, a KeyTranslator built on it and a Loader built on both, and most of
 * its methods forward to one of them. Load, commit and rollback go through the Loader. Each upload
 * call builds a short-lived Uploader on the shared context, after the loader has dropped what it
 * held back. Row counters and the lock wait live in the context, so loader and uploader see the
 * same values.
 */
#include "replication/repl_load.h"
#include "replication/repl_upload.h"
#include "replication/repldm_p.h"

#include "connection/dm.h"
#include "connection/utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>

using repl::ReplError;
using namespace repl::detail;

namespace repl {

// Each character found in separators ends an item. Items are trimmed and empty ones are dropped.
// "a; ;b," split on ";," gives ["a", "b"].
QStringList splitList(const QString& text, const QString& separators)
{
    QStringList out;
    QString cur;
    auto flush = [&] {
        const QString item = cur.trimmed();
        if (!item.isEmpty())
            out << item;
        cur.clear();
    };
    for (const QChar c : text) {
        if (separators.contains(c))
            flush();
        else
            cur += c;
    }
    flush();
    return out;
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// Surrounding spaces are ignored. Text not in dd.MM.yyyy form gives an invalid QDate.
QDate dateFromText(const QString& s)
{
    return QDate::fromString(s.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

// Both reads share one read-committed transaction. A missing row leaves that field of DbRole at
// its default. main is set only when the stored value, trimmed, is exactly "1".
DbRole readDbRole(fb::Attachment& att)
{
    fb::Transaction tr(att, fb::TransactionOptions::readCommitted());
    DbRole role;
    {
        fb::Statement st(att, tr, QStringLiteral("select RESLT from MY_DB_NUM"));
        st.open();
        if (st.fetch())
            role.number = st.toInt(0);
        st.close();
    }
    {
        fb::Statement st(att, tr, QStringLiteral("select PAR_VALUE from PARAMS where PAR_NAME = 'IS_MAIN'"));
        st.open();
        if (st.fetch())
            role.main = st.toString(0).trimmed() == QLatin1String("1");
        st.close();
    }
    tr.commit();
    return role;
}

// Does nothing when TZ is already set or the zone file does not exist. tzset makes the C library
// pick up the new value right away.
void pinTimeZone()
{
    // With TZ unset, every local-time conversion (one per date value of an
    // extract) makes the C library look at /etc/localtime again. Naming the
    // same zone file once keeps the conversions in memory.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
}

QString reactivateTriggers(fb::Attachment& att, bool* allActive)
{
    return ReactivateReplicationTriggers(att, allActive);
}

// limit is written into the query text as FIRST. Newest conflicts come first, by descending ID.
// openOnly keeps only rows with no SETTLED time. A null update or settled time leaves that
// QDateTime invalid.
std::vector<Conflict> readConflicts(fb::Attachment& att, int limit, bool openOnly)
{
    std::vector<Conflict> out;
    fb::Transaction tr(att, fb::TransactionOptions::readCommitted());
    fb::Statement st(att, tr,
                     QStringLiteral("select first %1 TABLE_NAME, ROW_ID, DB_ID, ROW_UPD, REASON, SETTLED from REPL_CONFLICTS "
                                    "%2order by ID desc")
                         .arg(limit)
                         .arg(openOnly ? QStringLiteral("where SETTLED is null ") : QString()));
    st.open();
    while (st.fetch()) {
        Conflict c;
        c.table = st.toString(0).trimmed();
        c.rowId = st.toInt(1);
        c.sender = st.toInt(2);
        if (!st.isNull(3))
            c.upd = st.toDateTime(3);
        c.reason = repl::detail::textFromStored(st.toString(4));
        if (!st.isNull(5))
            c.settled = st.toDateTime(5);
        out.push_back(std::move(c));
    }
    st.close();
    tr.commit();
    return out;
}

// The reason first, in the clerk's words; when it does not end with the
// table and ids for the administrator (a conflict stored by an older
// version), they follow.
QString conflictText(const Conflict& c)
{
    QString s = c.reason;
    s += c.upd.isValid() ? QStringLiteral(" (изменение базы №%1 от %2)")
                               .arg(c.sender)
                               .arg(c.upd.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
                         : QStringLiteral(" (изменение базы №%1)").arg(c.sender);
    // Adds the administrator's tag only when the reason does not already hold "[TABLE, id ". For
    // table T, row 7 from database 3 that is " [T, id 7 базы №3]".
    if (!c.reason.contains(QLatin1Char('[') + c.table + QStringLiteral(", id ")))
        s += QStringLiteral(" [%1, id %2 базы №%3]").arg(c.table).arg(c.rowId).arg(c.sender);
    return s;
}

} // namespace repl

namespace repl::detail {

// Writes this process's id into the owner file, replacing any earlier content. A folder where the
// file cannot be opened stays unmarked, silently.
void markWorkFolder(const QString& folder)
{
    QFile f(QDir(folder).filePath(kOwnerFile));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QByteArray::number(QCoreApplication::applicationPid()));
}

// A matching folder is kept if it has no readable owner file, holds no positive id, belongs to
// this process, or names a live process. Signal 0 only probes the id, and any error other than
// ESRCH counts as alive.
void removeStaleWorkFolders(const QString& base, const QString& pattern)
{
    const QStringList names = QDir(base).entryList({pattern}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names) {
        const QString folder = QDir(base).filePath(name);
        QFile f(QDir(folder).filePath(kOwnerFile));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const qint64 pid = f.readAll().trimmed().toLongLong(&ok);
        f.close();
        if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        // Gone: no process of that id (another user's process answers EPERM).
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        DeleteSilently(folder);
    }
}

} // namespace repl::detail

// Each owned part is built from the one before it (context, then key translator, then loader), and
// the reference members alias them.
TReplDM::TReplDM(fb::Attachment& att, int dbNumber, bool isMain, ReplObserver* observer)
    : ctx_(std::make_unique<repl::ReplContext>(att, dbNumber, isMain, observer)), cx_(*ctx_),
      keysOwned_(std::make_unique<repl::KeyTranslator>(cx_)), keys_(*keysOwned_),
      loaderOwned_(std::make_unique<repl::Loader>(cx_, keys_)), loader_(*loaderOwned_)
{
}

TReplDM::~TReplDM() = default;

void TReplDM::setObserver(ReplObserver* observer)
{
    cx_.observer = observer;
}

const std::vector<repl::ReplRule>& TReplDM::rules()
{
    return cx_.rules();
}

int TReplDM::TranslateKey(const QString& table, int foreignId, int number)
{
    return keys_.TranslateKey(table, foreignId, number);
}

bool TReplDM::FindLocalId(const QString& table, int number, int foreignId, int* localId)
{
    return keys_.FindLocalId(table, number, foreignId, localId);
}

void TReplDM::RecordKeyTranslation(const QString& table, int number, int localId, int foreignId)
{
    keys_.RecordKeyTranslation(table, number, localId, foreignId);
}

bool TReplDM::IsStillTranslated(const QString& table, int localId)
{
    return keys_.IsStillTranslated(table, localId);
}

int TReplDM::DbNumber() const
{
    return cx_.own;
}

bool TReplDM::IsMain() const
{
    return cx_.main;
}

qint64 TReplDM::totalRows() const
{
    return cx_.total;
}

qint64 TReplDM::newRows() const
{
    return cx_.inserted;
}

qint64 TReplDM::updatedRows() const
{
    return cx_.updated;
}

qint64 TReplDM::deletedRows() const
{
    return cx_.deleted;
}

// Without a folder set, loads work under tmp$load$ beside the executable.
QString TReplDM::loadWorkFolder() const
{
    if (!loadFolder_.isEmpty())
        return loadFolder_;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tmp$load$");
}

void TReplDM::commit()
{
    loader_.commit();
}

void TReplDM::rollback()
{
    loader_.rollback();
}

void TReplDM::Load(const QString& path)
{
    loader_.Load(path, loadFolder_);
}

const std::vector<repl::Conflict>& TReplDM::conflicts() const
{
    return loader_.conflicts();
}

QDateTime TReplDM::LocalUpdateTime(const QString& table, int localId)
{
    return loader_.LocalUpdateTime(table, localId);
}

int TReplDM::LocalRowOrigin(const QString& table, int localId)
{
    return loader_.LocalRowOrigin(table, localId);
}

bool TReplDM::IsDeletedLocally(const QString& table, int number, int localId)
{
    return loader_.IsDeletedLocally(table, number, localId);
}

std::vector<TReplDM::SenderPosition> TReplDM::senders()
{
    return loader_.senders();
}

QString TReplDM::senderText(const SenderPosition& p)
{
    return repl::Loader::senderText(p);
}

void TReplDM::setLockWait(int seconds)
{
    cx_.lockWait = seconds;
}

// Warns that the next file from that database will be accepted whatever its date and upload
// number, that skipped files go unnoticed, and that a database restored from an old copy can reuse
// ids and produce conflicts.
QString TReplDM::resetSenderWarning(int db)
{
    return QStringLiteral("Следующий файл базы №%1 загрузится, какими бы ни были его дата и номер выгрузки; пропущенные "
                          "файлы не будут замечены. Если база №%1 восстановлена из старой копии, её новые записи могут "
                          "получить номера (id) записей, уже загруженных отсюда: такие записи не заменят загруженные, "
                          "а будут показаны как конфликты.")
        .arg(db);
}

bool TReplDM::ResetSender(int db)
{
    return loader_.ResetSender(db);
}

// ---------------------------------------------------------------- parameters

TReplDM::ReplParams TReplDM::ReadReplicationParams()
{
    // One statement serves both names by rebinding :N between reads. A name that is not stored
    // leaves that field of ReplParams at its default. Everything finishes by committing through
    // the loader.
    ReplParams p;
    fb::Statement st(cx_.att, cx_.trans(), QStringLiteral("select par_value from params where par_name = :N"));
    st.setText(QStringLiteral("N"), QStringLiteral("REPL_DATE"));
    st.open();
    if (st.fetch())
        p.start = repl::dateFromText(st.toString(0));
    st.close();
    st.setText(QStringLiteral("N"), QStringLiteral("REPL_PATH"));
    st.open();
    if (st.fetch())
        p.folder = nameFromStored(st.toString(0).trimmed());
    st.close();
    commit();
    return p;
}

QString TReplDM::uploadExtension() const
{
    // Builds a temporary Uploader on the shared context just to answer.
    return repl::Uploader(cx_).uploadExtension();
}

QString TReplDM::uploadPath(const QString& folder, const QString& fileName) const
{
    return repl::Uploader(cx_).uploadPath(folder, fileName);
}

QString TReplDM::Upload(const QString& folder, const QString& fileName, const QDate& start, const QDate& end,
                        bool replace)
{
    // The upload reads a snapshot of its own: what a load held back belongs
    // to the transaction it drops.
    loader_.dropHeldBack();
    // Drops what the loader held back first, then uploads from the uploader's own snapshot.
    return repl::Uploader(cx_).Upload(folder, fileName, start, end, replace);
}

QString TReplDM::loadExtension() const
{
    return loader_.loadExtension();
}

QString TReplDM::proposedFileName(const QDate& end)
{
    // Appends the end date's year, month and day digits in yyyyMMdd order, so names sort by date.
    return QStringLiteral("UPL_") + end.toString(QStringLiteral("yyyyMMdd"));
}

