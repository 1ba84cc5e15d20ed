// The detail lists of a plot opened from the plot dialog, the land-type
// dialog's cascade and the category picker.
#include "landfixture.h"

#include "land/editzu.h"
#include "land/zu.h"
#include "land/zudetails.h"
#include "data/servererrors.h"
#include "fb/fb.h"

#include <QComboBox>
#include <QMenu>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QPlainTextEdit>

namespace {

// Fixture for the plot tests: openPlots opens the plot register and, only when a window came back,
// calls flushDetails on it before handing it to the test.
class PlotDetails : public LandFixture {
protected:
    // Returns null when the register does not open; the tests that go on to use the window assert
    // it is not null first.
    TfZU* openPlots()
    {
        auto* w = openRegister<TfZU>(Reg::ZU);
        if (w)
            w->flushDetails();
        return w;
    }
};

// Collects the item data of each entry in order, which is the code and not the shown text, so the
// cascade can be checked by code prefix; an empty box gives an empty list.
QStringList codes(QComboBox* box)
{
    QStringList l;
    for (int i = 0; i < box->count(); ++i)
        l << box->itemData(i).toString();
    return l;
}

} // namespace

// In the land-type dialog a type fills the kinds with codes that start with it, and a kind fills
// its subkinds; a new type clears kind, subkind and the subkind id, and OK is refused until a
// subkind is chosen again.
TEST_F(PlotDetails, LandTypeCascadeAndEmptySubkindRefused)
{
    seedPlotBooks();
    const int plot = addPlot(QStringLiteral("001"), 1000);
    QStringList kindsOf01, subkinds;
    QString kindAfterTypeChange, refusal;
    bool stayedOpen = false;
    // The handlers nest: the outer one receives the land-type list that ShowDetailRegister opens,
    // the inner one the edit dialog that chaAdd opens; each handler must be registered before the
    // action that opens its modal, because that action blocks until the modal closes.
    onNextModal([&](QWidget* list) {
        auto* ug = static_cast<TfUg*>(list);
        onNextModal([&](QWidget* d) {
            auto* dlg = static_cast<TfEditUg*>(d);
            // A new row starts with no type chosen and with empty kind and subkind boxes.
            EXPECT_EQ(dlg->edUG->currentIndex(), -1);
            EXPECT_EQ(dlg->edUG_VID->count(), 0);
            EXPECT_EQ(dlg->edUG_PODVID->count(), 0);
            dlg->edUG->setCurrentIndex(dlg->edUG->findData(QStringLiteral("01")));
            kindsOf01 = codes(dlg->edUG_VID);
            // Choosing the first kind is what fills the subkind box, so the order type, kind,
            // subkind matters here.
            dlg->edUG_VID->setCurrentIndex(0);
            subkinds = codes(dlg->edUG_PODVID);
            dlg->edUG_PODVID->setCurrentIndex(0);
            // Another type empties kind and subkind: OK is refused.
            dlg->edUG->setCurrentIndex(dlg->edUG->findData(QStringLiteral("02")));
            // Joining the three values gives an empty string only when kind text, subkind text and
            // subkind id were all cleared.
            kindAfterTypeChange = dlg->edUG_VID->currentText() + dlg->edUG_PODVID->currentText() + dlg->ug_podvid_id;
            dlg->dxDBEdit1->setText(QStringLiteral("400"));
            // The refusal box is answered with Ok and its text is kept in refusal for the check
            // below.
            answerMessage(QMessageBox::Ok, &refusal, nullptr, dlg);
            dlg->daOk->trigger();
            // If the dialog is still visible, the first OK did not close it.
            stayedOpen = dlg->isVisible();
            dlg->edUG_VID->setCurrentIndex(0);
            dlg->edUG_PODVID->setCurrentIndex(0);
            // The second OK comes after a kind and subkind of type 02 have been chosen, so it
            // saves the row and closes the dialog; the Escape in the outer handler then closes the
            // list.
            dlg->daOk->trigger();
        }, list);
        ug->chaAdd->trigger();
        QTest::keyClick(list, Qt::Key_Escape);
    });
    // Returns only after the outer handler has closed the list with Escape.
    registers::ShowDetailRegister(Reg::Ug, plot);
    ASSERT_FALSE(kindsOf01.isEmpty());
    for (const QString& k : kindsOf01)
        EXPECT_TRUE(k.startsWith(QStringLiteral("01"))) << k.toStdString();
    ASSERT_FALSE(subkinds.isEmpty());
    for (const QString& k : subkinds)
        EXPECT_TRUE(k.startsWith(kindsOf01[0])) << k.toStdString();
    EXPECT_TRUE(kindAfterTypeChange.isEmpty());
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(refusal.contains(QStringLiteral("Подвид угодия"))) << refusal.toStdString();
    // The stored subkind belongs to type 02, the type chosen last, and the area typed into the
    // dialog is the one stored.
    EXPECT_TRUE(text(QStringLiteral("select ug_podvid_klkod from zu_ug where cad_zu_id = %1").arg(plot)).startsWith(QStringLiteral("02")));
    EXPECT_EQ(scalar(QStringLiteral("select square from zu_ug")), 400);
}

