#include "connection/dm.h"
#include "connection/login.h"
#include "connection/loginui.h"
#include "support/testdb.h"
#include "dbinit/schemaversion.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <optional>

namespace {

QSettings userSettings()
{
    // The per-user store where the loop keeps Path, LastUser and LastRole, the keys the tests read
    // back.
    return QSettings(QStringLiteral("ORVEN"), QStringLiteral("Data"));
}

// Answers the loop from scripted queues and records what it was shown.
struct ScriptedUi : LoginUi {
    struct Call {
        // For input calls, text holds the prompt and the prefilled value joined by '|'; with no
        // stored path that is "Путь к файлу БД:|".
        QString kind; // login, input, message
        QString caption;
        QString text;
        QString storedRole;
        QString storedUser;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    std::vector<Call> calls;
    // An empty optional plays a cancelled dialog.
    std::deque<std::optional<LoginInput>> logins;
    std::deque<std::optional<QString>> paths;
    std::deque<QMessageBox::StandardButton> answers;
    // Runs before the queue is consumed, so it can observe state at the moment the dialog would
    // appear.
    std::function<void()> onLogin; // runs when the login dialog would show

    // Records the role and user the loop offered from storage; an empty queue fails the test and
    // is treated as cancel.
    bool login(const QString& storedRole, const QString& storedUser, LoginInput& input) override
    {
        calls.push_back({QStringLiteral("login"), {}, {}, storedRole, storedUser, {}});
        if (onLogin)
            onLogin();
        if (logins.empty()) {
            ADD_FAILURE() << "unexpected login dialog";
            return false;
        }
        auto answer = logins.front();
        logins.pop_front();
        if (!answer)
            return false;
        input = *answer;
        return true;
    }
    bool inputText(const QString& caption, const QString& prompt, QString& text) override
    {
        calls.push_back({QStringLiteral("input"), caption, prompt + QLatin1Char('|') + text, {}, {}, {}});
        if (paths.empty()) {
            ADD_FAILURE() << "unexpected path box";
            return false;
        }
        auto answer = paths.front();
        paths.pop_front();
        if (!answer)
            return false;
        text = *answer;
        return true;
    }
    // An unexpected message fails the test and answers No, so the loop takes the refusing branch.
    QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons) override
    {
        calls.push_back({QStringLiteral("message"), caption, text, {}, {}, buttons, icon});
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected message: " << text.toStdString();
            return QMessageBox::No;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QStringList kinds() const
    {
        QStringList k;
        for (const auto& c : calls)
            k << c.kind;
        return k;
    }
};

// Fixed credentials with a chosen role, DB_MANAGER by default.
LoginInput sysdba(const QString& role = QStringLiteral("DB_MANAGER"))
{
    return {QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), role};
}

class ConnectLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing first means no path or login left by an earlier test is offered.
        userSettings().clear();
        QObject::connect(&dm, &TDM::statusText, [this](int panel, const QString& text) {
            status.push_back({panel, text});
        });
    }
    void TearDown() override { userSettings().clear(); }

    // Replaces any database from an earlier call; by default a district database numbered 2.
    const TestDatabase& makeDb(TestDatabase::Kind kind = TestDatabase::District, int number = 2)
    {
        db = std::make_unique<TestDatabase>(kind, number);
        return *db;
    }

    // Declared before the data module, which closes its connection first.
    std::vector<std::pair<int, QString>> status;
    ScriptedUi ui;
    std::unique_ptr<TestDatabase> db;
    TDM dm;
};

// A database of the first release (its gbak backup among the upgrade's
// fixtures), restored into dir.
QString restoreFirstRelease(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("office.fdb"));
    QProcess gbak;
    // gbak -c creates the database from the first-release backup, waiting up to 120 seconds; the
    // path is returned even when gbak failed, and the check reports it.
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral(GEOLIRA_FIXTURES "/v1-district.fbk"), path});
    gbak.waitForFinished(120000);
    EXPECT_EQ(gbak.exitCode(), 0) << gbak.readAll().toStdString();
    return path;
}

int schemaVersionOf(const QString& path)
{
    fb::Attachment att;
    // No password is set; the file-only path implies the embedded engine, which ignores passwords.
    fb::ConnectParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    att.connect(p);
    return dbinit::readSchemaState(att).version;
}

