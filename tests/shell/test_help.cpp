/*
 * Checks the help pages on disk and the help windows at run time. On disk, each topic a window
 * asks for must exist and be UTF-8 with a title, no two file names may differ only in case, and
 * the pages must match the registers and menus the program builds. At run time, the Help action
 * and F1 must open the right topic and anchor, a frame must reuse its help window, the window must
 * stay on screen, and closing the frame must close help. The fixture points help at the page
 * folder before each test and clears it afterwards.
 */
#include "framework/catalogue.h"
#include "framework/child.h"
#include "address/registers.h"
#include "land/registers.h"
#include "subjects/registers.h"
#include "shell/help.h"
#include "shell/mainwindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace {

class Help : public ::testing::Test {
protected:
    // The folder is a string literal supplied at build time, so every test in the fixture reads
    // the same set of pages.
    void SetUp() override { help::setFolder(QStringLiteral(GEOLIRA_SOURCE_HELP)); }
    void TearDown() override
    {
        help::closeAll();
        QCoreApplication::processEvents();
        // Help windows are closed and pending events processed before the folder is cleared, so no
        // window or folder from one test counts in the next; WithoutPagesEachRequestSaysSo points
        // the folder elsewhere.
        help::setFolder(QString());
    }
};

TEST_F(Help, EveryWindowTopicHasAPage)
{
    // Each name is a topic some window or dialog asks for; a page is matched by its exact file
    // name, letter case included.
    const char* topics[] = {"Main_window.htm", "Common.htm", "Vvod_Zu.htm", "Search.htm", "Raions.htm",
                            "Cad_Kv.htm", "Zu.htm", "Zu_parts.htm", "zu_parts_dlg.htm", "Ug.htm", "ug_dlg.htm",
                            "Obrem.htm", "obrem_dlg.htm", "cn.htm", "Po.htm", "po_dlg.htm", "Sub.htm", "sub_dlg.htm",
                            "Ust_doc.htm", "ust_doc_dlg.htm", "Ud_doc.htm", "ud_doc_dlg.htm", "Adr_sys.htm",
                            "Download.htm", "Upload.htm", "Reports.htm", "About.htm"};
    for (const char* t : topics) {
        QFile f(QDir(help::folder()).filePath(QLatin1String(t)));
        // ASSERT stops the test at the first page that cannot be opened, so the checks below never
        // read an empty page.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << t;
        const QString page = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(page.contains(QStringLiteral("<title>"))) << t;
        // The attribute is matched with its quotes exactly as written, so a page declaring its
        // charset another way fails too.
        EXPECT_TRUE(page.contains(QStringLiteral("charset=\"utf-8\""))) << t;
    }
    QFile main(QDir(help::folder()).filePath(QStringLiteral("Main_window.htm")));
    ASSERT_TRUE(main.open(QIODevice::ReadOnly));
    // The Help action jumps to this anchor (HelpActionShowsMainTopicAndClosingTheFrameClosesHelp
    // expects fragment "pic2"), so the main page must define it.
    EXPECT_TRUE(main.readAll().contains("name=\"pic2\""));
    // No two pages differ only in letter case: on a disk that ignores case
    // one would replace the other.
    QMap<QString, QString> byLowerCase;
    // The map goes from lower-case name to real name; value() gives an empty string for a new key,
    // so a non-empty one means a second spelling of the same name, e.g. "Zu.htm" after "zu.htm".
    for (const QString& name : QDir(help::folder()).entryList(QDir::Files)) {
        const QString other = byLowerCase.value(name.toLower());
        EXPECT_TRUE(other.isEmpty()) << name.toStdString() << " and " << other.toStdString();
        byLowerCase.insert(name.toLower(), name);
    }
}

