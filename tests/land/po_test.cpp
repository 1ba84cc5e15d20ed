/*
 * GUI tests for the holdings list of a plot part (TfPO) and its edit dialog (TfEditPO), run
 * against a seeded test database. Each test seeds rows with seedHoldings and opens the list
 * through inPartList. Every nested modal window is scripted by an onNextModal callback registered
 * before the action that opens it, because that action blocks in the modal loop until the callback
 * closes the window. Results are checked on the widgets and on the database through scalar
 * queries. The District fixture exercises adding and saving, while HoldingsInMain uses the Main
 * database and expects those actions disabled.
 */
#include "po_fixture.h"

#include "land/editpo.h"
#include "land/lookups.h"
#include "land/po.h"
#include "land/selectpravo.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

class HoldingsList : public HoldingsFixture {
protected:
    // The database kind is passed on to HoldingsFixture; it defaults to District, and
    // HoldingsInMain passes Main.
    explicit HoldingsList(TestDatabase::Kind kind = TestDatabase::District) : HoldingsFixture(kind) {}
    // Opens the holdings of a part as the modal detail list, runs body on
    // it, then closes it.
    void inPartList(int part, const std::function<void(TfPO*)>& body)
    {
        // Set inside the callback, so a list that never opens fails the check after
        // ShowDetailRegister instead of passing silently.
        bool ran = false;
        // Registered before ShowDetailRegister, because that call opens the list modally and
        // returns only once the callback has closed it.
        onNextModal([&](QWidget* w) {
            auto* po = qobject_cast<TfPO*>(w);
            EXPECT_NE(po, nullptr);
            // If the window is not a TfPO, the body is skipped and the window is closed directly,
            // so the modal loop still ends.
            if (po)
                body(po);
            ran = true;
            if (po)
                po->chaCancel->trigger();
            else
                w->close();
        });
        // Opening the register with the part id lists only that part's holdings; the seeded part
        // has two.
        registers::ShowDetailRegister(Reg::PO, part);
        EXPECT_TRUE(ran);
    }
    // Reports whether the holding with the given ID is drawn red in column 0. Rows are searched in
    // view order and mapped back through datasetRow, because the view can be sorted differently
    // from the dataset. An ID that is not found records a test failure and returns false.
    static bool red(TfPO* po, int id)
    {
        for (int r = 0; r < po->model->rowCount(); ++r) {
            const int row = po->model->datasetRow(r);
            if (po->DATASET->intValue(row, po->DATASET->fieldIndex(QStringLiteral("ID"))) == id)
                return po->model->data(po->model->index(r, 0), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
        }
        ADD_FAILURE() << "no holding " << id;
        return false;
    }
};

class Holdings : public HoldingsList {};

// The same helpers on the Main database, where the list is read-only.
class HoldingsInMain : public HoldingsList {
protected:
    HoldingsInMain() : HoldingsList(TestDatabase::Main) {}
};

} // namespace

TEST_F(Holdings, PartListShowsHoldingsAnnulledRedFooterSum)
{
    const Ids ids = seedHoldings();
    inPartList(ids.part, [&](TfPO* po) {
        EXPECT_EQ(po->windowTitle(), QStringLiteral("Правоотношения. Список"));
        EXPECT_EQ(po->DATASET->rowCount(), 2);
        EXPECT_TRUE(red(po, ids.annulled));
        EXPECT_FALSE(red(po, ids.holding));
        // The footer sum for the two seeded holdings must come out at 3000.
        EXPECT_EQ(po->lbSum->text(), QStringLiteral("Площадь, кв.м.: 3000"));
        EXPECT_TRUE(po->chaAdd->isEnabled());
        // The filter action stays hidden when the list is opened as a part's detail list.
        EXPECT_FALSE(po->chaFilter->isVisible());
        // The jump to the plots opens the plot register on the holding's plot.
        ASSERT_TRUE(po->chaDetailZU->isEnabled());
        // Counting child windows before and after the jump proves it opened exactly one new
        // window.
        const int before = childCount();
        po->chaDetailZU->trigger();
        EXPECT_EQ(childCount(), before + 1);
    });
}