// An older database: a clerk, or a manager who says no, is told and nothing
// opens or changes; a manager who says yes gets the upgrade with its backup,
// then the program, and is told which rules wait for corrected rows.
TEST_F(ConnectLoop, OlderDatabaseIsUpgradedOnlyByAManagerWhoAgrees)
{
    struct Case {
        const char* role;
        std::deque<QMessageBox::StandardButton> answers;
        bool connects;
        QStringList kinds;
    };
    // Clerk roles get one Critical message and nothing else; a manager answering No stops after
    // the question; a manager answering Yes sees three messages: the question, the backup made,
    // and the rules still waiting.
    const Case cases[] = {
        {"DB_EDITOR", {QMessageBox::Ok}, false, {"login", "message"}},
        {"DB_VIEWER", {QMessageBox::Ok}, false, {"login", "message"}},
        {"DB_MANAGER", {QMessageBox::No}, false, {"login", "message"}},
        {"DB_MANAGER", {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Ok}, true,
         {"login", "message", "message", "message"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        QTemporaryDir dir;
        const QString path = restoreFirstRelease(dir);
        // A stored path means the loop opens with the login dialog instead of the path box.
        TDM::WriteDbPath(path);
        ui.calls.clear();
        ui.logins = {sysdba(QString::fromLatin1(c.role))};
        ui.answers = c.answers;
        EXPECT_EQ(dm.Connect(ui), c.connects);
        EXPECT_EQ(dm.isConnected(), c.connects);
        EXPECT_EQ(ui.kinds(), c.kinds);
        ASSERT_GE(ui.calls.size(), 2u);
        // The first message, whatever the role, names schema version 1.
        const auto& first = ui.calls[1];
        EXPECT_TRUE(first.text.contains(QStringLiteral("версия схемы 1"))) << first.text.toStdString();
        // The upgrade's backup is expected beside the database, named after its file and old
        // version.
        const QStringList backups = QDir(dir.path()).entryList({QStringLiteral("office-v1-*.fbk")});
        if (!c.connects) {
            if (QLatin1String(c.role) != QLatin1String("DB_MANAGER")) {
                EXPECT_EQ(first.icon, QMessageBox::Critical);
                EXPECT_TRUE(first.text.contains(QStringLiteral("администратор"))) << first.text.toStdString();
            }
            EXPECT_EQ(schemaVersionOf(path), 1);
            EXPECT_TRUE(backups.isEmpty());
            continue;
        }
        EXPECT_EQ(first.buttons, QMessageBox::Yes | QMessageBox::No);
        ASSERT_EQ(backups.size(), 1);
        // The second message names the backup's full path, the third names the rule
        // CHK_CAD_ZU_SQUARE.
        EXPECT_TRUE(ui.calls[2].text.contains(dir.filePath(backups.first()))) << ui.calls[2].text.toStdString();
        EXPECT_TRUE(ui.calls[3].text.contains(QStringLiteral("CHK_CAD_ZU_SQUARE"))) << ui.calls[3].text.toStdString();
        dm.disconnect();
        EXPECT_EQ(schemaVersionOf(path), dbinit::kSchemaVersion);
        // a clerk on the upgraded database is not told of the pending rules
        ui.calls.clear();
        ui.logins = {sysdba(QStringLiteral("DB_EDITOR"))};
        // Only the login dialog appears.
        EXPECT_TRUE(dm.Connect(ui));
        EXPECT_EQ(ui.kinds(), (QStringList{"login"}));
        dm.disconnect();
    }
}

TEST_F(ConnectLoop, NewerDatabaseIsRefusedEvenToAManager)
{
    const auto& db = makeDb();
    {
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction tr(att);
        att.executeImmediate(tr, QStringLiteral("update DB_VERSION set SCHEMA_VERSION = SCHEMA_VERSION + 1"));
        tr.commit();
    }
    TDM::WriteDbPath(db.path());
    ui.logins = {sysdba()};
    ui.answers = {QMessageBox::Ok};
    // Even the manager role gets one Critical message with no upgrade question, and the bumped
    // version stays.
    EXPECT_FALSE(dm.Connect(ui));
    ASSERT_EQ(ui.kinds(), (QStringList{"login", "message"}));
    EXPECT_EQ(ui.calls[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(ui.calls[1].text.contains(QStringLiteral("версия схемы %1").arg(dbinit::kSchemaVersion + 1)));
    EXPECT_EQ(schemaVersionOf(db.path()), dbinit::kSchemaVersion + 1);
}

TEST_F(ConnectLoop, SwitchedOffTriggersAreToldNotRepairedAtLogin)
{
    const auto& db = makeDb();
    {
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction tr(att);
        // One trigger is switched off and committed before the loop connects.
        att.executeImmediate(tr, QStringLiteral("alter trigger CAD_ZU_BD inactive"));
        tr.commit();
    }
    TDM::WriteDbPath(db.path());
    ui.logins = {sysdba(QStringLiteral("DB_EDITOR"))};
    ui.answers = {QMessageBox::Ok};
    // The connection still succeeds; the clerk gets one message naming the trigger.
    ASSERT_TRUE(dm.Connect(ui));
    ASSERT_EQ(ui.kinds(), (QStringList{"login", "message"}));
    EXPECT_TRUE(ui.calls[1].text.contains(QStringLiteral("CAD_ZU_BD"))) << ui.calls[1].text.toStdString();
    fb::Transaction tr(dm.DBConn());
    fb::Statement st(dm.DBConn(), tr, QStringLiteral(
        "select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'CAD_ZU_BD'"));
    st.open();
    ASSERT_TRUE(st.fetch());
    // RDB$TRIGGER_INACTIVE is still 1, so the login only reported the trigger and left it switched
    // off.
    EXPECT_EQ(st.toInt(0), 1);
    st.close();
    tr.commit();
}

TEST_F(ConnectLoop, FirstRunAsksForPathWithEmptyTextThenStoresLogin)
{
    const auto& db = makeDb(TestDatabase::District, 2);
    ui.paths = {db.path()};
    ui.logins = {sysdba(QStringLiteral("DB_EDITOR"))};

    // With nothing stored, the path box comes first, empty, and the login dialog is offered no
    // stored role or user; only after success are the path, user and role saved.
    ASSERT_TRUE(dm.Connect(ui));
    ASSERT_EQ(ui.kinds(), (QStringList{"input", "login"}));
    EXPECT_EQ(ui.calls[0].caption, QStringLiteral("Подключение к базе данных"));
    EXPECT_EQ(ui.calls[0].text, QStringLiteral("Путь к файлу БД:|"));
    EXPECT_EQ(ui.calls[1].storedRole, QString());
    EXPECT_EQ(ui.calls[1].storedUser, QString());

    EXPECT_TRUE(dm.isConnected());
    EXPECT_EQ(dm.CurrentRole(), QStringLiteral("DB_EDITOR"));
    EXPECT_EQ(dm.DbNumber(), 2);
    EXPECT_FALSE(dm.IsMain());
    QSettings s = userSettings();
    EXPECT_EQ(s.value("Path").toString(), db.path());
    EXPECT_EQ(s.value("LastUser").toString(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(s.value("LastRole").toString(), QStringLiteral("DB_EDITOR"));
    // Emission order: user on panel 4, database number on 1, district text on 2, role on 3.
    const std::vector<std::pair<int, QString>> expected{{4, QStringLiteral("SYSDBA")},
                                                        {1, QStringLiteral("БД 2")},
                                                        {2, QStringLiteral("Район")},
                                                        {3, QStringLiteral("DB_EDITOR")}};
    EXPECT_EQ(status, expected);
}

TEST_F(ConnectLoop, MainDatabaseShowsRegion)
{
    const auto& db = makeDb(TestDatabase::Main);
    TDM::WriteDbPath(db.path());
    ui.logins = {sysdba()};
    ASSERT_TRUE(dm.Connect(ui));
    EXPECT_EQ(ui.kinds(), (QStringList{"login"})); // a stored path asks nothing
    EXPECT_TRUE(dm.IsMain());
    EXPECT_EQ(dm.DbNumber(), 1);
    ASSERT_GE(status.size(), 3u);
    // The main database is number 1 and panel 2 names the region instead of the district.
    EXPECT_EQ(status[1], std::make_pair(1, QStringLiteral("БД 1")));
    EXPECT_EQ(status[2], std::make_pair(2, QStringLiteral("Область")));
}

TEST_F(ConnectLoop, StoredLoginIsOfferedInTheDialog)
{
    const auto& db = makeDb();
    TDM::WriteDbPath(db.path());
    TDM::WriteLastLogin(QStringLiteral("DB_REPLICATOR"), QStringLiteral("CLERK"));
    // The dialog is cancelled at once, so only what it was offered is checked.
    ui.logins = {std::nullopt};
    EXPECT_FALSE(dm.Connect(ui));
    ASSERT_EQ(ui.kinds(), (QStringList{"login"})); // cancelled: no message
    EXPECT_EQ(ui.calls[0].storedRole, QStringLiteral("DB_REPLICATOR"));
    EXPECT_EQ(ui.calls[0].storedUser, QStringLiteral("CLERK"));
    EXPECT_FALSE(dm.isConnected());
}

TEST_F(ConnectLoop, CancelledPathBoxFails)
{
    ui.paths = {std::nullopt};
    EXPECT_FALSE(dm.Connect(ui));
    EXPECT_EQ(ui.kinds(), (QStringList{"input"}));
}

TEST_F(ConnectLoop, WrongPathYesShowsItAndStoresTheCorrectedOne)
{
    const auto& db = makeDb();
    QTemporaryDir dir;
    const QString wrong = dir.filePath(QStringLiteral("нет_такой.fdb"));
    TDM::WriteDbPath(wrong);
    // The loop reaches the login before finding the file missing; Yes opens the path box prefilled
    // with the wrong path, and the corrected path is stored before the second login dialog.
    ui.logins = {sysdba(), sysdba()};
    ui.answers = {QMessageBox::Yes};
    ui.paths = {db.path()};
    QString pathAtSecondLogin;
    int logins = 0;
    // Counts logins so the stored path is read at the second dialog.
    ui.onLogin = [&] {
        if (++logins == 2)
            pathAtSecondLogin = TDM::ReadDbPath();
    };

    ASSERT_TRUE(dm.Connect(ui));
    ASSERT_EQ(ui.kinds(), (QStringList{"login", "message", "input", "login"}));
    const auto& msg = ui.calls[1];
    EXPECT_EQ(msg.caption, QStringLiteral("Ошибка подключения к БД"));
    EXPECT_EQ(msg.text, QStringLiteral("Не удается найти файл БД ") + wrong + QStringLiteral("\nВвести другой путь?"));
    EXPECT_EQ(msg.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(msg.icon, QMessageBox::Critical);
    EXPECT_EQ(ui.calls[2].text, QStringLiteral("Путь к файлу БД:|") + wrong);
    EXPECT_EQ(pathAtSecondLogin, db.path());
    EXPECT_EQ(TDM::ReadDbPath(), db.path());
}

TEST_F(ConnectLoop, WrongPathNoFailsClosed)
{
    QTemporaryDir dir;
    TDM::WriteDbPath(dir.filePath(QStringLiteral("missing.fdb")));
    ui.logins = {sysdba()};
    ui.answers = {QMessageBox::No};
    EXPECT_FALSE(dm.Connect(ui));
    EXPECT_EQ(ui.kinds(), (QStringList{"login", "message"}));
    EXPECT_FALSE(dm.isConnected());
    EXPECT_TRUE(userSettings().value("LastUser").toString().isEmpty()); // only a success stores the login
}

TEST_F(ConnectLoop, OtherServerErrorOffersRetryWithTheServerText)
{
    QTemporaryDir dir;
    const QString notDb = dir.filePath(QStringLiteral("notes.fdb"));
    QFile f(notDb);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' make a file that exists but is no database, so the server error differs
    // from not-found; Retry brings back the login dialog with the stored user, Cancel ends the
    // loop.
    f.write(QByteArray(8192, 'x'));
    f.close();
    TDM::WriteDbPath(notDb);
    TDM::WriteLastLogin(QStringLiteral("DB_VIEWER"), QStringLiteral("STORED"));
    ui.logins = {sysdba(), sysdba()};
    ui.answers = {QMessageBox::Retry, QMessageBox::Cancel};

    EXPECT_FALSE(dm.Connect(ui));
    ASSERT_EQ(ui.kinds(), (QStringList{"login", "message", "login", "message"}));
    EXPECT_EQ(ui.calls[1].caption, QStringLiteral("Ошибка подключения к БД"));
    EXPECT_EQ(ui.calls[1].buttons, QMessageBox::Retry | QMessageBox::Cancel);
    EXPECT_FALSE(ui.calls[1].text.isEmpty());
    EXPECT_FALSE(ui.calls[1].text.contains(QStringLiteral("Не удается найти файл БД")));
    EXPECT_EQ(ui.calls[2].storedUser, QStringLiteral("STORED"));
    EXPECT_FALSE(dm.isConnected());
}

TEST_F(ConnectLoop, DatabaseHeldByAnotherProcessIsNamedAndOffersRetry)
{
    // Another program on the embedded engine holds the file: the path is
    // right, so the clerk is told who holds it instead of "not found".
    const auto& db = makeDb();
    QProcess holder;
    // isql-fb keeps the file open; the loop waits, 20 seconds per read, until its query answers,
    // so the file is held before Connect runs.
    holder.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), db.path()});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("select 'held' from rdb$database;\n");
    QByteArray seen;
    while (!seen.contains("held") && holder.waitForReadyRead(20000))
        seen += holder.readAllStandardOutput();
    ASSERT_TRUE(seen.contains("held")) << holder.readAllStandardError().constData();

    TDM::WriteDbPath(db.path());
    ui.logins = {sysdba()};
    ui.answers = {QMessageBox::Cancel};
    EXPECT_FALSE(dm.Connect(ui));
    // Closing stdin lets isql exit once the check is done.
    holder.closeWriteChannel();
    holder.waitForFinished(20000);
    ASSERT_EQ(ui.kinds(), (QStringList{"login", "message"}));
    EXPECT_EQ(ui.calls[1].caption, QStringLiteral("Ошибка подключения к БД"));
    EXPECT_TRUE(ui.calls[1].text.startsWith(QStringLiteral("База данных ") + db.path() + QStringLiteral(" открыта другой программой")))
        << ui.calls[1].text.toStdString();
    EXPECT_EQ(ui.calls[1].buttons, QMessageBox::Retry | QMessageBox::Cancel);
}

TEST_F(ConnectLoop, DisconnectAnnouncesItselfAndClosesDatasets)
{
    const auto& db = makeDb();
    TDM::WriteDbPath(db.path());
    // The second login, as DB_VIEWER, serves the reconnection below.
    ui.logins = {sysdba(), sysdba(QStringLiteral("DB_VIEWER"))};
    ASSERT_TRUE(dm.Connect(ui));
    int closing = 0;
    QObject::connect(&dm, &TDM::connectionClosing, [&] {
        ++closing;
        EXPECT_TRUE(dm.isConnected()); // datasets close while the connection is still open
    });
    // Cleared so only the reconnection's emissions are checked.
    status.clear();

    // A change of user: the loop closes the old connection first.
    ASSERT_TRUE(dm.Connect(ui));
    EXPECT_EQ(closing, 1);
    ASSERT_GE(status.size(), 3u);
    // The role panel is emptied, then panel 4 shows the disconnect message and is emptied again.
    EXPECT_EQ(status[0], std::make_pair(3, QString()));
    EXPECT_EQ(status[1], std::make_pair(4, QStringLiteral("Отключение от базы данных...")));
    EXPECT_EQ(status[2], std::make_pair(4, QString()));
    EXPECT_EQ(dm.CurrentRole(), QStringLiteral("DB_VIEWER"));

    // An explicit disconnect emits connectionClosing as well.
    dm.disconnect();
    EXPECT_EQ(closing, 2);
    EXPECT_FALSE(dm.isConnected());
}

// The program's own dialogs: the path box on a first run, the login dialog
// turning the typed user name to upper case, an unknown stored role.
TEST_F(ConnectLoop, RealDialogsOnFirstRun)
{
    const auto& db = makeDb();
    // The stored role is one the dialog does not know.
    TDM::WriteLastLogin(QStringLiteral("NO_SUCH_ROLE"), QString());
    QStringList seen;
    // Re-arms itself with zero-delay timers until a modal dialog appears: the path box gets the
    // database path, the login dialog gets typed credentials and the OK click.
    std::function<void()> answer = [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QInputDialog*>(w)) {
            seen << box->windowTitle() + QLatin1Char('|') + box->labelText() + QLatin1Char('|') + box->textValue();
            box->setTextValue(db.path());
            box->accept();
        } else if (auto* login = qobject_cast<TfLogin*>(w)) {
            seen << QStringLiteral("login:") + login->findChild<QComboBox*>(QStringLiteral("edRole"))->currentText();
            QTest::keyClicks(login->findChild<QLineEdit*>(QStringLiteral("edUser")), QStringLiteral("sysdba"));
            QTest::keyClicks(login->findChild<QLineEdit*>(QStringLiteral("edPsw")), QStringLiteral("Secret"));
            QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
            return; // the last window of this run
        }
        QTimer::singleShot(0, answer);
    };
    QTimer::singleShot(0, answer);

    DialogLoginUi real;
    ASSERT_TRUE(dm.Connect(real));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Подключение к базе данных|Путь к файлу БД:|"),
                                 QStringLiteral("login:")}));
    // The typed lower-case user comes back upper-cased and the password exactly as typed; the
    // unknown stored role shows as empty text and the connection ends up as DB_VIEWER, which is
    // stored.
    EXPECT_EQ(dm.DBConn().params().user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(dm.DBConn().params().password, QStringLiteral("Secret"));
    EXPECT_EQ(dm.CurrentRole(), QStringLiteral("DB_VIEWER"));
    EXPECT_EQ(userSettings().value("LastRole").toString(), QStringLiteral("DB_VIEWER"));
}

// The refused login needs a real server: the embedded engine ignores passwords.
TEST_F(ConnectLoop, RejectedPasswordThenYesOffersStoredLoginAgain)
{
    // The test is skipped without a server; the server's directory must also be given.
    const QString server = qEnvironmentVariable("GEOLIRA_TEST_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "GEOLIRA_TEST_SERVER is not set";
    const QString password = qEnvironmentVariable("GEOLIRA_TEST_PASSWORD");
    const QString serverDir = qEnvironmentVariable("GEOLIRA_TEST_SERVER_DIR");
    ASSERT_FALSE(serverDir.isEmpty());

    const auto& db = makeDb();
    // The process id keeps concurrent runs apart; the copy is opened to all users so the server
    // process can read and write it.
    const QString file = QDir(serverDir).filePath(QStringLiteral("login_loop_%1.fdb").arg(QCoreApplication::applicationPid()));
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(db.path(), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                    QFile::ReadOther | QFile::WriteOther);
    // Deletes the copy however the test ends, failed assertions included.
    struct Remove {
        QString f;
        ~Remove() { QFile::remove(f); }
    } remove{file};

    // host:file form, so the server checks the password.
    TDM::WriteDbPath(server + QLatin1Char(':') + file);
    TDM::WriteLastLogin(QStringLiteral("DB_EDITOR"), QStringLiteral("SYSDBA"));
    ui.logins = {LoginInput{QStringLiteral("SYSDBA"), password + QStringLiteral("-wrong"), QStringLiteral("DB_MANAGER")},
                 LoginInput{QStringLiteral("SYSDBA"), password, QStringLiteral("DB_MANAGER")}};
    ui.answers = {QMessageBox::Yes};

    ASSERT_TRUE(dm.Connect(ui));
    ASSERT_EQ(ui.kinds(), (QStringList{"login", "message", "login"}));
    // A wrong password gets a Yes/No question, and Yes brings back the login dialog.
    EXPECT_EQ(ui.calls[1].text,
              QStringLiteral("Неверное имя пользователя или пароль. Повторить ввод или выйти из программы?"));
    EXPECT_EQ(ui.calls[1].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(ui.calls[2].storedRole, QStringLiteral("DB_EDITOR")); // not what was typed
    EXPECT_EQ(ui.calls[2].storedUser, QStringLiteral("SYSDBA"));
    // The successful second login stores the role it used.
    EXPECT_EQ(userSettings().value("LastRole").toString(), QStringLiteral("DB_MANAGER"));
    dm.disconnect();

    // No: the loop gives up.
    ScriptedUi no;
    no.logins = {LoginInput{QStringLiteral("SYSDBA"), password + QStringLiteral("-wrong"), QStringLiteral("DB_MANAGER")}};
    no.answers = {QMessageBox::No};
    // No ends the loop without a connection.
    EXPECT_FALSE(dm.Connect(no));
    EXPECT_FALSE(dm.isConnected());
}

// --- lookups

class Lookups : public ::testing::Test {
protected:
    // Connects without the loop or any dialog.
    void SetUp() override { dm.connectDirect(db.params()); }

    int insertDistrict(const QString& name)
    {
        // Inserts through the edit transaction and returns the generated ID; CADNUM is always
        // '001'.
        fb::Statement st(dm.DBConn(), dm.IBEditTrans(),
                         QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('001', :name) returning ID"));
        st.setText(QStringLiteral("name"), name);
        st.execute();
        return st.toInt(QStringLiteral("ID"));
    }

    TestDatabase db;
    TDM dm;
};

TEST_F(Lookups, ValueByIdReadsTheNamedColumnInAnyCase)
{
    const int id = insertDistrict(QStringLiteral("Заречный"));
    EXPECT_EQ(dm.ValueById(QStringLiteral("cad_raion"), QStringLiteral("textname"), id), QStringLiteral("Заречный"));
    EXPECT_EQ(dm.ValueById(QStringLiteral("CAD_RAION"), QStringLiteral("TEXTNAME"), id), QStringLiteral("Заречный"));
}

TEST_F(Lookups, EmptyTextForNoReferenceOrNoRow)
{
    // Zero, no reference, and an id with no row both give empty text instead of an error.
    EXPECT_EQ(dm.ValueById(QStringLiteral("cad_raion"), QStringLiteral("textname"), 0), QString());
    EXPECT_EQ(dm.ValueById(QStringLiteral("cad_raion"), QStringLiteral("textname"), 987654), QString());
}

TEST_F(Lookups, CodesAreBoundNotSpliced)
{
    // The generic lookups the parts' texts are made with bind their value.
    EXPECT_EQ(dm.FirstText(QStringLiteral("select textname from pr_podvid where klkod = :k"), QStringLiteral("k"),
                           QStringLiteral("01001001001001")),
              QStringLiteral("государственная собственность"));
    EXPECT_EQ(dm.FirstText(QStringLiteral("select textname from pr_podvid where klkod = :k"), QStringLiteral("k"),
                           QStringLiteral("x' or '1'='1")),
              QString());
    EXPECT_EQ(dm.ProcedureText(QStringLiteral("execute procedure GET_KZ_TEXT(:k)"), QStringLiteral("k"),
                               QStringLiteral("01001"), QStringLiteral("KZ_TEXT"), true),
              QStringLiteral("Земли сельскохозяйственного назначения / земли крестьянских хозяйств"));
}

TEST_F(Lookups, ValueByIdRefusesNamesThatAreNotPlainIdentifiers)
{
    const int id = insertDistrict(QStringLiteral("Северный"));
    // Spaces, quotes, comments, a semicolon, a leading digit or an empty name each throw
    // fb::Error; a valid lookup afterwards still works.
    const std::pair<const char*, const char*> bad[] = {
        {"cad_raion x", "textname"},
        {"cad_raion", "textname from cad_raion --"},
        {"cad'raion", "textname"},
        {"cad_raion", "\"TEXTNAME\""},
        {"", "textname"},
        {"cad_raion", "1textname"},
        {"cad_raion;delete from cad_raion", "textname"},
    };
    for (const auto& [table, column] : bad)
        EXPECT_THROW(dm.ValueById(QLatin1String(table), QLatin1String(column), id), fb::Error) << table << " / " << column;
    EXPECT_EQ(dm.ValueById(QStringLiteral("cad_raion"), QStringLiteral("textname"), id), QStringLiteral("Северный"));
}

TEST_F(Lookups, MisspeltTableReachesTheCaller)
{
    // A well-formed but unknown table passes the name check, and the server's error reaches the
    // caller as fb::Error.
    EXPECT_THROW(dm.ValueById(QStringLiteral("no_such_table"), QStringLiteral("textname"), 1), fb::Error);
}

} // namespace
