// Keyboard of the framework's windows: the opened or activated child has
// the keyboard, its shortcuts act on it alone, a picker starts in its grid on
// the current row, Tab leaves a grid instead of walking its cells, and a
// child that closes itself leaves no empty frame behind.
#include "guifixture.h"
#include "testregister.h"
#include "framework/dbedits.h"

#include <QLayout>
#include <QMenu>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QWhatsThis>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class Keyboard : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        exec({QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('001', 'Первый')"),
              QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('002', 'Второй')"),
              QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('003', 'Третий')")});
    }
    TfTestRaions* openChild()
    {
        auto* w = new TfTestRaions;
        w->showInHost();
        w->OpenByMode(0, 0);
        settle();
        return w;
    }
    int idOf(const char* cadnum)
    {
        return scalar(QStringLiteral("select ID from CAD_RAION where CADNUM = '%1'").arg(QLatin1String(cadnum)));
    }
};

} // namespace

TEST_F(Keyboard, OpenedOrActivatedChildHasTheKeyboardAndItsShortcuts)
{
    TfTestRaions* first = openChild();
    EXPECT_EQ(QApplication::focusWidget(), first->dxDBGrid1);
    TfTestRaions* second = openChild();
    EXPECT_EQ(QApplication::focusWidget(), second->dxDBGrid1);

    QSignalSpy addFirst(first->chaAdd, &QAction::triggered);
    QSignalSpy addSecond(second->chaAdd, &QAction::triggered);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_EQ(addSecond.size(), 1);
    EXPECT_EQ(addFirst.size(), 0);

    // Activation by the window list or Ctrl+Tab moves the keyboard along.
    host.area.activateNextSubWindow();
    settle();
    ASSERT_EQ(host.area.activeSubWindow()->widget(), first);
    EXPECT_EQ(QApplication::focusWidget(), first->dxDBGrid1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_EQ(addFirst.size(), 1);
    EXPECT_EQ(addSecond.size(), 1);

    // Tab never walks into the other window.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(first->isAncestorOf(QApplication::focusWidget())) << i;
    }
}

TEST_F(Keyboard, TabLeavesTheGridAndArrowsMoveInIt)
{
    TfTestRaions* w = openChild();
    w->DATASET->first();
    const int before = w->currentId();
    QTest::keyClick(w->dxDBGrid1, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w->currentId(), before); // no record change from Tab
    EXPECT_EQ(QApplication::focusWidget(), w->dxDBGrid1); // nothing else takes Tab in a plain list
    QTest::keyClick(w->dxDBGrid1, Qt::Key_Down);
    EXPECT_EQ(w->currentId(), idOf("002"));

    // In a picker the buttons take Tab in turn, and back again.
    w = new TfTestRaions;
    w->SetSelectMode(true);
    w->OpenByMode(0, 0);
    w->DATASET->locate(QStringLiteral("ID"), idOf("002"));
    w->setSelectEnabled(true);
    QWidget* focusAfterTab = nullptr;
    QWidget* focusAfterBacktab = nullptr;
    int idAfterTab = 0;
    QTimer::singleShot(0, w, [&] {
        (void)QTest::qWaitForWindowActive(w, 2000);
        // The window's own focus widget: the offscreen platform does not
        // always make a modal window the active one.
        QTest::keyClick(w->dxDBGrid1, Qt::Key_Tab);
        focusAfterTab = w->focusWidget();
        idAfterTab = w->currentId();
        QTest::keyClick(focusAfterTab, Qt::Key_Backtab, Qt::ShiftModifier);
        focusAfterBacktab = w->focusWidget();
        w->closeModal(false);
    });
    w->execModal();
    ASSERT_NE(focusAfterTab, nullptr);
    EXPECT_EQ(focusAfterTab->objectName(), QStringLiteral("bt_chaSelect")) << focusAfterTab->metaObject()->className();
    EXPECT_EQ(idAfterTab, idOf("002"));
    EXPECT_EQ(focusAfterBacktab, w->dxDBGrid1);
    delete w;
}

