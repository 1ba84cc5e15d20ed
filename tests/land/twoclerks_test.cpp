// Two clerks on one database: the program's own attachment (clerk A, through
// the registers and their dialogs) and a second attachment (clerk B, plain
// statements). A change that B saved while A had the record open is never
// written over by A's save or delete; a change B has not committed yet is
// refused with the conflict text, and A's dialog keeps what was typed.
#include "landfixture.h"

#include "land/editzu.h"
#include "land/zu.h"

#include <QLineEdit>
#include <QLocale>

namespace {

class TwoClerks : public LandFixture {
protected:
    void SetUp() override
    {
        LandFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        other.connect(db.params());
        seedPlotBooks();
        plotId = addPlot(QStringLiteral("001"), 100);
    }
    void TearDown() override
    {
        held.reset();
        other.close();
        QLocale::setDefault(QLocale::system());
        LandFixture::TearDown();
    }
    // Clerk B saves a change.
    void otherSaves(const QString& sql)
    {
        fb::Transaction t(other);
        other.executeImmediate(t, sql);
        t.commit();
    }
    // Clerk B changes a row and keeps the transaction open.
    void otherHolds(const QString& sql)
    {
        held = std::make_unique<fb::Transaction>(other);
        other.executeImmediate(*held, sql);
    }
    TfZU* openPlots()
    {
        auto* w = openRegister<TfZU>(Reg::ZU);
        if (w)
            w->flushDetails();
        return w;
    }
    static QString editText(QWidget* dlg, const char* name)
    {
        auto* e = dlg->findChild<QLineEdit*>(QString::fromLatin1(name));
        return e ? e->text() : QStringLiteral("<none>");
    }
    static void setEditText(QWidget* dlg, const char* name, const QString& text)
    {
        auto* e = dlg->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(e, nullptr) << name;
        e->selectAll();
        typeText(e, text);
    }
    // The next modal is the "changed meanwhile" box: records its texts and
    // presses the button named.
    void answerChanged(const QString& button, QString* text, QString* info, QWidget* dlg,
                       std::function<void()> whileShown = {})
    {
        onNextModal([=](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || box->objectName() != QStringLiteral("ChangedMeanwhileMessage")) {
                ADD_FAILURE() << "expected the changed-meanwhile box, got " << w->objectName().toStdString();
                w->close();
                return;
            }
            *text = box->text();
            *info = box->informativeText();
            if (whileShown)
                whileShown();
            auto* b = box->findChild<QAbstractButton*>(button);
            if (!b) {
                ADD_FAILURE() << "no button " << button.toStdString();
                box->close();
                return;
            }
            b->click();
        }, dlg);
    }
    int plotValue(const char* column)
    {
        return scalar(QStringLiteral("select coalesce(%1, -1) from cad_zu where id = %2").arg(QLatin1String(column)).arg(plotId));
    }

    fb::Attachment other;
    std::unique_ptr<fb::Transaction> held;
    int plotId = 0;
};

} // namespace

// A opens the plot (area 100); B changes the area to 200 and saves; A types
// only the cadastral value and saves. B's area must survive: A is told, sees
// the area now in the database next to the value typed, and either saves the
// typed value on top of B's change or drops it.
TEST_F(TwoClerks, EditOverAChangeSavedMeanwhile)
{
    struct Case {
        const char* button;
        int square, ocenka; // in the database afterwards
        bool accepted;
    };
    const Case cases[] = {
        {"btApplyMine", 200, 5000, true},
        {"btDropMine", 200, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        exec({QStringLiteral("update cad_zu set square = 100, ocenka = null where id = %1").arg(plotId)});
        auto* w = openPlots();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), plotId));
        QString text, info, squareShown, ocenkaShown;
        bool stillOpen = false;
        onNextModal([&](QWidget* dlg) {
            EXPECT_EQ(editText(dlg, "dxDBEdit2"), QStringLiteral("100"));
            otherSaves(QStringLiteral("update cad_zu set square = 200 where id = %1").arg(plotId));
            setEditText(dlg, "dxDBEdit3", QStringLiteral("5000"));
            answerChanged(QString::fromLatin1(c.button), &text, &info, dlg, [&] {
                squareShown = editText(dlg, "dxDBEdit2");
                ocenkaShown = editText(dlg, "dxDBEdit3");
                stillOpen = dlg->isVisible();
            });
            static_cast<TfDialog*>(dlg)->daOk->trigger();
        });
        w->chaEdit->trigger();
        EXPECT_EQ(text, QStringLiteral("Запись изменил другой пользователь, пока она была открыта у Вас."));
        EXPECT_TRUE(info.contains(QStringLiteral("Площадь, кв.м.: 200"))) << info.toStdString();
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(squareShown, QStringLiteral("200"));   // the value now in the database
        EXPECT_EQ(ocenkaShown, QStringLiteral("5000"));  // what A typed, kept
        EXPECT_EQ(plotValue("square"), c.square);
        EXPECT_EQ(plotValue("ocenka"), c.ocenka);
        ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), plotId));
        EXPECT_EQ(w->DATASET->fieldInt(QStringLiteral("SQUARE")), 200);
        EXPECT_EQ(w->DATASET->state(), data::Dataset::State::Browse);
        w->close();
    }
}

