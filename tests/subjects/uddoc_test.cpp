/*
 * Tests the register of document issuers used as a picker. Three issuers are inserted, and the
 * picker must open on the given one with all three listed. Each search text must narrow the
 * TEXTNAME column, ignoring case. Choosing then returns the id of the row left current.
 */
#include "subjectsfixture.h"

#include "subjects/uddoc.h"

#include <QLineEdit>

namespace {
class IdentityIssuers : public SubjectsFixture {};
} // namespace

TEST_F(IdentityIssuers, PickerListsAllAndSearchIgnoresCase)
{
    // The doubled quote stores one apostrophe, so the search text "o'н" has something to match.
    exec({QStringLiteral("insert into UDDOC_ORG (TEXTNAME) values ('МВД РК')"),
          QStringLiteral("insert into UDDOC_ORG (TEXTNAME) values ('Министерство юстиции')"),
          QStringLiteral("insert into UDDOC_ORG (TEXTNAME) values ('Управление O''Нила')")});
    const int second = scalar(QStringLiteral("select id from uddoc_org where textname = 'Министерство юстиции'"));
    struct Case { QString text; QStringList found; };
    const Case cases[] = {
        {QString(), {"МВД РК", "Министерство юстиции", "Управление O'Нила"}},
        {QStringLiteral("мин"), {"Министерство юстиции"}},
        {QStringLiteral("o'н"), {"Управление O'Нила"}},
    };
    int chosen = 0;
    // This runs when the register opens modally. The nested handler answers the search dialog that
    // chaFilter opens over w.
    onNextModal([&](QWidget* p) {
        auto* w = qobject_cast<TfChildGrid*>(p);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QStringLiteral("fUdDocOrg"));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->DATASET->rowCount(), 3);
        EXPECT_EQ(w->DATASET->fieldInt(QStringLiteral("ID")), second); // on the current issuer
        for (const Case& c : cases) {
            onNextModal([&](QWidget* f) {
                auto* e = f->findChild<QLineEdit*>(QStringLiteral("edText"));
                e->setText(c.text);
                QTest::keyClick(e, Qt::Key_Return);
            }, w);
            // The handler is installed before the trigger because the modal search dialog blocks
            // until it is answered.
            w->chaFilter->trigger();
            EXPECT_EQ(column(w, QStringLiteral("TEXTNAME")), c.found) << c.text.toStdString();
        }
        // The last search leaves only the "Управление" row, so this choice is the id checked
        // below.
        w->chaSelect->trigger();
    });
    chosen = registers::SelectFromRegister(Reg::UdDocOrg, second);
    EXPECT_EQ(chosen, scalar(QStringLiteral("select id from uddoc_org where textname starting with 'Управление'")));
}
