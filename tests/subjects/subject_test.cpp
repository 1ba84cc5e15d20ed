/*
 * Drives the subject register window and the dialogs it opens against a seeded test database,
 * checking both what the widgets show and what the tables hold afterwards. Most tests open the
 * register with openRegister, queue a handler with onNextModal for the modal dialog an action will
 * show, then trigger the action; the handler fills or reads the dialog, and the checks after the
 * trigger read the list or query with scalar. Message boxes are answered by arming answerMessage
 * before the step that raises them, which also captures their text. Dialogs opened from dialogs
 * get nested onNextModal calls that pass the opening dialog along.
 */
#include "subjectsfixture.h"

#include "data/cascade.h"
#include "framework/dbedits.h"
#include "land/po.h"
#include "subjects/lookups.h"
#include "subjects/searchdate.h"
#include "subjects/subject.h"
#include "subjects/uddoc.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QMessageBox>
#include <QTableView>

namespace {

// Shared by the search tests: search drives the find dialog once per call and returns the FAM_NAIM
// column of the list it leaves behind.
class Subjects : public SubjectsFixture {
protected:
    // Runs the search with the four values; the surnames found.
    QStringList search(TfSubject* w, const QString& fam, const QString& im, const QString& rnn, const QString& date,
                       QString* warning = nullptr)
    {
        // The handler captures by value, so the four strings and the warning pointer are held by
        // the queued lambda until the dialog opens from chaFilter below.
        onNextModal([=](QWidget* dlg) {
            auto* f = qobject_cast<TfFindSubject*>(dlg);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->header(), QStringLiteral("Поиск субъекта"));
            f->edFAM->setText(fam);
            f->edIM->setText(im);
            f->edRNN->setText(rnn);
            f->edDATA->setText(date);
            // Only a search expected to find nothing passes warning; the not-found box is then
            // answered with Ok and its text stored, and this has to be armed before faFind fires.
            if (warning)
                answerMessage(QMessageBox::Ok, warning, nullptr, f);
            f->faFind->trigger();
        });
        // The handler must be queued before this trigger because the find dialog is modal; the
        // column read afterwards comes from the filtered list.
        w->chaFilter->trigger();
        return column(w, QStringLiteral("FAM_NAIM"));
    }
};

// Runs against TestDatabase::Main, where the register must open without Add, Delete or an enabled
// OK.
class SubjectsInMain : public SubjectsFixture {
protected:
    SubjectsInMain() : SubjectsFixture(TestDatabase::Main) {}
};

} // namespace

TEST(SubjectCondition, JoinsFilledValuesWithAnd)
{
    using subjects::subjectCondition;
    // All four empty give the empty string, and the first search case shows that such a search
    // lists every subject.
    EXPECT_EQ(subjectCondition({}, {}, {}, {}), QString());
    // Name values are upper-cased and compared under pxw_cyrl with like and % on both sides:
    // «иван» becomes upper(IM collate pxw_cyrl) like '%ИВАН%'.
    EXPECT_EQ(subjectCondition({}, QStringLiteral("иван"), {}, {}),
              QStringLiteral("upper(IM collate pxw_cyrl) like '%ИВАН%'"));
    // Two filled values are joined with and; the date is compared exactly with =, not with like.
    EXPECT_EQ(subjectCondition(QStringLiteral("ов"), {}, {}, QStringLiteral("01.02.1960")),
              QStringLiteral("upper(fam_naim collate pxw_cyrl) like '%ОВ%' and datarr = '01.02.1960'"));
    // A quote in the value is doubled inside the literal: 12' gives '%12''%', so it cannot end the
    // string early.
    EXPECT_EQ(subjectCondition({}, {}, QStringLiteral("12'"), {}), QStringLiteral("rnn like '%12''%'"));
}

