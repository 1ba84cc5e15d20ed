/*
 * GUI tests for the district register TfCadRaion, opened as sub-windows of host.area through
 * openRegister and as a modal picker through SelectFromRegister. Most tests seed three districts
 * with seedRaions and then drive the edit dialog from onNextModal callbacks. Message boxes are
 * answered with answerMessage, set up before the step that raises them. Checks cover the dataset's
 * cursor and state, the window labels, the rows in cad_raion and the help topics recorded in
 * host.topics. RaionsInMain repeats checks on the Main database, where adding, deleting and saving
 * are disabled.
 */
#include "landfixture.h"

#include <QLineEdit>

namespace {

class Raions : public LandFixture {};
class RaionsInMain : public LandFixture {
protected:
    RaionsInMain() : LandFixture(TestDatabase::Main) {}
};

// Text of the TEXTNAME field in the window's current record.
QString name(TfChildGrid* w)
{
    return w->DATASET->fieldText(QStringLiteral("TEXTNAME"));
}

} // namespace

TEST_F(Raions, TwoWindowsAreIndependent)
{
    seedRaions();
    auto* a = openRegister<TfCadRaion>(Reg::CadRaion);
    auto* b = openRegister<TfCadRaion>(Reg::CadRaion);
    ASSERT_TRUE(a && b);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Районы. Справочник"));
    EXPECT_EQ(a->lbCount->text(), QStringLiteral("Показано записей: 3"));
    // Each window has its own dataset: moving a to its last row leaves b on row 0.
    a->DATASET->last();
    EXPECT_EQ(b->DATASET->recNo(), 0);
    // Processing events after closing the first sub-window lets the close take effect before the
    // windows are counted.
    host.area.subWindowList().first()->close();
    QApplication::processEvents();
    EXPECT_EQ(host.area.subWindowList().size(), 1);
    // b keeps working after a is gone: from row 0 it moves to the second seeded name.
    b->DATASET->next();
    EXPECT_EQ(name(b), QStringLiteral("Байганинский"));
}

TEST_F(Raions, AddTypedInDialogWithEnterSavesAndMovesToNewRow)
{
    seedRaions();
    auto* w = openRegister<TfCadRaion>(Reg::CadRaion);
    onNextModal([](QWidget* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Новая запись"));
        auto* num = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBMaskEdit1"));
        auto* txt = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBEdit1"));
        ASSERT_TRUE(num && txt);
        // Focus starts on the number field.
        EXPECT_EQ(dlg->focusWidget(), num);
        QTest::keyClicks(num, QStringLiteral("004"));
        QTest::keyClick(num, Qt::Key_Return); // moves on
        EXPECT_EQ(dlg->focusWidget(), txt);
        typeText(txt, QStringLiteral("Темирский р-н"));
        QTest::keyClick(txt, Qt::Key_Return); // accepts
    });
    w->chaAdd->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_raion where cadnum = '004' and textname = 'Темирский р-н'")), 1);
    EXPECT_EQ(w->DATASET->rowCount(), 4);
    // With three seeded rows, the new fourth row has index 3, so the cursor follows the added
    // record. Its ID must match the stored row with cadnum 004.
    EXPECT_EQ(w->DATASET->recNo(), 3);
    EXPECT_EQ(name(w), QStringLiteral("Темирский р-н"));
    EXPECT_EQ(w->DATASET->fieldInt(QStringLiteral("ID")), raionId(QStringLiteral("004")));
}

