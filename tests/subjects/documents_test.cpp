/*
 * GoogleTest cases that drive the document registers, their issuer registers and the document
 * editor through SubjectsFixture helpers. Each test seeds data, opens a register window and queues
 * a scripted handler with onNextModal before the action that shows a modal dialog. It then checks
 * titles, listed NOMER values, child windows and row counts read back from the database.
 */
#include "subjectsfixture.h"

#include "framework/dbedits.h"
#include "land/po.h"
#include "subjects/docs.h"
#include "subjects/searchdate.h"

#include <QLineEdit>

namespace {

class Documents : public SubjectsFixture {
protected:
    // Fills the find dialog's number and date fields, presses find and returns the NOMER column
    // shown afterwards. The handler is queued before chaFilter fires because the dialog is modal,
    // and the trigger only returns once the handler has closed it.
    QStringList search(TfDocList* w, const QString& nomer, const QString& date, QString* warning = nullptr)
    {
        onNextModal([=](QWidget* dlg) {
            auto* f = qobject_cast<TfFindDoc*>(dlg);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->header(), QStringLiteral("Поиск документа"));
            f->edNom->setText(nomer);
            f->edDate->setText(date);
            // Queued before faFind so that a message box raised by the find is answered with Ok
            // and its text is stored in *warning.
            if (warning)
                answerMessage(QMessageBox::Ok, warning, nullptr, f);
            f->faFind->trigger();
        });
        w->chaFilter->trigger();
        return column(w, QStringLiteral("NOMER"));
    }
};

} // namespace

// Empty inputs give an empty condition. The number is uppercased and matched as a substring with
// like, so "п-" becomes '%П-%'. The date is compared for equality, and the two parts are joined
// with and.
TEST(DocumentCondition, FilledValuesJoinedWithAnd)
{
    EXPECT_EQ(subjects::documentCondition({}, {}), QString());
    EXPECT_EQ(subjects::documentCondition(QStringLiteral("п-"), QStringLiteral("10.01.2005")),
              QStringLiteral("upper(nomer collate pxw_cyrl) like '%П-%' and datav = '10.01.2005'"));
}

// Each case checks the title and the list shown on opening, then one search. A search with neither
// number nor date returns every document, the same rows as the opening list.
TEST_F(Documents, BothSetsListRecentAndSearch)
{
    seedHoldings();
    struct Case {
        RegisterId number;
        QString caption;
        QStringList recent;
        QString nomer, date;
        QStringList found;
    };
    // The number "п-" alone finds П-101 and П-999, the date 11.02.2006 alone finds А-7, and "999"
    // with 16.01.2005 finds only 0000999.
    const Case cases[] = {
        {Reg::PrUstDoc, QStringLiteral("Правоустанавливающие документы. Справочник"), {"П-101", "А-7", "П-999"},
         QStringLiteral("п-"), {}, {"П-101", "П-999"}},
        {Reg::PrUstDoc, QStringLiteral("Правоустанавливающие документы. Справочник"), {"П-101", "А-7", "П-999"},
         {}, QStringLiteral("11.02.2006"), {"А-7"}},
        {Reg::PrUstDoc, QStringLiteral("Правоустанавливающие документы. Справочник"), {"П-101", "А-7", "П-999"},
         {}, {}, {"П-101", "А-7", "П-999"}},
        {Reg::PrUdDoc, QStringLiteral("Правоудостоверяющие документы. Справочник"), {"0000123", "0000999"},
         QStringLiteral("999"), QStringLiteral("16.01.2005"), {"0000999"}},
        {Reg::PrUdDoc, QStringLiteral("Правоудостоверяющие документы. Справочник"), {"0000123", "0000999"},
         {}, {}, {"0000123", "0000999"}},
    };
    for (const Case& c : cases) {
        auto* w = openRegister<TfDocList>(c.number);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(column(w, QStringLiteral("NOMER")), c.recent);
        EXPECT_EQ(search(w, c.nomer, c.date), c.found) << c.number.number() << " " << c.nomer.toStdString();
        w->close();
    }
}

TEST_F(Documents, RecentListHoldsTheLastTwelveKeys)
{
    const Ids ids = seedHoldings();
    QStringList statements;
    // Each copy takes DATAV, type and issuer from the seeded ids.ud row, so only NOMER differs,
    // from N0 to N13.
    for (int i = 0; i < 14; ++i)
        statements << QStringLiteral("insert into DOC_UD (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID) "
                                     "select DATAV, 'N%1', DOC_UD_TYPE_ID, DOC_UD_ORG_ID from DOC_UD where ID = %2")
                          .arg(i).arg(ids.ud);
    exec(statements);
    auto* w = openRegister<TfDocList>(Reg::PrUdDoc);
    // Although more than twelve rows now exist in DOC_UD, the opening list holds 12, and the last
    // one is N13, the last inserted.
    EXPECT_EQ(w->DATASET->rowCount(), 12);
    EXPECT_EQ(column(w, QStringLiteral("NOMER")).last(), QStringLiteral("N13"));
}