// Detail lists opened from the plot dialog change the dialog's texts as soon as they close, and
// their rows stay written even when the dialog itself is cancelled.
TEST_F(PlotDetails, DetailListsChangeTheDialogTextsWhenTheyClose)
{
    seedPlotBooks();
    const int plot = addPlot(QStringLiteral("001"), 1000);
    // Links the plot to exactly one encumbrance, so the links list opens with one row.
    exec({QStringLiteral("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (%1, %2)").arg(plot).arg(obremId)});
    auto* w = openPlots();
    QString obremBefore, obremAfter, predcnAfter;
    bool partsOpened = false;
    onNextModal([&](QWidget* d) {
        auto* dlg = static_cast<TfEditZU*>(d);
        obremBefore = dlg->edObrem->text();
        // F3 in the encumbrances box: the links list; delete the link.
        onNextModal([&](QWidget* list) {
            auto* links = static_cast<TfChildGrid*>(list);
            EXPECT_EQ(links->DATASET->rowCount(), 1);
            // Yes answers the confirmation that the delete asks for.
            answerMessage(QMessageBox::Yes, nullptr, nullptr, list);
            links->chaDelete->trigger();
            QTest::keyClick(list, Qt::Key_Escape);
        }, dlg);
        // Returns after Escape closes the links list, so obremAfter reads the text as the dialog
        // refreshed it.
        QTest::keyClick(dlg->edObrem->lineEdit(), Qt::Key_F3);
        obremAfter = dlg->edObrem->text();
        // The previous numbers list: add one.
        onNextModal([&](QWidget* list) {
            auto* numbers = static_cast<TfChildGrid*>(list);
            onNextModal([&](QWidget* e) {
                // The mask edit is found by its object name; home(false) puts the cursor at the
                // start without selecting, so the eleven digits fill the mask from its first place
                // and show as 02-001-020-007.
                auto* mask = e->findChild<QLineEdit*>(QStringLiteral("dxDBMaskEdit1"));
                mask->setFocus();
                mask->home(false);
                QTest::keyClicks(mask, QStringLiteral("02001020007"));
                QTest::keyClick(mask, Qt::Key_Return);
            }, list);
            // Add opens the number editor, whose handler types the number and stores it with
            // Return.
            numbers->chaAdd->trigger();
            QTest::keyClick(list, Qt::Key_Escape);
        }, dlg);
        // The button opens the previous numbers list, and the handler registered above receives
        // it.
        dlg->edPredCN->click();
        predcnAfter = dlg->edPredCN->text();
        // F5: the parts list of this plot.
        onNextModal([&](QWidget* list) {
            // Counts as opened only if the window is the parts list and it shows one row for this
            // plot.
            partsOpened = list->objectName() == QStringLiteral("fZuParts")
                          && static_cast<TfChildGrid*>(list)->DATASET->rowCount() == 1;
            QTest::keyClick(list, Qt::Key_Escape);
        }, dlg);
        dlg->daPARTS->trigger();
        // The detail lists changed the dialog's texts: Esc asks, and Нет rolls them back.
        answerMessage(QMessageBox::No, nullptr, nullptr, dlg); // "Сохранить изменения?" — Нет
        QTest::keyClick(dlg->edPredCN->lineEdit(), Qt::Key_Escape);
    });
    // Blocks until the dialog handler has run to its end.
    w->chaEdit->trigger();
    EXPECT_EQ(obremBefore, QStringLiteral("Сервитут проезда"));
    EXPECT_EQ(obremAfter, QString());
    EXPECT_EQ(predcnAfter, QStringLiteral("02-001-020-007"));
    EXPECT_TRUE(partsOpened);
    // Rows changed in the lists stay although the plot dialog was cancelled.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from zu_obrem")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_zu_predcn")), 1);
}