TEST_F(Subjects, SearchConditionsFindRows)
{
    seedHoldings();
    auto* w = openRegister<TfSubject>(Reg::Subject);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Субъекты. Справочник"));
    EXPECT_EQ(column(w, QStringLiteral("FAM_NAIM")), (QStringList{"Иванов", "Петрова", "Сидоров"}));
    EXPECT_EQ(column(w, QStringLiteral("OPF")), (QStringList{"ФЛ", "ФЛ", "ФЛ"}));
    struct Case { QString fam, im, rnn, date; QStringList found; };
    // The conditions are joined with and: «иВаН» finds Иванов whatever its case; «ов» matches all
    // three surnames; adding 20.05.1980 keeps only Сидоров; «петр» fits Петрова's surname and
    // «пётр» Сидоров's first name, but no single row has both, so nothing is found; a surname with
    // a quote finds nothing and raises no error.
    const Case cases[] = {
        {{}, {}, {}, {}, {"Иванов", "Петрова", "Сидоров"}},
        {{}, QStringLiteral("иВаН"), {}, {}, {"Иванов"}},
        {QStringLiteral("ов"), {}, {}, {}, {"Иванов", "Петрова", "Сидоров"}},
        {QStringLiteral("ОВ"), {}, {}, QStringLiteral("20.05.1980"), {"Сидоров"}},
        {{}, {}, QStringLiteral("5555"), {}, {"Сидоров"}},
        {{}, QStringLiteral("анна"), QStringLiteral("2109"), {}, {"Петрова"}},
        {QStringLiteral("петр"), QStringLiteral("пётр"), {}, {}, {}},
        {QStringLiteral("O'Brien"), {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        QString warning;
        // Only cases expecting no rows pass a warning pointer, because only they raise the
        // not-found box that has to be answered.
        const QStringList found = search(w, c.fam, c.im, c.rnn, c.date, c.found.isEmpty() ? &warning : nullptr);
        EXPECT_EQ(found, c.found) << c.fam.toStdString() << "/" << c.im.toStdString();
        if (c.found.isEmpty()) {
            EXPECT_EQ(warning, QStringLiteral("По заданным условиям поиска ничего не найдено"));
        }
    }
}

TEST_F(Subjects, SearchRefusesImpossibleDate)
{
    seedHoldings();
    auto* w = openRegister<TfSubject>(Reg::Subject);
    bool stayed = false;
    QString error;
    onNextModal([&](QWidget* dlg) {
        auto* f = qobject_cast<TfFindSubject*>(dlg);
        ASSERT_NE(f, nullptr);
        // 31.02.2000 has the right form but is no calendar date, so the check must reject it.
        f->edDATA->setText(QStringLiteral("31.02.2000"));
        answerMessage(QMessageBox::Ok, &error, nullptr, f);
        f->faFind->trigger();
        // Read between Find and Cancel: the dialog must still be open after Find refused the date.
        stayed = f->isVisible();
        f->faCancel->trigger();
    });
    w->chaFilter->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(error, QStringLiteral("«31.02.2000» — неверная дата"));
    EXPECT_EQ(w->DATASET->rowCount(), 3); // the list is as before
}

TEST_F(Subjects, DefaultSizeShowsEveryColumnWithoutAHorizontalScrollBar)
{
    seedHoldings();
    auto* w = openRegister<TfSubject>(Reg::Subject);
    ASSERT_NE(w, nullptr);
    // Three passes of the event loop let the grid lay out its columns before the scroll bar range
    // and the widths are read.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // A maximum of 0 means there is nothing to scroll; the window width is printed on failure to
    // show which size was tried.
    EXPECT_EQ(w->dxDBGrid1->horizontalScrollBar()->maximum(), 0) << w->width();
    // The tax-number column is expected last, so its right edge checks that the whole grid fits in
    // the viewport.
    const int rnn = w->dxDBGrid1->model()->columnCount() - 1;
    EXPECT_EQ(w->dxDBGrid1->model()->headerData(rnn, Qt::Horizontal).toString(), QStringLiteral("РНН"));
    EXPECT_LE(w->dxDBGrid1->columnViewportPosition(rnn) + w->dxDBGrid1->columnWidth(rnn),
              w->dxDBGrid1->viewport()->width());
    // A twelve-digit РНН is shown whole.
    EXPECT_GE(w->dxDBGrid1->columnWidth(rnn), w->dxDBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("000000000000")) + 12);
}

TEST_F(Subjects, NewSubjectStoresEmptyNamesAndHasNoDocumentsButton)
{
    const Ids ids = seedHoldings();
    auto* w = openRegister<TfSubject>(Reg::Subject);
    bool docsEnabled = true;
    QString docsText = QStringLiteral("x"), addressText = QStringLiteral("x"), shownText;
    QStringList popupGrid;
    onNextModal([&](QWidget* d) {
        auto* dlg = qobject_cast<TfEditSubject*>(d);
        ASSERT_NE(dlg, nullptr);
        // Read before any input: for a new subject the documents button is expected disabled and
        // empty, and the address empty.
        docsEnabled = dlg->edUdDoc->isEnabled();
        docsText = dlg->edUdDoc->text();
        addressText = dlg->edAddress->text();
        // The legal form drops down as a grid: short name, then full name.
        QComboBox* opf = dlg->dxDBExtLookupEdit1;
        // findText finds the row by its full name, and the same row index then reads both popup
        // columns.
        const int fl = opf->findText(QStringLiteral("Физическое лицо"));
        auto* grid = qobject_cast<QTableView*>(opf->view());
        ASSERT_NE(grid, nullptr);
        ASSERT_GE(fl, 0);
        // popupGrid collects the row's two cells here, then the caption and the two column titles,
        // so one comparison after the dialog checks all five.
        popupGrid = {grid->model()->index(fl, 0).data().toString(), grid->model()->index(fl, 1).data().toString()};
        // The widths asked for, wider only where a column's title needs it.
        EXPECT_GE(grid->columnWidth(0), 95);
        EXPECT_EQ(grid->columnWidth(1), 300);
        for (int c = 0; c < 2; ++c)
            EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->fontMetrics().horizontalAdvance(
                                                grid->model()->headerData(c, Qt::Horizontal).toString()))
                << c;
        // Dropped down, the list has its caption and its column titles.
        opf->showPopup();
        // processEvents lets the popup appear before the caption and header are looked at; a
        // hidden caption or header adds an empty string, which fails that comparison.
        QCoreApplication::processEvents();
        auto* caption = grid->parentWidget()->findChild<QLabel*>(QStringLiteral("lbPopupCaption"));
        popupGrid << (caption && caption->isVisible() ? caption->text() : QString())
                  << (grid->horizontalHeader()->isVisible() ? grid->model()->headerData(0, Qt::Horizontal).toString()
                                                            : QString())
                  << grid->model()->headerData(1, Qt::Horizontal).toString();
        // The caption sits above the rows, not over them.
        if (caption) {
            // Only when the caption exists: its bottom edge must not pass the grid's top edge.
            EXPECT_LE(caption->geometry().bottom(), grid->geometry().top());
        }
        opf->hidePopup();
        opf->setCurrentIndex(fl);
        // Picked after the popup closes, the box must show the full name, not the short one.
        shownText = opf->currentText();
        dlg->dxDBEdit1->setFocus();
        // The surname is typed key by key into the focused edit; the tax number and date are set
        // directly.
        typeText(dlg->dxDBEdit1, QStringLiteral("Новиков"));
        dlg->dxDBMaskEdit1->setText(QStringLiteral("777"));
        dlg->dxDBDateEdit1->setText(QStringLiteral("03.04.1990"));
        // The address register is not in this build: the button does nothing.
        dlg->edAddress->click();
        EXPECT_EQ(dlg->edAddress->text(), QString());
        // A long text shows its beginning; the whole of it is the hint.
        const QString longAddress = QStringLiteral("Актюбинская обл., Алгинский р-н, г.Алга, ул.Есет-Батыра Кокиулы, д.88, кв.317");
        dlg->edAddress->setText(longAddress);
        EXPECT_EQ(dlg->edAddress->lineEdit()->cursorPosition(), 0);
        EXPECT_EQ(dlg->edAddress->lineEdit()->toolTip(), longAddress);
        dlg->edAddress->setText(QString());
        // The address id goes straight into the dialog's dataset so the insert has a valid
        // ADR_OBJECT_ID.
        dlg->dsEditDlg->setFieldValue(QStringLiteral("ADR_OBJECT_ID"), ids.address);
        dlg->daOk->trigger();
    });
    w->chaAdd->trigger();
    EXPECT_EQ(popupGrid, QStringList({"ФЛ", "Физическое лицо", "Выбор ОПФ субъекта", "Кр. наименование",
                                      "Наименование"}));
    EXPECT_EQ(shownText, QStringLiteral("Физическое лицо"));
    EXPECT_FALSE(docsEnabled);
    EXPECT_EQ(docsText, QString());
    EXPECT_EQ(addressText, QString());
    // The untouched first name and patronymic must be stored as empty strings: im = '' and otch =
    // '' would not match NULL.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from subject where fam_naim = 'Новиков' and im = '' and otch = '' "
                                    "and rnn = '777' and datarr = '03.04.1990' and sub_opf_id = 1")),
              1);
    // After OK the list's current row is the new subject.
    EXPECT_EQ(w->DATASET->fieldText(QStringLiteral("FAM_NAIM")), QStringLiteral("Новиков"));
}

