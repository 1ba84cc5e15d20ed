/*
 * TDM holds one database attachment with two read-committed transactions, view and edit, behind a
 * pimpl, and registers the most recently constructed instance as the process-wide one.
 * connectDirect attaches, rejects a database of another schema, and reads the database number and
 * main flag through edit before announcing the connection. Connect wraps it in an interactive
 * loop: it asks for the path and login, offers an upgrade for an older schema and picks a retry
 * per error code. Settings keep the path and the last login, and the lookups run single-value
 * selects on edit or view.
 */
#include "connection/dm.h"

#include "connection/cliconnect.h"
#include "connection/loginui.h"

#include "admin/upgrade.h"
#include "dbinit/schemaversion.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {

// Set by each constructor and cleared only by the destructor of the instance it points to, so the
// last TDM constructed is the one instance() returns.
TDM* g_instance = nullptr;

const QString kConnectCaption = QStringLiteral("Ошибка подключения к БД");

QSettings settings()
{
    // Every call opens the same settings store, so the path and login written by one function are
    // what the others read.
    return QSettings(QStringLiteral("ORVEN"), QStringLiteral("Data"));
}

// A table or column name as the lookups accept it: a plain identifier.
bool isPlainIdentifier(const QString& name)
{
    // Only names matching this pattern are spliced into SQL text by ValueById: a dotted name like
    // T.ID or one starting with a digit fails, while $ is allowed after the first character.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return re.match(name).hasMatch();
}

} // namespace

struct TDM::Impl {
    fb::Attachment att;
    // Both transactions are bound to att at construction; ReadDbNumber and ReadIsMain start and
    // commit edit around their reads.
    fb::Transaction view{att, fb::TransactionOptions::readCommitted()};
    fb::Transaction edit{att, fb::TransactionOptions::readCommitted()};
    QString currentRole;
    fb::ConnectParams last; // of the last connection, for reconnect()
    int dbNumber = 0;
    bool isMain = false;

    // Ends both transactions and detaches; never throws.
    void close() noexcept
    {
        // Edit is ended before view, and a transaction whose commit fails is rolled back quietly,
        // so the attachment is still closed.
        for (fb::Transaction* tr : {&edit, &view}) {
            if (!tr->isActive())
                continue;
            try {
                tr->commit();
            } catch (...) {
                tr->rollbackQuietly();
            }
        }
        att.close();
    }

    // First row, first column of a select as text; no row or null: empty.
    QString firstText(fb::Statement& st)
    {
        st.open();
        // The result is empty both when there is no row and when the value is null, so callers
        // cannot tell the two apart.
        QString result;
        if (st.fetch()) {
            result = st.toString(0);
            st.close();
        }
        return result;
    }

    QString procedureText(fb::Transaction& tr, const QString& sql, const QString& param,
                          const QVariant& value, const QString& output)
    {
        // Executed rather than opened: the named output is read from the single result row of an
        // executable procedure.
        fb::Statement st(att, tr, sql);
        st.set(param, value);
        st.execute();
        return st.toString(output);
    }
};

TDM::TDM(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    g_instance = this;
}

TDM::~TDM()
{
    // Emits connectionClosing while d is still alive, but only if a connection is open, so
    // listeners see the close before the instance goes.
    disconnect();
    if (g_instance == this)
        g_instance = nullptr;
}

TDM* TDM::instance()
{
    return g_instance;
}

void TDM::connectDirect(const fb::ConnectParams& params)
{
    // Any previous attachment is closed first; the closing signals are emitted only when one was
    // open.
    disconnect();
    try {
        d->att.connect(params);
        // nothing is read from a database of another schema
        dbinit::requireCurrentSchema(d->att, params.database);
        d->currentRole = params.role;
        // Both reads start and commit edit, so edit is inactive when connectDirect returns.
        d->dbNumber = ReadDbNumber();
        d->isMain = ReadIsMain();
    } catch (...) {
        d->close();
        throw;
    }
    d->last = params;
    emit connectionOpened();
}