TEST_F(Holdings, PartListDrawsEachHoldingOnTwoLinesAndSortsByTheClickedBand)
{
    const Ids ids = seedHoldings();
    inPartList(ids.part, [&](TfPO* po) {
        // The header must be the two-line kind, which draws each record over two text lines inside
        // a single visible column.
        auto* header = qobject_cast<TwoLineHeader*>(po->dxDBGrid1->horizontalHeader());
        ASSERT_NE(header, nullptr);
        int visible = 0;
        for (int c = 0; c < po->model->columnCount(); ++c)
            visible += po->dxDBGrid1->isColumnHidden(c) ? 0 : 1;
        // Exactly one column is visible, yet the model still has all eight, so export keeps every
        // field.
        EXPECT_EQ(visible, 1);
        EXPECT_EQ(po->dxDBGrid1->rowHeight(0), 40);
        // Sorted by the purpose at the start; export still has every column.
        EXPECT_EQ(header->sortIndicatorSection(), 2);
        EXPECT_EQ(po->model->columnCount(), 8);
        const auto names = [&] {
            QStringList list;
            for (int r = 0; r < po->model->rowCount(); ++r)
                list << po->model->cellText(r, 0);
            return list;
        };
        // The click point is the centre of band 0 inside the header's record rectangle, so the
        // click sorts by that band. The first click sorts ascending, and a second click on the
        // same point reverses the order.
        const QPoint subject = header->layout().bandRect(header->recordRect(), 0).center();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, subject);
        QStringList ascending = names();
        ASSERT_EQ(ascending.size(), 2);
        EXPECT_LT(ascending[0], ascending[1]);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, subject);
        std::reverse(ascending.begin(), ascending.end());
        EXPECT_EQ(names(), ascending);
        // The cursor stays on its holding through the sorts.
        const int id = po->DATASET->fieldValue(QStringLiteral("ID")).toInt();
        const int row = po->dxDBGrid1->currentIndex().row();
        EXPECT_EQ(po->DATASET->intValue(po->model->datasetRow(row), po->DATASET->fieldIndex(QStringLiteral("ID"))), id);
    });
}

TEST_F(Holdings, ClearAnnulmentAsksAndOnlyYesClears)
{
    const Ids ids = seedHoldings();
    struct Case { QMessageBox::StandardButton answer; bool annulledAfter; };
    // Each case reopens the list, because inPartList closes it, and the database is checked only
    // after the list has closed. No must keep the annulment; Yes must remove it.
    for (const Case c : {Case{QMessageBox::No, true}, Case{QMessageBox::Yes, false}}) {
        inPartList(ids.part, [&](TfPO* po) {
            // locate moves the dataset cursor to the annulled holding, so chaEdit opens that row.
            ASSERT_TRUE(po->DATASET->locate(QStringLiteral("ID"), ids.annulled));
            QString text, caption, shownBefore, shownAfter;
            onNextModal([&](QWidget* w) {
                auto* dlg = qobject_cast<TfEditPO*>(w);
                ASSERT_NE(dlg, nullptr);
                shownBefore = dlg->edAnn->text();
                // Registered before the clear button is clicked, so the confirmation box the click
                // raises gets this case's answer, and its text and caption are captured.
                answerMessage(c.answer, &text, &caption, dlg);
                dlg->btClearAnn->click();
                shownAfter = dlg->edAnn->text();
                // OK saves the row as it stands after the answer.
                dlg->daOk->trigger();
            }, po);
            po->chaEdit->trigger();
            EXPECT_EQ(text, QStringLiteral("Удалить документ аннулирования?"));
            EXPECT_EQ(caption, QStringLiteral("Внимание!"));
            EXPECT_FALSE(shownBefore.isEmpty());
            EXPECT_EQ(shownAfter.isEmpty(), !c.annulledAfter);
            // The red marking follows the saved state once the dialog has closed.
            EXPECT_EQ(red(po, ids.annulled), c.annulledAfter);
        });
        // Counts how many rows of the annulled holding still reference an annulment document: 1
        // after No, 0 after Yes.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from po where id = %1 and doc_ann_id is not null").arg(ids.annulled)),
                  c.annulledAfter ? 1 : 0);
    }
}

TEST_F(Holdings, DialogShowsTextsOfTheRow)
{
    const Ids ids = seedHoldings();
    inPartList(ids.part, [&](TfPO* po) {
        ASSERT_TRUE(po->DATASET->locate(QStringLiteral("ID"), ids.annulled));
        onNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<TfEditPO*>(w);
            ASSERT_NE(dlg, nullptr);
            // Each text field must equal what the land lookup functions return for the seeded ids
            // of the located row.
            EXPECT_EQ(dlg->edSubject->text(), land::subjectFullName(*dm, ids.subjectB));
            EXPECT_EQ(dlg->edPravo->text(), QStringLiteral("временное краткосрочное возмездное землепользование (аренда)"));
            EXPECT_EQ(dlg->edPrUst->text(), land::titleDocumentText(*dm, ids.ust));
            EXPECT_EQ(dlg->edPrUd->text(), land::certifyingDocumentText(*dm, ids.ud));
            EXPECT_EQ(dlg->edAnn->text(), land::titleDocumentText(*dm, ids.ustAnn));
            EXPECT_EQ(dlg->dxDBEdit1->text(), QStringLiteral("3"));
            EXPECT_EQ(dlg->dxDBEdit2->text(), QStringLiteral("1200"));
            EXPECT_TRUE(dlg->dxDBCheckEdit1->isHidden());
            // Focus starts on the subject field's inner line edit.
            EXPECT_EQ(dlg->focusWidget(), dlg->edSubject->lineEdit());
            dlg->daCancel->trigger();
        }, po);
        po->chaEdit->trigger();
    });
}