TEST_F(Subjects, DocumentsListBelongsToSubjectAndRefreshesText)
{
    const Ids ids = seedHoldings();
    exec({QStringLiteral("insert into UDDOC_ORG (TEXTNAME) values ('МВД РК')")});
    // max(id) picks the issuer just added, whose id the new document takes as UDDOC_ORG_ID.
    const int org = scalar(QStringLiteral("select max(id) from uddoc_org"));
    auto* w = openRegister<TfSubject>(Reg::Subject);
    // locate moves the list to subjectA, the subject that chaEdit will then open.
    ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), ids.subjectA));
    QString before, after;
    bool enabled = false;
    onNextModal([&](QWidget* d) {
        auto* dlg = qobject_cast<TfEditSubject*>(d);
        ASSERT_NE(dlg, nullptr);
        enabled = dlg->edUdDoc->isEnabled();
        before = dlg->edUdDoc->text();
        // The handlers are queued inside the dialog that opens the next one, in the order they
        // appear: the documents list from the subject dialog, then the document editor from the
        // list.
        onNextModal([&](QWidget* l) {
            auto* list = qobject_cast<TfUdDoc*>(l);
            ASSERT_NE(list, nullptr);
            // Opened from the subject dialog, the list offers no picking, so Select is off.
            EXPECT_FALSE(list->chaSelect->isEnabled());
            onNextModal([&](QWidget* e) {
                auto* ed = qobject_cast<TfEditUdDoc*>(e);
                ASSERT_NE(ed, nullptr);
                // A new document starts unchecked, which the table later shows as is_ann = 0.
                EXPECT_FALSE(ed->dxDBCheckEdit1->isChecked());
                ed->dxDBLookupEdit1->setCurrentIndex(0);
                ed->dxDBEdit1->setText(QStringLiteral("N0456"));
                ed->dxDBDateEdit1->setText(QStringLiteral("05.06.2001"));
                ed->dsEditDlg->setFieldValue(QStringLiteral("UDDOC_ORG_ID"), org);
                ed->daOk->trigger();
            }, list);
            list->chaAdd->trigger();
            // The document is saved while the list is open, before anything happens to the subject
            // dialog.
            EXPECT_EQ(list->DATASET->rowCount(), 1);
            list->chaCancel->trigger();
        }, dlg);
        dlg->edUdDoc->click();
        // The button's text is read again after the list closes and must equal
        // subjectDocumentsText for the subject.
        after = dlg->edUdDoc->text();
        answerMessage(QMessageBox::No, nullptr, nullptr, dlg); // "Сохранить изменения?" — Нет
        dlg->daCancel->trigger();
    });
    w->chaEdit->trigger();
    EXPECT_TRUE(enabled);
    EXPECT_EQ(before, QString());
    EXPECT_EQ(after, subjects::subjectDocumentsText(*dm, ids.subjectA));
    EXPECT_TRUE(after.contains(QStringLiteral("N0456"))) << after.toStdString();
    // The document stays although the subject dialog was left with No, because it was saved
    // through its own editor.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from uddoc where subject_id = %1 and nomer = 'N0456' and is_ann = 0")
                         .arg(ids.subjectA)),
              1);
}

