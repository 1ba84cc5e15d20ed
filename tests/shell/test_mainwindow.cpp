/*
 * Drives the main frame window through its actions, menus, toolbar and status bar: their order,
 * captions, hints, keys, Alt letters and enabling, and how child windows in the MDI area change
 * them. The MainWindow fixture registers the land registers once per suite and shows a fresh frame
 * per test; MainWindowDb adds a test database and a data module attached to the frame, so register
 * windows, changes of user and roles can be tried. settle() runs pending events between steps so
 * the frame has reacted to a window opened, closed or activated before anything is checked.
 */
#include "address/registers.h"
#include "connection/dm.h"
#include "connection/loginui.h"
#include "framework/access.h"
#include "framework/catalogue.h"
#include "framework/child.h"
#include "land/registers.h"
#include "shell/about.h"
#include "shell/help.h"
#include "shell/mainwindow.h"
#include "shell/splash.h"
#include "connection/login.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

void settle()
{
    // Posted events are delivered first, then the rest are processed, so reactions one step queued
    // have run before the next check.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Object names of a widget's actions; "-" for a separator, "[name]" for a widget.
QStringList actionNames(QWidget* w)
{
    QStringList names;
    // A separator is tested first, then a submenu (named by its title without '&'), then an
    // unnamed action, then the object name, so the same list can describe a menu bar, a menu or a
    // toolbar.
    for (QAction* a : w->actions()) {
        if (a->isSeparator())
            names << QStringLiteral("-");
        else if (a->menu())
            names << a->menu()->title().remove(QLatin1Char('&'));
        else if (a->objectName().isEmpty()) {
            auto* bar = qobject_cast<QToolBar*>(w);
            QWidget* widget = bar ? bar->widgetForAction(a) : nullptr;
            // An unnamed toolbar action that holds a widget is named by that widget, e.g. the
            // reports button gives "[tbReports]"; otherwise its text is used.
            names << (widget ? QLatin1Char('[') + widget->objectName() + QLatin1Char(']') : a->text());
        } else
            names << a->objectName();
    }
    return names;
}

class MainWindow : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so every frame built later sees the land
    // registers.
    static void SetUpTestSuite() { registerLandRegisters(); }
    // main is a member, so each test gets a new frame, shown before the test body runs.
    void SetUp() override { main.show(); }

    QAction* act(const char* name)
    {
        // A missing action records a failure naming it and returns null, which callers must not
        // use further.
        QAction* a = main.action(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    QMenu* menu(const char* name) { return main.findChild<QMenu*>(QLatin1String(name)); }

    // A bare child window in the frame (as the query, upload and load windows are).
    TfChild* openPlainChild(const QString& title = QStringLiteral("Окно"))
    {
        // showInHost places the child in the frame's MDI area, where the tests then find it;
        // settle lets the frame react to the new active window.
        auto* child = new TfChild;
        child->setTitle(title);
        child->setWindowTitle(title);
        child->showInHost();
        settle();
        return child;
    }

    TfMain main;
};

TEST_F(MainWindow, CaptionAndMenusInOrder)
{
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Геолира 1.0"));
    // Top-level entries are named by their menu titles, so the check covers titles and their order
    // together.
    EXPECT_EQ(actionNames(main.menuBar()),
              (QStringList{"Работа", "Справочники", "Отчеты", "Репликация", "Окно", "Помощь"}));
    const std::pair<const char*, QStringList> menus[] = {
        {"mnWork", {"ZemUch", "Query", "SaveChild", "-", "ChangeUser", "FileExit"}},
        {"mnRefs",
         {"AdrSystem", "-", "Subjects", "-", "DocUst", "DocUd", "-", "CelNazn", "Obrem", "-", "Raions", "CadKV"}},
        {"mnReports", {"Form26", "Form27", "Form28", "-", "Form68", "Form69", "Form70", "Form71", "Form72", "-", "Form22"}},
        {"mnReplication", {"UploadData", "LoadData", "-", "ImportText"}},
        {"mnWindow",
         {"WindowArrange", "WindowCascade", "WindowClose", "WindowMinimizeAll", "WindowTileHorizontal",
          "WindowTileVertical", "-"}},
        {"mnHelp", {"Help", "-", "About"}},
    };
    for (const auto& [name, items] : menus) {
        QMenu* m = menu(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(actionNames(m), items) << name;
    }
    // The menus carry a "group" property, pinned here to these values.
    EXPECT_EQ(menu("mnWork")->property("group").toInt(), 0);
    EXPECT_EQ(menu("mnRefs")->property("group").toInt(), 3);
}

// The letter after '&' in a caption, lower-cased; a null character when there is none.
QChar mnemonicOf(const QString& text)
{
    // The loop stops one short of the end, so a trailing '&' has no letter; "&&" is a literal
    // ampersand and is skipped whole, e.g. "A&&B &Выход" gives 'в'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

TEST_F(MainWindow, EveryMenuItemHasItsOwnAltLetter)
{
    // The bar's menus, then the items of each menu: every one has a letter, none twice in one place.
    auto check = [](const QList<QAction*>& actions, const QString& where) {
        QHash<QChar, QString> seen;
        for (QAction* a : actions) {
            if (a->isSeparator())
                continue;
            // A bar entry with empty text is read through its menu's title.
            const QString text = a->menu() && a->text().isEmpty() ? a->menu()->title() : a->text();
            const QChar letter = mnemonicOf(text);
            EXPECT_FALSE(letter.isNull()) << where.toStdString() << ": " << text.toStdString();
            if (letter.isNull())
                continue;
            // A letter is checked only against others in the same list: the same letter may appear
            // once in the bar and once in a menu.
            EXPECT_FALSE(seen.contains(letter)) << where.toStdString() << ": " << text.toStdString() << " and "
                                                << seen.value(letter).toStdString();
            seen.insert(letter, text);
        }
    };
    check(main.menuBar()->actions(), QStringLiteral("menu bar"));
    for (QAction* top : main.menuBar()->actions()) {
        ASSERT_NE(top->menu(), nullptr);
        // Emitting aboutToShow makes the window menu build its list, so those items are checked as
        // a user would see them.
        emit top->menu()->aboutToShow(); // the window menu fills its list then
        check(top->menu()->actions(), top->menu()->objectName());
    }
    // Alt+Р (the Cyrillic letter) opens "Работа".
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The key event carries both the key code and the typed text "р" with Alt held, and the Work
    // menu must open.
    QTest::sendKeyEvent(QTest::Click, &main, Qt::Key(0x0420), QStringLiteral("р"), Qt::AltModifier);
    settle();
    EXPECT_TRUE(menu("mnWork")->isVisible());
    // The menu is hidden so it does not stay open for the fixture's teardown.
    menu("mnWork")->hide();
}

TEST_F(MainWindow, ToolbarAndReportsButton)
{
    auto* bar = main.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(actionNames(bar),
              (QStringList{"SaveChild", "-", "Raions", "CadKV", "-", "ZemUch", "-", "Subjects", "AdrSystem", "-",
                           "CelNazn", "Obrem", "-", "DocUst", "DocUd", "-", "[tbReports]", "-", "WindowCascade",
                           "WindowTileHorizontal", "WindowTileVertical", "-", "Help"}));
    auto* reports = bar->findChild<QToolButton*>(QStringLiteral("tbReports"));
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->toolTip(), QStringLiteral("Отчеты"));
    // InstantPopup opens the menu on any click, with no separate arrow to press.
    EXPECT_EQ(reports->popupMode(), QToolButton::InstantPopup); // a click on the button opens the menu
    ASSERT_NE(reports->menu(), nullptr);
    EXPECT_EQ(actionNames(reports->menu()),
              (QStringList{"Form26", "Form27", "Form28", "-", "Form68", "Form69", "Form70", "Form71", "Form72", "-",
                           "Form22"}));
}

// An empty string stands for no category, no status tip or no shortcut.
struct ActionCase {
    const char* name;
    const char* category;
    const char* caption;
    const char* toolTip;
    const char* statusTip;
    const char* key;
};

TEST_F(MainWindow, ActionCaptionsHintsAndKeys)
{
    const ActionCase cases[] = {
        {"ZemUch", "Справочники", "Земельные участки", "Ввод и редактирование земельных участков",
         "Ввод и редактирование земельных участков", ""},
        {"Query", "Работа", "Запрос", "Запрос на языке SQL", "Запрос на языке SQL", ""},
        {"SaveChild", "", "Экспорт...", "Экспорт текущего списка", "Экспорт текущего списка", ""},
        {"ChangeUser", "Работа", "Сменить пользователя...", "Сменить пользователя", "", ""},
        {"FileExit", "Работа", "Выход", "Выход", "Закрыть приложение", ""},
        {"DocUst", "Справочники", "Правоустанавливающие документы",
         "Ввод и редактирование правоуcтанавливающих документов",
         "Ввод и редактирование правоуcтанавливающих документов", ""},
        {"Obrem", "Справочники", "Обременения / Ограничения", "Ввод и редактирование обременений",
         "Ввод и редактирование обременений", ""},
        {"Form26", "Отчеты", "Форма 26", "Формирование отчета \"Форма 26\"", "Формирование отчета \"Форма 26\"", ""},
        {"Form72", "Отчеты", "Форма 72", "Формирование отчета \"Форма 72\"", "Формирование отчета \"Форма 72\"", ""},
        {"Form22", "Отчеты", "Форма 22", "Форма 22", "", ""},
        {"ImportText", "Репликация", "Импорт", "Импорт данных", "Импорт данных", ""},
        {"WindowArrange", "Окно", "Выстроить", "Выстроить значки", "Выстроить значки", ""},
        {"WindowTileHorizontal", "Окно", "По горизонтали", "Выстроить окна по горизонтали",
         "Выстроить окна по горизонтали", ""},
        {"Help", "Помощь", "Справка", "Вызов справки", "Вызов справки", "F1"},
        {"About", "Помощь", "О программе...", "Сведения о программе", "Сведения о программе", ""},
    };
    for (const auto& c : cases) {
        QAction* a = act(c.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->property("category").toString(), QString::fromUtf8(c.category)) << c.name;
        EXPECT_EQ(a->text().remove(QLatin1Char('&')), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(c.toolTip)) << c.name; // no hint: Qt shows the caption
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(c.statusTip)) << c.name;
        // The shortcut's text form is compared, "F1" for Help and empty for every other case.
        EXPECT_EQ(a->shortcut().toString(), QLatin1String(c.key)) << c.name;
    }
}

TEST_F(MainWindow, StatusBarPanels)
{
    auto* bar = main.findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
    ASSERT_NE(bar, nullptr);
    // Width and alignment of the panels from left to right; the loop finds each by the object name
    // "panel0" to "panel4".
    const std::pair<int, Qt::Alignment> specs[] = {
        {500, Qt::AlignLeft}, {50, Qt::AlignHCenter}, {70, Qt::AlignHCenter}, {105, Qt::AlignHCenter}, {50, Qt::AlignLeft}};
    for (int i = 0; i < 5; ++i) {
        auto* p = bar->findChild<QLabel*>(QStringLiteral("panel%1").arg(i));
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->width(), specs[i].first) << i;
        EXPECT_TRUE(p->alignment() & specs[i].second) << i;
        EXPECT_TRUE(p->font().bold());
        EXPECT_EQ(p->font().pixelSize(), 11);
        EXPECT_EQ(p->palette().color(QPalette::WindowText), QColor(Qt::red));
    }
    // The long part of a hint under the mouse goes to panel 0.
    QStatusTipEvent tip(act("FileExit")->statusTip());
    // A status tip event sent to the frame puts the hint into panel 0.
    QApplication::sendEvent(&main, &tip);
    EXPECT_EQ(main.panel(0)->text(), QStringLiteral("Закрыть приложение"));

    // A report's path longer than 500 pixels widens the panel and is shown
    // whole; one longer than the window keeps its file name in sight and is
    // the hint.
    main.resize(1200, 600);
    settle();
    const QString path = QStringLiteral("Отчет сохранен: /home/operator/Документы/Отчеты/Форма 69 за 01.01.2026-14.12.2026 (2).xlsx");
    main.setPanel(0, path);
    EXPECT_EQ(main.panel(0)->text(), path);
    EXPECT_GT(main.panel(0)->width(), 500);
    EXPECT_GE(main.panel(0)->contentsRect().width(), main.panel(0)->fontMetrics().horizontalAdvance(path));
    // Six groups of 40 'п' and a slash make 246 characters before the file name, more than the
    // 1200-pixel window can show.
    const QString longer = QStringLiteral("Отчет сохранен: /") + QString(40, u'п').append(u'/').repeated(6) + QStringLiteral("Форма 22.xlsx");
    main.setPanel(0, longer);
    // Such a path is shortened in the panel while its end, the file name, stays, and the full text
    // becomes the panel's tooltip.
    EXPECT_NE(main.panel(0)->text(), longer);
    EXPECT_TRUE(main.panel(0)->text().endsWith(QStringLiteral("Форма 22.xlsx"))) << main.panel(0)->text().toStdString();
    EXPECT_EQ(main.panel(0)->toolTip(), longer);
    // The shortened panel must end inside the status bar and not be pushed past its right edge.
    EXPECT_LE(main.panel(0)->geometry().right(), bar->width());
    main.setPanel(0, QString());
    // Clearing the text returns the panel to its starting width of 500.
    EXPECT_EQ(main.panel(0)->width(), 500);
}

TEST_F(MainWindow, EnablingAtStart)
{
    for (const char* n : {"WindowArrange", "WindowCascade", "WindowClose", "WindowMinimizeAll",
                          "WindowTileHorizontal", "WindowTileVertical", "SaveChild", "ImportText", "Query",
                          "Form26", "Form22", "UploadData", "LoadData"})
        EXPECT_FALSE(act(n)->isEnabled()) << n;
    // Registers of the catalogue are enabled; the rest wait for their windows.
    EXPECT_TRUE(act("Raions")->isEnabled());
    EXPECT_TRUE(act("CadKV")->isEnabled());
    // The address register's action is enabled only if that register is built into the program.
    EXPECT_EQ(act("AdrSystem")->isEnabled(), registers::has(Reg::AdrSys));
    EXPECT_TRUE(act("FileExit")->isEnabled());
    EXPECT_TRUE(act("About")->isEnabled());
}

TEST_F(MainWindow, WindowActionsFollowOpenChildren)
{
    TfChild* child = openPlainChild();
    for (const char* n : {"WindowArrange", "WindowCascade", "WindowClose", "WindowMinimizeAll",
                          "WindowTileHorizontal", "WindowTileVertical"})
        EXPECT_TRUE(act(n)->isEnabled()) << n;
    EXPECT_FALSE(act("SaveChild")->isEnabled()); // not a grid browser
    act("WindowClose")->trigger();
    settle();
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(act("WindowCascade")->isEnabled());
    (void)child;
    // Ctrl+F4 in a child closes it, as the menu entry does.
    TfChild* second = openPlainChild();
    main.activateWindow();
    settle();
    // The key goes to the widget focused inside the child, or to the child itself when nothing
    // there has focus.
    QTest::keyClick(second->focusWidget() ? second->focusWidget() : second, Qt::Key_F4, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
}

TEST_F(MainWindow, TilingPlacesWindowsAboveAndBeside)
{
    main.resize(1000, 800);
    openPlainChild(QStringLiteral("Первое"));
    openPlainChild(QStringLiteral("Второе"));
    const auto windows = main.mdiArea()->subWindowList();
    act("WindowTileHorizontal")->trigger();
    EXPECT_EQ(windows[0]->x(), windows[1]->x());
    // The +1 turns the check into "bottom edge at or above the second window's top", so the first
    // window lies wholly above the second.
    EXPECT_LT(windows[0]->y() + windows[0]->height(), windows[1]->y() + 1);
    act("WindowTileVertical")->trigger();
    EXPECT_EQ(windows[0]->y(), windows[1]->y());
    // Likewise the first window's right edge is at or left of the second's left edge: the two sit
    // side by side.
    EXPECT_LT(windows[0]->x() + windows[0]->width(), windows[1]->x() + 1);
    act("WindowMinimizeAll")->trigger();
    for (QMdiSubWindow* w : windows)
        EXPECT_TRUE(w->isMinimized());
}

TEST_F(MainWindow, UploadAndLoadExcludeEachOther)
{
    int created = 0;
    // The factory counts its calls, so a disabled action that still opened a window would show up
    // in created.
    auto factory = [&](QWidget*) -> QWidget* {
        ++created;
        return openPlainChild(QStringLiteral("Выгрузка"));
    };
    main.setUploadHandler(factory);
    main.setLoadHandler(factory);
    EXPECT_TRUE(act("UploadData")->isEnabled());
    EXPECT_TRUE(act("LoadData")->isEnabled());

    act("UploadData")->trigger();
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(act("UploadData")->isEnabled());
    EXPECT_FALSE(act("LoadData")->isEnabled());
    EXPECT_FALSE(act("SaveChild")->isEnabled());
    // Upload and load exclude each other: while one transfer window is open both actions are
    // disabled and triggering one calls no factory.
    act("LoadData")->trigger(); // disabled: nothing opens
    EXPECT_EQ(created, 1);

    main.mdiArea()->closeActiveSubWindow();
    settle();
    EXPECT_TRUE(act("UploadData")->isEnabled());
    EXPECT_TRUE(act("LoadData")->isEnabled());
    // Closing the transfer window re-enables both actions but not ImportText, which is still
    // disabled.
    EXPECT_FALSE(act("ImportText")->isEnabled());
}

TEST_F(MainWindow, HandlersEnableTheirActions)
{
    std::vector<int> kinds;
    main.setPeriodReportHandler([&](int kind) { kinds.push_back(kind); });
    act("Form26")->trigger();
    act("Form68")->trigger();
    act("Form72")->trigger();
    // Form26, Form68 and Form72 call the period report handler with 1, 4 and 8.
    EXPECT_EQ(kinds, (std::vector<int>{1, 4, 8}));
    int queries = 0;
    main.setQueryHandler([&](QWidget*) -> QWidget* {
        ++queries;
        return nullptr;
    });
    act("Query")->trigger();
    // A handler returning no window is still called on each activation; nothing remembers an
    // earlier query window.
    act("Query")->trigger(); // one more window per activation
    EXPECT_EQ(queries, 2);
}

TEST_F(MainWindow, ChildMenuMergedWhileActive)
{
    TfChild* child = openPlainChild();
    child->childMenu()->setTitle(QStringLiteral("Запрос"));
    // The child's menu is titled and made visible before updateWindowActions, which merges it into
    // the bar right after "Работа".
    child->childMenu()->menuAction()->setVisible(true);
    main.updateWindowActions();
    EXPECT_EQ(actionNames(main.menuBar()),
              (QStringList{"Работа", "Запрос", "Справочники", "Отчеты", "Репликация", "Окно", "Помощь"}));
    child->close();
    main.mdiArea()->closeAllSubWindows();
    settle();
    // After the child closes the merged entry leaves and the bar is back to its six menus.
    EXPECT_EQ(actionNames(main.menuBar()),
              (QStringList{"Работа", "Справочники", "Отчеты", "Репликация", "Окно", "Помощь"}));
}

// --- with a database: register windows and the login

class MainWindowDb : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        // Stored settings are cleared before connecting, so values left by an earlier run cannot
        // change the login or the panels.
        QSettings(QStringLiteral("ORVEN"), QStringLiteral("Data")).clear();
        main.attachDataModule(&dm);
        dm.connectDirect(db.params());
    }
    void TearDown() override
    {
        // Children are closed and their events run before the data module disconnects.
        main.mdiArea()->closeAllSubWindows();
        settle();
        dm.disconnect();
    }

    // Members are built in order and destroyed in reverse, so the database exists before the data
    // module connects and outlives it.
    TestDatabase db;
    TDM dm;
};