TEST_F(Keyboard, PickerStartsInItsGridOnTheCurrentRow)
{
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool chosen;
        const char* result; // CADNUM of the row current at the end
    };
    const Case cases[] = {
        {"Enter chooses the current row", {Qt::Key_Return}, true, "002"},
        {"Down then Enter chooses the next row", {Qt::Key_Down, Qt::Key_Return}, true, "003"},
        {"Up then Enter chooses the row above", {Qt::Key_Up, Qt::Key_Enter}, true, "001"},
        {"Esc cancels", {Qt::Key_Down, Qt::Key_Escape}, false, "003"},
    };
    for (const Case& c : cases) {
        auto* w = new TfTestRaions;
        w->SetSelectMode(true);
        w->setSelectEnabled(true);
        w->LocateId = idOf("002");
        w->OpenByMode(2, 0);
        QWidget* focusOnOpen = nullptr;
        int rowOnOpen = -1;
        QTimer::singleShot(3000, w, [w] { w->closeModal(false); }); // never hang the suite
        QTimer::singleShot(0, w, [&] {
            (void)QTest::qWaitForWindowActive(w, 2000);
            focusOnOpen = w->focusWidget();
            rowOnOpen = w->dxDBGrid1->currentIndex().row();
            for (int key : c.keys)
                QTest::keyClick(w->focusWidget(), Qt::Key(key));
        });
        const bool ok = w->execModal();
        EXPECT_EQ(focusOnOpen, w->dxDBGrid1) << c.name;
        EXPECT_EQ(rowOnOpen, 1) << c.name;
        EXPECT_EQ(ok, c.chosen) << c.name;
        EXPECT_EQ(w->currentId(), idOf(c.result)) << c.name;
        delete w;
    }
}

TEST_F(Keyboard, ChildOpensCentredAndClosingItselfRemovesItsFrame)
{
    TfTestRaions* w = openChild();
    QMdiSubWindow* sub = host.area.activeSubWindow();
    ASSERT_NE(sub, nullptr);
    const QRect area = host.area.viewport()->rect();
    EXPECT_NEAR(sub->geometry().center().x(), area.center().x(), 2);
    EXPECT_NEAR(sub->geometry().center().y(), area.center().y(), 2);

    QPointer<QMdiSubWindow> frame(sub);
    w->close(); // as the upload and load windows do on "Отмена"
    settle();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(host.area.subWindowList().isEmpty());
}

TEST_F(Keyboard, PlainChildStartsInItsFirstFieldWhereEnterRunsAndF3PressesTheFieldButton)
{
    // As the upload and load windows are built: fields, "Выбрать" as the run button.
    auto* w = new TfChild;
    auto* first = new QLineEdit(w->clientArea());
    auto* second = new QLineEdit(w->clientArea());
    first->setObjectName(QStringLiteral("first"));
    second->setObjectName(QStringLiteral("second"));
    w->clientArea()->layout()->addWidget(first);
    w->clientArea()->layout()->addWidget(second);
    QAction* chooser = second->addAction(QIcon(), QLineEdit::TrailingPosition);
    w->setSelectEnabled(true);
    w->showInHost();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), first);

    QSignalSpy run(w->chaSelect, &QAction::triggered);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(run.size(), 1);

    QSignalSpy chosen(chooser, &QAction::triggered);
    QTest::keyClick(first, Qt::Key_F3); // no button here: nothing happens
    EXPECT_EQ(chosen.size(), 0);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_F3);
    EXPECT_EQ(chosen.size(), 1) << second->actions().size();
}

// In a list: typing searches the column the list is sorted by, whatever
// column the cursor is in; Home and End go to the first and the last
// record; Shift+F10 opens the context menu.
TEST_F(Keyboard, TypingSearchesTheSortedColumnHomeEndAndShiftF10)
{
    TfTestRaions* w = openChild();
    QTableView* grid = w->dxDBGrid1;
    w->sortByHeader(1); // by name: Второй, Первый, Третий
    grid->setCurrentIndex(w->model->index(0, 0));
    const struct {
        const char* what;
        std::function<void()> keys;
        const char* cadnum;
    } cases[] = {
        {"typing «Т» in the number column", [&] { typeText(grid, QStringLiteral("Т")); }, "003"},
        {"Home", [&] { QTest::keyClick(grid, Qt::Key_Home); }, "002"},
        {"End", [&] { QTest::keyClick(grid, Qt::Key_End); }, "003"},
        {"typing «П»", [&] { QTest::qWait(QApplication::keyboardInputInterval() + 50); typeText(grid, QStringLiteral("П")); }, "001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.keys();
        settle();
        EXPECT_EQ(w->DATASET->fieldInt(QStringLiteral("ID")), idOf(c.cadnum));
    }
    QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(w->contextMenu()->isVisible());
    w->contextMenu()->close();
}

// New windows never open exactly on top of one another: each is moved down
// and right from the one already there, so the earlier ones show.
TEST_F(Keyboard, NewWindowsAreCascaded)
{
    QList<QPoint> positions;
    for (int i = 0; i < 4; ++i) {
        TfTestRaions* w = openChild();
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_FALSE(positions.contains(sub->pos())) << i;
        positions << sub->pos();
    }
    EXPECT_GT(positions[1].x(), positions[0].x());
    EXPECT_GT(positions[1].y(), positions[0].y());
}

TEST_F(Keyboard, FrameHelpButtonOpensTheWindowsTopic)
{
    TfTestRaions* w = openChild();
    w->setHelpTopic(QStringLiteral("Raion.htm"));
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowContextHelpButtonHint);
    // The frame's "?" button enters the "What's this" mode; the window's topic opens instead.
    host.topics.clear();
    QWhatsThis::enterWhatsThisMode();
    settle();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(host.topics, QStringList{QStringLiteral("Raion.htm")});
}

