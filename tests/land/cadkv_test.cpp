/*
 * The quarters register shows quarters for the district chosen in a selector at its top. Changing
 * the selector re-reads the grid and the count label, a new quarter takes the chosen district, and
 * the edit dialog's district field opens a district picker through F3 or its button. Each test
 * seeds districts and quarters through the LandFixture helpers, then registers a modal handler
 * before the action that opens the dialog or picker. The handler runs inside that modal loop and
 * records values for the checks that follow.
 */
#include "landfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

class Quarters : public LandFixture {
protected:
    // seedRaions supplies the districts. Quarters 011 and 012 go to district 001 and quarter 021
    // to district 002, so the other seeded districts have none.
    void seedQuarters()
    {
        seedRaions();
        const int r1 = raionId(QStringLiteral("001")), r2 = raionId(QStringLiteral("002"));
        exec({QStringLiteral("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (%1, '011')").arg(r1),
              QStringLiteral("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (%1, '012')").arg(r1),
              QStringLiteral("insert into CAD_KV (CAD_RAION_ID, CADNUM) values (%1, '021')").arg(r2)});
    }
    static QStringList numbers(TfCadKV* w)
    {
        QStringList l;
        for (int r = 0; r < w->model->rowCount(); ++r)
            l << w->model->cellText(r, 0);
        return l;
    }
};

} // namespace

TEST_F(Quarters, EmptyDatabaseShowsNothing)
{
    auto* w = openRegister<TfCadKV>(Reg::CadKV);
    ASSERT_NE(w, nullptr);
    // With no districts, the selector is empty, the grid has no rows and the count label shows 0.
    EXPECT_EQ(w->dxDBExtLookupEdit1->currentText(), QString());
    EXPECT_EQ(w->DATASET->rowCount(), 0);
    EXPECT_EQ(w->lbCount->text(), QStringLiteral("Показано записей: 0"));
    // As a picker with an empty grid "Выбрать" gives 0.
    onNextModal([](QWidget* p) { p->findChild<QAction*>(QStringLiteral("chaSelect"))->trigger(); });
    EXPECT_EQ(registers::SelectFromRegister(Reg::CadKV, 0), 0);
}