TEST_F(MainWindowDb, EachActivationOpensAnotherRegisterWindow)
{
    act("Raions")->trigger();
    act("Raions")->trigger();
    settle();
    const auto windows = main.mdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_NE(windows[0]->widget(), windows[1]->widget());
    // The export action follows the active window: enabled for a grid browser such as the
    // districts list.
    EXPECT_TRUE(act("SaveChild")->isEnabled()); // a grid browser is active
    EXPECT_TRUE(act("WindowClose")->isEnabled());

    // Switching between two grids keeps export enabled; a plain child disables it.
    main.mdiArea()->setActiveSubWindow(windows[0]);
    settle();
    EXPECT_TRUE(act("SaveChild")->isEnabled());
    openPlainChild();
    // A plain child made active disables export again, and a grid brought back re-enables it.
    EXPECT_FALSE(act("SaveChild")->isEnabled());
    main.mdiArea()->setActiveSubWindow(windows[1]);
    settle();
    EXPECT_TRUE(act("SaveChild")->isEnabled());
    main.mdiArea()->closeAllSubWindows();
    settle();
    EXPECT_FALSE(act("SaveChild")->isEnabled());
}

struct CancelUi : LoginUi {
    // Each prompt is refused: login and text input return false and any question is answered No.
    bool login(const QString&, const QString&, LoginInput&) override { return false; }
    bool inputText(const QString&, const QString&, QString&) override { return false; }
    QMessageBox::StandardButton message(QMessageBox::Icon, const QString&, const QString&,
                                        QMessageBox::StandardButtons) override
    {
        return QMessageBox::No;
    }
};

