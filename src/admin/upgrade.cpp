// The upgrade steps, the rules and the rebuild of the generated objects.
#include "admin/upgrade.h"

#include "dbinit/changelog.h"
#include "dbinit/dbinit.h"
#include "dbinit/schemaversion.h"
#include "dbinit/stamps.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace admin {

namespace {

// Throws geolira::Error with the message and never returns. The step helpers use it so every
// failure reaches main as one error type.
[[noreturn]] void fail(const QString& message)
{
    throw geolira::Error(message);
}

// Runs a query whose first column is a count, in a snapshot transaction of its own, and returns
// that number, or 0 when no row comes back. name binds :N and name2 binds :M, each only when it is
// non-empty.
int count(fb::Attachment& att, const QString& sql, const QString& name = {}, const QString& name2 = {})
{
    fb::Transaction tr(att, fb::TransactionOptions::snapshot(true));
    fb::Statement st(att, tr, sql);
    if (!name.isEmpty())
        st.setText(QStringLiteral("N"), name);
    if (!name2.isEmpty())
        st.setText(QStringLiteral("M"), name2);
    st.open();
    const int n = st.fetch() ? st.toInt(0) : 0;
    st.close();
    tr.commit();
    return n;
}

// The existence tests below all go through count. Each one therefore sees the catalogue as
// committed when its own transaction starts.
bool relationExists(fb::Attachment& att, const QString& name)
{
    return count(att, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :N"), name) > 0;
}

bool fieldExists(fb::Attachment& att, const QString& table, const QString& field)
{
    return count(att, QStringLiteral("select count(*) from RDB$RELATION_FIELDS "
                                     "where RDB$RELATION_NAME = :N and RDB$FIELD_NAME = :M"),
                 table, field) > 0;
}

bool indexExists(fb::Attachment& att, const QString& name)
{
    return count(att, QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME = :N"), name) > 0;
}

bool generatorExists(fb::Attachment& att, const QString& name)
{
    return count(att, QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = :N"), name) > 0;
}

bool constraintExists(fb::Attachment& att, const QString& name)
{
    return count(att, QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = :N"),
                 name) > 0;
}

bool paramExists(fb::Attachment& att, const QString& name)
{
    // PARAMS is the program's own settings table; the test is by parameter name.
    return count(att, QStringLiteral("select count(*) from PARAMS where PAR_NAME = :N"), name) > 0;
}

// One DDL statement in a transaction of its own.
void ddl(fb::Attachment& att, const QString& sql)
{
    // Each statement commits alone, so a step that fails keeps what it already made. The existence
    // tests in the steps let a rerun pass over those objects.
    fb::Transaction tr(att, fb::TransactionOptions{});
    try {
        att.executeImmediate(tr, sql);
        tr.commit();
    } catch (const fb::Error& e) {
        tr.rollbackQuietly();
        // On failure the transaction is rolled back. The error then shows up to 200 characters of
        // the statement, with its whitespace collapsed, after the server's message.
        fail(QStringLiteral("%1\n[%2]").arg(e.message(), sql.simplified().left(200)));
    }
}

// Writes the schema version in its own committed transaction. Each step calls it last, so a step
// that fails leaves the old version, and the next upgrade runs that step again.
void reachVersion(fb::Attachment& att, int version)
{
    fb::Transaction tr(att, fb::TransactionOptions{});
    dbinit::writeSchemaVersion(att, tr, version);
    tr.commit();
}

// Step 2: the version table, and the replication bookkeeping of this
// release: inserted keys recorded as runs, the star's identity and the
// uploads' sequence numbers, conflicts that stay open until settled.
void step2(fb::Attachment& att, const QString&)
{
    if (!relationExists(att, QStringLiteral("DB_VERSION")))
        for (const QString& sql : dbinit::versionTableSql())
            ddl(att, sql);
    if (!relationExists(att, QStringLiteral("REPL_LOADED_RUNS")))
        ddl(att, QStringLiteral("create table REPL_LOADED_RUNS (\n"
                                "  TABLE_NAME varchar(50) not null,\n"
                                "  FIRST_ID   integer not null,\n"
                                "  LAST_ID    integer not null,\n"
                                "  LOADED     timestamp not null,\n"
                                "  constraint PK_REPL_LOADED_RUNS primary key (TABLE_NAME, FIRST_ID),\n"
                                "  constraint CHK_REPL_LOADED_RUNS check (LAST_ID >= FIRST_ID)\n"
                                ")"));
    if (!indexExists(att, QStringLiteral("IDX_REPL_LOADED_RUNS_LOADED")))
        ddl(att, QStringLiteral("create index IDX_REPL_LOADED_RUNS_LOADED on REPL_LOADED_RUNS (TABLE_NAME, LOADED)"));
    // Unlike the table and index above, the grants run on every pass of this step.
    ddl(att, QStringLiteral("grant select on REPL_LOADED_RUNS to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR"));
    ddl(att, QStringLiteral("grant insert, update, delete on REPL_LOADED_RUNS to role DB_REPLICATOR"));
    ddl(att, QStringLiteral("grant all on REPL_LOADED_RUNS to role DB_MANAGER"));

    // STAR_ID is copied from the IS_MAIN row: a main database ('1') gets a fresh UUID and any
    // other gets an empty value. Without an IS_MAIN row the select yields nothing and no STAR_ID
    // is written, so a later run tries again.
    if (!paramExists(att, QStringLiteral("STAR_ID"))) {
        fb::Transaction tr(att, fb::TransactionOptions{});
        att.executeImmediate(tr, QStringLiteral(
            "insert into PARAMS (PAR_NAME, PAR_VALUE) select 'STAR_ID', iif(PAR_VALUE = '1', "
            "uuid_to_char(gen_uuid()), '') from PARAMS where PAR_NAME = 'IS_MAIN'"));
        tr.commit();
    }
    // REPL_SEQ starts as an empty value.
    if (!paramExists(att, QStringLiteral("REPL_SEQ"))) {
        fb::Transaction tr(att, fb::TransactionOptions{});
        att.executeImmediate(tr, QStringLiteral("insert into PARAMS (PAR_NAME, PAR_VALUE) values ('REPL_SEQ', '')"));
        tr.commit();
    }
    if (!fieldExists(att, QStringLiteral("REPL_SENDERS"), QStringLiteral("SEQ")))
        ddl(att, QStringLiteral("alter table REPL_SENDERS add SEQ integer"));
    if (!fieldExists(att, QStringLiteral("REPL_CONFLICTS"), QStringLiteral("SETTLED")))
        ddl(att, QStringLiteral("alter table REPL_CONFLICTS add SETTLED timestamp"));
    // The default gives the rows already stored a value for the new not-null column.
    if (!fieldExists(att, QStringLiteral("REPL_CONFLICTS"), QStringLiteral("IS_DELETION")))
        ddl(att, QStringLiteral("alter table REPL_CONFLICTS add IS_DELETION smallint default 0 not null"));
    if (!fieldExists(att, QStringLiteral("REPL_CONFLICTS"), QStringLiteral("ROW_DB")))
        ddl(att, QStringLiteral("alter table REPL_CONFLICTS add ROW_DB smallint"));
    if (!fieldExists(att, QStringLiteral("REPL_CONFLICTS"), QStringLiteral("ROW_DATA")))
        ddl(att, QStringLiteral("alter table REPL_CONFLICTS add ROW_DATA blob sub_type text"));
    if (!indexExists(att, QStringLiteral("IDX_REPL_CONFLICTS_OPEN")))
        ddl(att, QStringLiteral("create index IDX_REPL_CONFLICTS_OPEN on REPL_CONFLICTS (SETTLED, DB_ID)"));
    reachVersion(att, 2);
}

// Step 3: the change log of the plot tables (its triggers are generated
// objects, made by the rebuild).
void step3(fb::Attachment& att, const QString&)
{
    if (!relationExists(att, QStringLiteral("CHANGE_LOG")))
        ddl(att, QStringLiteral("create table CHANGE_LOG (\n"
                                "  ID         bigint not null,\n"
                                "  TABLE_NAME varchar(31) not null,\n"
                                "  ROW_ID     integer not null,\n"
                                "  CAD_ZU_ID  integer,\n"
                                "  OPERATION  char(1) not null,\n"
                                "  CHANGED    timestamp not null,\n"
                                "  USER_NAME  varchar(63),\n"
                                "  ROLE_NAME  varchar(63),\n"
                                "  DB_ID      integer,\n"
                                "  CHANGES    varchar(8000),\n"
                                "  constraint PK_CHANGE_LOG primary key (ID)\n"
                                ")"));
    // The name follows GEN_<table>_ID, so laggingGenerators and fixGenerators also compare this
    // sequence with CHANGE_LOG's highest ID.
    if (!generatorExists(att, QStringLiteral("GEN_CHANGE_LOG_ID")))
        ddl(att, QStringLiteral("create sequence GEN_CHANGE_LOG_ID"));
    if (!indexExists(att, QStringLiteral("IDX_CHANGE_LOG_PLOT")))
        ddl(att, QStringLiteral("create index IDX_CHANGE_LOG_PLOT on CHANGE_LOG (CAD_ZU_ID)"));
    if (!indexExists(att, QStringLiteral("IDX_CHANGE_LOG_ROW")))
        ddl(att, QStringLiteral("create index IDX_CHANGE_LOG_ROW on CHANGE_LOG (TABLE_NAME, ROW_ID)"));
    ddl(att, QStringLiteral(
        "grant select on CHANGE_LOG to role DB_VIEWER, role DB_EDITOR, role DB_REPLICATOR, role DB_MANAGER"));
    reachVersion(att, 3);
}

// Step 4: the rules of the data; a rule some row breaks stays pending.
void step4(fb::Attachment& att, const QString&)
{
    // Rows that break a rule do not fail the step: addRules returns them, the version still
    // reaches 4, and upgrade runs addRules again later to report them.
    addRules(att);
    reachVersion(att, 4);
}

// Step 5: the key translations remember the upload that made them and a
// conflict can hold a row that came under a reused id (a district restored
// from an older copy); a plot keeps one whole part.
void step5(fb::Attachment& att, const QString&)
{
    if (!fieldExists(att, QStringLiteral("REPL_KEYS_TRANSL"), QStringLiteral("SEQ")))
        ddl(att, QStringLiteral("alter table REPL_KEYS_TRANSL add SEQ integer"));
    if (!fieldExists(att, QStringLiteral("REPL_CONFLICTS"), QStringLiteral("REUSED_ID")))
        ddl(att, QStringLiteral("alter table REPL_CONFLICTS add REUSED_ID smallint default 0 not null"));
    // create or alter replaces the exception's text on each run instead of failing because the
    // exception already exists.
    ddl(att, QStringLiteral("create or alter exception E_ZU_PART_WHOLE "
                            "'У участка уже есть часть «Весь участок»: вторая такая часть не сохраняется'"));
    // The grant lets any user's insert or update raise this exception from the trigger that
    // follows.
    ddl(att, QStringLiteral("grant usage on exception E_ZU_PART_WHOLE to public"));
    // Rows stored before keep their parts as they are: the trigger judges
    // only what is written from now on.
    ddl(att, QStringLiteral(
        "create or alter trigger ZU_PART_BIU_WHOLE for ZU_PART active before insert or update position 20 as\n"
        "declare plot integer;\n"
        "begin\n"
        "  if (new.ZU_PART_TYPE_ID is distinct from 1) then exit;\n"
        "  if (rdb$get_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD') is not null) then exit;\n"
        "  if (updating and old.ZU_PART_TYPE_ID = 1 and old.CAD_ZU_ID = new.CAD_ZU_ID) then exit;\n"
        "  select ID from CAD_ZU where ID = new.CAD_ZU_ID with lock into :plot;\n"
        "  if (exists(select 1 from ZU_PART\n"
        "              where CAD_ZU_ID = new.CAD_ZU_ID and ZU_PART_TYPE_ID = 1 and ID is distinct from new.ID)) then\n"
        "    exception E_ZU_PART_WHOLE;\n"
        "end"));
    // The trigger acts only on parts of type 1. It lets replication loads through, and lets an
    // update that keeps a type-1 part on the same plot pass. It locks the plot row before the
    // exists test, so two transactions adding such a part to one plot cannot both pass unseen by
    // each other.
    reachVersion(att, 5);
}

// The statements of a schema script that make or replace routines and
// triggers (create or alter ...) and grant rights: run again, they change
// nothing that is already as the script says.
QStringList replaceableStatements(const QString& scriptsDir, const QString& file)
{
    QFile f(QDir(scriptsDir).filePath(file));
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Не удается прочитать скрипт %1").arg(f.fileName()));
    // The whitespace required after the keyword keeps a word that merely begins with "grant" from
    // matching.
    static const QRegularExpression re(QStringLiteral("^(create\\s+or\\s+alter\\s+(procedure|trigger)|grant)\\s"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    // Script order is kept, so routines and grants are run in the order the script writes them.
    for (const QString& sql : dbinit::splitScript(QString::fromUtf8(f.readAll())))
        if (re.match(sql).hasMatch())
            out << sql;
    return out;
}

// Step 6: the registration facts the period forms read, kept by triggers of
// the holdings and the tables they draw on, filled from the holdings stored.
void step6(fb::Attachment& att, const QString& scriptsDir)
{
    if (!relationExists(att, QStringLiteral("REP_FACT")))
        ddl(att, QStringLiteral("create table REP_FACT (\n"
                                "  PO_ID    integer not null,\n"
                                "  REG      smallint not null,\n"
                                "  DATAV    date not null,\n"
                                "  RID      integer not null,\n"
                                "  CAT      char(2) not null,\n"
                                "  PR       char(14) not null,\n"
                                "  OPF      integer not null,\n"
                                "  SID      integer not null,\n"
                                "  PART_ID  integer not null,\n"
                                "  PSQ      integer not null,\n"
                                "  ZID      integer not null,\n"
                                "  SROK     smallint,\n"
                                "  AR_STAV  integer,\n"
                                "  CN       integer not null,\n"
                                "  ZSQ      integer not null,\n"
                                "  SQ_POSTR integer,\n"
                                "  OCENKA   integer,\n"
                                "  constraint PK_REP_FACT primary key (PO_ID, REG)\n"
                                ")"));
    if (!indexExists(att, QStringLiteral("IDX_REP_FACT_DATAV")))
        ddl(att, QStringLiteral("create index IDX_REP_FACT_DATAV on REP_FACT (DATAV)"));
    // the procedures and triggers that keep the facts, as this program has them
    for (const QString& sql : replaceableStatements(scriptsDir, QStringLiteral("65_facts.sql")))
        ddl(att, sql);
    {
        // the facts of every holding stored; the version in the same transaction
        fb::Transaction tr(att, fb::TransactionOptions{});
        // The rebuild and the version commit together. If filling fails, both roll back, the
        // version stays 5, and the next upgrade repeats step 6, whose table and index tests skip
        // what already exists.
        try {
            att.executeImmediate(tr, QStringLiteral("execute procedure REP_FACT_REBUILD"));
            dbinit::writeSchemaVersion(att, tr, 6);
            tr.commit();
        } catch (const fb::Error& e) {
            tr.rollbackQuietly();
            fail(QStringLiteral("Не удалось заполнить факты регистрации: %1").arg(e.message()));
        }
    }
}

// Joins names with a comma and a space, for messages.
QString quoteList(const QStringList& names)
{
    return names.join(QStringLiteral(", "));
}

// Names that go into DDL text come from the system tables; they are checked
// all the same.
QString checkedName(const QString& name)
{
    // A name must be an upper-case letter followed by up to 62 upper-case letters, digits, '_' or
    // '$', so 63 characters at most; lower-case or quoted names throw. Names read from the
    // catalogue must be trimmed first, as the callers do, because its fixed-width columns pad them
    // with spaces.
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_$]{0,62}$"));
    if (!re.match(name).hasMatch())
        fail(QStringLiteral("Недопустимое имя объекта: \"%1\"").arg(name));
    return name;
}

// Takes back, one by one, every right given to a procedure or trigger
// (revoke all on all would consult the server's user list).
void revokeGrantedTo(fb::Attachment& att, const QString& kind, const QString& routine)
{
    // One stored right: privilege letter, object name, optional column, and object type code.
    struct Right {
        QString privilege, object, field;
        int objectType = 0;
    };
    std::vector<Right> rights;
    {
        // All rights are read and the read transaction committed before any revoke runs, so the
        // revokes never alter the rows still being fetched.
        fb::Transaction tr(att, fb::TransactionOptions::snapshot(true));
        fb::Statement st(att, tr, QStringLiteral(
            "select RDB$PRIVILEGE, RDB$RELATION_NAME, coalesce(RDB$FIELD_NAME, ''), RDB$OBJECT_TYPE "
            "from RDB$USER_PRIVILEGES where RDB$USER = :N and RDB$USER_TYPE = :T"));
        st.setText(QStringLiteral("N"), routine);
        // The user type is 2 when kind is "trigger" and 5 for anything else. The same kind word
        // goes into the revoke text.
        st.setInt(QStringLiteral("T"), kind == QLatin1String("trigger") ? 2 : 5);
        st.open();
        while (st.fetch())
            rights.push_back({st.toString(0).trimmed(), st.toString(1).trimmed(), st.toString(2).trimmed(), st.toInt(3)});
        st.close();
        tr.commit();
    }
    for (const Right& r : rights) {
        QString what;
        // Privilege letters map to revoke words. Update and references may name one column, and
        // any other letter is left untouched.
        if (r.privilege == QLatin1String("S"))
            what = QStringLiteral("select");
        else if (r.privilege == QLatin1String("I"))
            what = QStringLiteral("insert");
        else if (r.privilege == QLatin1String("U"))
            what = r.field.isEmpty() ? QStringLiteral("update") : QStringLiteral("update (%1)").arg(checkedName(r.field));
        else if (r.privilege == QLatin1String("D"))
            what = QStringLiteral("delete");
        else if (r.privilege == QLatin1String("R"))
            what = r.field.isEmpty() ? QStringLiteral("references")
                                     : QStringLiteral("references (%1)").arg(checkedName(r.field));
        else if (r.privilege == QLatin1String("X"))
            what = QStringLiteral("execute");
        else if (r.privilege == QLatin1String("G"))
            what = QStringLiteral("usage");
        else
            continue;
        QString on;
        // Tables and views need no object word; procedures, exceptions, sequences and functions
        // get one, and other types are left untouched. For example, right X on procedure P2 held
        // by trigger T1 gives "revoke execute on procedure P2 from trigger T1", and right S on
        // CAD_ZU gives "revoke select on CAD_ZU from trigger T1".
        switch (r.objectType) {
        case 0: // a table
        case 1: // a view
            on = QString();
            break;
        case 5: on = QStringLiteral("procedure"); break;
        case 7: on = QStringLiteral("exception"); break;
        case 14: on = QStringLiteral("sequence"); break;
        case 15: on = QStringLiteral("function"); break;
        default: continue;
        }
        ddl(att, QStringLiteral("revoke %1 on %2%3 from %4 %5")
                     .arg(what, on.isEmpty() ? on : on + QLatin1Char(' '), checkedName(r.object), kind, routine));
    }
}

// Returns the first column of every row, trimmed of the catalogue's padding, all read in one
// snapshot transaction.
QStringList names(fb::Attachment& att, const QString& sql)
{
    QStringList out;
    fb::Transaction tr(att, fb::TransactionOptions::snapshot(true));
    fb::Statement st(att, tr, sql);
    st.open();
    while (st.fetch())
        out << st.toString(0).trimmed();
    st.close();
    tr.commit();
    return out;
}

// Local time to the second in yyyyMMdd-HHmmss form; it keeps the names of backups and rows files
// from separate runs apart.
QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// A path is remote when its first colon comes after at least two characters and no slash or
// backslash precedes it. For example, "srv:/data/geo.fdb" is remote; "C:\db\geo.fdb" (colon at
// index 1), "/data/a:b.fdb" (slash before the colon) and a path with no colon are local.
bool isRemote(const QString& path)
{
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    if (colon <= 1)
        return false;
    const QString head = path.left(colon);
    return !head.contains(QLatin1Char('/')) && !head.contains(QLatin1Char('\\'));
}

} // namespace

// Steps are listed in rising version order. upgrade runs them in this order, skipping each at or
// below the stored version, and check counts those above it as pending. Each step ends by writing
// its own version.
const std::vector<Step>& steps()
{
    static const std::vector<Step> list = {
        {2, QStringLiteral("учет версии, загрузки по интервалам ключей, номера выгрузок, открытые конфликты"), step2},
        {3, QStringLiteral("журнал изменений участков"), step3},
        {4, QStringLiteral("правила данных (проверки площадей, дат, сроков и ставок)"), step4},
        {5, QStringLiteral("номера выгрузок в переводе ключей, повторно выданные коды, одна часть «Весь участок»"), step5},
        {6, QStringLiteral("факты регистрации для отчетов"), step6},
    };
    return list;
}

const std::vector<Rule>& rules()
{
    // plot is read only while the static list is built on the first call.
    const QString plot = QStringLiteral("(select z.FULL_CADNUM from CAD_ZU z where z.ID = t.CAD_ZU_ID)");
    // Each rule holds a constraint name, table, condition, description, and an SQL expression over
    // alias t that names the row in reports. The condition text is used negated to find broken
    // rows and unchanged as the check constraint. For example, CHK_PO_OWNERSHIP passes a row
    // unless PR_PODVID_KLKOD starts with '01' and SROK or AR_STAV is non-zero, with nulls counted
    // as zero.
    static const std::vector<Rule> list = {
        {QStringLiteral("CHK_CAD_ZU_SQUARE"), QStringLiteral("CAD_ZU"), QStringLiteral("SQUARE >= 0"),
         QStringLiteral("отрицательная площадь участка"), QStringLiteral("t.FULL_CADNUM")},
        {QStringLiteral("CHK_CAD_ZU_SQ_POSTR"), QStringLiteral("CAD_ZU"),
         QStringLiteral("SQ_POSTR is null or SQ_POSTR between 0 and SQUARE"),
         QStringLiteral("площадь застройки отрицательна или больше площади участка"), QStringLiteral("t.FULL_CADNUM")},
        {QStringLiteral("CHK_CAD_ZU_OCENKA"), QStringLiteral("CAD_ZU"), QStringLiteral("OCENKA is null or OCENKA >= 0"),
         QStringLiteral("отрицательная кадастровая стоимость"), QStringLiteral("t.FULL_CADNUM")},
        {QStringLiteral("CHK_ZU_PART_SQUARE"), QStringLiteral("ZU_PART"), QStringLiteral("SQUARE >= 0"),
         QStringLiteral("отрицательная площадь части участка"), plot},
        {QStringLiteral("CHK_ZU_UG_SQUARE"), QStringLiteral("ZU_UG"), QStringLiteral("SQUARE >= 0"),
         QStringLiteral("отрицательная площадь угодья"), plot},
        {QStringLiteral("CHK_SUBJECT_DATARR"), QStringLiteral("SUBJECT"), QStringLiteral("DATARR <= current_date + 1"),
         QStringLiteral("дата рождения (регистрации) позже сегодняшней"),
         QStringLiteral("(select s.FULL_NAME from SUB_NAME s where s.SUB_ID = t.ID)")},
        {QStringLiteral("CHK_PO_SROK"), QStringLiteral("PO"), QStringLiteral("SROK is null or SROK >= 0"),
         QStringLiteral("отрицательный срок права"),
         QStringLiteral("trim((select z.FULL_CADNUM from ZU_PART p join CAD_ZU z on z.ID = p.CAD_ZU_ID where p.ID = t.ZU_PART_ID))"
                        " || ', ' || (select s.FULL_NAME from SUB_NAME s where s.SUB_ID = t.SUBJECT_ID)")},
        {QStringLiteral("CHK_PO_AR_STAV"), QStringLiteral("PO"), QStringLiteral("AR_STAV is null or AR_STAV >= 0"),
         QStringLiteral("отрицательная ставка аренды"),
         QStringLiteral("trim((select z.FULL_CADNUM from ZU_PART p join CAD_ZU z on z.ID = p.CAD_ZU_ID where p.ID = t.ZU_PART_ID))"
                        " || ', ' || (select s.FULL_NAME from SUB_NAME s where s.SUB_ID = t.SUBJECT_ID)")},
        {QStringLiteral("CHK_PO_OWNERSHIP"), QStringLiteral("PO"),
         QStringLiteral("PR_PODVID_KLKOD not starting with '01'\n"
                        "    or (coalesce(SROK, 0) = 0 and coalesce(AR_STAV, 0) = 0)"),
         QStringLiteral("срок или ставка аренды у права собственности"),
         QStringLiteral("trim((select z.FULL_CADNUM from ZU_PART p join CAD_ZU z on z.ID = p.CAD_ZU_ID where p.ID = t.ZU_PART_ID))"
                        " || ', ' || (select s.FULL_NAME from SUB_NAME s where s.SUB_ID = t.SUBJECT_ID)")},
    };
    return list;
}

// For example, CAD_ZU row 42 from database 3 breaking CHK_CAD_ZU_SQUARE reads "отрицательная
// площадь участка (CHK_CAD_ZU_SQUARE): CAD_ZU №42 из БД 3". A comma and the name follow only when
// the name is not empty.
QString BrokenRow::text() const
{
    return QStringLiteral("%1 (%2): %3 №%4 из БД %5%6")
        .arg(what, rule, table)
        .arg(id)
        .arg(dbId)
        .arg(name.isEmpty() ? QString() : QStringLiteral(", ") + name);
}

// Lists every row of the rule's table that breaks the rule, in ID order, within one snapshot
// transaction. A null DB_ID is reported as 0.
std::vector<BrokenRow> brokenRows(fb::Attachment& att, const Rule& rule)
{
    std::vector<BrokenRow> out;
    fb::Transaction tr(att, fb::TransactionOptions::snapshot(true));
    // the rule's own text: a check holds when its condition is true or
    // unknown, so a row breaks it only when the condition is false
    fb::Statement st(att, tr, QStringLiteral("select t.ID, coalesce(t.DB_ID, 0), %1 from %2 t where not (%3) order by t.ID")
                                  .arg(rule.rowText, checkedName(rule.table), rule.condition));
    st.open();
    while (st.fetch()) {
        BrokenRow r;
        r.rule = rule.name;
        r.what = rule.what;
        r.table = rule.table;
        r.id = st.toInt(0);
        r.dbId = st.toInt(1);
        r.name = st.toString(2).trimmed();
        out.push_back(std::move(r));
    }
    tr.commit();
    return out;
}

// Returns the names of rules whose constraint is absent from the catalogue, in rules() order. A
// rule whose constraint has been dropped therefore shows up as pending again.
QStringList pendingRules(fb::Attachment& att)
{
    QStringList out;
    for (const Rule& r : rules())
        if (!constraintExists(att, r.name))
            out << r.name;
    return out;
}

// For each rule without its constraint: if any rows break it, they are collected and the rule is
// left pending; otherwise the check constraint is added. Returns all broken rows of the rules left
// out. For example, two negative plot areas give two rows and no CHK_CAD_ZU_SQUARE.
std::vector<BrokenRow> addRules(fb::Attachment& att)
{
    std::vector<BrokenRow> left;
    for (const Rule& r : rules()) {
        if (constraintExists(att, r.name))
            continue;
        std::vector<BrokenRow> rows = brokenRows(att, r);
        if (!rows.empty()) {
            left.insert(left.end(), rows.begin(), rows.end());
            continue;
        }
        ddl(att, QStringLiteral("alter table %1 add constraint %2 check (%3)")
                     .arg(checkedName(r.table), checkedName(r.name), r.condition));
    }
    return left;
}

// Returns user triggers marked inactive, by name; system triggers are excluded.
QStringList inactiveTriggers(fb::Attachment& att)
{
    return names(att, QStringLiteral("select RDB$TRIGGER_NAME from RDB$TRIGGERS "
                                     "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$TRIGGER_INACTIVE = 1 order by 1"));
}

QStringList inactiveIndexes(fb::Attachment& att)
{
    return names(att, QStringLiteral("select RDB$INDEX_NAME from RDB$INDICES "
                                     "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$INDEX_INACTIVE = 1 order by 1"));
}

// Compares each generator GEN_<T>_ID with its table's highest ID and lists those behind. For
// example, a generator at 100 with max ID 120 gives the entry (100, 120); the next key would be
// 101, which may already be taken.
std::vector<LaggingGenerator> laggingGenerators(fb::Attachment& att)
{
    // every table keyed from GEN_<TABLE>_ID
    const QStringList tables = names(att, QStringLiteral(
        "select r.RDB$RELATION_NAME from RDB$RELATIONS r "
        "join RDB$GENERATORS g on g.RDB$GENERATOR_NAME = 'GEN_' || trim(r.RDB$RELATION_NAME) || '_ID' "
        "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and r.RDB$VIEW_BLR is null "
        "and exists (select 1 from RDB$RELATION_FIELDS f where f.RDB$RELATION_NAME = r.RDB$RELATION_NAME "
        "and f.RDB$FIELD_NAME = 'ID') order by 1"));
    std::vector<LaggingGenerator> out;
    fb::Transaction tr(att, fb::TransactionOptions::snapshot(true));
    for (const QString& t : tables) {
        const QString table = checkedName(t);
        // gen_id with step 0 reads the current value without moving it, and an empty table counts
        // as highest key 0.
        fb::Statement st(att, tr, QStringLiteral("select gen_id(GEN_%1_ID, 0), (select coalesce(max(ID), 0) from %1) "
                                                 "from RDB$DATABASE").arg(table));
        st.open();
        if (st.fetch() && st.toInt64(0) < st.toInt64(1))
            out.push_back({QStringLiteral("GEN_%1_ID").arg(table), table, st.toInt64(0), st.toInt64(1)});
        st.close();
    }
    tr.commit();
    return out;
}

// Moves each lagging generator up to its table's highest ID, each one in its own transaction.
void fixGenerators(fb::Attachment& att)
{
    for (const LaggingGenerator& g : laggingGenerators(att)) {
        fb::Transaction tr(att, fb::TransactionOptions{});
        // the difference read again at the moment of the change: an insert
        // that came in between has moved the generator itself
        fb::Statement st(att, tr, QStringLiteral(
            "select gen_id(%1, maxvalue(0, (select coalesce(max(ID), 0) from %2) - gen_id(%1, 0))) from RDB$DATABASE")
                                      .arg(checkedName(g.generator), checkedName(g.table)));
        // For example, with the generator at 100 and max ID 120, the step is 20 and the generator
        // lands on 120. Had an insert meanwhile taken the generator to 121 and stored ID 121, the
        // step would be 0. Fetching the row is what runs gen_id.
        st.open();
        st.fetch();
        st.close();
        tr.commit();
    }
}

// Brings every object the program makes into this program's form. It reactivates triggers and
// indexes and reinstalls the key, stamp and change-log triggers. It then reruns the routines of
// three scripts, and after them their grants.
void rebuildGenerated(fb::Attachment& att, const QString& scriptsDir)
{
    for (const QString& name : inactiveTriggers(att))
        ddl(att, QStringLiteral("alter trigger %1 active").arg(checkedName(name)));
    for (const QString& name : inactiveIndexes(att))
        ddl(att, QStringLiteral("alter index %1 active").arg(checkedName(name)));
    dbinit::installKeyTriggers(att);
    dbinit::installStampTriggers(att);
    // as geolira-initdb makes them
    dbinit::installChangeLog(att, dbinit::LoadEntries::WithoutValues);

    // the registration facts' routines and triggers, the report procedures
    // (the reference ones, then those over the facts) and their grants, as
    // the scripts write them
    QStringList routines, grants;
    // Statements from all three files are split into routines and grants, keeping file order
    // within each list.
    for (const QString& file : {QStringLiteral("65_facts.sql"), QStringLiteral("70_reports.sql"),
                                QStringLiteral("75_report_facts.sql")})
        for (const QString& sql : replaceableStatements(scriptsDir, file))
            (sql.startsWith(QLatin1String("grant"), Qt::CaseInsensitive) ? grants : routines) << sql;
    static const QRegularExpression made(
        QStringLiteral("^create\\s+or\\s+alter\\s+(procedure|trigger)\\s+([A-Za-z0-9_$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // All routines run before any grant, so each routine exists when the grants name it. Each
    // routine's revokes also run before the grants that give back what its new body reads.
    for (const QString& sql : routines) {
        ddl(att, sql);
        // what an earlier body of the routine was given and this one no
        // longer reads goes; the scripts' grants below give what it reads now
        const QRegularExpressionMatch m = made.match(sql);
        // The kind is lowered and the name raised, to match the catalogue's upper-case names and
        // the user-type choice in revokeGrantedTo.
        revokeGrantedTo(att, m.captured(1).toLower(), checkedName(m.captured(2).toUpper()));
    }
    for (const QString& sql : grants)
        ddl(att, sql);
}

// Recomputes the selectivity of every user index, so the optimizer sees the data as it stands
// after the upgrade.
void recomputeStatistics(fb::Attachment& att)
{
    for (const QString& name : names(att, QStringLiteral("select RDB$INDEX_NAME from RDB$INDICES "
                                                         "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1")))
        ddl(att, QStringLiteral("set statistics index %1").arg(checkedName(name)));
}

// Lists every other user attachment as "user (process, address)", leaving out empty parts and
// dropping the parentheses when both are empty. For example, SYSDBA with process geolira and no
// address gives "SYSDBA (geolira)".
QStringList otherAttachments(fb::Attachment& att)
{
    QStringList out;
    fb::Transaction tr(att, fb::TransactionOptions::snapshot(true));
    fb::Statement st(att, tr, QStringLiteral(
        "select trim(MON$USER), coalesce(trim(MON$REMOTE_PROCESS), ''), coalesce(trim(MON$REMOTE_ADDRESS), '') "
        "from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection and coalesce(MON$SYSTEM_FLAG, 0) = 0"));
    st.open();
    while (st.fetch()) {
        QString where = st.toString(1);
        if (!st.toString(2).isEmpty())
            where += (where.isEmpty() ? QString() : QStringLiteral(", ")) + st.toString(2);
        out << (where.isEmpty() ? st.toString(0) : QStringLiteral("%1 (%2)").arg(st.toString(0), where));
    }
    tr.commit();
    return out;
}

// For "srv:/data/geo.fdb" at version 3 with no dir, the base is "geo", the folder is the current
// directory, and the name is "geo-v3-<stamp>.fbk". A local path with no dir puts the backup next
// to the database file.
QString defaultBackupPath(const QString& database, int version, const QString& dir)
{
    const QString remotePath = isRemote(database) ? database.mid(database.indexOf(QLatin1Char(':')) + 1) : database;
    const QString base = QFileInfo(remotePath).completeBaseName();
    QString folder = dir;
    if (folder.isEmpty())
        folder = isRemote(database) ? QDir::currentPath() : QFileInfo(database).absolutePath();
    return QDir(folder).filePath(QStringLiteral("%1-v%2-%3.fbk").arg(base).arg(version).arg(stamp()));
}

// Upgrades in a fixed order: refuse a newer schema or other attachments, back up, run the pending
// steps, rebuild generated objects, fix generators, add rules, write broken rows to a file,
// recompute statistics, size the page cache, and validate. In the refusal cases it throws before
// changing anything.
UpgradeResult upgrade(const UpgradeOptions& o, const std::function<void(const QString&)>& progress)
{
    const auto say = [&](const QString& text) {
        if (progress)
            progress(text);
    };
    const QString scripts = o.scriptsDir.isEmpty() ? dbinit::defaultScriptsDir() : o.scriptsDir;
    fb::ConnectParams params;
    params.database = o.database;
    params.user = o.user;
    params.password = o.password;

    UpgradeResult result;
    fb::Attachment att;
    att.connect(params);
    const dbinit::SchemaState state = dbinit::readSchemaState(att);
    result.fromVersion = state.version;
    if (dbinit::schemaFit(state) == dbinit::SchemaFit::Newer)
        throw dbinit::SchemaVersionError(dbinit::SchemaFit::Newer, state, dbinit::newerDatabaseText(state, o.database));
    // Other attachments are refused before any step runs, because the steps change tables and
    // triggers those attachments may be using.
    const QStringList others = otherAttachments(att);
    if (!others.isEmpty())
        fail(QStringLiteral("С базой данных %1 работают другие подключения: %2. Обновление требует, чтобы база "
                            "была открыта только им; ничего не изменено.")
                 .arg(o.database, quoteList(others)));

    if (!o.skipBackup) {
        // gbak needs its own attachment; nothing has been changed yet
        att.close();
        const QString target = defaultBackupPath(o.database, state.version, o.backupDir);
        say(QStringLiteral("Резервная копия: %1").arg(target));
        result.backupPath = backup(o.database, o.user, o.password, target);
        // Reconnects and checks again, because another attachment may have come in while this one
        // was closed for gbak.
        att.connect(params);
        const QStringList again = otherAttachments(att);
        if (!again.isEmpty())
            fail(QStringLiteral("Пока делалась резервная копия, к базе данных подключились: %1. Ничего не изменено.")
                     .arg(quoteList(again)));
    }

    // The version is read from the database before each step instead of from state, because each
    // step writes its own version.
    for (const Step& s : steps()) {
        if (s.version <= dbinit::readSchemaState(att).version)
            continue;
        say(QStringLiteral("Шаг %1: %2").arg(s.version).arg(s.title));
        s.run(att, scripts);
        // A stopAfterStep above 0 stops right after the first step at or past it, skipping the
        // rebuild and everything after it. For example, a stored 2 with stopAfterStep 4 runs steps
        // 3 and 4 and returns toVersion 4.
        if (o.stopAfterStep > 0 && s.version >= o.stopAfterStep) {
            result.stopped = true;
            result.toVersion = s.version;
            return result;
        }
    }
    result.toVersion = dbinit::readSchemaState(att).version;

    say(QStringLiteral("Объекты, создаваемые программой (триггеры, права, процедуры отчетов)"));
    rebuildGenerated(att, scripts);
    say(QStringLiteral("Генераторы ключей"));
    fixGenerators(att);
    say(QStringLiteral("Правила данных"));
    // addRules adds what it can. pendingRules then lists what is still missing, including every
    // rule that has broken rows.
    result.brokenRows = addRules(att);
    result.pendingRules = pendingRules(att);
    if (!result.brokenRows.empty()) {
        // The rows file uses the same folder choice as defaultBackupPath and is named
        // "<base>-rules-<stamp>.txt", with one UTF-8 line per broken row.
        QString folder = o.backupDir;
        if (folder.isEmpty())
            folder = isRemote(o.database) ? QDir::currentPath() : QFileInfo(o.database).absolutePath();
        const QString base = QFileInfo(isRemote(o.database) ? o.database.mid(o.database.indexOf(QLatin1Char(':')) + 1)
                                                           : o.database).completeBaseName();
        result.rowsFile = QDir(folder).filePath(QStringLiteral("%1-rules-%2.txt").arg(base, stamp()));
        QFile f(result.rowsFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            QByteArray text;
            for (const BrokenRow& r : result.brokenRows)
                text += r.text().toUtf8() + '\n';
            f.write(text);
        } else {
            // If the file cannot be opened, rowsFile is cleared and the upgrade carries on; the
            // rows remain in brokenRows.
            result.rowsFile.clear();
        }
    }
    say(QStringLiteral("Статистика индексов"));
    recomputeStatistics(att);
    att.close();
    // the page cache sized for what the database holds now
    say(QStringLiteral("Кэш страниц БД: %1").arg(dbinit::setPageBuffersForSize(params)));
    // Validation runs last, after the attachment is closed. skipValidation leaves validation
    // empty, which main reads as success.
    if (!o.skipValidation) {
        say(QStringLiteral("Проверка базы данных (gfix -v -full)"));
        result.validation = validate(o.database, o.user, o.password);
    }
    return result;
}

} // namespace admin