// B deletes the plot while A has it open: A's save writes nothing; "back"
// keeps the dialog with what was typed; dropping closes it and the plot
// leaves A's list.
TEST_F(TwoClerks, EditOfARecordDeletedMeanwhile)
{
    auto* w = openPlots();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), plotId));
    const int rows = w->DATASET->rowCount();
    QString text1, info1, text2, info2, typedAfterBack;
    onNextModal([&](QWidget* dlg) {
        otherSaves(QStringLiteral("delete from cad_zu where id = %1").arg(plotId));
        setEditText(dlg, "dxDBEdit3", QStringLiteral("777"));
        answerChanged(QStringLiteral("btBackToRecord"), &text1, &info1, dlg);
        static_cast<TfDialog*>(dlg)->daOk->trigger();
        typedAfterBack = dlg->isVisible() ? editText(dlg, "dxDBEdit3") : QStringLiteral("<closed>");
        answerChanged(QStringLiteral("btDropMine"), &text2, &info2, dlg);
        static_cast<TfDialog*>(dlg)->daOk->trigger();
    });
    w->chaEdit->trigger();
    EXPECT_EQ(text1, QStringLiteral("Запись удалил другой пользователь, пока она была открыта у Вас."));
    EXPECT_EQ(typedAfterBack, QStringLiteral("777"));
    EXPECT_EQ(text2, text1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_zu where id = %1").arg(plotId)), 0);
    EXPECT_EQ(w->DATASET->rowCount(), rows - 1);
    EXPECT_EQ(w->DATASET->findKey(plotId), -1);
}

// Deleting from the list a row that B changed (or deleted) since A's list was
// read: nothing is deleted over B's change, A is told and sees the row as it
// is now.
TEST_F(TwoClerks, DeleteOfARecordChangedOrDeletedMeanwhile)
{
    struct Case {
        const char* change;
        const char* message;
        int left; // plots with the id afterwards
    };
    const Case cases[] = {
        {"update cad_zu set square = 300 where id = %1",
         "Запись не удалена: ее изменил другой пользователь, пока она была открыта у Вас. Проверьте ее текущие "
         "значения и удалите снова, если нужно.",
         1},
        {"delete from cad_zu where id = %1", "Запись уже удалил другой пользователь.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        auto* w = openPlots();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), plotId));
        otherSaves(QString::fromUtf8(c.change).arg(plotId));
        QString text;
        onNextModal([&](QWidget* question) { // "Удалить текущую запись?", then the warning
            onNextModal([&](QWidget* warning) {
                text = static_cast<QMessageBox*>(warning)->text();
                static_cast<QMessageBox*>(warning)->button(QMessageBox::Ok)->click();
            }, question);
            static_cast<QMessageBox*>(question)->button(QMessageBox::Yes)->click();
        });
        w->chaDelete->trigger();
        EXPECT_EQ(text, QString::fromUtf8(c.message));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_zu where id = %1").arg(plotId)), c.left);
        if (c.left) {
            EXPECT_EQ(plotValue("square"), 300);
            ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), plotId));
            EXPECT_EQ(w->DATASET->fieldInt(QStringLiteral("SQUARE")), 300);
        } else {
            EXPECT_EQ(w->DATASET->findKey(plotId), -1);
        }
        w->close();
    }
}

// B's change is not committed yet: A's save is refused with the conflict text
// while the dialog stays open with what A typed; once B is done, the same
// dialog saves.
TEST_F(TwoClerks, UncommittedChangeOfAnotherClerkKeepsTheDialog)
{
    auto* w = openPlots();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), plotId));
    QString refusal, typedAfter;
    bool openAfter = false, accepted = true;
    onNextModal([&](QWidget* dlg) {
        otherHolds(QStringLiteral("update cad_zu set sq_postr = 10 where id = %1").arg(plotId));
        setEditText(dlg, "dxDBEdit3", QStringLiteral("4321"));
        answerMessage(QMessageBox::Ok, &refusal, nullptr, dlg);
        static_cast<TfDialog*>(dlg)->daOk->trigger();
        openAfter = dlg->isVisible();
        typedAfter = editText(dlg, "dxDBEdit3");
        held->rollback();
        static_cast<TfDialog*>(dlg)->daOk->trigger();
        accepted = !dlg->isVisible();
    });
    w->chaEdit->trigger();
    EXPECT_EQ(refusal, QStringLiteral("Запись сейчас изменяет другой пользователь. Повторите действие позже."));
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(typedAfter, QStringLiteral("4321"));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(plotValue("ocenka"), 4321);
    EXPECT_EQ(plotValue("sq_postr"), 0);
}
