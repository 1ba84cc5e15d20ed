/*
 * Exercises the TfLogin dialog by finding its child widgets by object name and driving them with
 * QTest key events. The tests cover captions and tooltips, when the OK action and button are
 * enabled, how the user name is normalised, which field gets focus first, how role names map to
 * combo items, F1 help and acceptance on Enter. Each test builds its own dialog on the stack and
 * checks both widget state and the dialog's own accessors. The help test installs a static handler
 * and clears it before the test ends.
 */
#include "connection/login.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Looks a child up by objectName and records a non-fatal failure carrying the name when none is
// found, so a missing widget is reported by name.
template <class T>
T* find(QWidget& w, const char* name)
{
    T* child = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Delivers each character as event text with no key code (Qt::Key_unknown), which is how the
// Cyrillic part of the user name is typed below.
void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Checks the visible texts, the password echo mode, the role list and the helpTopic property that
// the F1 test below expects to be passed to the help handler.
TEST(TfLogin, CaptionsAndHints)
{
    TfLogin dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Авторизация"));
    EXPECT_EQ(find<QLineEdit>(dlg, "edUser")->toolTip(), QStringLiteral("Имя пользователя (логин)"));
    auto* psw = find<QLineEdit>(dlg, "edPsw");
    EXPECT_EQ(psw->toolTip(), QStringLiteral("Пароль (регистр учитывается)"));
    EXPECT_EQ(psw->echoMode(), QLineEdit::Password);
    auto* role = find<QComboBox>(dlg, "edRole");
    // The ASSERT stops the test before itemText(3) is read from a shorter list.
    ASSERT_EQ(role->count(), 4);
    EXPECT_EQ(role->itemText(0), QStringLiteral("Администратор"));
    EXPECT_EQ(role->itemText(3), QStringLiteral("Только просмотр"));
    EXPECT_EQ(find<QPushButton>(dlg, "btnOk")->text(), QStringLiteral("ОК"));
    EXPECT_EQ(dlg.property("helpTopic").toString(), QStringLiteral("Main_window.htm"));
}

// One combination of typed user name and password, and the enabled state expected for both actOk
// and btnOk.
struct OkCase {
    const char* user;
    const char* password;
    bool enabled;
};

class TfLoginOk : public ::testing::TestWithParam<OkCase> {};

// An empty parameter types nothing, so that field stays empty; the button is checked as well as
// the action, so the two must be enabled together.
TEST_P(TfLoginOk, EnabledOnlyWithUserAndPassword)
{
    TfLogin dlg;
    auto* user = find<QLineEdit>(dlg, "edUser");
    auto* psw = find<QLineEdit>(dlg, "edPsw");
    QTest::keyClicks(user, QLatin1String(GetParam().user));
    QTest::keyClicks(psw, QLatin1String(GetParam().password));
    EXPECT_EQ(find<QAction>(dlg, "actOk")->isEnabled(), GetParam().enabled);
    EXPECT_EQ(find<QPushButton>(dlg, "btnOk")->isEnabled(), GetParam().enabled);
}

// Each field is either empty or filled; only the case with both filled enables OK.
INSTANTIATE_TEST_SUITE_P(Fields, TfLoginOk,
                         ::testing::Values(OkCase{"", "", false}, OkCase{"sysdba", "", false},
                                           OkCase{"", "secret", false}, OkCase{"sysdba", "secret", true}));

// The name is set through setUserName rather than typed, so a name set in code must count too;
// erasing the only password character must disable OK again, so enablement follows every text
// change.
TEST(TfLogin, OkDisabledAgainWhenPasswordErased)
{
    TfLogin dlg;
    dlg.setUserName(QStringLiteral("SYSDBA"));
    auto* psw = find<QLineEdit>(dlg, "edPsw");
    QTest::keyClicks(psw, QStringLiteral("x"));
    EXPECT_TRUE(find<QAction>(dlg, "actOk")->isEnabled());
    QTest::keyClick(psw, Qt::Key_Backspace);
    EXPECT_FALSE(find<QAction>(dlg, "actOk")->isEnabled());
}

TEST(TfLogin, UserNameTypedInUpperCasePasswordAsTyped)
{
    TfLogin dlg;
    auto* user = find<QLineEdit>(dlg, "edUser");
    QTest::keyClicks(user, QStringLiteral("sysdba"));
    // Trace: "sysdba" becomes "SYSDBA", then "_иван" makes it "SYSDBA_ИВАН"; both Latin and
    // Cyrillic letters are upper-cased.
    typeText(user, QStringLiteral("_иван"));
    // An edit in the middle keeps the cursor where the user typed.
    user->setCursorPosition(3);
    // With the cursor at 3, typing "x" gives "SYSXDBA_ИВАН" and leaves the cursor at 4, not at the
    // end; the password below keeps its mixed case.
    QTest::keyClicks(user, QStringLiteral("x"));
    EXPECT_EQ(dlg.userName(), QStringLiteral("SYSXDBA_ИВАН"));
    EXPECT_EQ(user->cursorPosition(), 4);
    QTest::keyClicks(find<QLineEdit>(dlg, "edPsw"), QStringLiteral("MasterKey"));
    EXPECT_EQ(dlg.password(), QStringLiteral("MasterKey"));
}

TEST(TfLogin, FocusInPasswordWhenShown)
{
    TfLogin dlg;
    dlg.setUserName(QStringLiteral("SYSDBA"));
    dlg.show();
    // focusWidget reports focus only for the active window, so the dialog is shown and made active
    // first.
    QApplication::setActiveWindow(&dlg);
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>(dlg, "edPsw"));
}