struct AcceptUi : CancelUi {
    bool login(const QString&, const QString&, LoginInput& in) override
    {
        in = {QStringLiteral("SYSDBA"), QStringLiteral("x"), QStringLiteral("DB_VIEWER")};
        return true;
    }
};

TEST_F(MainWindowDb, ChangeUserShowsNewLoginInStatusBar)
{
    // The test database's path is stored before the change of user so the new login connects to
    // it.
    TDM::WriteDbPath(db.path());
    main.setLoginUiFactory([] { return std::make_unique<AcceptUi>(); });
    act("ChangeUser")->trigger();
    EXPECT_TRUE(dm.isConnected());
    EXPECT_TRUE(main.isVisible());
    // Panels 1 to 4 show the database label, the district label, the role and the user name of the
    // new login.
    EXPECT_EQ(main.panel(1)->text(), QStringLiteral("БД 2"));
    EXPECT_EQ(main.panel(2)->text(), QStringLiteral("Район"));
    EXPECT_EQ(main.panel(3)->text(), QStringLiteral("DB_VIEWER"));
    EXPECT_EQ(main.panel(4)->text(), QStringLiteral("SYSDBA"));
}

struct RoleUi : CancelUi {
    // The role is given per case, so one test can log in as each role in turn.
    explicit RoleUi(QString r) : role(std::move(r)) {}
    bool login(const QString&, const QString&, LoginInput& in) override
    {
        in = {QStringLiteral("SYSDBA"), QStringLiteral("x"), role};
        return true;
    }
    QString role;
};

