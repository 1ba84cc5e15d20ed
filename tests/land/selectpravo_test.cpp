/*
 * Tests for the right-type picker TfSelectPravo. A sequence of clicks on its radio groups and
 * check boxes must compose a fixed 14-digit code and show only the groups that apply to the chosen
 * right. The memo must name the composed code. Execute runs the picker modally and writes the code
 * back only when Enter confirms. The last test shows both this picker and the land-category picker
 * and compares their actions and keys with the Vvod_Zu.htm help page.
 */
#include "framework/guifixture.h"
#include "land/editzu.h"
#include "land/selectpravo.h"
#include "support/helppages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTextEdit>

namespace {

class SelectPravo : public GuiFixture {};

// One click of a sequence: a radio button of a group, or a check box.
struct Click {
    const char* control; // rgPRAVO, rgV_PR, rgZEMLP, rgPlata, rgSrok, cbObDol, cbObSovm
    // Ignored for the check boxes, which are only toggled.
    int index = 0;
};

// Names starting with "cb" are check boxes and get toggled; any other name is a group box, whose
// index-th button, found through item, is clicked.
void click(TfSelectPravo& p, const Click& c)
{
    const QString name = QString::fromLatin1(c.control);
    if (name.startsWith(QLatin1String("cb"))) {
        p.findChild<QCheckBox*>(name)->click();
        return;
    }
    p.item(p.findChild<QGroupBox*>(name), c.index)->click();
}

} // namespace

TEST_F(SelectPravo, ClicksComposeCodeAndShowGroups)
{
    struct Case {
        std::vector<Click> clicks;
        const char* code;
        bool vPr, zemlp, vZp, srokPlata;
    };
    // With no clicks the code is "01002001001001". For example, rgPRAVO 1 gives "02001001001001",
    // and only then do rgZEMLP and rgV_ZP show. rgZEMLP 1 then gives "02002001001001", and the
    // term and payment groups appear.
    const Case cases[] = {
        {{}, "01002001001001", true, false, false, false},
        {{{"rgV_PR", 0}}, "01001001001001", true, false, false, false},
        {{{"rgV_PR", 2}}, "01002002001001", true, false, false, false},
        {{{"rgV_PR", 3}}, "01002003001001", true, false, false, false},
        {{{"rgPRAVO", 1}}, "02001001001001", false, true, true, false},
        {{{"rgPRAVO", 1}, {"rgZEMLP", 1}}, "02002001001001", false, true, true, true},
        {{{"rgPRAVO", 1}, {"rgZEMLP", 1}, {"rgSrok", 1}, {"rgPlata", 1}}, "02002001002002", false, true, true, true},
        // Back to ownership: the term and payment groups hide and stop counting.
        {{{"rgPRAVO", 1}, {"rgZEMLP", 1}, {"rgSrok", 1}, {"rgPlata", 1}, {"rgPRAVO", 0}}, "01002001001001", true, false, false, false},
        // Back to permanent use: the same.
        {{{"rgPRAVO", 1}, {"rgZEMLP", 1}, {"rgSrok", 1}, {"rgZEMLP", 0}}, "02001001001001", false, true, true, false},
        {{{"rgPRAVO", 1}, {"cbObDol"}}, "02001002001001", false, true, true, false},
        {{{"rgPRAVO", 1}, {"cbObDol"}, {"cbObSovm"}}, "02001003001001", false, true, true, false},
        {{{"rgPRAVO", 1}, {"cbObSovm"}, {"cbObSovm"}}, "02001001001001", false, true, true, false},
        // Shared ownership chosen, then land use: rgV_PR is hidden and ignored.
        {{{"rgV_PR", 3}, {"rgPRAVO", 1}}, "02001001001001", false, true, true, false},
    };
    // Each case starts from a new picker, so earlier clicks cannot carry over; failures report the
    // case index.
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        TfSelectPravo p;
        for (const Click& k : c.clicks)
            click(p, k);
        EXPECT_EQ(p.code(), QString::fromLatin1(c.code)) << "case " << n;
        EXPECT_EQ(!p.rgV_PR->isHidden(), c.vPr) << "case " << n;
        EXPECT_EQ(!p.rgZEMLP->isHidden(), c.zemlp) << "case " << n;
        EXPECT_EQ(!p.rgV_ZP->isHidden(), c.vZp) << "case " << n;
        EXPECT_EQ(!p.rgSrok->isHidden(), c.srokPlata) << "case " << n;
        EXPECT_EQ(!p.rgPlata->isHidden(), c.srokPlata) << "case " << n;
        // The two check boxes are never both checked. Checking cbObSovm after cbObDol gives
        // "02001003001001", and clicking cbObSovm twice returns the code to "02001001001001".
        EXPECT_FALSE(p.cbObDol->isChecked() && p.cbObSovm->isChecked()) << "case " << n;
    }
}