// Sizes, column widths and the export folder outlive the window (and the run: they are in the settings).
TEST_F(Keyboard, WindowSizeColumnsAndExportFolderAreKeptForTheNextOpening)
{
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    framework::setRememberLayout(true);
    struct Off { ~Off() { framework::setRememberLayout(false); } } off;

    auto open = [this] {
        auto* w = new TfTestRaions;
        w->setObjectName(QStringLiteral("fTestRaions")); // what the settings are kept under
        w->showInHost();
        w->OpenByMode(0, 0);
        settle();
        return w;
    };
    TfTestRaions* first = open();
    auto* sub = qobject_cast<QMdiSubWindow*>(first->parentWidget());
    ASSERT_NE(sub, nullptr);
    const QSize built = sub->size();
    const QSize chosen = built + QSize(57, 33);
    sub->resize(chosen);
    first->dxDBGrid1->setColumnWidth(0, 123);
    QTemporaryDir folder;
    answerMessage(QMessageBox::Ok, nullptr, nullptr, first); // "Список сохранен в файл"
    first->exportTo(QDir(folder.path()).filePath(QStringLiteral("list.xlsx")), 0);
    sub->close();
    settle();

    TfTestRaions* again = open();
    auto* sub2 = qobject_cast<QMdiSubWindow*>(again->parentWidget());
    ASSERT_NE(sub2, nullptr);
    EXPECT_EQ(sub2->size(), chosen);
    EXPECT_EQ(again->dxDBGrid1->columnWidth(0), 123);
    EXPECT_EQ(framework::lastFolder(QStringLiteral("Export")), QFileInfo(folder.path()).absoluteFilePath());
    sub2->close();
    settle();

    // Off (as in a program that does not ask for it), a window opens as built.
    framework::setRememberLayout(false);
    TfTestRaions* plain = open();
    EXPECT_EQ(qobject_cast<QMdiSubWindow*>(plain->parentWidget())->size(), built);
    EXPECT_TRUE(framework::lastFolder(QStringLiteral("Export")).isEmpty());
}

// A lookup field entered by Tab or Shift+Tab shows the beginning of a long
// text (the whole of it selected, as Tab does in any field), not its end.
TEST_F(Keyboard, LookupFieldEnteredByTabShowsTheBeginningOfALongText)
{
    auto* w = new TfChild;
    auto* before = new QLineEdit(w->clientArea());
    auto* lookup = new ButtonEdit(w->clientArea());
    auto* after = new QLineEdit(w->clientArea());
    lookup->setFixedWidth(120);
    for (QWidget* f : {static_cast<QWidget*>(before), static_cast<QWidget*>(lookup), static_cast<QWidget*>(after)})
        w->clientArea()->layout()->addWidget(f);
    const QString text =
        QStringLiteral("Актюбинская обл., Алгинский р-н, г.Алга, ул.Есет-Батыра Кокиулы, д.88, кв.317");
    lookup->setText(text);
    w->showInHost();
    settle();
    QLineEdit* edit = lookup->lineEdit();
    ASSERT_GT(edit->fontMetrics().horizontalAdvance(text), edit->width()); // does not fit: it must scroll
    const int textLeft = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    const struct {
        const char* how;
        QLineEdit* from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } entries[] = {{"Tab", before, Qt::Key_Tab, Qt::NoModifier},
                   {"Shift+Tab", after, Qt::Key_Backtab, Qt::ShiftModifier}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.how);
        e.from->setFocus();
        settle();
        QTest::keyClick(e.from, e.key, e.mods);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), text);
        EXPECT_EQ(edit->cursorPosition(), 0);
        // The first letter is where it is with the text unscrolled.
        EXPECT_EQ(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), textLeft);
        EXPECT_EQ(edit->toolTip(), text);
    }
}
