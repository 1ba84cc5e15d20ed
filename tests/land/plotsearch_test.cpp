// The land plot search's condition and dialog, and the number formats of
// the plot information panel: widget-free logic and the dialog alone.
#include "land/findzu.h"
#include "land/plotinfo.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using land::PlotSearch;

TEST(PlotSearch, TypedPrefixOfTheNumberBox)
{
    struct Case { const char* shown; const char* prefix; };
    const Case cases[] = {
        {"  -   -   -    ", ""},
        {"02-021-   -    ", "02-021-"},
        {"02-0  -   -    ", "02-0"},
        {"02-021-001-015 ", "02-021-001-015"},
        {"02-021-001-0151", "02-021-001-0151"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(land::typedCadnumPrefix(QString::fromUtf8(c.shown)), QString::fromUtf8(c.prefix)) << c.shown;
}

TEST(PlotSearch, ConditionForEachModeAndComparison)
{
    struct Case { bool byNumber; const char* number; const char* op; const char* lower; const char* upper; const char* sql; };
    const Case cases[] = {
        {false, "", "=", "0", "0", "square = 0"},
        {false, "", "<", "250", "0", "square < 250"},
        {false, "", ">", "100", "0", "square > 100"},
        {false, "", "от", "200", "300", "square between 200 and 300"},
        // A whole three-digit plot number is that plot only; a four-digit one or a part is searched within.
        {true, "02-021-001-015 ", "=", "0", "0", "full_cadnum = '02-021-001-015'"},
        {true, "02-021-001-0151", "=", "0", "0", "full_cadnum like '%02-021-001-0151%'"},
        {true, "02-021-001-01  ", "=", "0", "0", "full_cadnum like '%02-021-001-01%'"},
        {true, "02-021-   -    ", "=", "0", "0", "full_cadnum like '%02-021-%'"},
        // Three or four digits typed: the beginning of a number or any of its groups.
        {true, "02-8  -   -    ", "=", "0", "0", "(full_cadnum like '02-8%' or full_cadnum like '%-028%')"},
        {true, "01-01 -   -    ", "=", "0", "0", "(full_cadnum like '01-01%' or full_cadnum like '%-0101%')"},
        {true, "02-   -   -    ", "=", "0", "0", "full_cadnum like '%02-%'"},
        {true, "  -   -   -    ", "=", "0", "0", ""},
        // An unexpected operator never reaches the statement.
        {false, "", "; drop", "5", "0", "square = 5"},
    };
    for (const Case& c : cases) {
        PlotSearch s{c.byNumber, QString::fromUtf8(c.number), QString::fromUtf8(c.op), QString::fromUtf8(c.lower),
                     QString::fromUtf8(c.upper)};
        EXPECT_EQ(land::plotSearchCondition(s), QString::fromUtf8(c.sql)) << c.sql;
    }
}

TEST(PlotInfoFormat, HectaresAndTengeWithTheLocaleSeparator)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(land::formatHectares(12500), QStringLiteral("1,25 га"));
    EXPECT_EQ(land::formatHectares(10000), QStringLiteral("1 га"));
    EXPECT_EQ(land::formatHectares(1234567), QStringLiteral("123,4567 га"));
    EXPECT_EQ(land::formatHectares(QVariant()), QString()); // no value: no unit alone
    EXPECT_EQ(land::formatTenge(QVariant()), QString());
    EXPECT_EQ(land::formatTenge(1500000), QStringLiteral("1500000 тг"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(land::formatHectares(12500), QStringLiteral("1.25 га"));
    QLocale::setDefault(QLocale::system());
}

TEST(FindZUDialog, LastEditedCriterionWinsAndComparisonPersists)
{
    TfFindZU dlg;
    // Fresh: area mode with "=", the upper box hidden.
    EXPECT_FALSE(dlg.numberMode());
    EXPECT_EQ(dlg.tbParam->text(), QStringLiteral("="));
    EXPECT_TRUE(dlg.edSqTo->isHidden());
    PlotSearch out;
    QTimer::singleShot(0, [&] { dlg.faFind->trigger(); });
    ASSERT_TRUE(dlg.Ask(QStringLiteral("Поиск земельного участка"), out));
    EXPECT_EQ(land::plotSearchCondition(out), QStringLiteral("square = 0"));

    dlg.setComparison(QStringLiteral("от"));
    EXPECT_FALSE(dlg.edSqTo->isHidden());
    dlg.edSqFrom->setValue(200);
    dlg.edSqTo->setValue(300);
    // Typing a number: number mode, both areas back to 0.
    QTimer::singleShot(0, [&] {
        dlg.edCN->setFocus();
        dlg.edCN->home(false);
        QTest::keyClicks(dlg.edCN, QStringLiteral("02021"));
        EXPECT_TRUE(dlg.numberMode());
        EXPECT_EQ(dlg.edSqFrom->value(), 0);
        EXPECT_EQ(dlg.edSqTo->value(), 0);
        dlg.faFind->trigger();
    });
    ASSERT_TRUE(dlg.Ask(QStringLiteral("Поиск земельного участка"), out));
    EXPECT_EQ(land::plotSearchCondition(out), QStringLiteral("full_cadnum like '%02-021-%'"));
    // Touching an area box: area mode, the number box emptied; "от" kept.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dlg.tbParam->text(), QStringLiteral("от"));
        EXPECT_EQ(dlg.edCN->selectedText(), dlg.edCN->displayText()); // the number is selected on show
        dlg.edSqFrom->stepUp();
        dlg.edSqTo->setValue(100);
        EXPECT_FALSE(dlg.numberMode());
        EXPECT_TRUE(land::typedCadnumPrefix(dlg.edCN->displayText()).isEmpty());
        dlg.faFind->trigger();
    });
    ASSERT_TRUE(dlg.Ask(QStringLiteral("Поиск земельного участка"), out));
    EXPECT_EQ(land::plotSearchCondition(out), QStringLiteral("square between 100 and 100"));
    // Cancel gives false.
    QTimer::singleShot(0, [&] { dlg.faCancel->trigger(); });
    EXPECT_FALSE(dlg.Ask(QStringLiteral("Поиск земельного участка"), out));
}
