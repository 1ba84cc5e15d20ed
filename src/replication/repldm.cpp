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

QDate dateFromText(const QString& s)
{
    return QDate::fromString(s.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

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
        c.reason = st.toString(4);
        if (!st.isNull(5))
            c.settled = st.toDateTime(5);
        out.push_back(std::move(c));
    }
    st.close();
    tr.commit();
    return out;
}

QString conflictText(const Conflict& c)
{
    return QStringLiteral("%1, запись %2 базы №%3 (%4): %5")
        .arg(c.table)
        .arg(c.rowId)
        .arg(c.sender)
        .arg(c.upd.isValid() ? c.upd.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QStringLiteral("без времени"),
             c.reason);
}

} // namespace repl

namespace repl::detail {

void markWorkFolder(const QString& folder)
{
    QFile f(QDir(folder).filePath(kOwnerFile));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QByteArray::number(QCoreApplication::applicationPid()));
}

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

TReplDM::TReplDM(fb::Attachment& att, int dbNumber, bool isMain, ReplObserver* observer)
    : ctx_(std::make_unique<repl::ReplContext>(att, dbNumber, isMain, observer)), cx_(*ctx_)
{
}

TReplDM::~TReplDM()
{
    tables_.clear();
}

void TReplDM::setObserver(ReplObserver* observer)
{
    cx_.observer = observer;
}

const std::vector<repl::ReplRule>& TReplDM::rules()
{
    return cx_.rules();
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

QString TReplDM::loadWorkFolder() const
{
    if (!loadFolder_.isEmpty())
        return loadFolder_;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tmp$load$");
}

void TReplDM::commit()
{
    if (cx_.inTransaction()) {
        flushLoadWrites();
        cx_.commitTransaction();
    }
}

void TReplDM::rollback()
{
    translNew_.clear();
    translOut_.clear();
    loadedNew_.clear();
    loadedOut_.clear();
    cx_.rollbackTransaction();
}

void TReplDM::flushTranslations()
{
    if (translNew_.empty() && translOut_.empty())
        return;
    // New ones first: a translation replaced later in the load was new before.
    cx_.runBatched(QStringLiteral("newTransl"),
               {QStringLiteral("varchar(50)"), QStringLiteral("smallint"), QStringLiteral("integer"), QStringLiteral("integer")},
               QStringLiteral("insert into REPL_KEYS_TRANSL (TABLE_NAME, DB_ID, ID_VALUE_MY, ID_VALUE_FOREIGN) "
                              "values (%1, %2, %3, %4)"),
               translNew_);
    translNew_.clear();
    // One translation per table, number and foreign id: the newest finding wins.
    cx_.runBatched(QStringLiteral("putTransl"),
               {QStringLiteral("varchar(50)"), QStringLiteral("smallint"), QStringLiteral("integer"), QStringLiteral("integer")},
               QStringLiteral("update or insert into REPL_KEYS_TRANSL (TABLE_NAME, DB_ID, ID_VALUE_MY, ID_VALUE_FOREIGN) "
                              "values (%1, %2, %3, %4) matching (TABLE_NAME, DB_ID, ID_VALUE_FOREIGN)"),
               translOut_);
    translOut_.clear();
}

void TReplDM::flushLoadWrites()
{
    flushTranslations();
    // A row the load inserted has a key never issued before.
    cx_.runBatched(QStringLiteral("newLoaded"),
               {QStringLiteral("varchar(50)"), QStringLiteral("integer"), QStringLiteral("timestamp")},
               QStringLiteral("insert into REPL_LOADED (TABLE_NAME, ID, LOADED) values (%1, %2, %3)"), loadedNew_);
    loadedNew_.clear();
    cx_.runBatched(QStringLiteral("putLoaded"),
               {QStringLiteral("varchar(50)"), QStringLiteral("integer"), QStringLiteral("timestamp")},
               QStringLiteral("update or insert into REPL_LOADED (TABLE_NAME, ID, LOADED) values (%1, %2, %3) "
                              "matching (TABLE_NAME, ID)"),
               loadedOut_);
    loadedOut_.clear();
}

void TReplDM::flushLoadWritesWhenLong()
{
    constexpr size_t kHeldBack = 20000;
    if (translNew_.size() + translOut_.size() + loadedNew_.size() + loadedOut_.size() >= kHeldBack)
        flushLoadWrites();
}

// ---------------------------------------------------------------- parameters

TReplDM::ReplParams TReplDM::ReadReplicationParams()
{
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
    return cx_.main ? QStringLiteral(".GTF") : QStringLiteral(".LTF");
}

QString TReplDM::loadExtension() const
{
    return cx_.main ? QStringLiteral(".LTF") : QStringLiteral(".GTF");
}

QString TReplDM::proposedFileName(const QDate& end)
{
    return QStringLiteral("UPL_") + end.toString(QStringLiteral("yyyyMMdd"));
}