TEST_F(Holdings, HoldingWithoutHolderRightOrDocumentsIsRefused)
{
    const Ids ids = seedHoldings();
    struct Case { QStringList filled; QString missing; };
    // Each case fills one more required field than the case before, so the error must name the
    // next field still empty: subject, then right type, then DOC_UD_ID, and last the document no
    // case ever fills.
    const Case cases[] = {
        {{}, QStringLiteral("Субъект")},
        {{"SUBJECT_ID"}, QStringLiteral("Вид права")},
        {{"SUBJECT_ID", "PR_PODVID_KLKOD"}, QStringLiteral("Правоудостоверяющий документ")},
        {{"SUBJECT_ID", "PR_PODVID_KLKOD", "DOC_UD_ID"}, QStringLiteral("Правоустанавливающий документ")},
    };
    for (const Case& c : cases) {
        inPartList(ids.part, [&](TfPO* po) {
            QString error;
            bool stayedOpen = false;
            onNextModal([&](QWidget* w) {
                auto* dlg = qobject_cast<TfEditPO*>(w);
                ASSERT_NE(dlg, nullptr);
                // values and names are parallel arrays; a value is written only when its field
                // name is in the case's filled list.
                const QVariant values[] = {ids.subjectFree, QStringLiteral("01002001001001"), ids.udFree};
                const char* names[] = {"SUBJECT_ID", "PR_PODVID_KLKOD", "DOC_UD_ID"};
                for (int i = 0; i < 3; ++i)
                    if (c.filled.contains(QString::fromLatin1(names[i])))
                        dlg->dsEditDlg->setFieldValue(QString::fromLatin1(names[i]), values[i]);
                // The refusal box is answered with Ok, and its text is captured into error.
                answerMessage(QMessageBox::Ok, &error, nullptr, dlg);
                dlg->daOk->trigger();
                // A refused OK must leave the dialog open; Cancel then closes it without saving.
                stayedOpen = dlg->isVisible();
                dlg->daCancel->trigger();
            }, po);
            po->chaAdd->trigger();
            EXPECT_TRUE(stayedOpen);
            EXPECT_TRUE(error.contains(c.missing)) << error.toStdString();
        });
    }
    // Only the two seeded holdings remain, so no refused attempt was written.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from po")), 2);
}

TEST_F(Holdings, NewHoldingTakesPartAndRightFromPicker)
{
    const Ids ids = seedHoldings();
    inPartList(ids.part, [&](TfPO* po) {
        onNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<TfEditPO*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Новая запись"));
            dlg->dsEditDlg->setFieldValue(QStringLiteral("SUBJECT_ID"), ids.subjectFree);
            dlg->dsEditDlg->setFieldValue(QStringLiteral("DOC_UST_ID"), ids.ustFree);
            dlg->dsEditDlg->setFieldValue(QStringLiteral("DOC_UD_ID"), ids.udFree);
            // The picker starts on private ownership whatever the row holds.
            onNextModal([](QWidget* p) {
                auto* picker = qobject_cast<TfSelectPravo*>(p);
                ASSERT_NE(picker, nullptr);
                EXPECT_EQ(picker->code(), QStringLiteral("01002001001001"));
                // Choosing the second right and then the second land-use option composes
                // "02002001001001", which the dialog then shows by its name.
                picker->item(picker->rgPRAVO, 1)->click();
                picker->item(picker->rgZEMLP, 1)->click();
                QTest::keyClick(picker, Qt::Key_Return);
            }, dlg);
            // F3 on the right-type field opens the picker, whose callback was registered just
            // before with the dialog as parent.
            QTest::keyClick(dlg->edPravo->lineEdit(), Qt::Key_F3);
            EXPECT_EQ(dlg->edPravo->text(), QStringLiteral("временное краткосрочное возмездное землепользование (аренда)"));
            // These typed values reappear as srok 5 and ar_stav 700 in the query below.
            dlg->dxDBEdit1->setText(QStringLiteral("5"));
            dlg->dxDBEdit2->setText(QStringLiteral("700"));
            dlg->daOk->trigger();
        }, po);
        po->chaAdd->trigger();
        // The new holding is listed at once as a third row.
        EXPECT_EQ(po->DATASET->rowCount(), 3);
    });
    // The saved row carries the list's part, the chosen subject, the picker's code, the typed
    // numbers and cond 0.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from po where zu_part_id = %1 and subject_id = %2 and cond = 0 "
                                    "and pr_podvid_klkod = '02002001001001' and srok = 5 and ar_stav = 700")
                         .arg(ids.part).arg(ids.subjectFree)),
              1);
}

TEST_F(HoldingsInMain, MainDatabaseListsButNeitherAddsNorSaves)
{
    const Ids ids = seedHoldings();
    inPartList(ids.part, [&](TfPO* po) {
        EXPECT_EQ(po->DATASET->rowCount(), 2);
        // On the Main database the list shows the same rows, but adding and deleting are disabled.
        EXPECT_FALSE(po->chaAdd->isEnabled());
        EXPECT_FALSE(po->chaDelete->isEnabled());
        // Starts true, so a dialog that never opens also fails the check below.
        bool okEnabled = true;
        onNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<TfEditPO*>(w);
            ASSERT_NE(dlg, nullptr);
            okEnabled = dlg->daOk->isEnabled();
            dlg->daCancel->trigger();
        }, po);
        po->chaEdit->trigger();
        EXPECT_FALSE(okEnabled);
    });
}
