// A failed save in the districts dialog: the server's refusal in the user's
// words with the server's text in the details, and the rollback rule (a
// server error rolls the edit transaction back, a refusal before the server
// leaves it alone; the dialog stays open either way).
#include "landfixture.h"

#include <QLineEdit>

namespace {

class RaionErrors : public LandFixture {
protected:
    int editTransCount(const QString& sql)
    {
        fb::Statement st(dm->DBConn(), dm->IBEditTrans(), sql);
        st.open();
        const int n = st.fetch() ? st.toInt(0) : -1;
        st.close();
        return n;
    }
};

struct Shown {
    QString text, caption, details;
};

// Answers the next message box with OK, keeping what it showed.
void answerError(Shown* shown, QWidget* current)
{
    onNextModal([shown](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            ADD_FAILURE() << "expected a message box";
            w->close();
            return;
        }
        shown->text = box->text();
        shown->caption = box->windowTitle();
        shown->details = box->detailedText();
        box->button(QMessageBox::Ok)->click();
    }, current);
}

} // namespace

TEST_F(RaionErrors, DuplicateNumberIsShownInRussianWithServerTextInDetails)
{
    seedRaions();
    auto* w = openRegister<TfCadRaion>(Reg::CadRaion);
    Shown shown;
    bool openAfter = false;
    onNextModal([&](QWidget* dlg) {
        auto* num = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBMaskEdit1"));
        num->setFocus();
        QTest::keyClicks(num, QStringLiteral("002"));
        typeText(dlg->findChild<QLineEdit*>(QStringLiteral("dxDBEdit1")), QStringLiteral("Дубль"));
        answerError(&shown, dlg);
        dlg->findChild<QAction*>(QStringLiteral("daOk"))->trigger();
        openAfter = dlg->isVisible() && w->DATASET->state() == data::Dataset::State::Insert;
        answerMessage(QMessageBox::No, nullptr, nullptr, dlg); // "Сохранить изменения?" — Нет
        QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_Escape);
    });
    w->chaAdd->trigger();
    EXPECT_EQ(shown.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(shown.text, QStringLiteral("Район с кадастровым номером 002 уже есть"));
    EXPECT_TRUE(shown.details.contains(QStringLiteral("UNQ_CAD_RAION_NUM"))) << shown.details.toStdString();
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_raion where textname = 'Дубль'")), 0);
}

TEST_F(RaionErrors, OnlyServerErrorsRollTheEditBack)
{
    seedRaions();
    auto* w = openRegister<TfCadRaion>(Reg::CadRaion);
    const struct {
        const char* what;
        const char* number;
        QString name;
        QString message;     // a part of the text shown
        bool detailsExpected;
        int pendingAfter;    // work already in the edit transaction, after the refusal
    } cases[] = {
        {"a letter WIN1251 cannot hold: refused before the server", "005", QStringLiteral("Қостанай"),
         QStringLiteral("WIN1251"), false, 1},
        {"the server refuses a taken number", "003", QStringLiteral("Иргиз-2"),
         QStringLiteral("Район с кадастровым номером 003 уже есть"), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shown shown;
        int pending = -1;
        bool openAfter = false;
        onNextModal([&](QWidget* dlg) {
            // Some work of this edit that no one has committed yet.
            dm->DBConn().executeImmediate(dm->IBEditTrans(),
                                          QStringLiteral("insert into ZU_CN (TEXTNAME) values ('Черновик')"));
            auto* num = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBMaskEdit1"));
            num->setFocus();
            QTest::keyClicks(num, QString::fromLatin1(c.number));
            typeText(dlg->findChild<QLineEdit*>(QStringLiteral("dxDBEdit1")), c.name);
            answerError(&shown, dlg);
            dlg->findChild<QAction*>(QStringLiteral("daOk"))->trigger();
            openAfter = dlg->isVisible() && w->DATASET->state() == data::Dataset::State::Insert;
            pending = editTransCount(QStringLiteral("select count(*) from ZU_CN where TEXTNAME = 'Черновик'"));
            answerMessage(QMessageBox::No, nullptr, nullptr, dlg); // "Сохранить изменения?" — Нет
            QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_Escape);
        });
        w->chaAdd->trigger();
        EXPECT_TRUE(shown.text.contains(c.message)) << shown.text.toStdString();
        EXPECT_EQ(!shown.details.isEmpty(), c.detailsExpected) << shown.details.toStdString();
        EXPECT_TRUE(openAfter) << "the dialog stays open with the row being entered";
        EXPECT_EQ(pending, c.pendingAfter);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_raion")), 3);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from ZU_CN where TEXTNAME = 'Черновик'")), 0)
            << "cancel rolls the rest back";
    }
}
