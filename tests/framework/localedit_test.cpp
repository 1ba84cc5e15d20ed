// A district's correction of a row another database created stays in the
// district (an upload carries only its own rows): the edit dialog says so
// when it saves such a change, and says nothing for an own row.
#include "data/localedit.h"
#include "framework/dbedits.h"
#include "framework/dialog.h"
#include "guifixture.h"
#include "testregister.h"

#include <QLineEdit>
#include <QMdiSubWindow>

namespace {

class LocalEdit : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The context variable lives in USER_TRANSACTION, so it is visible only inside the
        // transaction that sets it. Setting it and running the update in one execute block keeps
        // both in the same transaction.
        exec({QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('001', 'Свой')"),
              QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('002', 'Чужой')"),
              // As a load leaves a row of database 3: its stamps kept.
              QStringLiteral("execute block as declare x integer; begin "
                             "x = rdb$set_context('USER_TRANSACTION', 'GEOLIRA_REPL_LOAD', '3'); "
                             "update CAD_RAION set DB_ID = 3 where CADNUM = '002'; end")});
        // The tests check against own. The asserts make sure database 3 is not own and that this
        // is not the main database; otherwise the "row of database 3" expectations would not hold.
        own = dm->DbNumber();
        ASSERT_NE(own, 3);
        ASSERT_FALSE(dm->IsMain());
    }
    int idOf(const char* cadnum)
    {
        return scalar(QStringLiteral("select ID from CAD_RAION where CADNUM = '%1'").arg(QLatin1String(cadnum)));
    }
    int own = 0;
};

// Calls data::localOnlyEditNote directly. A non-empty result is what counts as a note.
TEST_F(LocalEdit, NoteOnlyForAReplicatedRowOfAnotherDatabaseInADistrict)
{
    struct Case {
        const char* what;
        QString table;
        int id;
        bool main;
        bool note;
    };
    // scalar returns -1 when CAD_OBL has no row.
    const int obl = scalar(QStringLiteral("select first 1 ID from CAD_OBL"));
    const Case cases[] = {
        {"row of database 3", QStringLiteral("CAD_RAION"), idOf("002"), false, true},
        {"own row", QStringLiteral("CAD_RAION"), idOf("001"), false, false},
        {"in the main database", QStringLiteral("CAD_RAION"), idOf("002"), true, false},
        {"table not replicated", QStringLiteral("CAD_OBL"), obl, false, false},
        {"no such row", QStringLiteral("CAD_RAION"), 999999, false, false},
    };
    // Each case gets a fresh transaction, committed once the note has been read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fb::Transaction tr(dm->DBConn());
        const QString note = data::localOnlyEditNote(dm->DBConn(), tr, c.table, c.id, own, c.main);
        tr.commit();
        // The test compares only whether the note is empty. The note's text is printed if this
        // check fails.
        EXPECT_EQ(!note.isEmpty(), c.note) << note.toStdString();
        // An expected note must name database 3 and say that the change stays only in this base.
        if (c.note) {
            EXPECT_TRUE(note.contains(QStringLiteral("базе №3")) && note.contains(QStringLiteral("только в этой базе")))
                << note.toStdString();
        }
    }
}

// The edit dialog holds one DbEdit bound to TEXTNAME under the name edName, which the modal
// handler below looks up.
TEST_F(LocalEdit, SavingAnotherDatabasesRowSaysTheChangeStaysHere)
{
    auto* w = new TfTestRaions;
    w->setEditDialog(new TfDialog(w));
    w->editDialog()->addEditor(QStringLiteral("Наименование"), new DbEdit, QStringLiteral("TEXTNAME"),
                             QStringLiteral("edName"), QString());
    host.area.addSubWindow(w)->show();
    w->OpenDefault();
    // The dataset must update CAD_RAION, the table whose rows carry DB_ID.
    EXPECT_EQ(data::updatedTable(*w->DATASET), QStringLiteral("CAD_RAION"));

    struct Case {
        const char* cadnum;
        bool told;
    };
    // Row 002 is stamped with database 3 and must bring the note. Row 001 is own and must not.
    for (const Case& c : {Case{"002", true}, Case{"001", false}}) {
        SCOPED_TRACE(c.cadnum);
        ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), idOf(c.cadnum)));
        QString text, caption;
        bool savedFirst = false;
        // The handler is set up before chaEdit is triggered, because the dialog opens modally and
        // the trigger returns only after it closes.
        onNextModal([&](QWidget* dlg) {
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("edName"));
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            typeText(edit, QStringLiteral("Исправлено"));
            // Any box shown after OK is caught and closed with its text.
            QTimer guard;
            // The guard polls every 20 ms, because daOk->trigger() does not return while a message
            // box is open.
            QObject::connect(&guard, &QTimer::timeout, [&] {
                QWidget* m = QApplication::activeModalWidget();
                if (m && m != dlg && m->isVisible()) {
                    if (auto* box = qobject_cast<QMessageBox*>(m)) {
                        text = box->text();
                        caption = box->windowTitle();
                        // This check runs while the box is still open. Finding the new name
                        // already stored shows that the note comes after the save.
                        savedFirst = scalar(QStringLiteral("select count(*) from CAD_RAION where TEXTNAME = 'Исправлено' "
                                                           "and CADNUM = '%1'").arg(QLatin1String(c.cadnum))) == 1;
                    }
                    // Any other modal window is closed as well, so that the OK step never stays
                    // blocked.
                    m->close();
                }
            });
            guard.start(20);
            static_cast<TfDialog*>(dlg)->daOk->trigger();
            guard.stop();
        });
        w->chaEdit->trigger();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from CAD_RAION where TEXTNAME = 'Исправлено' and CADNUM = '%1'")
                             .arg(QLatin1String(c.cadnum))),
                  1);
        if (c.told) {
            EXPECT_TRUE(text.contains(QStringLiteral("базе №3"))) << text.toStdString();
            EXPECT_EQ(caption, QStringLiteral("Внимание!"));
            EXPECT_TRUE(savedFirst);
        } else {
            // An own row shows no box, so the text stays empty.
            EXPECT_EQ(text, QString());
        }
    }
}

} // namespace