TEST_F(Subjects, HoldingsOfSubjectOpenFilteredWithoutAdd)
{
    const Ids ids = seedHoldings();
    auto* w = openRegister<TfSubject>(Reg::Subject);
    ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), ids.subjectB));
    // childCount gives the number of open child windows; the holdings action must add exactly one.
    const int before = childCount();
    w->chaDetailPO->trigger();
    ASSERT_EQ(childCount(), before + 1);
    auto* po = lastChild<TfPO>();
    ASSERT_NE(po, nullptr);
    EXPECT_EQ(po->DATASET->rowCount(), 1);
    // subjectB has one holding in the seed, the row ids.annulled, and the window lists only that.
    EXPECT_EQ(po->DATASET->fieldInt(QStringLiteral("ID")), ids.annulled);
    // No plot part is known here: a new holding is added from the part's list.
    EXPECT_FALSE(po->chaAdd->isEnabled());
    EXPECT_TRUE(po->chaEdit->isEnabled());

    // A subject without holdings: the message, and the window closes again.
    ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), ids.subjectFree));
    // Armed before the trigger, answerMessage answers the box with Ok and stores its text.
    QString text;
    answerMessage(QMessageBox::Ok, &text);
    w->chaDetailPO->trigger();
    // processEvents lets the empty window close before children are counted; the count stays at
    // one more than before, the first holdings window only.
    QApplication::processEvents();
    EXPECT_EQ(text, QStringLiteral("Записи удовлетворяющие данному условию отсутствуют!"));
    EXPECT_EQ(childCount(), before + 1);
}

