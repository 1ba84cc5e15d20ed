#include "replication/repldm_p.h"

#include "connection/dm.h"
#include "connection/utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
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

std::vector<Conflict> readConflicts(fb::Attachment& att, int limit)
{
    std::vector<Conflict> out;
    fb::Transaction tr(att, fb::TransactionOptions::readCommitted());
    fb::Statement st(att, tr,
                     QStringLiteral("select first %1 TABLE_NAME, ROW_ID, DB_ID, ROW_UPD, REASON from REPL_CONFLICTS "
                                    "order by ID desc")
                         .arg(limit));
    st.open();
    while (st.fetch()) {
        Conflict c;
        c.table = st.toString(0).trimmed();
        c.rowId = st.toInt(1);
        c.sender = st.toInt(2);
        if (!st.isNull(3))
            c.upd = st.toDateTime(3);
        c.reason = st.toString(4);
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
    if (replTrans_->isActive())
        replTrans_->commit();
}

void TReplDM::rollback()
{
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
        p.folder = st.toString(0).trimmed();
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