TEST_F(Quarters, SelectorReReadsQuartersOfChosenDistrict)
{
    seedQuarters();
    auto* w = openRegister<TfCadKV>(Reg::CadKV);
    // The district list drops down under its caption.
    w->dxDBExtLookupEdit1->showPopup();
    QCoreApplication::processEvents();
    auto* caption = w->dxDBExtLookupEdit1->view()->parentWidget()->findChild<QLabel*>(QStringLiteral("lbPopupCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), QStringLiteral("Район"));
    w->dxDBExtLookupEdit1->hidePopup();
    // The first district is chosen on opening, so its two quarters are listed.
    EXPECT_EQ(w->dxDBExtLookupEdit1->currentText(), QStringLiteral("Алгинский"));
    EXPECT_EQ(numbers(w), (QStringList{"011", "012"}));
    struct Case { int index; QStringList expected; };
    // Index 1 is district 002 with 021, index 2 is a district with no quarters, and index 0
    // returns to 001.
    const Case cases[] = {{1, {"021"}}, {2, {}}, {0, {"011", "012"}}};
    for (const Case& c : cases) {
        w->dxDBExtLookupEdit1->setCurrentIndex(c.index);
        // setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice,
        // so the signal is sent here to reach the window's re-read.
        emit w->dxDBExtLookupEdit1->activated(c.index);
        EXPECT_EQ(numbers(w), c.expected) << c.index;
        EXPECT_EQ(w->lbCount->text(), QStringLiteral("Показано записей: %1").arg(c.expected.size()));
    }
}

TEST_F(Quarters, NewQuarterTakesCurrentDistrict)
{
    seedQuarters();
    auto* w = openRegister<TfCadKV>(Reg::CadKV);
    // District 002 is chosen before adding, so the new quarter should take it.
    w->dxDBExtLookupEdit1->setCurrentIndex(1);
    emit w->dxDBExtLookupEdit1->activated(1);
    QString shown;
    onNextModal([&](QWidget* dlg) {
        // The district field is read before anything is typed, to show the district taken from the
        // selector.
        shown = dlg->findChild<ButtonEdit*>(QStringLiteral("edRaion"))->text();
        auto* num = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBMaskEdit1"));
        num->setFocus();
        QTest::keyClicks(num, QStringLiteral("022"));
        EXPECT_EQ(num->text(), QStringLiteral("022"));
        QTest::keyClick(num, Qt::Key_Return);
    });
    w->chaAdd->trigger();
    EXPECT_EQ(shown, QStringLiteral("Байганинский"));
    // The new quarter joins district 002's list after 021 and becomes the current row, the second
    // of two.
    EXPECT_EQ(numbers(w), (QStringList{"021", "022"}));
    EXPECT_EQ(w->DATASET->recNo(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select cad_raion_id from cad_kv where cadnum = '022'")), raionId(QStringLiteral("002")));
}

TEST_F(Quarters, F3OpensDistrictPickerCancelKeepsChoiceChanges)
{
    seedQuarters();
    auto* w = openRegister<TfCadKV>(Reg::CadKV);
    // r3 is the district the second picker is expected to choose.
    const int r1 = raionId(QStringLiteral("001")), r3 = raionId(QStringLiteral("003"));
    QString afterCancel, afterChoice;
    int idAfterCancel = 0, pickerCurrent = 0;
    onNextModal([&](QWidget* dlg) {
        auto* ed = dlg->findChild<ButtonEdit*>(QStringLiteral("edRaion"));
        // The dialog opens with focus in the district field's line edit, which is why F3 below
        // reaches it.
        EXPECT_EQ(dlg->focusWidget(), ed->lineEdit());
        // The first picker, opened by F3, is expected to start on the quarter's current district
        // and is left with Escape. The field's text and CAD_RAION_ID should then be unchanged.
        onNextModal([&](QWidget* picker) {
            pickerCurrent = static_cast<TfChildGrid*>(picker)->currentId();
            QTest::keyClick(picker, Qt::Key_Escape);
        }, dlg);
        QTest::keyClick(ed->lineEdit(), Qt::Key_F3);
        afterCancel = ed->text();
        idAfterCancel = static_cast<TfDialog*>(dlg)->dsEditDlg->fieldInt(QStringLiteral("CAD_RAION_ID"));
        // The second picker, opened by the field's button, moves to its last row and selects it.
        onNextModal([&](QWidget* picker) {
            auto* grid = static_cast<TfChildGrid*>(picker);
            grid->DATASET->last();
            grid->chaSelect->trigger();
        }, dlg);
        ed->button()->click();
        afterChoice = ed->text();
        // Return in the district field moves focus to the number, and Return there accepts the
        // dialog.
        QTest::keyClick(ed->lineEdit(), Qt::Key_Return); // moves to the number
        auto* num = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBMaskEdit1"));
        EXPECT_EQ(dlg->focusWidget(), num);
        QTest::keyClick(num, Qt::Key_Return); // accepts
    });
    w->chaEdit->trigger();
    EXPECT_EQ(pickerCurrent, r1);
    EXPECT_EQ(afterCancel, QStringLiteral("Алгинский"));
    EXPECT_EQ(idAfterCancel, r1);
    EXPECT_EQ(afterChoice, QStringLiteral("Иргизский"));
    // Quarter 011 now belongs to r3. The selector still shows district 001, so only 012 remains
    // listed.
    EXPECT_EQ(scalar(QStringLiteral("select cad_raion_id from cad_kv where cadnum = '011'")), r3);
    // The moved quarter leaves the list of the district in the selector.
    EXPECT_EQ(numbers(w), (QStringList{"012"}));
}

TEST_F(Quarters, FailedSaveThenCancelLeavesNoTrace)
{
    seedRaions();
    auto* w = openRegister<TfCadKV>(Reg::CadKV);
    // The district disappears behind the window's back: the insert fails on the server.
    exec({QStringLiteral("delete from CAD_RAION where cadnum = '001'")});
    QString caption;
    onNextModal([&](QWidget* dlg) {
        auto* num = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBMaskEdit1"));
        num->setFocus();
        QTest::keyClicks(num, QStringLiteral("099"));
        // The error box is answered with OK, and only its caption is kept.
        answerMessage(QMessageBox::Ok, nullptr, &caption, dlg);
        dlg->findChild<QAction*>(QStringLiteral("daOk"))->trigger();
        // After the refusal, the dialog stays open and the dataset is still inserting.
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(w->DATASET->state(), data::Dataset::State::Insert);
        // No answers the save-changes prompt that Escape raises, so the edit is dropped.
        answerMessage(QMessageBox::No, nullptr, nullptr, dlg); // "Сохранить изменения?" — Нет
        QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_Escape);
    });
    w->chaAdd->trigger();
    EXPECT_EQ(caption, QStringLiteral("Ошибка"));
    // After cancelling, the dataset is back in browsing and no quarter row exists.
    EXPECT_EQ(w->DATASET->state(), data::Dataset::State::Browse);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_kv")), 0);
}