TEST_F(Subjects, HoldingsActionOnEmptyListDoesNothing)
{
    auto* w = openRegister<TfSubject>(Reg::Subject);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DATASET->rowCount(), 0);
    // With no rows the action is disabled, and triggering it anyway must open no window.
    EXPECT_FALSE(w->chaDetailPO->isEnabled());
    const int before = childCount();
    w->chaDetailPO->trigger();
    EXPECT_EQ(childCount(), before);
}

TEST_F(SubjectsInMain, MainDatabaseIsReadOnly)
{
    seedHoldings();
    auto* w = openRegister<TfSubject>(Reg::Subject);
    // The rows show as usual; only the changing actions are off.
    EXPECT_EQ(w->DATASET->rowCount(), 3);
    EXPECT_FALSE(w->chaAdd->isEnabled());
    EXPECT_FALSE(w->chaDelete->isEnabled());
    bool okEnabled = true;
    onNextModal([&](QWidget* d) {
        auto* dlg = qobject_cast<TfEditSubject*>(d);
        ASSERT_NE(dlg, nullptr);
        okEnabled = dlg->daOk->isEnabled();
        // Escape leaves the dialog without saving; the state of OK was read before.
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    w->chaEdit->trigger();
    EXPECT_FALSE(okEnabled);
}

// The delete question names what goes with the row and how many: a
// subject's identity documents; a plot's parts and, through them, holdings.
TEST_F(Subjects, DeleteQuestionNamesWhatGoesWithTheRow)
{
    const Ids ids = seedHoldings();
    exec({QStringLiteral("insert into UDDOC_ORG (TEXTNAME) values ('МВД РК')")});
    // Two documents for subjectFree, so its expected sentence counts 2.
    for (const char* nomer : {"N1", "N2"})
        exec({QStringLiteral("insert into UDDOC (SUBJECT_ID, NOMER, DATAV, UDDOC_TYPE_ID, UDDOC_ORG_ID) values "
                             "(%1, '%2', '01.01.2001', (select min(id) from uddoc_type), (select max(id) from uddoc_org))")
                  .arg(ids.subjectFree)
                  .arg(QString::fromLatin1(nomer))});
    // The plot's counts are read from the tables and the expected sentence is built from them; the
    // asserts below make sure both are above zero.
    const int parts = scalar(QStringLiteral("select count(*) from ZU_PART where CAD_ZU_ID = %1").arg(ids.plot));
    const int holdings = scalar(
        QStringLiteral("select count(*) from PO p join ZU_PART z on z.ID = p.ZU_PART_ID where z.CAD_ZU_ID = %1").arg(ids.plot));
    ASSERT_GT(parts, 0);
    ASSERT_GT(holdings, 0);
    // With 2 parts and 3 holdings, for example, the sentence ends «части участков — 2;
    // правоотношения — 3.»
    const QByteArray plotText =
        QStringLiteral("Вместе с ней будут удалены: части участков — %1; правоотношения — %2.").arg(parts).arg(holdings).toUtf8();
    const struct {
        const char* table;
        int id;
        const char* text;
    } cases[] = {
        {"SUBJECT", ids.subjectFree, "Вместе с ней будут удалены: документы, удостоверяющие личность — 2."},
        {"SUBJECT", ids.subjectA, ""},
        {"CAD_ZU", ids.plot, plotText.constData()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Each count runs in its own transaction on the data module's connection and is committed
        // after the check.
        fb::Transaction tr(dm->DBConn());
        // cascadeCounts counts the rows that go with the given table and id; cascadeText turns the
        // counts into the sentence, which for subjectA is expected empty.
        const QString text = data::cascadeText(data::cascadeCounts(dm->DBConn(), tr, QString::fromLatin1(c.table), c.id));
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << text.toStdString();
        tr.commit();
    }
    // In the register: Нет keeps the subject and its documents.
    auto* w = openRegister<TfSubject>(Reg::Subject);
    ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), ids.subjectFree));
    QString text;
    onNextModal([&](QWidget* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        ASSERT_NE(box, nullptr);
        // The main question and the informative text are joined with | so both are checked in one
        // comparison.
        text = box->text() + u'|' + box->informativeText();
        box->button(QMessageBox::No)->click();
    });
    w->chaDelete->trigger();
    EXPECT_EQ(text, QStringLiteral("Удалить текущую запись?|Вместе с ней будут удалены: документы, удостоверяющие личность — 2."));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UDDOC where SUBJECT_ID = %1").arg(ids.subjectFree)), 2);
}

