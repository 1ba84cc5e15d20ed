// The program's session as a user meets it: Qt's own texts in Russian, a
// change of user that leaves no stale window, cascading that keeps sizes,
// status-bar panels wide enough for their text, and SIGTERM/SIGINT ending
// the program as "Выход" does.
#include "connection/dm.h"
#include "connection/loginui.h"
#include "framework/catalogue.h"
#include "framework/childgrid.h"
#include "land/registers.h"
#include "shell/app.h"
#include "shell/mainwindow.h"
#include "shell/termination.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

// Sends posted events and runs the event loop three times over. Events posted while earlier ones
// are handled, such as closes and queued updates, are then delivered before the test inspects the
// windows.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A list over a table of its own, so that a test can take the table away.
const RegisterDef kScratchList{
    .caption = QStringLiteral("Черновик"),
    .select = QStringLiteral("select ID, NAME from SCRATCH"),
    .columns = {{QStringLiteral("NAME"), 100, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Имя")}},
    .order = QStringLiteral(" order by scratch.id"),
};
// A grid list built only from kScratchList. Its data therefore lives in SCRATCH alone, which the
// change-of-user test drops while logging in again.
class TfScratchList : public TfChildGrid {
public:
    TfScratchList() : TfChildGrid(kScratchList) {}
};

// Answers the login with SYSDBA after running `between` (the old connection
// is closed by then).
struct ScriptedLogin : LoginUi {
    // Called inside login before the answer is filled in. When it is empty, the login only
    // answers.
    std::function<void()> between;
    // Ignores both texts and runs `between`. It then fills the input with user SYSDBA, password
    // "x" and role DB_MANAGER and reports success, so a change of user completes without any
    // dialog.
    bool login(const QString&, const QString&, LoginInput& in) override
    {
        if (between)
            between();
        in = {QStringLiteral("SYSDBA"), QStringLiteral("x"), QStringLiteral("DB_MANAGER")};
        return true;
    }
    // Every request for a text is refused.
    bool inputText(const QString&, const QString&, QString&) override { return false; }
    // Every message box gets No, whatever buttons it offers.
    QMessageBox::StandardButton message(QMessageBox::Icon, const QString&, const QString&,
                                        QMessageBox::StandardButtons) override
    {
        return QMessageBox::No;
    }
};

// Each test gets a fresh TestDatabase and a data module connected straight to it. It also gets a
// shown, active 1100×800 main window and two districts, 001 and 002. The members are built in
// declaration order and destroyed in reverse: the database exists before the module and the window
// and outlives both.
class Session : public ::testing::Test {
protected:
    // Registers the land registers once for the suite, before any test opens them through the main
    // window's actions.
    static void SetUpTestSuite() { registerLandRegisters(); }
    void SetUp() override
    {
        // Clears whatever an earlier test stored under this organisation and application, so each
        // test starts from empty settings.
        QSettings(QStringLiteral("ORVEN"), QStringLiteral("Data")).clear();
        main.attachDataModule(&dm);
        dm.connectDirect(db.params());
        main.resize(1100, 800);
        main.show();
        // Makes the main window the active one, so focus given to its widgets is real focus, which
        // the change-of-user test checks.
        QApplication::setActiveWindow(&main);
        // Two known districts give the lists a count of 2 before any test adds to them.
        execSql({QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('001', 'Старое')"),
                 QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('002', 'Второе')")});
    }
    void TearDown() override
    {
        // Closes every MDI child and processes the resulting events before the connection goes. No
        // window outlives the connection it read from.
        main.mdiArea()->closeAllSubWindows();
        settle();
        dm.disconnect();
    }
    // Runs every statement on the data module's own connection inside one transaction, committed
    // after the last statement.
    void execSql(const QStringList& statements)
    {
        fb::Transaction t(dm.DBConn());
        for (const QString& s : statements)
            dm.DBConn().executeImmediate(t, s);
        t.commit();
    }
    // Runs statements on a connection of their own.
    void execAside(const QStringList& statements)
    {
        // A separate attachment can change the database even while the data module's connection is
        // closed, as during a change of user.
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction t(att);
        for (const QString& s : statements)
            att.executeImmediate(t, s);
        t.commit();
    }
    // Reads a district's TEXTNAME through a fresh attachment, independently of any transaction the
    // data module holds open. It returns an empty string when no row has that CADNUM.
    QString textOf(const QString& cadnum)
    {
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction t(att);
        fb::Statement st(att, t, QStringLiteral("select TEXTNAME from CAD_RAION where CADNUM = '%1'").arg(cadnum));
        st.open();
        const QString v = st.fetch() ? st.toString(0) : QString();
        st.close();
        t.commit();
        return v;
    }

    // Declared first, so it is constructed before dm and main and destroyed after them.
    TestDatabase db;
    TDM dm;
    TfMain main;
};

} // namespace

// Installs Qt's translations into the running application and compares the texts of standard
// buttons with their mnemonic ampersands removed. For example, "&Да" compares as "Да".
TEST(Translations, StandardTextsAndKeyNamesAreRussian)
{
    ASSERT_TRUE(installQtTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Внимание!"), QStringLiteral("Удалить текущую запись?"),
                    QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')), QStringLiteral("Открыть"));
    // The file dialogs' type of a folder, which Qt's own Russian texts lack.
    QTemporaryDir dir;
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(dir.path())), QStringLiteral("Папка"));
    // Dates, months and numbers are Russian whatever the system's locale.
    const QLocale before;
    // Switches the process-wide default locale. Restoring the saved one afterwards keeps later
    // tests independent of this one.
    useRussianLocale();
    EXPECT_EQ(QLocale().name(), QStringLiteral("ru_RU"));
    QLocale::setDefault(before);
    // Shortcut names shown in menus.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Insert), int(Qt::Key_Delete)}) {
        const QString name = QKeySequence(key).toString(QKeySequence::NativeText);
        EXPECT_TRUE(std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; }))
            << name.toStdString();
    }
}