TEST_F(Help, PagesPromiseOnlyWhatIsBuilt)
{
    // Land, subject and address registers are all registered before the pages are compared, so
    // registers::has reflects every register this program can build.
    registerLandRegisters();
    auto page = [](const char* topic) {
        QFile f(QDir(help::folder()).filePath(QLatin1String(topic)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << topic;
        return QString::fromUtf8(f.readAll());
    };
    registerSubjectRegisters();
    registerAddressRegisters();
    // A register's page says it is being prepared exactly while the register is not in the program.
    const std::pair<const char*, RegisterId> registerPages[] = {
        {"Zu.htm", Reg::ZU}, {"Zu_parts.htm", Reg::ZuParts}, {"Ug.htm", Reg::Ug}, {"Obrem.htm", Reg::Obrem},
        {"cn.htm", Reg::CN}, {"Po.htm", Reg::PO}, {"Sub.htm", Reg::Subject}, {"Ust_doc.htm", Reg::PrUstDoc},
        {"Ud_doc.htm", Reg::PrUdDoc}, {"Adr_sys.htm", Reg::AdrSys}};
    for (const auto& [topic, number] : registerPages) {
        // The word "готовится" must appear exactly when the register is absent: a missing register
        // with no such note fails, and so does a built one that still carries it.
        EXPECT_EQ(page(topic).contains(QStringLiteral("готовится")), !registers::has(number)) << topic;
    }
    // The export dialog writes *.xlsx; no page speaks of *.xls files.
    const QRegularExpression xls(QStringLiteral("\\.xls(?!x)"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : QDir(help::folder()).entryList({QStringLiteral("*.htm")}))
        EXPECT_FALSE(xls.match(page(name.toLatin1().constData())).hasMatch()) << name.toStdString();
    EXPECT_TRUE(page("Common.htm").contains(QStringLiteral("*.xlsx")));
    // The lists have no menu of their own between "Работа" and "Справочники".
    EXPECT_FALSE(page("Main_window.htm").contains(QStringLiteral("собственное меню")));
}

// The main window's page names every item of every menu (the reports by their numbers) and its Alt letter,
// and neither it nor the About page speaks of parts being prepared.
TEST_F(Help, MainWindowPageNamesEveryMenuItem)
{
    // Registration comes before the frame is built, so the menus checked below are the full ones.
    registerLandRegisters();
    TfMain main;
    auto page = [](const char* topic) {
        QFile f(QDir(help::folder()).filePath(QLatin1String(topic)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << topic;
        return QString::fromUtf8(f.readAll());
    };
    const QString text = page("Main_window.htm");
    for (QAction* top : main.menuBar()->actions()) {
        QMenu* menu = top->menu();
        ASSERT_NE(menu, nullptr);
        // Ampersands are removed to compare the visible title; the Alt letter is read from the raw
        // title below.
        const QString title = menu->title().remove(QLatin1Char('&'));
        EXPECT_TRUE(text.contains(title)) << title.toStdString();
        const int amp = menu->title().indexOf(QLatin1Char('&'));
        // The letter after the first '&' is upper-cased, e.g. "&Работа" gives "Alt+Р"; with no
        // '&', indexOf gives -1 and mid(0, 1) takes the first letter.
        const QString alt = QStringLiteral("Alt+") + menu->title().mid(amp + 1, 1).toUpper();
        // The page must pair the letter and the title in one phrase, e.g. "Alt+Р — «Работа»".
        EXPECT_TRUE(text.contains(alt + QStringLiteral(" — «") + title)) << alt.toStdString();
        for (QAction* a : menu->actions()) {
            // Separators and actions without an object name are not menu items the page has to
            // name.
            if (a->isSeparator() || a->objectName().isEmpty())
                continue;
            const QString caption = a->text().remove(QLatin1Char('&'));
            const bool report = menu->objectName() == QLatin1String("mnReports");
            // Report items are looked up without their first word, e.g. "Форма 26" gives "26", so
            // the page may name reports by number alone.
            const QString named = report ? caption.section(QLatin1Char(' '), 1) : caption;
            EXPECT_TRUE(text.contains(named)) << named.toStdString();
        }
    }
    // Both pages are checked against all three phrases, six checks in all.
    for (const char* topic : {"Main_window.htm", "About.htm"})
        for (const char* stale : {"пока недоступны", "готовятся", "готовится"})
            EXPECT_FALSE(page(topic).contains(QString::fromUtf8(stale))) << topic << ": " << stale;
}

TEST_F(Help, TopicAddressKeepsTheAnchor)
{
    // The fragment after '#' must survive as the URL's fragment and not become part of the file
    // name.
    const QUrl url = help::topicUrl(QStringLiteral("Main_window.htm#pic2"));
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), QStringLiteral("Main_window.htm"));
    EXPECT_EQ(url.fragment(), QStringLiteral("pic2"));
}

TEST_F(Help, HelpActionShowsMainTopicAndClosingTheFrameClosesHelp)
{
    TfMain main;
    main.show();
    // The Help action opens the main topic at its "pic2" anchor and makes the window visible.
    main.action(QStringLiteral("Help"))->trigger();
    auto windows = help::windows();
    ASSERT_EQ(windows.size(), 1);
    const QUrl source = windows[0]->browser()->source();
    EXPECT_EQ(QFileInfo(source.toLocalFile()).fileName(), QStringLiteral("Main_window.htm"));
    EXPECT_EQ(source.fragment(), QStringLiteral("pic2"));
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_TRUE(windows[0]->browser()->toPlainText().contains(QStringLiteral("Главное окно")));

    // Pending events are processed after closing the frame, so the help window is gone before the
    // list is checked.
    main.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(help::windows().isEmpty());
}

TEST_F(Help, F1InAChildShowsItsTopicElsewhereTheMainOne)
{
    TfMain main;
    main.show();
    QApplication::setActiveWindow(&main);
    auto* child = new TfChild;
    // The child carries its own topic; F1 while it has focus must open that topic and not the main
    // one.
    child->setHelpTopic(QStringLiteral("Raions.htm"));
    child->showInHost();
    child->setFocus();
    QTest::keyClick(child, Qt::Key_F1);
    ASSERT_EQ(help::windows().size(), 1);
    EXPECT_EQ(QFileInfo(help::windows()[0]->browser()->source().toLocalFile()).fileName(),
              QStringLiteral("Raions.htm"));

    // With no child left, F1 on the frame opens the main topic, and the window count staying at
    // one shows the frame's window was reused.
    main.mdiArea()->closeAllSubWindows();
    QCoreApplication::processEvents();
    QTest::keyClick(&main, Qt::Key_F1);
    ASSERT_EQ(help::windows().size(), 1); // the frame's help window is reused
    EXPECT_EQ(QFileInfo(help::windows()[0]->browser()->source().toLocalFile()).fileName(),
              QStringLiteral("Main_window.htm"));
}

TEST_F(Help, HelpFromADialogLowOnTheScreenStaysOnIt)
{
    QDialog dialog;
    dialog.resize(400, 300);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // Near the bottom right corner, as a dialog over a lower window can be.
    dialog.move(avail.right() - 420, avail.bottom() - 320);
    dialog.show();
    help::ShowHelpTopic(&dialog, QStringLiteral("Vvod_Zu.htm"));
    ASSERT_EQ(help::windows().size(), 1);
    const QRect g = help::windows()[0]->geometry();
    EXPECT_TRUE(avail.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
    // The window may not be shrunk below 400 pixels to fit, e.g. when the space beside the dialog
    // is narrow.
    EXPECT_GE(g.width(), 400); // a readable window, not squeezed
}

TEST_F(Help, WithoutPagesEachRequestSaysSo)
{
    QTemporaryDir empty;
    // An empty temporary folder has none of the pages, so help reports itself unavailable.
    help::setFolder(empty.path());
    EXPECT_FALSE(help::available());
    QStringList shown;
    for (int i = 0; i < 2; ++i) {
        // The zero-delay timer is queued before each request; it fires inside the message box's
        // own event loop, records the box's text and accepts it, so the call returns.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->accept();
            }
        });
        help::ShowHelpTopic(nullptr, QStringLiteral("Raions.htm"));
    }
    // Two requests give two identical messages: the notice is shown each time, not once per run.
    EXPECT_EQ(shown, (QStringList{"Справка не поддерживается", "Справка не поддерживается"}));
    EXPECT_TRUE(help::windows().isEmpty());
}

} // namespace
