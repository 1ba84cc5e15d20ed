/*
 * Holds what one replication run needs for one database: a transaction on the attachment,
 * statements prepared once and kept under string keys, the rules read from REPL_TABLES, and access
 * to the PARAMS table. Every cached statement is prepared in the transaction that trans() starts
 * on demand, so restartTransaction and the destructor drop the cache before ending that
 * transaction. runBatched turns a one-row SQL body into an execute block of kBatchRows rows and
 * feeds the rows through it. rules() reads REPL_TABLES on first use, while rule() only searches
 * what was already read.
 */
#include "replication/repldm_p.h"

#include <QUuid>

using namespace repl::detail;

namespace repl {

ReplContext::ReplContext(fb::Attachment& attachment, int dbNumber, bool isMain, ReplObserver* obs)
    : att(attachment), own(dbNumber), main(isMain), observer(obs)
{
    // The transaction is only created here; trans() starts it on first use.
    trans_ = std::make_unique<fb::Transaction>(att, fb::TransactionOptions::readCommitted());
}

ReplContext::~ReplContext()
{
    // The statements are destroyed before the transaction they were prepared in is rolled back.
    stmts_.clear();
    trans_->rollbackQuietly();
}

bool ReplContext::inTransaction() const
{
    return trans_->isActive();
}

void ReplContext::commitTransaction()
{
    if (trans_->isActive())
        trans_->commit();
}

void ReplContext::rollbackTransaction()
{
    if (trans_->isActive())
        trans_->rollback();
}

void ReplContext::rollbackQuietly()
{
    trans_->rollbackQuietly();
}

void ReplContext::restartTransaction(const fb::TransactionOptions& options)
{
    stmts_.clear();
    trans_->rollbackQuietly();
    trans_ = std::make_unique<fb::Transaction>(att, options);
}

fb::Transaction& ReplContext::trans()
{
    // start() is called on each access, so callers such as cached() and readRules never start the
    // transaction themselves.
    trans_->start();
    return *trans_;
}

void ReplContext::addStatus(const QString& t, const QString& s)
{
    if (observer)
        observer->AddStatus(t, s);
}

void ReplContext::setStatus(const QString& s)
{
    if (observer)
        observer->SetStatus(s);
}

std::unique_ptr<fb::Statement>& ReplContext::cached(const QString& key, const QString& sql)
{
    // The key alone names the statement: a later call with the same key but different sql gets the
    // statement prepared first.
    auto& p = stmts_[key];
    if (!p)
        p = std::make_unique<fb::Statement>(att, trans(), sql);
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
            // Each arg() fills the lowest %n still left, so pass k fills %k+1; for types {integer,
            // varchar(50)} and row 1 the body's %1 and %2 become ": P1_0" and ": P1_1".
            stmt = stmt.arg(QStringLiteral(": ") + name);
        }
        // The guard on each row's first parameter is what lets runBatched pad a short batch with
        // nulls; a real row whose first value is null would be skipped too.
        stmts << QStringLiteral("if (P%1_0 is not null) then %2;").arg(r).arg(stmt);
    }
    return QStringLiteral("execute block (%1) as begin %2 end").arg(decl.join(QStringLiteral(", ")),
                                                                     stmts.join(QLatin1Char(' ')));
}

} // namespace

void ReplContext::runBatched(const QString& key, const QStringList& types, const QString& body,
                         const std::vector<std::vector<QVariant>>& rows)
{
    if (rows.empty())
        return;
    // The block is always built for kBatchRows rows and cached under key, so one key must always
    // come with the same types and body.
    auto& st = cached(key, batchBlock(types, body, kBatchRows));
    const int width = int(types.size());
    // With 130 rows this executes three times, for rows 0–63, 64–127 and 128–129; the third run
    // sets the 62 unused rows to null. Parameter p is (r - first) * width + k, the order the block
    // declares them in.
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

void ReplContext::readRules()
{
    rules_.clear();
    // The rows come in TABLE_ORDER, so rules_ keeps that order and rule() returns the first match.
    fb::Statement st(att, trans(), QStringLiteral("select * from REPL_TABLES order by table_order asc"));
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
    // Set even when REPL_TABLES is empty, so an empty table is not read again by rules().
    rulesRead_ = true;
}

const std::vector<repl::ReplRule>& ReplContext::rules()
{
    if (!rulesRead_)
        readRules();
    return rules_;
}

const repl::ReplRule* ReplContext::rule(const QString& table, bool anyCase) const
{
    // rule() never reads the table: before rules() or readRules it returns nullptr for every name.
    for (const auto& r : rules_)
        if (r.table.compare(table, anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return &r;
    return nullptr;
}

QStringList ReplContext::tableColumns(const QString& table)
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

QString ReplContext::param(const QString& name)
{
    auto& st = cached(QStringLiteral("param"), QStringLiteral("select PAR_VALUE from PARAMS where PAR_NAME = ?"));
    st->set(0, name);
    st->open();
    // A missing row and a null value both give an empty string; a found value is trimmed.
    const QString v = st->fetch() && !st->isNull(0) ? st->toString(0).trimmed() : QString();
    st->close();
    return v;
}

void ReplContext::putParam(const QString& name, const QString& value)
{
    auto& st = cached(QStringLiteral("putParam"),
                      QStringLiteral("update or insert into PARAMS (PAR_NAME, PAR_VALUE) values (?, ?) matching (PAR_NAME)"));
    st->set(0, name);
    st->set(1, value);
    st->execute();
}

// The region code (CAD_OBL 1) and the identity of the star's main database.
// A main database made before identities existed gets one now.
Star ReplContext::readStar()
{
    Star s;
    {
        auto& st = cached(QStringLiteral("region"), QStringLiteral("select trim(CADNUM) from CAD_OBL where ID = 1"));
        st->open();
        if (st->fetch() && !st->isNull(0))
            s.region = st->toString(0).trimmed();
        st->close();
    }
    s.star = param(kStarParam);
    // Only the main database makes an identity; any other database returns an empty star while the
    // parameter is unset. The new value is written in the running transaction and stays only if it
    // is committed.
    if (main && s.star.isEmpty()) {
        s.star = QUuid::createUuid().toString(QUuid::WithoutBraces);
        putParam(kStarParam, s.star);
    }
    return s;
}


} // namespace repl