// Opens three windows: the district list on its last row, the scratch list and a plain child.
// During the re-login a separate connection adds district 003 and drops SCRATCH. Afterwards only
// the district list may remain, reloaded and still on its row.
TEST_F(Session, ChangeOfUserReopensListsAndClosesWhatCannotFollow)
{
    execSql({QStringLiteral("create table SCRATCH (ID integer, NAME varchar(20))")});
    execSql({QStringLiteral("insert into SCRATCH values (1, 'a')")});
    main.action(QStringLiteral("Raions"))->trigger();
    settle();
    auto* raions = qobject_cast<TfChildGrid*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(raions, nullptr);
    // The last row's id differs from the first's. Finding the same id after reopening shows the
    // position was kept rather than reset to the top.
    raions->DATASET->last();
    const int current = raions->currentId();
    auto* scratch = new TfScratchList;
    scratch->showInHost();
    scratch->OpenByMode(0, 0);
    auto* plain = new TfChild; // as the upload and load windows
    plain->showInHost();
    settle();
    ASSERT_EQ(main.mdiArea()->subWindowList().size(), 3);
    QPointer<QWidget> scratchAlive(scratch), plainAlive(plain), raionsAlive(raions);

    TDM::WriteDbPath(db.path());
    // Every login built by this factory runs the aside statements. The reopened district list must
    // then show the new district, and the scratch list is left without its table.
    main.setLoginUiFactory([this] {
        auto ui = std::make_unique<ScriptedLogin>();
        ui->between = [this] {
            execAside({QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('003', 'Новое')"),
                       QStringLiteral("drop table SCRATCH")});
        };
        return ui;
    });
    main.action(QStringLiteral("ChangeUser"))->trigger();
    settle();

    ASSERT_TRUE(dm.isConnected());
    EXPECT_TRUE(plainAlive.isNull());   // its data lived on the old connection
    EXPECT_TRUE(scratchAlive.isNull()); // cannot be read under the new login
    ASSERT_FALSE(raionsAlive.isNull());
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(raions->DATASET->isActive());
    // Three rows: the two from SetUp plus 003, which was inserted during the login.
    EXPECT_EQ(raions->DATASET->rowCount(), 3);
    EXPECT_EQ(raions->lbCount->text(), QStringLiteral("Показано записей: 3"));
    EXPECT_EQ(raions->currentId(), current);
    EXPECT_TRUE(raions->chaAdd->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), raions->dxDBGrid1);
}

// Disconnecting the data module must empty an open list and disable its change actions.
TEST_F(Session, ListWithoutItsDataSaysSoAndOffersNothing)
{
    main.action(QStringLiteral("Raions"))->trigger();
    settle();
    auto* raions = qobject_cast<TfChildGrid*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(raions, nullptr);
    EXPECT_EQ(raions->lbCount->text(), QStringLiteral("Показано записей: 2"));
    dm.disconnect();
    // Checked right after the disconnect, with no event processing between. The count and the
    // actions must therefore change at once.
    EXPECT_EQ(raions->lbCount->text(), QStringLiteral("Показано записей: 0"));
    EXPECT_FALSE(raions->chaAdd->isEnabled());
    EXPECT_FALSE(raions->chaEdit->isEnabled());
    EXPECT_FALSE(raions->chaDelete->isEnabled());
    // Reconnects so TearDown finds the same connected state as in every other test.
    dm.connectDirect(db.params());
}