// The category picker splits an initial subcategory code into category and subcategory, for
// example 02003 into 02 and 02003; an empty code leaves both empty, and any change of category
// clears the subcategory.
TEST_F(PlotDetails, CategoryPickerCodes)
{
    struct Case { const char* initial; const char* category; const char* sub; };
    const Case cases[] = {{"02003", "02", "02003"}, {"", "", ""}};
    for (const Case& c : cases) {
        TfSelectKZ picker(QString::fromUtf8(c.initial));
        QString cat, sub, subAfterChange;
        onNextModal([&](QWidget* p) {
            auto* kz = static_cast<TfSelectKZ*>(p);
            cat = kz->kz_klkod;
            sub = kz->kz_sub_klkod;
            // A non-empty subcategory code must also have a row selected in the subcategory box.
            if (!kz->kz_sub_klkod.isEmpty() && kz->edKZ_SUB->currentIndex() < 0)
                ADD_FAILURE() << "subcategory not shown";
            kz->edKZ->setCurrentIndex(kz->edKZ->findText(QStringLiteral("Земли запаса")));
            // This is empty only if the category change cleared both the shown subcategory text
            // and its code.
            subAfterChange = kz->edKZ_SUB->currentText() + kz->kz_sub_klkod;
            // Cancel closes the picker, so exec below returns.
            kz->daCancel->trigger();
        });
        picker.exec();
        EXPECT_EQ(cat, QString::fromUtf8(c.category)) << c.initial;
        EXPECT_EQ(sub, QString::fromUtf8(c.sub)) << c.initial;
        EXPECT_TRUE(subAfterChange.isEmpty());
    }
    // Typing opens the category list at the first category whose code, or
    // else name, begins with the text; Enter takes it and moves on.
    {
        // Braces are needed here: with parentheses, TfSelectKZ picker(QString()) would declare a
        // function rather than a picker.
        TfSelectKZ picker{QString()};
        QString afterCode, afterName, chosen, subFocus;
        bool opened = false;
        onNextModal([&](QWidget* p) {
            auto* kz = static_cast<TfSelectKZ*>(p);
            kz->edKZ->setFocus();
            // Typing 0 into the closed category box opens its popup list.
            QTest::keyClicks(kz->edKZ, QStringLiteral("0"));
            opened = kz->edKZ->view()->isVisible();
            // The 7 goes to the popup view and extends the search to 07, which lands on the
            // category whose code starts with it; the view shows that category by name.
            QTest::keyClicks(kz->edKZ->view(), QStringLiteral("7"));
            afterCode = kz->edKZ->view()->currentIndex().data().toString();
            QTest::qWait(1100); // a pause starts a new search
            for (QChar ch : QStringLiteral("земли нас")) { // Cyrillic: typed as texts
                // Each letter goes out as a single press event that carries only its text, with no
                // key code and no release.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(kz->edKZ->view(), &press);
            }
            afterName = kz->edKZ->view()->currentIndex().data().toString();
            // Return takes the highlighted entry, and kz_klkod becomes its code.
            QTest::keyClick(kz->edKZ->view(), Qt::Key_Return);
            chosen = kz->kz_klkod;
            kz->daCancel->trigger();
        });
        picker.exec();
        EXPECT_TRUE(opened);
        EXPECT_EQ(afterCode, QStringLiteral("Земли запаса"));
        EXPECT_EQ(afterName, QStringLiteral("Земли населенных пунктов"));
        EXPECT_EQ(chosen, QStringLiteral("02"));
    }
    // Through the plot dialog: a changed category without a subcategory
    // leaves the plot without one, and the post is refused.
    seedPlotBooks();
    addPlot(QStringLiteral("001"), 1000);
    auto* w = openPlots();
    QString refusal, shown;
    onNextModal([&](QWidget* d) {
        auto* dlg = static_cast<TfEditZU*>(d);
        // The picker is opened by F3 on edKZ: it shows the plot's current subcategory; switching
        // the category and pressing OK leaves the plot with no subcategory.
        onNextModal([&](QWidget* p) {
            auto* kz = static_cast<TfSelectKZ*>(p);
            EXPECT_EQ(kz->edKZ_SUB->currentText(), QStringLiteral("земли для индивидуального жилищного строительства"));
            kz->edKZ->setCurrentIndex(kz->edKZ->findText(QStringLiteral("Земли запаса")));
            kz->daOk->trigger();
        }, dlg);
        // Required columns have bold labels, the optional ones plain.
        for (QLabel* l : dlg->findChildren<QLabel*>()) {
            const QString t = l->text();
            const bool bold = QFontInfo(l->font()).bold();
            if (t == QStringLiteral("Местоположение") || t == QStringLiteral("Площадь, кв.м.")) {
                EXPECT_TRUE(bold) << t.toStdString();
            }
            if (t == QStringLiteral("Ограничения / Обременения") || t == QStringLiteral("Предыдущие кадастровые номера")
                || t == QStringLiteral("под постройками, кв.м.")) {
                EXPECT_FALSE(bold) << t.toStdString();
            }
        }
        // The F3 returns after the picker's OK, and then the category box in the dialog is empty.
        QTest::keyClick(dlg->edKZ, Qt::Key_F3);
        shown = dlg->edKZ->toPlainText();
        // OK is refused because no subcategory is set; the message text is kept and the dialog
        // stays open.
        answerMessage(QMessageBox::Ok, &refusal, nullptr, dlg);
        dlg->daOk->trigger();
        // Escape then asks whether to save, and No closes the dialog without saving.
        answerMessage(QMessageBox::No, nullptr, nullptr, dlg); // "Сохранить изменения?" — Нет
        QTest::keyClick(dlg->dxDBMaskEdit1, Qt::Key_Escape);
    });
    w->chaEdit->trigger();
    EXPECT_EQ(shown, QString());
    EXPECT_TRUE(refusal.contains(QStringLiteral("Категория земель"))) << refusal.toStdString();
    // The post was refused and the dialog cancelled, so the stored subcategory is still the plot's
    // first one.
    EXPECT_EQ(text(QStringLiteral("select kz_sub_klkod from cad_zu")), QStringLiteral("02003"));
}