TEST_F(Documents, HoldingsOfDocumentIncludeThoseItAnnulled)
{
    const Ids ids = seedHoldings();
    struct Case { RegisterId number; int doc; int rows; };
    const Case cases[] = {
        {Reg::PrUstDoc, ids.ust, 2},     // established by it
        {Reg::PrUstDoc, ids.ustAnn, 1},  // annulled by it
        {Reg::PrUdDoc, ids.ud, 2},
        {Reg::PrUstDoc, ids.ustFree, 0},
    };
    for (const Case& c : cases) {
        auto* w = openRegister<TfDocList>(c.number);
        // The empty search lists every document, so locate can reach any seeded ID.
        search(w, {}, {});
        ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), c.doc));
        const int before = childCount();
        QString text;
        // With no rows the command only shows a message, which is answered here, and opens no
        // child window.
        if (c.rows == 0)
            answerMessage(QMessageBox::Ok, &text);
        w->chaDetailPO->trigger();
        // Lets the new child window register before childCount is read again.
        QApplication::processEvents();
        if (c.rows == 0) {
            EXPECT_EQ(text, QStringLiteral("Записи удовлетворяющие данному условию отсутствуют!"));
            EXPECT_EQ(childCount(), before);
        } else {
            ASSERT_EQ(childCount(), before + 1);
            auto* po = lastChild<TfPO>();
            ASSERT_NE(po, nullptr);
            EXPECT_EQ(po->DATASET->rowCount(), c.rows) << c.number.number() << " " << c.doc;
            po->close();
        }
        w->close();
    }
}

// For each issuer register, a new issuer is entered with a name but no district. The DOC_UST_ORG
// row is stored. The DOC_UD_ORG row is refused with a message naming Район. In both cases the
// list's row count stays the same.
TEST_F(Documents, IssuerWithoutDistrictTitleStoredUnlistedCertifyingRefused)
{
    seedHoldings();
    struct Case { RegisterId number; QString table; bool stored; };
    const Case cases[] = {{Reg::PrUstOrg, QStringLiteral("DOC_UST_ORG"), true}, {Reg::PrUdOrg, QStringLiteral("DOC_UD_ORG"), false}};
    for (const Case& c : cases) {
        auto* w = openRegister<TfChildGrid>(c.number);
        ASSERT_NE(w, nullptr);
        const int listed = w->DATASET->rowCount();
        const int rows = scalar(QStringLiteral("select count(*) from %1").arg(c.table));
        QString error;
        onNextModal([&](QWidget* d) {
            auto* dlg = qobject_cast<TfDialog*>(d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->objectName(), c.number == Reg::PrUstOrg ? QStringLiteral("fEditPrUstOrg") : QStringLiteral("fEditPrUdOrg"));
            auto* name = dlg->findChild<QLineEdit*>(c.number == Reg::PrUstOrg ? QStringLiteral("edNaim") : QStringLiteral("edOrg"));
            auto* raion = dlg->findChild<ButtonEdit*>(QStringLiteral("edRaion"));
            ASSERT_TRUE(name && raion);
            typeText(name, QStringLiteral("Нотариус Иванова"));
            if (!c.stored)
                answerMessage(QMessageBox::Ok, &error, nullptr, dlg);
            QTest::keyClick(name, Qt::Key_Return);
            QTest::keyClick(raion->lineEdit(), Qt::Key_Return); // Enter on the last field: OK
            // A refused save leaves the dialog open. Answering No to the save prompt and
            // cancelling lets the modal close, so chaAdd can return.
            if (dlg->isVisible()) {
                answerMessage(QMessageBox::No, nullptr, nullptr, dlg); // "Сохранить изменения?" — Нет
                dlg->daCancel->trigger();
            }
        });
        w->chaAdd->trigger();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(c.table)), rows + (c.stored ? 1 : 0)) << c.number.number();
        EXPECT_EQ(w->DATASET->rowCount(), listed) << c.number.number();
        if (!c.stored) {
            EXPECT_TRUE(error.contains(QStringLiteral("Район"))) << error.toStdString();
        }
        w->close();
    }
}

// Fills the editor through both pickers, using Ok to save it. The expected texts are the type and
// issuer that chaSelect returns from the seeded data.
TEST_F(Documents, NewDocumentWithTypeAndIssuerFromPickers)
{
    const Ids ids = seedHoldings();
    auto* w = openRegister<TfDocList>(Reg::PrUstDoc);
    onNextModal([&](QWidget* d) {
        auto* dlg = qobject_cast<TfEditDoc*>(d);
        ASSERT_NE(dlg, nullptr);
        // Queued with dlg as parent before F3, because the type picker opens modally from inside
        // the editor's own modal handler.
        onNextModal([](QWidget* p) {
            auto* picker = qobject_cast<TfChildGrid*>(p);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->objectName(), QStringLiteral("fPrUstType"));
            picker->chaSelect->trigger();
        }, dlg);
        QTest::keyClick(dlg->edDocType->lineEdit(), Qt::Key_F3);
        EXPECT_EQ(dlg->edDocType->text(), QStringLiteral("Постановление акима"));
        onNextModal([](QWidget* p) {
            auto* picker = qobject_cast<TfChildGrid*>(p);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->objectName(), QStringLiteral("fPrUstOrg"));
            picker->chaSelect->trigger();
        }, dlg);
        dlg->edOrg->click();
        EXPECT_EQ(dlg->edOrg->text(), QStringLiteral("Акимат района"));
        dlg->edNomer->setText(QStringLiteral("П-200"));
        dlg->edDate->setText(QStringLiteral("01.09.2008"));
        dlg->daOk->trigger();
    });
    w->chaAdd->trigger();
    // The list's current row then shows the short type text "Пост.", while the editor field showed
    // the full type name.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from doc_ust where nomer = 'П-200' and datav = '01.09.2008'")), 1);
    EXPECT_EQ(w->DATASET->fieldText(QStringLiteral("DOC_TYPE")), QStringLiteral("Пост."));
    (void)ids;
}