TEST_F(MainWindowDb, UploadAndLoadFollowTheRole)
{
    TDM::WriteDbPath(db.path());
    auto factory = [&](QWidget*) -> QWidget* { return openPlainChild(QStringLiteral("Выгрузка")); };
    main.setUploadHandler(factory);
    main.setLoadHandler(factory);
    const QString ownHint = act("LoadData")->toolTip();
    struct Case {
        const char* role;
        bool allowed;
    };
    // Only the replicator and manager roles may upload and load; the viewer and editor get
    // disabled actions whose tooltip names the roles that may.
    for (const Case c : {Case{"DB_VIEWER", false}, Case{"DB_EDITOR", false}, Case{"DB_REPLICATOR", true},
                         Case{"DB_MANAGER", true}}) {
        SCOPED_TRACE(c.role);
        // The factory captures c by reference; the loop variable is still alive when ChangeUser
        // calls it in the same pass.
        main.setLoginUiFactory([&] { return std::make_unique<RoleUi>(QString::fromLatin1(c.role)); });
        act("ChangeUser")->trigger();
        ASSERT_TRUE(dm.isConnected());
        for (const char* name : {"UploadData", "LoadData"}) {
            EXPECT_EQ(act(name)->isEnabled(), c.allowed) << name;
            EXPECT_EQ(act(name)->toolTip().contains(QStringLiteral("доступны ролям «Администратор» и «Репликация»")),
                      !c.allowed)
                << name;
        }
    }
    // After the last case, a role that may transfer, the load action's tooltip is its own hint
    // again.
    EXPECT_EQ(act("LoadData")->toolTip(), ownHint);
    // A transfer window open: neither action, whatever the role.
    act("UploadData")->trigger();
    settle();
    EXPECT_FALSE(act("LoadData")->isEnabled());
    main.mdiArea()->closeAllSubWindows();
    settle();
    EXPECT_TRUE(act("LoadData")->isEnabled());
    // The program's own start: the handlers are set before the login.
    dm.disconnect();
    fb::ConnectParams viewer = db.params();
    viewer.role = QStringLiteral("DB_VIEWER");
    dm.connectDirect(viewer);
    // A direct connection as viewer, with the handlers already set as in a real start, leaves both
    // actions disabled.
    EXPECT_FALSE(act("UploadData")->isEnabled());
    EXPECT_FALSE(act("LoadData")->isEnabled());
}