// Tab moves focus from the plot list to dxDBGrid4, dxDBGrid3 and dxDBGrid2 in turn, and Backtab
// goes back one; at the window's first size no grid needs horizontal scrolling.
TEST_F(PlotDetails, TabGoesFromThePlotListToEachDetailListInOneStep)
{
    seedPlotBooks();
    addPlot(QStringLiteral("001"), 1000);
    TfZU* w = openPlots();
    ASSERT_NE(w, nullptr);
    w->dxDBGrid1->setFocus();
    // Lets the focus change take effect before focusWidget is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w->dxDBGrid1);
    // The information panel is read, not stopped at; the lists are left by Tab, not walked cell by cell.
    for (QWidget* next : {static_cast<QWidget*>(w->dxDBGrid4), static_cast<QWidget*>(w->dxDBGrid3),
                          static_cast<QWidget*>(w->dxDBGrid2)}) {
        // Each key goes to whatever holds focus at that moment, so a grid that used Tab to move
        // between its cells would keep focus and fail the check.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << QApplication::focusWidget()->objectName().toStdString();
    }
    // From dxDBGrid2, one Backtab returns to dxDBGrid3.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w->dxDBGrid3);
    // At the window's first size nothing is cut: the panel shows its eight rows, each list every column,
    // no column narrower than its title.
    QCoreApplication::processEvents();
    // Row 7 is the eighth row; its bottom edge has to lie inside the viewport's height.
    EXPECT_LE(w->zuValues->rowViewportPosition(7) + w->zuValues->rowHeight(7), w->zuValues->viewport()->height());
    // isNull rather than isEmpty: it tells a tooltip that was set apart from one that never was.
    EXPECT_FALSE(w->zuValues->item(1, 1)->toolTip().isNull());
    // A scrollbar maximum of 0 means all columns already fit in the viewport.
    EXPECT_EQ(w->dxDBGrid1->horizontalScrollBar()->maximum(), 0) << "plot list";
    for (QTableView* g : {w->dxDBGrid4, w->dxDBGrid3, w->dxDBGrid2}) {
        EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0)
            << g->objectName().toStdString() << " window " << w->width() << " viewport " << g->viewport()->width()
            << " columns " << g->horizontalHeader()->length() << " parent " << w->parentWidget()->width();
        // Widths are measured against the header font in bold, so a title drawn bold still fits
        // its column.
        QFont bold = g->horizontalHeader()->font();
        bold.setBold(true);
        for (int c = 0; c < g->model()->columnCount(); ++c)
            EXPECT_GE(g->columnWidth(c),
                      QFontMetrics(bold).horizontalAdvance(g->model()->headerData(c, Qt::Horizontal).toString()))
                << g->objectName().toStdString() << " " << c;
    }
}

