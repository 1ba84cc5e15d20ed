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
    : att_(att), own_(dbNumber), main_(isMain), observer_(observer)
{
    replTrans_ = std::make_unique<fb::Transaction>(att_, fb::TransactionOptions::readCommitted());
}

TReplDM::~TReplDM()
{
    stmts_.clear();
    tables_.clear();
    replTrans_->rollbackQuietly();
}

QString TReplDM::loadWorkFolder() const
{
    if (!loadFolder_.isEmpty())
        return loadFolder_;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tmp$load$");
}

fb::Transaction& TReplDM::trans()
{
    replTrans_->start();
    return *replTrans_;
}

void TReplDM::commit()
{
    if (replTrans_->isActive()) {
        flushLoadWrites();
        replTrans_->commit();
    }
}

void TReplDM::rollback()
{
    translNew_.clear();
    translOut_.clear();
    loadedNew_.clear();
    loadedOut_.clear();
    if (replTrans_->isActive())
        replTrans_->rollback();
}

void TReplDM::addStatus(const QString& t, const QString& s)
{
    if (observer_)
        observer_->AddStatus(t, s);
}

void TReplDM::setStatus(const QString& s)
{
    if (observer_)
        observer_->SetStatus(s);
}

std::unique_ptr<fb::Statement>& TReplDM::cached(const QString& key, const QString& sql)
{
    auto& p = stmts_[key];
    if (!p)
        p = std::make_unique<fb::Statement>(att_, trans(), sql);
    return p;
}

namespace {

// Rows a batch carries: an execute block of this many statements is prepared
// once and run once per this many rows. The server allows 256 table contexts
// in one statement (an update or insert takes three) and 64 KB of text.
constexpr int kBatchRows = 64;

// execute block (P0_0 <type> = ?, ...) as begin
//   if (P0_0 is not null) then <body with : P0_k for %k+1>; ... end
// (A space after the colon: the client layer would take ":NAME" for a
// parameter of its own; the server reads both the same.)
QString batchBlock(const QStringList& types, const QString& body, int rows)
{
    QStringList decl, stmts;
    for (int r = 0; r < rows; ++r) {
        QString stmt = body;
        for (int k = 0; k < types.size(); ++k) {
            const QString name = QStringLiteral("P%1_%2").arg(r).arg(k);
            decl << QStringLiteral("%1 %2 = ?").arg(name, types[k]);
            stmt = stmt.arg(QStringLiteral(": ") + name);
        }
        stmts << QStringLiteral("if (P%1_0 is not null) then %2;").arg(r).arg(stmt);
    }
    return QStringLiteral("execute block (%1) as begin %2 end").arg(decl.join(QStringLiteral(", ")),
                                                                     stmts.join(QLatin1Char(' ')));
}

} // namespace

// Runs body once per row of values (the first value of a row never null) in
// executions of kBatchRows rows; the rows keep their order.
void TReplDM::runBatched(const QString& key, const QStringList& types, const QString& body,
                         const std::vector<std::vector<QVariant>>& rows)
{
    if (rows.empty())
        return;
    auto& st = cached(key, batchBlock(types, body, kBatchRows));
    const int width = int(types.size());
    for (size_t first = 0; first < rows.size(); first += kBatchRows) {
        int p = 0;
        for (size_t r = first; r < first + kBatchRows; ++r)
            for (int k = 0; k < width; ++k) {
                if (r < rows.size())
                    st->set(p++, rows[r][k]);
                else
                    st->setNull(p++);
            }
        st->execute();
    }
}

void TReplDM::flushTranslations()
{
    if (translNew_.empty() && translOut_.empty())
        return;
    // New ones first: a translation replaced later in the load was new before.
    runBatched(QStringLiteral("newTransl"),
               {QStringLiteral("varchar(50)"), QStringLiteral("smallint"), QStringLiteral("integer"), QStringLiteral("integer")},
               QStringLiteral("insert into REPL_KEYS_TRANSL (TABLE_NAME, DB_ID, ID_VALUE_MY, ID_VALUE_FOREIGN) "
                              "values (%1, %2, %3, %4)"),
               translNew_);
    translNew_.clear();
    // One translation per table, number and foreign id: the newest finding wins.
    runBatched(QStringLiteral("putTransl"),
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
    runBatched(QStringLiteral("newLoaded"),
               {QStringLiteral("varchar(50)"), QStringLiteral("integer"), QStringLiteral("timestamp")},
               QStringLiteral("insert into REPL_LOADED (TABLE_NAME, ID, LOADED) values (%1, %2, %3)"), loadedNew_);
    loadedNew_.clear();
    runBatched(QStringLiteral("putLoaded"),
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

void TReplDM::readRules()
{
    rules_.clear();
    fb::Statement st(att_, trans(), QStringLiteral("select * from REPL_TABLES order by table_order asc"));
    st.open();
    while (st.fetch()) {
        repl::ReplRule r;
        r.table = st.toString(QStringLiteral("TABLE_NAME")).trimmed();
        r.order = st.toInt(QStringLiteral("TABLE_ORDER"));
        for (const QString& g : repl::splitList(st.toString(QStringLiteral("UNQ_FIELDS")), QStringLiteral(";")))
            r.uniqueGroups.push_back(repl::splitList(g, QStringLiteral(",;")));
        r.uniqueKeys = repl::splitList(st.toString(QStringLiteral("UNQ_KEYS")), QStringLiteral(",;"));
        r.keyTables = repl::splitList(st.toString(QStringLiteral("KEY_TABLES")), QStringLiteral(",;"));
        r.translateFields = repl::splitList(st.toString(QStringLiteral("FIELDS_TO_TRANSLATE")), QStringLiteral(","));
        r.translateTables = repl::splitList(st.toString(QStringLiteral("TABLES_TO_TRANSLATE")), QStringLiteral(","));
        r.conflictOnMatch = st.toInt(QStringLiteral("UNQ_CONFLICT")) != 0;
        rules_.push_back(std::move(r));
    }
    rulesRead_ = true;
}

const std::vector<repl::ReplRule>& TReplDM::rules()
{
    if (!rulesRead_)
        readRules();
    return rules_;
}

const repl::ReplRule* TReplDM::rule(const QString& table, bool anyCase) const
{
    for (const auto& r : rules_)
        if (r.table.compare(table, anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return &r;
    return nullptr;
}

QStringList TReplDM::tableColumns(const QString& table)
{
    auto& st = cached(QStringLiteral("meta"),
                      QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                     "where RDB$RELATION_NAME = :T order by RDB$FIELD_POSITION"));
    st->setText(QStringLiteral("T"), table);
    st->open();
    QStringList cols;
    while (st->fetch())
        cols << st->toString(0);
    return cols;
}

// ---------------------------------------------------------------- parameters

TReplDM::ReplParams TReplDM::ReadReplicationParams()
{
    ReplParams p;
    fb::Statement st(att_, trans(), QStringLiteral("select par_value from params where par_name = :N"));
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
    return main_ ? QStringLiteral(".GTF") : QStringLiteral(".LTF");
}

QString TReplDM::loadExtension() const
{
    return main_ ? QStringLiteral(".LTF") : QStringLiteral(".GTF");
}

QString TReplDM::proposedFileName(const QDate& end)
{
    return QStringLiteral("UPL_") + end.toString(QStringLiteral("yyyyMMdd"));
}