// Where data is only read, a disabled action tells why when its key or its
// menu item is chosen, and the registers' hints promise no entering; in a
// role that writes, the keys do their work and the hints are the own ones.
TEST_F(MainWindowDb, DisabledActionsTellTheirReason)
{
    // The reason teller is installed on the whole application, so it sees keys and menu choices
    // for disabled actions anywhere.
    framework::installReasonTeller(*qApp);
    TDM::WriteDbPath(db.path());
    auto factory = [&](QWidget*) -> QWidget* { return openPlainChild(QStringLiteral("Выгрузка")); };
    main.setUploadHandler(factory);
    main.setLoadHandler(factory);
    {
        // One district row is committed in a separate attachment and transaction before any window
        // opens.
        fb::Attachment att;
        att.connect(db.params());
        fb::Transaction tr(att);
        att.executeImmediate(tr, QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('031', 'Хромтау')"));
        tr.commit();
    }
    const struct {
        const char* role;
        const char* hint;
    } roles[] = {{"DB_EDITOR", "Ввод и редактирование районов"}, {"DB_VIEWER", "Просмотр районов"}};
    for (const auto& r : roles) {
        SCOPED_TRACE(r.role);
        main.setLoginUiFactory([&] { return std::make_unique<RoleUi>(QString::fromLatin1(r.role)); });
        act("ChangeUser")->trigger();
        ASSERT_TRUE(dm.isConnected());
        EXPECT_EQ(act("Raions")->toolTip(), QString::fromUtf8(r.hint));
        EXPECT_EQ(act("Raions")->statusTip(), QString::fromUtf8(r.hint));
    }

    // The viewer: Ins and Del in a list say why they do nothing.
    act("Raions")->trigger();
    settle();
    ASSERT_NE(main.mdiArea()->activeSubWindow(), nullptr);
    auto* child = qobject_cast<TfChild*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(child, nullptr);
    QWidget* grid = child->findChild<QWidget*>(QStringLiteral("dxDBGrid1"));
    ASSERT_NE(grid, nullptr);
    QApplication::setActiveWindow(&main);
    grid->setFocus();
    settle();
    const struct {
        Qt::Key key;
        const char* action;
    } keys[] = {{Qt::Key_Insert, "«Создать...» недоступно"}, {Qt::Key_Delete, "«Удалить» недоступно"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.action);
        main.setPanel(0, QString());
        QTest::keyClick(grid, k.key);
        settle();
        // The panel's "fullText" property holds the message as told, while the shown text may be
        // shortened.
        const QString told = main.panel(0)->property("fullText").toString();
        EXPECT_TRUE(told.startsWith(QString::fromUtf8(k.action))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("«Только просмотр»"))) << told.toStdString();
        // The reason goes to the status bar only; no modal box may pop up.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    // A menu walked by keyboard stops on a disabled item and tells its reason.
    QMenu* replication = menu("mnReplication");
    ASSERT_NE(replication, nullptr);
    main.setPanel(0, QString());
    replication->popup(main.mapToGlobal(QPoint(0, 0)));
    settle();
    QTest::keyClick(replication, Qt::Key_Down);
    settle();
    // The first Down lands on the upload item even though it is disabled, since the keyboard stops
    // on disabled items.
    ASSERT_EQ(replication->activeAction(), act("UploadData"));
    // With key 0 only the highlighted item's reason is checked; Return then must run nothing and
    // tell the same reason again.
    for (int key : {0, int(Qt::Key_Return)}) {
        if (key) {
            main.setPanel(0, QString());
            QTest::keyClick(replication, Qt::Key(key));
            settle();
            EXPECT_TRUE(replication->isVisible()); // nothing was run
        }
        const QString told = main.panel(0)->property("fullText").toString();
        EXPECT_TRUE(told.contains(QStringLiteral("недоступно"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("«Администратор» и «Репликация»"))) << told.toStdString();
    }
    // The popup is closed so it does not outlive the test.
    replication->close();
}

TEST_F(MainWindowDb, FailedChangeOfUserClosesTheMainWindow)
{
    TDM::WriteDbPath(db.path());
    act("Raions")->trigger();
    settle();
    main.setLoginUiFactory([] { return std::make_unique<CancelUi>(); });
    // A refused login disconnects the data module and hides the frame, and the role and user
    // panels are cleared.
    act("ChangeUser")->trigger();
    settle();
    EXPECT_FALSE(dm.isConnected());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(main.panel(3)->text(), QString());
    EXPECT_EQ(main.panel(4)->text(), QString());
}

TEST(About, WindowContents)
{
    TfAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе"));
    // The About window has a fixed size of 317 by 214.
    EXPECT_EQ(about.size(), QSize(317, 214));
    auto* link = about.findChild<QLabel*>(QStringLiteral("lbWeb"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->text().contains(QStringLiteral("Web-сайт программы")));
    auto* text = about.findChild<QLabel*>(QStringLiteral("lbText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Система учета кадастровой информации по земельным участкам"));
    // The site link is a local file, not a network address.
    EXPECT_TRUE(TfAbout::siteUrl().isLocalFile());
}

} // namespace

// The login dialog opens in the middle of the screen; the splash's two lines stay above it.
TEST(Splash, LoginDialogLeavesTheProgramsNameVisible)
{
    TfSplash splash;
    splash.show();
    TfLogin login;
    login.show();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QRect dialog(QPoint(), login.frameGeometry().size());
    // The dialog's frame is centered on the available area, where the login dialog opens.
    dialog.moveCenter(avail.center());
    // The program's name lines are taken as a band 70 pixels high starting 30 pixels down the
    // splash, inset 16 pixels on both sides.
    const QRect text(splash.mapToGlobal(QPoint(16, 30)), QSize(splash.width() - 32, 70));
    EXPECT_FALSE(text.intersects(dialog)) << text.bottom() << " / " << dialog.top();
    // The splash itself must fit in the available area.
    EXPECT_TRUE(avail.contains(splash.geometry()));
}

// The help icon is a question mark in a blue circle, not the style's red cross.
TEST_F(MainWindow, HelpIconIsAQuestionMark)
{
    // The action's icon and helpIcon() are both checked, so both must draw the same question mark.
    for (QIcon icon : {act("Help")->icon(), helpIcon()}) {
        const QImage img = icon.pixmap(32, 32).toImage();
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0); // round: the corners are empty
        // A pixel near the left edge must be blue by a margin of more than 60 over red.
        const QColor edge = img.pixelColor(3, 16);
        EXPECT_GT(edge.blue(), edge.red() + 60); // blue, not red
        int white = 0;
        // Light pixels, lightness above 220, are counted in the central 12 by 20 area where the
        // mark is drawn.
        for (int y = 6; y < 26; ++y)
            for (int x = 10; x < 22; ++x)
                white += img.pixelColor(x, y).lightness() > 220 ? 1 : 0;
        EXPECT_GT(white, 10); // the white question mark
    }
}