// Shift+F10 in a detail list opens its own menu, as the Menu key does: the
// keyboard's route to «Части ЗУ» and «Правоотношения данной части...».
TEST_F(PlotDetails, ShiftF10OpensTheMenuOfADetailList)
{
    seedPlotBooks();
    addPlot(QStringLiteral("001"), 1000);
    TfZU* w = openPlots();
    ASSERT_NE(w, nullptr);
    // The check runs for the two grids that hold the plot's own menus.
    for (QTableView* g : {w->dxDBGrid4, w->dxDBGrid3}) {
        g->setFocus();
        // Selects the first row when there is one, so the menu opens for a current row.
        if (g->model()->rowCount() > 0)
            g->setCurrentIndex(g->model()->index(0, 0));
        QCoreApplication::processEvents();
        QMenu* shown = nullptr;
        // Queued, so the slot runs from the event loop after the request has been handled; it
        // keeps the last visible QMenu found among the window's children.
        QObject::connect(g, &QWidget::customContextMenuRequested, g, [&] {
            for (QMenu* m : w->findChildren<QMenu*>())
                if (m->isVisible())
                    shown = m;
        }, Qt::QueuedConnection);
        QTest::keyClick(g, Qt::Key_F10, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        ASSERT_NE(shown, nullptr) << g->objectName().toStdString();
        // The menu that opens must hold the chaNewPO2 action.
        EXPECT_TRUE(shown->actions().contains(w->findChild<QAction*>(QStringLiteral("chaNewPO2"))))
            << g->objectName().toStdString();
        // Hidden, so that no visible menu is left over when the next grid is tested.
        shown->hide();
    }
}

// A plot has one part «Весь участок»: a second one is refused by the parts
// dialog and, whatever writes it, by the database; a load brings what its
// district holds; two transactions adding one at once cannot both succeed.
TEST_F(PlotDetails, APlotHasOneWholePart)
{
    seedPlotBooks();
    const int plot = addPlot(QStringLiteral("001"), 1000);
    // Adds a part of type 2 next to the type 1 part the plot already has, as the assertion below
    // checks.
    exec({QStringLiteral("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE, COMMENT) values (%1, 2, 400, '1')").arg(plot)});
    // The id of this part is used to try to turn it into a second part of type 1.
    const int divisible = scalar(QStringLiteral("select id from zu_part where cad_zu_id = %1 and zu_part_type_id = 2").arg(plot));
    const QString wholeParts = QStringLiteral("select count(*) from zu_part where cad_zu_id = %1 and zu_part_type_id = 1").arg(plot);
    ASSERT_EQ(scalar(wholeParts), 1);
    const QString refusal = QStringLiteral("У участка уже есть часть «Весь участок»: вторая такая часть не сохраняется");
    struct Write {
        const char* what;
        QString sql;
        bool refused;
    };
    const Write writes[] = {
        {"a second whole part", QStringLiteral("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE) values (%1, 1, 1000)").arg(plot), true},
        {"a divisible part made whole", QStringLiteral("update ZU_PART set ZU_PART_TYPE_ID = 1 where ID = %1").arg(divisible), true},
        {"the whole part's area changed", QStringLiteral("update ZU_PART set SQUARE = 900 where CAD_ZU_ID = %1 and ZU_PART_TYPE_ID = 1").arg(plot), false},
        {"a second whole part in a load",
         QStringLiteral("execute block as begin rdb$set_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD', '1'); "
                        "insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE) values (%1, 1, 1000); end").arg(plot), false},
    };
    // Counts the plot's type 1 parts; only the accepted load write adds one.
    int expected = 1;
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        QString error;
        try {
            // A refused write throws fb::ServerError, and errorText turns it into the message
            // compared below.
            exec({w.sql});
        } catch (const fb::ServerError& e) {
            error = data::errorText(e);
        }
        // A refused write must carry the refusal text, and an accepted one no error at all.
        EXPECT_EQ(error.contains(refusal), w.refused) << error.toStdString();
        EXPECT_EQ(error.isEmpty(), !w.refused) << error.toStdString();
        // The load write sets a transaction context variable first, which lets a second type 1
        // part in, so the count goes up to 2.
        if (w.sql.contains(QLatin1String("REPL_LOAD")))
            ++expected;
        EXPECT_EQ(scalar(wholeParts), expected);
    }

    // Two transactions at once, on a plot without a whole part: the second
    // meets the first one's lock and stores nothing.
    exec({QStringLiteral("delete from ZU_PART where CAD_ZU_ID = %1 and ZU_PART_TYPE_ID = 1").arg(plot)});
    {
        const QString add = QStringLiteral("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE) values (%1, 1, 1000)").arg(plot);
        // Two transactions on one connection: the first one's uncommitted insert makes the same
        // insert in the second fail; the second is rolled back before the first commits.
        fb::Transaction first(dm->DBConn()), second(dm->DBConn());
        dm->DBConn().executeImmediate(first, add);
        EXPECT_THROW(dm->DBConn().executeImmediate(second, add), fb::ServerError);
        second.rollback();
        first.commit();
    }
    // Only the first transaction's row is stored.
    EXPECT_EQ(scalar(wholeParts), 1);

    // The parts dialog refuses it before the server is asked.
    QString message;
    bool stayedOpen = false;
    onNextModal([&](QWidget* list) {
        auto* parts = static_cast<TfZuParts*>(list);
        onNextModal([&](QWidget* d) {
            auto* dlg = static_cast<TfEditZuParts*>(d);
            // Part type 1 is chosen by its item data, not by its text.
            dlg->dxDBLookupEdit1->setCurrentIndex(dlg->dxDBLookupEdit1->findData(1));
            dlg->dxDBEdit1->setText(QStringLiteral("1000"));
            answerMessage(QMessageBox::Ok, &message, nullptr, dlg);
            dlg->daOk->trigger();
            stayedOpen = dlg->isVisible();
            // discard closes the dialog without saving, so the Escape in the outer handler then
            // closes the list.
            dlg->discard();
        }, list);
        parts->chaAdd->trigger();
        QTest::keyClick(list, Qt::Key_Escape);
    });
    registers::ShowDetailRegister(Reg::ZuParts, plot);
    // The dialog shows the same text the server gives.
    EXPECT_EQ(message, refusal);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(scalar(wholeParts), 1);
}