TEST_F(SelectPravo, MemoShowsNameOfComposedCodeAfterEachClick)
{
    TfSelectPravo p;
    // The memo names the code as composed so far, starting from the initial one.
    EXPECT_EQ(p.dxMemo1->toPlainText(), QStringLiteral("частная собственность"));
    p.item(p.rgPRAVO, 1)->click();
    EXPECT_EQ(p.dxMemo1->toPlainText(), QStringLiteral("постоянное землепользование"));
    p.item(p.rgZEMLP, 1)->click();
    EXPECT_EQ(p.dxMemo1->toPlainText(), QStringLiteral("временное краткосрочное возмездное землепользование (аренда)"));
    // Returning to ownership and choosing rgV_PR 0 changes the memo text again.
    p.item(p.rgPRAVO, 0)->click();
    p.item(p.rgV_PR, 0)->click();
    EXPECT_EQ(p.dxMemo1->toPlainText(), QStringLiteral("государственная собственность"));
}

TEST_F(SelectPravo, EnterConfirmsInitialCodeEscCancels)
{
    struct Case { int key; bool ok; };
    for (const Case c : {Case{Qt::Key_Return, true}, Case{Qt::Key_Escape, false}}) {
        TfSelectPravo p;
        // The callback presses the key inside Execute's modal loop.
        onNextModal([&](QWidget* w) { QTest::keyClick(w, Qt::Key(c.key)); });
        QString code = QStringLiteral("unchanged");
        // Enter returns true and writes the initial code; Escape returns false and leaves the
        // string as passed.
        EXPECT_EQ(p.Execute(code), c.ok);
        EXPECT_EQ(code, c.ok ? QStringLiteral("01002001001001") : QStringLiteral("unchanged"));
    }
}

// The right-type and land-category pickers open the page of the edit dialogs:
// it names every action and key they have (that page describes the dialogs
// too, so only this direction is compared here).
TEST_F(SelectPravo, PickersActionsAndKeysAreOnTheirHelpPage)
{
    TfSelectPravo rights;
    TfSelectKZ categories{QString()};
    helppages::PagesNames byPage;
    for (QWidget* w : {static_cast<QWidget*>(&rights), static_cast<QWidget*>(&categories)}) {
        // Each picker is shown, and events are processed, before its actions and keys are
        // collected under the Vvod_Zu.htm page.
        w->show();
        QCoreApplication::processEvents();
        helppages::collectNames(w, QStringLiteral("Vvod_Zu.htm"), QStringLiteral("Vvod_Zu.htm"),
                                helppages::dialogKeys, byPage);
    }
    // Guards against a collection that found nothing, which would leave nothing to compare.
    ASSERT_FALSE(byPage[QStringLiteral("Vvod_Zu.htm")].used.empty());
    // Each difference between the collected names and the page comes back as one line, printed on
    // failure.
    const QStringList differences =
        helppages::compareWithPages(byPage, {{QStringLiteral("Vvod_Zu.htm"), {"*"}}});
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}