TEST_F(Raions, CancelledAddStillMovesToLastRowAndWritesNothing)
{
    seedRaions();
    auto* w = openRegister<TfCadRaion>(Reg::CadRaion);
    ASSERT_EQ(w->DATASET->recNo(), 0);
    onNextModal([](QWidget* dlg) {
        auto* txt = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBEdit1"));
        typeText(txt, QStringLiteral("Брошенный"));
        // The Escape below raises the save prompt; answering No discards the typed name.
        answerMessage(QMessageBox::No, nullptr, nullptr, dlg); // "Сохранить изменения?"
        QTest::keyClick(txt, Qt::Key_Escape);
    });
    w->chaAdd->trigger();
    // After the cancel, the dataset is back in Browse and the cursor sits on the last seeded row,
    // index 2, even though nothing was added.
    EXPECT_EQ(w->DATASET->state(), data::Dataset::State::Browse);
    EXPECT_EQ(w->DATASET->recNo(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_raion")), 3);
}

TEST_F(Raions, CloseBoxActsAsCancel)
{
    seedRaions();
    auto* w = openRegister<TfCadRaion>(Reg::CadRaion);
    onNextModal([](QWidget* dlg) {
        typeText(dlg->findChild<QLineEdit*>(QStringLiteral("dxDBEdit1")), QStringLiteral("Закрыт"));
        // The window's close box goes through the same save prompt as Escape, and No leaves the
        // row as it was.
        answerMessage(QMessageBox::No, nullptr, nullptr, dlg); // "Сохранить изменения?"
        dlg->close();
    });
    w->chaEdit->trigger();
    EXPECT_EQ(w->DATASET->state(), data::Dataset::State::Browse);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_raion where textname like 'Закрыт%'")), 0);
    // The cursor stays on the first seeded row.
    EXPECT_EQ(name(w), QStringLiteral("Алгинский"));
}

TEST_F(Raions, EditKeepsEditedRowCurrentAfterReopen)
{
    seedRaions();
    auto* w = openRegister<TfCadRaion>(Reg::CadRaion);
    // Moves to the second row and keeps its ID, to check that the cursor is still on it after
    // saving.
    w->DATASET->moveTo(1);
    const int id = w->DATASET->fieldInt(QStringLiteral("ID"));
    onNextModal([](QWidget* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Редактирование"));
        auto* txt = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBEdit1"));
        EXPECT_EQ(txt->text(), QStringLiteral("Байганинский"));
        // Selecting all first makes the typed text replace the old name instead of adding to it.
        txt->selectAll();
        typeText(txt, QStringLiteral("Байганинский-2"));
        dlg->findChild<QAction*>(QStringLiteral("daOk"))->trigger();
    });
    w->chaEdit->trigger();
    EXPECT_EQ(w->DATASET->fieldInt(QStringLiteral("ID")), id);
    EXPECT_EQ(name(w), QStringLiteral("Байганинский-2"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_raion where textname = 'Байганинский-2'")), 1);
}

TEST_F(Raions, IncompleteNumberIsRefusedAndNothingPosted)
{
    seedRaions();
    auto* w = openRegister<TfCadRaion>(Reg::CadRaion);
    QString message;
    onNextModal([&](QWidget* dlg) {
        auto* num = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBMaskEdit1"));
        num->setFocus();
        // Two digits leave the number incomplete; the accepted numbers in the other tests have
        // three, as in 004.
        QTest::keyClicks(num, QStringLiteral("12"));
        typeText(dlg->findChild<QLineEdit*>(QStringLiteral("dxDBEdit1")), QStringLiteral("Неполный"));
        // The error box raised by OK is modal inside the dialog, so its callback is registered
        // first, with the dialog as parent. After Ok is clicked, the rest is queued with
        // singleShot so it runs once the box has closed: the save prompt is answered No, and
        // Escape closes the dialog.
        onNextModal([dlg](QWidget* box) {
            static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
            QTimer::singleShot(0, dlg, [dlg] {
                answerMessage(QMessageBox::No, nullptr, nullptr, dlg); // "Сохранить изменения?" — Нет
                QTest::keyClick(dlg->focusWidget(), Qt::Key_Escape);
            });
        }, dlg);
        dlg->findChild<QAction*>(QStringLiteral("daOk"))->trigger();
    });
    w->chaAdd->trigger();
    // Still only the three seeded rows.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_raion")), 3);
}

TEST_F(Raions, EmptyRequiredNameIsRefusedWithItsLabel)
{
    // No rows are seeded here, so the final count must stay 0.
    auto* w = openRegister<TfCadRaion>(Reg::CadRaion);
    QString message;
    onNextModal([&](QWidget* dlg) {
        auto* num = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBMaskEdit1"));
        num->setFocus();
        QTest::keyClicks(num, QStringLiteral("007"));
        // Captures the refusal text, which must name the required field by its label.
        answerMessage(QMessageBox::Ok, &message, nullptr, dlg);
        dlg->findChild<QAction*>(QStringLiteral("daOk"))->trigger();
        EXPECT_TRUE(dlg->isVisible()); // the dialog stays open
        answerMessage(QMessageBox::No, nullptr, nullptr, dlg); // "Сохранить изменения?" — Нет
        // Falls back to the dialog itself when no child has focus, since the key click needs a
        // target.
        QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_Escape);
    });
    w->chaAdd->trigger();
    EXPECT_TRUE(message.contains(QStringLiteral("Наименование"))) << message.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_raion")), 0);
}

TEST_F(Raions, DeleteAsksAndCommits)
{
    seedRaions();
    auto* w = openRegister<TfCadRaion>(Reg::CadRaion);
    QString text, caption;
    // With no parent given, the answer applies to the next message box, here the delete
    // confirmation; No keeps all three rows.
    answerMessage(QMessageBox::No, &text, &caption);
    w->chaDelete->trigger();
    EXPECT_EQ(text, QStringLiteral("Удалить текущую запись?"));
    EXPECT_EQ(caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(w->DATASET->rowCount(), 3);
    // Yes deletes the current row, the first seeded one with cadnum 001, and the count label
    // follows.
    answerMessage(QMessageBox::Yes);
    w->chaDelete->trigger();
    EXPECT_EQ(w->DATASET->rowCount(), 2);
    EXPECT_EQ(w->lbCount->text(), QStringLiteral("Показано записей: 2"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_raion where cadnum = '001'")), 0);
}

TEST_F(RaionsInMain, MainDatabaseCannotAddDeleteOrSave)
{
    seedRaions();
    auto* w = openRegister<TfCadRaion>(Reg::CadRaion);
    // On the Main database adding and deleting are disabled, but editing still opens the dialog.
    EXPECT_FALSE(w->chaAdd->isEnabled());
    EXPECT_FALSE(w->chaDelete->isEnabled());
    EXPECT_TRUE(w->chaEdit->isEnabled());
    bool okEnabled = true;
    onNextModal([&](QWidget* dlg) {
        okEnabled = dlg->findChild<QAction*>(QStringLiteral("daOk"))->isEnabled();
        // With OK disabled, Return does not accept, so the dialog stays open. The cancel is queued
        // on the dialog so it runs after this callback returns.
        QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_Return); // accepts nothing
        QTimer::singleShot(0, dlg, [dlg] { dlg->findChild<QAction*>(QStringLiteral("daCancel"))->trigger(); });
    });
    w->chaEdit->trigger();
    EXPECT_FALSE(okEnabled);
}

TEST_F(Raions, PickerReturnsChosenIdZeroOnEmptyAndMinusOneOnCancel)
{
    // Empty list: "Выбрать" gives 0, cancel -1.
    onNextModal([](QWidget* p) {
        EXPECT_TRUE(p->findChild<QAction*>(QStringLiteral("chaSelect"))->isEnabled());
        p->findChild<QAction*>(QStringLiteral("chaSelect"))->trigger();
    });
    EXPECT_EQ(registers::SelectFromRegister(Reg::CadRaion, 0), 0);
    onNextModal([](QWidget* p) { QTest::keyClick(p, Qt::Key_Escape); });
    EXPECT_EQ(registers::SelectFromRegister(Reg::CadRaion, 0), -1);

    seedRaions();
    const int second = raionId(QStringLiteral("002"));
    int shownRows = 0, currentOnOpen = 0;
    onNextModal([&](QWidget* p) {
        auto* grid = static_cast<TfCadRaion*>(p);
        shownRows = grid->DATASET->rowCount();
        // currentId records which row the picker opened on; it must be the id passed as the second
        // argument.
        currentOnOpen = grid->currentId();
        grid->DATASET->last();
        // Return in the grid selects the current row, which is now the last, so the result is the
        // id of district 003.
        QTest::keyClick(grid->dxDBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(registers::SelectFromRegister(Reg::CadRaion, second), raionId(QStringLiteral("003")));
    EXPECT_EQ(shownRows, 3); // no id condition: the whole list, positioned
    EXPECT_EQ(currentOnOpen, second);
    onNextModal([&](QWidget* p) {
        currentOnOpen = static_cast<TfCadRaion*>(p)->currentId();
        p->close(); // the close box cancels
    });
    EXPECT_EQ(registers::SelectFromRegister(Reg::CadRaion, 0), -1);
    // With 0 passed, the picker opens on the first row.
    EXPECT_EQ(currentOnOpen, raionId(QStringLiteral("001"))); // default opening
}

TEST_F(Raions, HelpTopicsOnF1)
{
    auto* w = openRegister<TfCadRaion>(Reg::CadRaion);
    // The window's help and the dialog's help must both record Raions.htm.
    w->chaHelp->trigger();
    onNextModal([](QWidget* dlg) {
        dlg->findChild<QAction*>(QStringLiteral("daHelp"))->trigger();
        dlg->findChild<QAction*>(QStringLiteral("daCancel"))->trigger();
    });
    w->chaAdd->trigger();
    EXPECT_EQ(host.topics, (QStringList{QStringLiteral("Raions.htm"), QStringLiteral("Raions.htm")}));
    // A register opened as the plain TfChildGrid is titled by its object name and has no topic of
    // its own, so its help falls back to Common.htm.
    auto* bare = openRegister<TfChildGrid>(Reg::CadZU);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->windowTitle(), QStringLiteral("fCadZU"));
    bare->chaHelp->trigger();
    EXPECT_EQ(host.topics.last(), QStringLiteral("Common.htm"));
}
