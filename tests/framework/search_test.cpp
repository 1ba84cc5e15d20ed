/*
 * Tests the list window's search dialog, which chaFilter opens. SetUp seeds three districts, one
 * with an apostrophe in its name, and opens a list window on them. search() sets up its modal
 * handler before it triggers the action, because the dialog runs modally. The handler types into
 * edText with key events, then presses Return or Escape. Each test then reads the rows left in the
 * dataset and the lbCount label.
 */
#include "framework/errors.h"
#include "guifixture.h"
#include "testregister.h"

#include <QLabel>
#include <QLineEdit>

namespace {

class SearchTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        exec({QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('001', 'ХРОМТАУСКИЙ')"),
              QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('002', 'Д''Артаньяновский')"),
              QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('003', 'Мугалжарский')")});
        w = new TfTestRaions;
        w->showInHost();
        w->OpenByMode(0, 0);
    }

    // Runs the search with the text typed into edText; accepted or cancelled.
    void search(const QString& text, bool accept, QString* message = nullptr)
    {
        onNextModal([=](QWidget* dlg) {
            auto* ed = dlg->findChild<QLineEdit*>(QStringLiteral("edText"));
            ASSERT_NE(ed, nullptr);
            // The dialog must open with its previous value fully selected, so that typing replaces
            // the value instead of adding to it.
            EXPECT_EQ(ed->selectedText(), ed->text()); // the previous value is selected
            // Typing nothing would leave the old selected value in place, so an empty search has
            // to clear the field itself.
            if (text.isEmpty())
                ed->clear();
            typeText(ed, text);                         // and typing replaces it
            if (accept) {
                if (message)
                    answerMessage(QMessageBox::Ok, message, nullptr, dlg);
                QTest::keyClick(ed, Qt::Key_Return);
            } else {
                QTest::keyClick(ed, Qt::Key_Escape);
            }
        });
        w->chaFilter->trigger();
    }

    TfTestRaions* w = nullptr;
};

} // namespace

TEST_F(SearchTest, FindsByCaseInsensitiveAndQuotedValues)
{
    struct Case {
        const char* name;
        QString typed;
        QStringList found; // CADNUM of the rows listed
    };
    const Case cases[] = {
        {"lower-case Cyrillic finds upper-case name", QStringLiteral("хромтау"), {"001"}},
        {"apostrophe inside the value", QStringLiteral("д'арт"), {"002"}},
        {"quote cannot widen the search", QStringLiteral("' or ''='"), {}},
        {"mixed case", QStringLiteral("ЖАР"), {"003"}},
        {"empty lists every named row", QString(), {"001", "002", "003"}},
    };
    for (const Case& c : cases) {
        QString message;
        // A message is expected only in the cases that find no rows.
        search(c.typed, true, c.found.isEmpty() ? &message : nullptr);
        QStringList got;
        // Collects the CADNUM of each row the dataset still holds, in the dataset's order.
        for (int r = 0; r < w->DATASET->rowCount(); ++r)
            got << w->DATASET->displayText(r, w->DATASET->fieldIndex(QStringLiteral("CADNUM")));
        EXPECT_EQ(got, c.found) << c.name;
        // The label's count must match the rows found, for example 0 in the quote case.
        EXPECT_EQ(w->lbCount->text(), QStringLiteral("Показано записей: %1").arg(c.found.size())) << c.name;
        if (c.found.isEmpty()) {
            EXPECT_EQ(message, QStringLiteral("По заданным условиям поиска ничего не найдено")) << c.name;
        }
    }
}

TEST_F(SearchTest, CancelLeavesListUnchanged)
{
    search(QStringLiteral("хром"), true);
    ASSERT_EQ(w->DATASET->rowCount(), 1);
    // The first search leaves only 001. The cancelled "муг" search would have left 003 if it had
    // been applied.
    search(QStringLiteral("муг"), false);
    EXPECT_EQ(w->DATASET->rowCount(), 1);
    EXPECT_EQ(w->DATASET->fieldText(QStringLiteral("CADNUM")), QStringLiteral("001"));
}

TEST_F(SearchTest, RowCountAndExportEnablingFollowTheWindow)
{
    EXPECT_EQ(w->lbCount->text(), QStringLiteral("Показано записей: 3"));
    EXPECT_TRUE(host.exportEnabled);
    auto* other = new TfTestRaions;
    // Before it is shown in the host, the window's label holds its initial text.
    EXPECT_EQ(other->lbCount->text(), QStringLiteral("Выбрано 0 записей"));
    other->showInHost();
    host.area.setActiveSubWindow(host.area.subWindowList().first());
    EXPECT_TRUE(host.exportEnabled);
    // Closing every child must turn export off through the host's setExportEnabled.
    host.area.closeAllSubWindows();
    QApplication::processEvents();
    EXPECT_FALSE(host.exportEnabled);
}