void TDM::reconnect()
{
    const fb::ConnectParams params = d->last;
    // An empty database means no connectDirect has succeeded yet.
    if (params.database.isEmpty())
        throw geolira::Error(QStringLiteral("Программа еще не подключалась к базе данных"));
    // Emitted unconditionally here, unlike disconnect, which emits it only while connected.
    emit connectionClosing();
    d->close();
    connectDirect(params);
}

void TDM::disconnect()
{
    // Calling this while not connected does nothing and emits nothing.
    if (!d->att.isConnected())
        return;
    // The status slots as ShowLoginInfo uses them: 1 is the database number, 2 the main flag, 3
    // the role and 4 transient messages; clearing 3 removes the role shown.
    emit statusText(3, QString());
    emit statusText(4, QStringLiteral("Отключение от базы данных..."));
    emit connectionClosing();
    d->close();
    emit statusText(4, QString());
}

bool TDM::isConnected() const
{
    return d->att.isConnected();
}

fb::Attachment& TDM::DBConn()
{
    return d->att;
}

fb::Transaction& TDM::IBViewTrans()
{
    return d->view;
}

fb::Transaction& TDM::IBEditTrans()
{
    return d->edit;
}

QString TDM::CurrentRole() const
{
    return d->currentRole;
}

int TDM::DbNumber() const
{
    return d->dbNumber;
}

bool TDM::IsMain() const
{
    return d->isMain;
}

int TDM::ReadDbNumber()
{
    d->edit.start();
    int number = 0;
    {
        fb::Statement st(d->att, d->edit, QStringLiteral("select * from MY_DB_NUM"));
        st.open();
        if (st.fetch()) {
            // The number comes from the RESLT column of the first row; with no row it stays 0.
            number = st.toInt(QStringLiteral("RESLT"));
            st.close();
        }
    }
    d->edit.commit();
    return number;
}

bool TDM::ReadIsMain()
{
    d->edit.start();
    bool isMain = false;
    {
        fb::Statement st(d->att, d->edit,
                         QStringLiteral("select PAR_VALUE from PARAMS where PAR_NAME = 'IS_MAIN'"));
        st.open();
        if (st.fetch()) {
            bool ok = false;
            // PAR_VALUE is trimmed and parsed, and only the integer 1 makes the database main: " 1
            // " counts, while text, null or a missing row give false.
            const int v = st.value(0).toString().trimmed().toInt(&ok);
            isMain = ok && v == 1;
            st.close();
        }
    }
    d->edit.commit();
    return isMain;
}

// --- settings

QString TDM::ReadDbPath()
{
    return settings().value(QStringLiteral("Path")).toString();
}

// Returns false when the store cannot be written or sync reports an error; Connect then shows an
// error and stops.
bool TDM::WriteDbPath(const QString& path)
{
    QSettings s = settings();
    if (!s.isWritable())
        return false;
    s.setValue(QStringLiteral("Path"), path);
    s.sync();
    return s.status() == QSettings::NoError;
}

TDM::LastLogin TDM::ReadLastLogin()
{
    QSettings s = settings();
    return {s.value(QStringLiteral("LastRole")).toString(), s.value(QStringLiteral("LastUser")).toString()};
}

void TDM::WriteLastLogin(const QString& role, const QString& user)
{
    QSettings s = settings();
    s.setValue(QStringLiteral("LastRole"), role);
    s.setValue(QStringLiteral("LastUser"), user);
}

void TDM::ShowLoginInfo()
{
    // Slot 2 shows which of the two labels the main flag read at connect selects.
    emit statusText(1, QStringLiteral("БД ") + QString::number(d->dbNumber));
    emit statusText(2, d->isMain ? QStringLiteral("Область") : QStringLiteral("Район"));
    emit statusText(3, d->currentRole);
}

// --- the connect-and-login loop

