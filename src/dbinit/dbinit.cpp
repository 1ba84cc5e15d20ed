// Creating cadastre databases from the schema scripts in database/.
#include "dbinit/dbinit.h"

#include "dbinit/changelog.h"
#include "dbinit/sample.h"
#include "dbinit/schemaversion.h"
#include "dbinit/stamps.h"

#include "assets/assets.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace dbinit {

namespace {

// These are the roles --grant may name. validateOptions compares upper-cased role names against
// this list, and roleNames returns it.
const QStringList kRoles = {QStringLiteral("DB_MANAGER"), QStringLiteral("DB_EDITOR"),
                            QStringLiteral("DB_REPLICATOR"), QStringLiteral("DB_VIEWER")};

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// "host:path" or "host/port:path" names a server; "C:\..." and plain paths
// are files opened in embedded mode.
bool isRemotePath(const QString& path)
{
    // A colon at index 0 or 1 means nothing or only a drive letter stands before it ("C:\db.fdb"),
    // so the path is local. Otherwise the text before the colon must hold no '/' or '\\':
    // "srv:/data/a.fdb" has head "srv" and is remote.
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    if (colon <= 1)
        return false;
    const QString head = path.left(colon);
    return !head.contains(QLatin1Char('/')) && !head.contains(QLatin1Char('\\'));
}

// Returns the first n whitespace-separated words, upper-cased and joined by one space. For
// example, ("set  term ^ ;", 2) gives "SET TERM". With fewer words than n it returns those there
// are; empty text gives "".
QString firstWord(const QString& statement, int n = 1)
{
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    const QStringList words = statement.trimmed().split(ws, Qt::SkipEmptyParts);
    QStringList head;
    for (int i = 0; i < n && i < words.size(); ++i)
        head << words.at(i).toUpper();
    return head.join(QLatin1Char(' '));
}

// The answer decides the transaction boundaries in applyScriptFile. Every statement whose first
// word is SET counts as DDL, including SET GENERATOR and SET STATISTICS; the isql SET commands
// never reach here because splitScript drops them.
bool isDdl(const QString& statement)
{
    const QString w = firstWord(statement);
    if (w == QLatin1String("SET"))
        return true; // SET GENERATOR, SET STATISTICS
    static const QStringList ddl = {"CREATE", "ALTER", "DROP", "RECREATE", "GRANT", "REVOKE",
                                    "COMMENT", "DECLARE"};
    return ddl.contains(w);
}

// isql commands that have no meaning on an attachment.
bool isClientCommand(const QString& statement)
{
    // COMMIT lines are dropped because applyScriptFile commits on its own schedule. SET commands
    // are matched on their first two words, so "SET GENERATOR" and "SET STATISTICS" stay
    // statements.
    const QString w1 = firstWord(statement);
    const QString w2 = firstWord(statement, 2);
    if (w1 == QLatin1String("COMMIT") || w1 == QLatin1String("INPUT") || w1 == QLatin1String("CONNECT"))
        return true;
    static const QStringList setCommands = {"SET TERM", "SET NAMES", "SET SQL", "SET AUTODDL",
                                            "SET ECHO", "SET LIST", "SET BAIL", "SET WARNINGS",
                                            "SET HEADING", "SET COUNT", "SET STATS", "SET PLAN"};
    return setCommands.contains(w2);
}

// The error text names the script file and gives the server's message. The statement is collapsed
// onto one line and cut to 160 characters plus "...".
QString withContext(const fb::Error& e, const QString& where, const QString& statement)
{
    QString head = statement.simplified();
    if (head.size() > 160)
        head = head.left(160) + QStringLiteral("...");
    return QStringLiteral("%1: %2\n[%3]").arg(where, e.message(), head);
}

// Each DDL statement is committed alone. A run of DML statements shares one transaction, committed
// before the next DDL statement or at the end of the file. The script is read as UTF-8.
void applyScriptFile(fb::Attachment& att, const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Не удается прочитать скрипт %1").arg(file));
    const QStringList statements = splitScript(QString::fromUtf8(f.readAll()));
    const QString name = QFileInfo(file).fileName();

    fb::Transaction tr(att, fb::TransactionOptions::snapshot(false));
    bool pendingDml = false;
    for (const QString& sql : statements) {
        const bool ddl = isDdl(sql);
        if (ddl && pendingDml) {
            tr.commit();
            pendingDml = false;
        }
        try {
            // start is called before every statement, including while DML is still pending on the
            // transaction.
            tr.start();
            att.executeImmediate(tr, sql);
        } catch (const fb::ServerError& e) {
            // A server error is rethrown as the same type with the file name and the statement
            // added, so callers catching fb::ServerError still catch it. Other fb::Error values
            // become a plain fb::Error.
            throw fb::ServerError(e, withContext(e, name, sql));
        } catch (const fb::Error& e) {
            throw fb::Error(withContext(e, name, sql));
        }
        if (ddl)
            tr.commit(); // new objects are usable only after their DDL is committed
        else
            pendingDml = true;
    }
    // This commits the DML left after the last DDL statement of the file.
    if (tr.isActive())
        tr.commit();
}

// Compares against RDB$RELATION_NAME as stored, so callers pass the upper-case form of unquoted
// names. It runs in its own transaction, which sees the DDL that applyScriptFile has already
// committed.
bool relationExists(fb::Attachment& att, const QString& name)
{
    fb::Transaction tr(att);
    fb::Statement st(att, tr, QStringLiteral(
        "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :NAME"));
    st.setText(QStringLiteral("NAME"), name);
    st.open();
    const bool found = st.fetch() && st.toInt(0) > 0;
    st.close();
    tr.commit();
    return found;
}

// Returns the first column of the first row as an int, or 0 when no row comes back. It runs on the
// caller's transaction, which stays open.
int countRows(fb::Attachment& att, fb::Transaction& tr, const QString& sql)
{
    fb::Statement st(att, tr, sql);
    st.open();
    const int n = st.fetch() ? st.toInt(0) : 0;
    st.close();
    return n;
}

// The values of this database, as soon as the scripts have made their tables:
// PARAMS before any register row is stamped with the own number, the region
// code once its row exists.
struct Setup {
    // createDatabase fails when this flag or region is still false after the last script.
    bool params = false;
    bool region = false;
    bool keys = false;   // key triggers of the reference tables
    bool stamps = false; // triggers of the replicated tables
};

// The generated triggers, as soon as their tables exist: the reference
// tables' keys before any script fills them, the replicated tables' stamps
// once REPL_TABLES names them.
void makeTriggers(fb::Attachment& att, Setup& done)
{
    // Key triggers wait for REPL_TABLES to exist and are installed once. After that,
    // installStampTriggers is tried again after every script until it reports at least one
    // trigger.
    if (!done.keys && relationExists(att, QStringLiteral("REPL_TABLES"))) {
        installKeyTriggers(att);
        done.keys = true;
    }
    if (done.keys && !done.stamps)
        done.stamps = installStampTriggers(att) > 0;
}

void configure(fb::Attachment& att, const Options& o, Setup& done)
{
    // PARAMS is written as soon as it exists, before later scripts add register rows; update or
    // insert overwrites any row a script left. DB_NUM is 1 for the main database whatever number
    // holds. REPL_DATE is today as dd.MM.yyyy, and REPL_PATH is set from an empty QString.
    if (!done.params && relationExists(att, QStringLiteral("PARAMS"))) {
        fb::Transaction tr(att);
        fb::Statement st(att, tr, QStringLiteral(
            "update or insert into PARAMS (PAR_NAME, PAR_VALUE) values (:NAME, :VALUE) matching (PAR_NAME)"));
        const auto put = [&](const char* name, const QString& value) {
            st.setText(QStringLiteral("NAME"), QString::fromLatin1(name));
            st.setText(QStringLiteral("VALUE"), value);
            st.execute();
        };
        put("IS_MAIN", o.main ? QStringLiteral("1") : QStringLiteral("0"));
        put("DB_NUM", QString::number(o.main ? 1 : o.number));
        put("REPL_DATE", QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        put("REPL_PATH", QString());
        tr.commit();
        done.params = true;
    }
    // CAD_OBL can exist before its row 1 does, so this check repeats after each script until a
    // script has inserted that row. Only then is its CADNUM set to the region code.
    if (!done.region && relationExists(att, QStringLiteral("CAD_OBL"))) {
        fb::Transaction tr(att);
        if (countRows(att, tr, QStringLiteral("select count(*) from CAD_OBL where ID = 1")) > 0) {
            fb::Statement st(att, tr, QStringLiteral("update CAD_OBL set CADNUM = :CODE where ID = 1"));
            st.setText(QStringLiteral("CODE"), o.regionCode);
            st.execute();
            done.region = true;
        }
        tr.commit();
    }
}

// The root of the address tree: ID 1 of kind ROOT in every database, stamped
// long before any upload period so that it never travels.
void ensureAddressRoot(fb::Attachment& att)
{
    fb::Transaction tr(att);
    // A root made by the scripts is kept as it is.
    if (countRows(att, tr, QStringLiteral("select count(*) from ADR_OBJECT where ID = 1")) > 0) {
        tr.commit();
        return;
    }
    QString kind;
    {
        fb::Statement st(att, tr, QStringLiteral(
            "select first 1 KLKOD from ADR_OBJTYPE where upper(TEXTNAME) = 'ROOT' order by KLKOD"));
        st.open();
        if (st.fetch())
            kind = st.toString(0);
        st.close();
    }
    // When no address kind is named ROOT, kind '0000' of type '00' is made for it. update or
    // insert overwrites rows already holding those codes instead of failing.
    if (kind.isEmpty()) {
        kind = QStringLiteral("0000");
        att.executeImmediate(tr, QStringLiteral(
            "update or insert into ADR_TYPE (KLKOD, TEXTNAME) values ('00', 'ROOT') matching (KLKOD)"));
        att.executeImmediate(tr, QStringLiteral(
            "update or insert into ADR_OBJTYPE (KLKOD, ADR_TYPE_KLKOD, TEXTNAME, SHORTNAME, SHORT_POS) "
            "values ('0000', '00', 'ROOT', '', 0) matching (KLKOD)"));
    }
    fb::Statement st(att, tr, QStringLiteral(
        "insert into ADR_OBJECT (ID, PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD, DB_ID, CRT, UPD) "
        "values (1, 0, 'ROOT', :KIND, 1, timestamp '2000-01-01 00:00:00', timestamp '2000-01-01 00:00:00')"));
    st.setText(QStringLiteral("KIND"), kind);
    st.execute();
    tr.commit();
}

// Only names of two digits, an underscore and ".sql" in any case are taken: "10_tables.sql" is
// taken, "1_x.sql" and "README.sql" are not. QDir::Name sorting puts the two-digit prefixes in
// numeric order.
QStringList scriptFiles(const QString& dir)
{
    static const QRegularExpression re(QStringLiteral("^\\d\\d_.*\\.sql$"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    const QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
    for (const QString& n : names)
        if (re.match(n).hasMatch())
            files << QDir(dir).filePath(n);
    return files;
}

// This runs only when dropping the database failed. A server path is never removed through the
// local file system.
void removeLocalFile(const QString& path)
{
    if (!isRemotePath(path))
        QFile::remove(path);
}

} // namespace

// The number is checked only for a district database; createDatabase sets a main database's number
// to 1 before calling this. Roles are compared upper-cased, so "db_viewer" passes.
void validateOptions(const Options& o)
{
    if (o.path.trimmed().isEmpty())
        fail(QStringLiteral("Не указан путь к файлу БД"));
    if (!o.main && (o.number < 2 || o.number > 32767))
        fail(QStringLiteral("Номер районной БД должен быть от 2 до 32767: %1").arg(o.number));
    static const QRegularExpression region(QStringLiteral("^\\d\\d$"));
    if (!region.match(o.regionCode).hasMatch())
        fail(QStringLiteral("Код области должен состоять из двух цифр: \"%1\"").arg(o.regionCode));
    if (o.syntheticPlots < 0)
        fail(QStringLiteral("Число участков не может быть отрицательным: %1").arg(o.syntheticPlots));
    for (const auto& g : o.grants) {
        if (!isValidUserName(g.first))
            fail(QStringLiteral("Недопустимое имя пользователя: \"%1\"").arg(g.first));
        if (!kRoles.contains(g.second.toUpper()))
            fail(QStringLiteral("Неизвестная роль: \"%1\" (допустимы %2)").arg(g.second, kRoles.join(QStringLiteral(", "))));
    }
}

// A name passes with 1 to 63 characters, each an ASCII letter, a digit, '_' or '$'; an empty name
// fails the pattern. createDatabase relies on this to put names unquoted into GRANT.
bool isValidUserName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_$]+$"));
    return name.size() <= 63 && re.match(name).hasMatch();
}

QStringList roleNames()
{
    return kRoles;
}

QString defaultScriptsDir()
{
    return assets::folder(QStringLiteral("database"));
}

QStringList splitScript(const QString& text)
{
    QStringList out;
    // The terminator starts as ";" and changes whenever a "SET TERM x" statement is flushed. That
    // statement is itself ended by the old terminator: "SET TERM ^ ;" switches to "^", and "SET
    // TERM ; ^" switches back.
    QString term = QStringLiteral(";");
    QString current;
    const qsizetype n = text.size();
    qsizetype i = 0;

    // flush ends the statement collected so far. Empty text is dropped, SET TERM changes the
    // terminator and is not returned, isql client commands are dropped, and everything else is
    // appended.
    const auto flush = [&]() {
        const QString s = current.trimmed();
        current.clear();
        if (s.isEmpty())
            return;
        static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
        const auto m = setTerm.match(s);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        if (isClientCommand(s))
            return;
        out << s;
    };

    // Comments before a statement's first real character are dropped. Comments after it stay
    // inside the statement text, so procedure bodies keep theirs.
    bool onlyCommentsSoFar = true; // leading comments are not part of a statement
    while (i < n) {
        const QChar c = text.at(i);
        // comments
        if (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            // A "--" comment runs up to the newline, which is left for the next step. Without a
            // newline it runs to the end of the text.
            const qsizetype eol = text.indexOf(QLatin1Char('\n'), i);
            const qsizetype end = eol < 0 ? n : eol;
            if (!onlyCommentsSoFar)
                current += text.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            if (!onlyCommentsSoFar)
                current += text.mid(i, end - i);
            i = end;
            continue;
        }
        // quoted text and identifiers
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (text.at(j) == c) {
                    if (j + 1 < n && text.at(j + 1) == c) {
                        j += 2; // doubled quote
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype end = j < n ? j + 1 : n;
            current += text.mid(i, end - i);
            onlyCommentsSoFar = false;
            i = end;
            continue;
        }
        // terminator
        if (text.mid(i, term.size()) == term) {
            flush();
            onlyCommentsSoFar = true;
            i += term.size();
            continue;
        }
        // "SET TERM" is always ended by the current terminator; handled in flush.
        if (!c.isSpace())
            onlyCommentsSoFar = false;
        if (!onlyCommentsSoFar)
            current += c;
        ++i;
    }
    // Text after the last terminator becomes a final statement.
    flush();
    return out;
}

// Unlike createDatabase, this runs no configure step, so PARAMS and CAD_OBL are left as the
// scripts made them. It also does not check that any stamp triggers were made.
void applyScripts(fb::Attachment& att, const QString& scriptsDir)
{
    const QStringList files = scriptFiles(scriptsDir);
    if (files.isEmpty())
        fail(QStringLiteral("В каталоге %1 нет скриптов БД (NN_*.sql)").arg(scriptsDir));
    Setup done;
    for (const QString& f : files) {
        applyScriptFile(att, f);
        makeTriggers(att, done);
    }
}

// For example, 100,000 pages give 12,500 buffers. 8,000 pages give 1,000, which is raised to
// 2,048, and 400,000 pages give 50,000, which is cut to 16,384.
int pageBuffersForSize(qint64 databasePages)
{
    return int(std::clamp<qint64>(databasePages / 8, 2048, 16384));
}

int setPageBuffersForSize(const fb::ConnectParams& params)
{
    // If MON$DATABASE returns no row, pages stays 0 and the minimum of 2,048 buffers is set.
    qint64 pages = 0;
    {
        fb::Attachment att;
        att.connect(params);
        fb::Transaction tr(att, fb::TransactionOptions::snapshot());
        fb::Statement st(att, tr, QStringLiteral("select MON$PAGES from MON$DATABASE"));
        st.open();
        if (st.fetch())
            pages = st.toInt64(0);
        st.close();
        tr.commit();
        att.close();
    }
    const int buffers = pageBuffersForSize(pages);
    // The second attachment only connects with setPageBuffers and closes at once; the connection
    // is what carries the value.
    fb::ConnectParams set = params;
    set.setPageBuffers = buffers;
    fb::Attachment att;
    att.connect(set);
    att.close();
    return buffers;
}

void createDatabase(const Options& options, const std::function<void(const QString&)>& progress)
{
    // Works on a copy, so a main database always gets number 1 whatever the caller passed, and it
    // is validated in that form.
    Options o = options;
    if (o.main)
        o.number = 1;
    validateOptions(o);
    const auto say = [&](const QString& text) {
        if (progress)
            progress(text);
    };

    // Only a local file is checked for existence; a server path is left to the server's create.
    if (!isRemotePath(o.path) && QFileInfo::exists(o.path))
        fail(QStringLiteral("Файл %1 уже существует").arg(o.path));
    const QString dir = o.scriptsDir.isEmpty() ? defaultScriptsDir() : o.scriptsDir;
    // The default folder must be found among the assets, while a folder given in scriptsDir is
    // only checked for scripts.
    if (o.scriptsDir.isEmpty() && !assets::found(QStringLiteral("database")))
        fail(assets::missingText(QStringLiteral("database")));
    const QStringList files = scriptFiles(dir);
    if (files.isEmpty())
        fail(QStringLiteral("В каталоге %1 нет скриптов БД (NN_*.sql)").arg(dir));

    fb::ConnectParams params;
    params.database = o.path;
    params.user = o.user;
    params.password = o.password;

    fb::Attachment att;
    say(QStringLiteral("Создание БД %1").arg(o.path));
    // A large synthetic fill is written without waiting for the disk on
    // every page; the database is switched to forced writes when it is done
    // (a fill that fails drops the file anyway).
    const bool bulk = o.syntheticPlots > 0;
    fb::ConnectParams creating = params;
    if (bulk)
        creating.cachePages = 32768; // 256 MB: the fill's indexes stay in memory
    // The page size is 8192 bytes. The last argument is off for a bulk fill and switched on again
    // by the reconnect near the end.
    att.create(creating, 8192, !bulk);
    try {
        Setup done;
        // configure and makeTriggers run after every script, so each step happens right after the
        // script that makes its table. Register rows from later scripts then already get the
        // database number and the stamp triggers.
        for (const QString& f : files) {
            say(QStringLiteral("Скрипт %1").arg(QFileInfo(f).fileName()));
            applyScriptFile(att, f);
            makeTriggers(att, done);
            configure(att, o, done);
        }
        if (!done.params || !done.region)
            fail(QStringLiteral("Скрипты не создали таблицы PARAMS и CAD_OBL"));
        if (!done.stamps)
            fail(QStringLiteral("Скрипты не заполнили таблицу REPL_TABLES"));
        say(QStringLiteral("Журнал изменений"));
        // a load's rows without the columns' values: with them a load is a
        // quarter slower (bench_load_log)
        installChangeLog(att, LoadEntries::WithoutValues);
        // Each statement of the version table is committed on its own, so the table exists before
        // writeSchemaVersion fills it.
        for (const QString& sql : versionTableSql()) {
            fb::Transaction tr(att);
            att.executeImmediate(tr, sql);
            tr.commit();
        }
        {
            fb::Transaction tr(att);
            writeSchemaVersion(att, tr, kSchemaVersion);
            tr.commit();
        }
        // This runs after the scripts and before the demo data, whose top address is made with
        // parent 1.
        ensureAddressRoot(att);
        if (o.demo) {
            say(QStringLiteral("Демонстрационные данные"));
            insertDemoData(att, o);
        }
        if (o.syntheticPlots > 0) {
            say(QStringLiteral("Синтетические данные: %1 участков").arg(o.syntheticPlots));
            insertSyntheticData(att, o, progress);
        }
        // All grants go in one transaction. Role and user are upper-cased, matching how
        // validateOptions checked them.
        if (!o.grants.isEmpty()) {
            fb::Transaction tr(att);
            for (const auto& g : o.grants) {
                // both names validated above: letters, digits, '_' and '$'
                say(QStringLiteral("Роль %1 пользователю %2").arg(g.second.toUpper(), g.first.toUpper()));
                att.executeImmediate(tr, QStringLiteral("grant %1 to %2").arg(g.second.toUpper(), g.first.toUpper()));
            }
            tr.commit();
        }
        // The attachment is closed before the reconnect, which switches forced writes on once a
        // bulk fill is done.
        att.close();
        if (bulk) {
            fb::ConnectParams sync = params;
            sync.forcedWrites = 1;
            att.connect(sync);
            att.close();
        }
        // The cache is sized last, so the rows of a synthetic or demo fill count toward the
        // database's size.
        say(QStringLiteral("Кэш страниц БД: %1").arg(setPageBuffersForSize(params)));
    } catch (...) {
        try {
            att.dropDatabase();
        } catch (...) {
            att.close();
            removeLocalFile(o.path);
        }
        throw;
    }
    say(QStringLiteral("Готово"));
}

} // namespace dbinit