// Three plain children of different sizes are cascaded. Each must keep its size and lie lower and
// further right than the one created before it. The second half checks the status-bar panels.
TEST_F(Session, CascadeKeepsEachWindowsSizeAndStatusPanelsFitTheirText)
{
    const QSize sizes[] = {{500, 420}, {640, 300}, {420, 380}};
    for (const QSize& s : sizes) {
        auto* c = new TfChild;
        c->resize(s);
        c->showInHost();
    }
    settle();
    QList<QSize> before;
    // Listing in creation order both before and after the cascade makes index i name the same
    // window in both lists.
    for (QMdiSubWindow* w : main.mdiArea()->subWindowList(QMdiArea::CreationOrder))
        before << w->size();
    main.action(QStringLiteral("WindowCascade"))->trigger();
    settle();
    const auto after = main.mdiArea()->subWindowList(QMdiArea::CreationOrder);
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i]->size(), before[i]) << i;
        if (i > 0) {
            EXPECT_GT(after[i]->x(), after[i - 1]->x());
            EXPECT_GT(after[i]->y(), after[i - 1]->y());
        }
    }

    main.setPanel(3, QStringLiteral("DB_REPLICATOR"));
    main.setPanel(4, QStringLiteral("SYSDBA"));
    // Panels 3 and 4 hold a role and a user name. Each label's content width must be at least the
    // pixel width of its text, so nothing is cut off.
    for (int i : {3, 4}) {
        QLabel* p = main.panel(i);
        EXPECT_GE(p->contentsRect().width(), p->fontMetrics().horizontalAdvance(p->text())) << i;
    }
    // A hint left by a window that closed does not stay.
    main.setPanel(0, QStringLiteral("Изменить текущую запись"));
    // Closing the active child must clear the hint it left in panel 0.
    main.mdiArea()->closeActiveSubWindow();
    settle();
    EXPECT_EQ(main.panel(0)->text(), QString());
}

// Termination is given a callback that triggers "FileExit" and reports success only if the main
// window is hidden afterwards. This is the same path the menu's exit takes.
TEST_F(Session, SigtermCancelsTheOpenEditAndClosesAsExitDoes)
{
    Termination termination([this] {
        main.action(QStringLiteral("FileExit"))->trigger();
        return !main.isVisible();
    });
    QSignalSpy finished(&termination, &Termination::finished);
    main.action(QStringLiteral("Raions"))->trigger();
    settle();
    auto* raions = qobject_cast<TfChildGrid*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(raions, nullptr);
    raions->DATASET->first();
    bool dialogSeen = false;
    // The timer fires inside the edit dialog's own modal loop, which chaEdit starts. It types a
    // change and sends SIGTERM to this very process while the dialog is open.
    QTimer::singleShot(50, [&] {
        auto* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        dialogSeen = true;
        auto* txt = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBEdit1"));
        ASSERT_NE(txt, nullptr);
        txt->setText(QStringLiteral("Изменено"));
        ::kill(::getpid(), SIGTERM);
    });
    raions->chaEdit->trigger(); // returns once the signal has cancelled the dialog
    EXPECT_TRUE(dialogSeen);
    // The finished signal may already have been emitted by the time of the check. Only otherwise
    // does the test wait, for up to 5 s.
    EXPECT_TRUE(finished.size() > 0 || finished.wait(5000));
    EXPECT_EQ(termination.received(), SIGTERM);
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
    dm.disconnect(); // commits whatever the edit transaction still held
    // The district still reads "Старое", so the text typed into the cancelled dialog never reached
    // the database.
    EXPECT_EQ(textOf(QStringLiteral("001")), QStringLiteral("Старое"));
    // Reconnects so TearDown's disconnect finds a connection, as in the other tests.
    dm.connectDirect(db.params());
}

// Starts the built program offscreen, with an empty temporary home and a database file that does
// not exist. SIGTERM must make it end by itself, normally, within 4 s.
TEST(Program, SigtermEndsTheRunningProgram)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QTemporaryDir home;
    // Qt's settings on Linux follow XDG_CONFIG_HOME and HOME. Pointing both at the temporary
    // folder keeps the run from reading or changing the real user's settings.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("HOME"), home.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(GEOLIRA_BINARY), {QStringLiteral("--database"), home.filePath(QStringLiteral("none.fdb"))});
    ASSERT_TRUE(p.waitForStarted(5000));
    // The program waits in its login dialog.
    EXPECT_FALSE(p.waitForFinished(2500)) << p.readAllStandardError().toStdString();
    ASSERT_EQ(p.state(), QProcess::Running);
    p.terminate(); // SIGTERM
    ASSERT_TRUE(p.waitForFinished(4000)) << "still running 4 s after SIGTERM";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit); // ended by itself, not killed by the signal
}