TEST(TfLogin, FocusInFirstEmptyField)
{
    struct Case {
        const char* user;
        const char* field;
    };
    // An empty user name puts focus in edUser; a preset name puts it in edPsw.
    const Case cases[] = {{"", "edUser"}, {"SYSDBA", "edPsw"}};
    for (const Case& c : cases) {
        TfLogin dlg;
        // The empty case also goes through setUserName, so an empty name set in code still leaves
        // focus on edUser.
        dlg.setUserName(QString::fromUtf8(c.user));
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>(dlg, c.field)) << c.user;
    }
}

// The role name handed to SetRoleName, the combo index it must select and the name GetRoleName
// must then return.
struct RoleCase {
    const char* stored;
    int index;          // item chosen by SetRoleName
    const char* result; // GetRoleName
};

class TfLoginRole : public ::testing::TestWithParam<RoleCase> {};

TEST_P(TfLoginRole, SetAndGet)
{
    TfLogin dlg;
    dlg.SetRoleName(QLatin1String(GetParam().stored));
    EXPECT_EQ(find<QComboBox>(dlg, "edRole")->currentIndex(), GetParam().index);
    EXPECT_EQ(dlg.GetRoleName(), QLatin1String(GetParam().result));
}

// The four names select items 0 to 3 in order; any other string, including a lower-case spelling
// or an empty one, selects nothing (-1), and GetRoleName then gives DB_VIEWER, the same name as
// item 3.
INSTANTIATE_TEST_SUITE_P(Roles, TfLoginRole,
                         ::testing::Values(RoleCase{"DB_MANAGER", 0, "DB_MANAGER"},
                                           RoleCase{"DB_EDITOR", 1, "DB_EDITOR"},
                                           RoleCase{"DB_REPLICATOR", 2, "DB_REPLICATOR"},
                                           RoleCase{"DB_VIEWER", 3, "DB_VIEWER"},
                                           RoleCase{"db_manager", -1, "DB_VIEWER"}, // case-sensitive
                                           RoleCase{"", -1, "DB_VIEWER"},
                                           RoleCase{"SOMEONE_ELSE", -1, "DB_VIEWER"}));

// GetRoleName follows the item currently chosen in the combo, not the last name passed to
// SetRoleName.
TEST(TfLogin, ChoosingAnItemGivesItsRole)
{
    TfLogin dlg;
    dlg.SetRoleName(QStringLiteral("DB_MANAGER"));
    find<QComboBox>(dlg, "edRole")->setCurrentIndex(1);
    EXPECT_EQ(dlg.GetRoleName(), QStringLiteral("DB_EDITOR"));
}

TEST(TfLogin, HelpKeyOpensMainWindowTopic)
{
    QString shown;
    QWidget* owner = nullptr;
    // The handler is static and captures locals by reference, so it is reset with an empty
    // function before those locals go out of scope.
    TfLogin::setHelpHandler([&](QWidget* o, const QString& topic) {
        owner = o;
        shown = topic;
    });
    TfLogin dlg;
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    // F1 is pressed in the password field, yet the owner passed to the handler must be the dialog
    // itself.
    QTest::keyClick(find<QLineEdit>(dlg, "edPsw"), Qt::Key_F1);
    TfLogin::setHelpHandler({});
    EXPECT_EQ(shown, QStringLiteral("Main_window.htm"));
    EXPECT_EQ(owner, &dlg);
}

// With both fields empty Return does nothing and the dialog stays visible; once a name and a
// password are present Return accepts it.
TEST(TfLogin, EnterAcceptsOnlyWhenOkEnabled)
{
    TfLogin dlg;
    dlg.show();
    auto* psw = find<QLineEdit>(dlg, "edPsw");
    QTest::keyClick(psw, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    dlg.setUserName(QStringLiteral("SYSDBA"));
    QTest::keyClicks(psw, QStringLiteral("pw"));
    QTest::keyClick(psw, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

} // namespace