namespace {

// No colon (indexOf gives -1), or a colon at position 0 or 1, counts as local: C:\db.fdb has its
// colon at 1.
bool isLocalFile(const QString& path)
{
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    if (colon <= 1)
        return true;
    // Otherwise the text before the colon is a server name unless it holds a slash or backslash:
    // srv:/data/x.fdb is remote, /home/a:b/x.fdb is local.
    const QString head = path.left(colon);
    return head.contains(QLatin1Char('/')) || head.contains(QLatin1Char('\\'));
}

} // namespace

// An older database is upgraded only by a manager on a local file, after a
// question and with the backup; everyone else is told and nothing opens.
bool TDM::offerUpgrade(LoginUi& ui, const dbinit::SchemaVersionError& e, const fb::ConnectParams& params)
{
    // A newer or otherwise unfitting schema, a role other than DB_MANAGER, or a server path only
    // gets the schema message, and nothing opens.
    if (e.fit() != dbinit::SchemaFit::Older || params.role != QLatin1String("DB_MANAGER")
        || !isLocalFile(params.database)) {
        ui.message(QMessageBox::Critical, kConnectCaption, e.message(), QMessageBox::Ok);
        return false;
    }
    const QString question =
        QStringLiteral("База данных %1 создана прежней версией программы (версия схемы %2, программа работает с версией %3).\n"
                       "Обновить ее сейчас? Сначала будет сделана резервная копия; данные не изменяются.")
            .arg(params.database)
            .arg(e.state().version)
            .arg(dbinit::kSchemaVersion);
    if (ui.message(QMessageBox::Question, QStringLiteral("Обновление базы данных"), question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // Only database, user and password are set, so the upgrade uses the default backup place and
    // the installed scripts.
    admin::UpgradeOptions o;
    o.database = params.database;
    o.user = params.user;
    o.password = params.password;
    emit statusText(4, QStringLiteral("Обновление базы данных..."));
    // Each progress line goes to status slot 4; a geolira::Error from upgrade propagates to
    // Connect, whose handler shows it and gives up.
    const admin::UpgradeResult r = admin::upgrade(o, [this](const QString& line) { emit statusText(4, line); });
    emit statusText(4, QString());
    QString text = QStringLiteral("База данных обновлена: версия схемы %1 -> %2.\nРезервная копия прежней версии: %3")
                       .arg(r.fromVersion)
                       .arg(r.toVersion)
                       .arg(r.backupPath);
    // Pending rules do not fail the upgrade; they turn the result into a warning with the number
    // of broken rows and the rows file.
    if (!r.pendingRules.isEmpty())
        text += QStringLiteral("\n\nОтложены правила: строк, нарушающих их, %1 (список: %2). "
                               "Исправьте эти строки и повторите обновление (geolira-admin upgrade).")
                    .arg(r.brokenRows.size())
                    .arg(r.rowsFile);
    if (!r.validation.isEmpty())
        text += QStringLiteral("\n\nПроверка gfix: ") + r.validation.join(QStringLiteral("; "));
    ui.message(r.pendingRules.isEmpty() && r.validation.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
               QStringLiteral("Обновление базы данных"), text, QMessageBox::Ok);
    // True tells Connect to attach again.
    return true;
}

QString LoginNotes(fb::Attachment& att, const QString& role)
{
    // Inactive triggers are reported for every role, pending rules only for DB_MANAGER; an empty
    // result means nothing to warn about.
    QStringList notes;
    const QStringList triggers = admin::inactiveTriggers(att);
    if (!triggers.isEmpty())
        notes << QStringLiteral("Отключены триггеры (%1): изменения могут не отмечаться для выгрузки. "
                                "Администратору: geolira-admin check --fix.")
                     .arg(triggers.join(QStringLiteral(", ")));
    if (role == QLatin1String("DB_MANAGER")) {
        const QStringList rules = admin::pendingRules(att);
        if (!rules.isEmpty())
            notes << QStringLiteral("Отложены правила данных (%1): в базе есть строки, которые их нарушают. "
                                    "Список строк: geolira-admin check; после исправления строк правила добавит "
                                    "geolira-admin upgrade.")
                         .arg(rules.join(QStringLiteral(", ")));
    }
    return notes.join(QStringLiteral("\n\n"));
}

bool TDM::Connect(LoginUi& ui)
{
    disconnect();
    QString path = ReadDbPath();
    // The path dialog appears only when no path is saved, or after a file-not-found error answered
    // with Yes.
    bool askPath = path.isEmpty();
    for (;;) {
        if (askPath) {
            QString text = path;
            if (!ui.inputText(QStringLiteral("Подключение к базе данных"), QStringLiteral("Путь к файлу БД:"), text))
                return false;
            // The path is saved before any connection is tried, so even a wrong path becomes the
            // next default.
            if (!WriteDbPath(text)) {
                ui.message(QMessageBox::Critical, QStringLiteral("Ошибка"),
                           QStringLiteral("Путь к БД не записан в реестр"), QMessageBox::Ok);
                return false;
            }
            path = text;
            askPath = false;
        }

        // The saved role and user prefill the login dialog each round; they change only after a
        // successful connection.
        const LastLogin last = ReadLastLogin();
        LoginInput input;
        if (!ui.login(last.role, last.user, input))
            return false;

        fb::ConnectParams params;
        params.database = path;
        params.user = input.user;
        params.password = input.password;
        params.role = input.role;
        try {
            // The inner catch handles only a schema mismatch; the second connectDirect after a Yes
            // runs outside it, so any failure there reaches the outer handlers.
            try {
                connectDirect(params);
            } catch (const dbinit::SchemaVersionError& e) {
                d->close();
                if (!offerUpgrade(ui, e, params))
                    return false;
                connectDirect(params);
            }
            // Saved only after the connection succeeded.
            WriteLastLogin(input.role, input.user);
            emit statusText(4, input.user);
            ShowLoginInfo();
            const QString notes = LoginNotes(d->att, input.role);
            if (!notes.isEmpty())
                ui.message(QMessageBox::Warning, QStringLiteral("Внимание!"), notes, QMessageBox::Ok);
            return true;
        } catch (const fb::Error& e) {
            // Each branch closes first; false quits, otherwise the loop repeats the login dialog,
            // and the path dialog as well once askPath is set.
            d->close();
            // A refused login is matched on the primary code with ==, while file-in-use is matched
            // with hasCode anywhere in the error.
            if (e.code() == fb::codes::LoginRefused) {
                const auto answer = ui.message(
                    QMessageBox::Critical, kConnectCaption,
                    QStringLiteral("Неверное имя пользователя или пароль. Повторить ввод или выйти из программы?"),
                    QMessageBox::Yes | QMessageBox::No);
                if (answer != QMessageBox::Yes)
                    return false;
            } else if (e.hasCode(fb::codes::FileInUse)) {
                // The file is there but another process (a server, another
                // program on the embedded engine) holds it: another path
                // would not help.
                const auto answer = ui.message(QMessageBox::Critical, kConnectCaption, databaseInUseText(path),
                                               QMessageBox::Retry | QMessageBox::Cancel);
                if (answer != QMessageBox::Retry)
                    return false;
            } else if (e.code() == fb::codes::FileNotFound) {
                const QString what = QFileInfo::exists(path)
                                         ? QStringLiteral("Не удается открыть файл БД ") + path + QStringLiteral(": ") +
                                               e.message().simplified()
                                         : QStringLiteral("Не удается найти файл БД ") + path;
                const auto answer = ui.message(QMessageBox::Critical, kConnectCaption,
                                               what + QStringLiteral("\nВвести другой путь?"),
                                               QMessageBox::Yes | QMessageBox::No);
                if (answer != QMessageBox::Yes)
                    return false;
                askPath = true;
            } else {
                const auto answer = ui.message(QMessageBox::Critical, kConnectCaption, e.message(),
                                               QMessageBox::Retry | QMessageBox::Cancel);
                if (answer != QMessageBox::Retry)
                    return false;
            }
        } catch (const geolira::Error& e) {
            // a database of another schema, or an upgrade that failed (the
            // database is as its backup or its last completed step left it)
            d->close();
            ui.message(QMessageBox::Critical, kConnectCaption, e.message(), QMessageBox::Ok);
            return false;
        }
    }
}

// Replication triggers left inactive by a load of an older version (which
// switched them off and could die before switching them back) are switched
// on again; the message says so, or that it could not be done.
QString ReactivateReplicationTriggers(fb::Attachment& att, bool* allActive)
{
    // allActive is optional; it is set true up front and set false only when activation fails.
    if (allActive)
        *allActive = true;
    // The triggers an older load switched: <T>_BU_CHK_DB and <T>_BD of every
    // rule, and CAD_ZU_AI.
    QStringList inactive;
    {
        // The list is read and committed in its own transaction before any ALTER runs.
        fb::Transaction tr(att, fb::TransactionOptions::readCommitted());
        // For a REPL_TABLES row with TABLE_NAME ZU the candidates are ZU_BU_CHK_DB and ZU_BD; a
        // null RDB$TRIGGER_INACTIVE counts as active.
        fb::Statement st(att, tr,
                         QStringLiteral("select trim(T.RDB$TRIGGER_NAME) from RDB$TRIGGERS T "
                                        "where coalesce(T.RDB$TRIGGER_INACTIVE, 0) <> 0 and (T.RDB$TRIGGER_NAME = 'CAD_ZU_AI' "
                                        "or exists (select 1 from REPL_TABLES R where T.RDB$TRIGGER_NAME in "
                                        "(trim(R.TABLE_NAME) || '_BU_CHK_DB', trim(R.TABLE_NAME) || '_BD'))) "
                                        "order by 1"));
        st.open();
        while (st.fetch())
            inactive << st.toString(0);
        st.close();
        tr.commit();
    }
    // With nothing inactive the message is empty.
    if (inactive.isEmpty())
        return QString();
    // All the ALTERs share one transaction and commit together: if one fails, the rollback leaves
    // every listed trigger inactive.
    fb::Transaction tr(att, fb::TransactionOptions{});
    try {
        for (const QString& name : inactive)
            att.executeImmediate(tr, QStringLiteral("ALTER TRIGGER \"%1\" ACTIVE").arg(name));
        tr.commit();
    } catch (const fb::Error& e) {
        tr.rollbackQuietly();
        if (allActive)
            *allActive = false;
        return QStringLiteral("Триггеры репликации отключены (%1): изменения не отмечаются для выгрузки. "
                              "Включить их не удалось (%2): их включит администратор (geolira-admin check --fix) или пользователь с ролью DB_MANAGER.")
            .arg(inactive.join(QStringLiteral(", ")), e.message());
    }
    return QStringLiteral("Включены триггеры репликации, оставленные отключенными прежней загрузкой: %1")
        .arg(inactive.join(QStringLiteral(", ")));
}

// --- lookups

QString TDM::ValueById(const QString& table, const QString& column, int id)
{
    // Table and column are spliced into the SQL text, so each must pass isPlainIdentifier first;
    // the id is bound as a parameter.
    if (!isPlainIdentifier(table))
        throw fb::Error(QStringLiteral("Недопустимое имя таблицы: ") + table);
    if (!isPlainIdentifier(column))
        throw fb::Error(QStringLiteral("Недопустимое имя поля: ") + column);
    // Runs on edit; the result is empty when no row has that id.
    fb::Statement st(d->att, d->edit,
                     QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                         QStringLiteral(" where id = :id_ "));
    st.setInt(QStringLiteral("id_"), id);
    return d->firstText(st);
}

QString TDM::FirstText(const QString& select, const QString& param, const QVariant& value)
{
    // The select runs as given, with one named parameter; only the first column of the first row
    // is returned.
    fb::Statement st(d->att, d->edit, select);
    st.set(param, value);
    return d->firstText(st);
}

QString TDM::ProcedureText(const QString& sql, const QString& param, const QVariant& value, const QString& output,
                           bool onView)
{
    // onView picks the view transaction, otherwise edit.
    return d->procedureText(onView ? d->view : d->edit, sql, param, value, output);
}
