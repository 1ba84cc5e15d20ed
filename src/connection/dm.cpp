#include "connection/dm.h"

#include "connection/cliconnect.h"
#include "connection/loginui.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {

TDM* g_instance = nullptr;

const QString kConnectCaption = QStringLiteral("Ошибка подключения к БД");

QSettings settings()
{
    return QSettings(QStringLiteral("ORVEN"), QStringLiteral("Data"));
}

// A table or column name as the lookups accept it: a plain identifier.
bool isPlainIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return re.match(name).hasMatch();
}

} // namespace

struct TDM::Impl {
    fb::Attachment att;
    fb::Transaction view{att, fb::TransactionOptions::readCommitted()};
    fb::Transaction edit{att, fb::TransactionOptions::readCommitted()};
    QString currentRole;
    fb::ConnectParams last; // of the last connection, for reconnect()
    int dbNumber = 0;
    bool isMain = false;

    // Ends both transactions and detaches; never throws.
    void close() noexcept
    {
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
    disconnect();
    try {
        d->att.connect(params);
        d->currentRole = params.role;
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
    if (params.database.isEmpty())
        throw geolira::Error(QStringLiteral("Программа еще не подключалась к базе данных"));
    emit connectionClosing();
    d->close();
    connectDirect(params);
}

void TDM::disconnect()
{
    if (!d->att.isConnected())
        return;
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
    emit statusText(1, QStringLiteral("БД ") + QString::number(d->dbNumber));
    emit statusText(2, d->isMain ? QStringLiteral("Область") : QStringLiteral("Район"));
    emit statusText(3, d->currentRole);
}

// --- the connect-and-login loop

bool TDM::Connect(LoginUi& ui)
{
    disconnect();
    QString path = ReadDbPath();
    bool askPath = path.isEmpty();
    for (;;) {
        if (askPath) {
            QString text = path;
            if (!ui.inputText(QStringLiteral("Подключение к базе данных"), QStringLiteral("Путь к файлу БД:"), text))
                return false;
            if (!WriteDbPath(text)) {
                ui.message(QMessageBox::Critical, QStringLiteral("Ошибка"),
                           QStringLiteral("Путь к БД не записан в реестр"), QMessageBox::Ok);
                return false;
            }
            path = text;
            askPath = false;
        }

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
            connectDirect(params);
            WriteLastLogin(input.role, input.user);
            emit statusText(4, input.user);
            ShowLoginInfo();
            const QString triggers = ReactivateReplicationTriggers(d->att);
            if (!triggers.isEmpty())
                ui.message(QMessageBox::Warning, QStringLiteral("Внимание!"), triggers, QMessageBox::Ok);
            return true;
        } catch (const fb::Error& e) {
            d->close();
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
        }
    }
}

// Replication triggers left inactive by a load of an older version (which
// switched them off and could die before switching them back) are switched
// on again; the message says so, or that it could not be done.
QString ReactivateReplicationTriggers(fb::Attachment& att, bool* allActive)
{
    if (allActive)
        *allActive = true;
    // The triggers an older load switched: <T>_BU_CHK_DB and <T>_BD of every
    // rule, and CAD_ZU_AI.
    QStringList inactive;
    {
        fb::Transaction tr(att, fb::TransactionOptions::readCommitted());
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
    if (inactive.isEmpty())
        return QString();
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
                              "Включить их не удалось (%2): их включит вход в программу пользователя с ролью DB_MANAGER.")
            .arg(inactive.join(QStringLiteral(", ")), e.message());
    }
    return QStringLiteral("Включены триггеры репликации, оставленные отключенными прежней загрузкой: %1")
        .arg(inactive.join(QStringLiteral(", ")));
}

// --- lookups

QString TDM::ValueById(const QString& table, const QString& column, int id)
{
    if (!isPlainIdentifier(table))
        throw fb::Error(QStringLiteral("Недопустимое имя таблицы: ") + table);
    if (!isPlainIdentifier(column))
        throw fb::Error(QStringLiteral("Недопустимое имя поля: ") + column);
    fb::Statement st(d->att, d->edit,
                     QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                         QStringLiteral(" where id = :id_ "));
    st.setInt(QStringLiteral("id_"), id);
    return d->firstText(st);
}

QString TDM::FirstText(const QString& select, const QString& param, const QVariant& value)
{
    fb::Statement st(d->att, d->edit, select);
    st.set(param, value);
    return d->firstText(st);
}

QString TDM::ProcedureText(const QString& sql, const QString& param, const QVariant& value, const QString& output,
                           bool onView)
{
    return d->procedureText(onView ? d->view : d->edit, sql, param, value, output);
}