// Typing in the list goes to the surname while the list is in entry order
// (its legal-form column must not catch «К» of «КХ»), and to the column the
// clerk sorted by once there is one.
TEST_F(Subjects, TypingGoesToTheSurnameUntilTheListIsSortedByAColumn)
{
    const Ids ids = seedHoldings();
    // Береке has legal form 3, shown as КХ, so its row holds a К in the legal-form column while
    // Ким starts with the same letter in the surname column.
    exec({QStringLiteral("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                         "values ('Береке', '', '', '01.02.1999', '990240000111', 3, %1)").arg(ids.address),
          QStringLiteral("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                         "values ('Ким', 'Виктор', '', '03.04.1970', '700403300222', 1, %1)").arg(ids.address)});
    auto* w = openRegister<TfSubject>(Reg::Subject);
    ASSERT_NE(w, nullptr);
    QTableView* grid = w->dxDBGrid1;
    const struct {
        const char* what;
        int sortBy; // -1: as opened
        const char* typed;
        const char* surname;
    } cases[] = {
        {"entry order: «Ким» is a surname", -1, "Ким", "Ким"},
        {"entry order: «Бер» too", -1, "Бер", "Береке"},
        {"sorted by the legal form: «КХ»", 0, "КХ", "Береке"},
        {"sorted by the first name: «Ви»", 2, "Ви", "Ким"},
    };
    // In entry order «Ким» could also match the КХ of Береке by its first letter; landing on Ким
    // shows the typing went to the surname.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sorts carry over between cases: after column 0 comes column 2.
        if (c.sortBy >= 0)
            w->sortByHeader(c.sortBy);
        grid->setFocus();
        grid->setCurrentIndex(w->model->index(0, 0)); // the legal-form column, as a list opens
        QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search, not the last one's tail
        typeText(grid, QString::fromUtf8(c.typed));
        QCoreApplication::processEvents();
        // The current row after typing is where the keyboard search stopped; its surname is
        // compared trimmed.
        EXPECT_EQ(w->DATASET->fieldText(QStringLiteral("FAM_NAIM")).trimmed(), QString::fromUtf8(c.surname));
    }
}
