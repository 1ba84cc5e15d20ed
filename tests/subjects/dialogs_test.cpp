// Every register's edit dialog by keyboard: Tab walks the enabled fields and
// then OK and Cancel; Enter on the last enabled field saves, Ctrl+Enter
// saves from the first; Esc after a change asks whether to save; labels are
// bold exactly for required fields.
#include "subjectsfixture.h"
#include "support/helppages.h"

#include "address/registers.h"
#include "framework/dialog.h"
#include "framework/find.h"
#include "land/editzu.h"
#include "subjects/subject.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QWindow>
#include <QFormLayout>
#include <QPushButton>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <map>
#include <memory>

namespace {

// Besides posted events, also delivers deferred deletions explicitly. Dialogs and lists closed
// with deleteLater are then destroyed before the next case looks for the last child or the active
// modal window.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Builds on the subjects fixture's data. It registers the address registers, seeds holdings and
// adds one row each to the organisation, encumbrance, previous-number, land-type,
// identity-document and plot-encumbrance tables. Every register in everyRegister then has a row to
// edit.
class Dialogs : public SubjectsFixture {
protected:
    void SetUp() override
    {
        SubjectsFixture::SetUp();
        registerAddressRegisters();
        ids = seedHoldings();
        // Inserts a previous number and a land type of 700 m² on the seeded plot. The land type
        // takes the smallest subtype code present.
        exec({QStringLiteral("insert into UDDOC_ORG (TEXTNAME) values ('РОВД Алгинского района')"),
              QStringLiteral("insert into OBREM (TEXTNAME) values ('Сервитут проезда')"),
              QStringLiteral("insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (%1, '02-001-011-0001')").arg(ids.plot),
              QStringLiteral("insert into ZU_UG (CAD_ZU_ID, SQUARE, UG_PODVID_KLKOD) values (%1, 700, "
                             "(select min(klkod) from ug_podvid))").arg(ids.plot)});
        // A second batch, because its rows pick the organisation and the encumbrance just inserted
        // through max(id). It gives subject A an identity document and the plot an encumbrance.
        exec({QStringLiteral("insert into UDDOC (SUBJECT_ID, NOMER, DATAV, UDDOC_TYPE_ID, UDDOC_ORG_ID) values "
                             "(%1, '012345678', '01.01.2001', (select min(id) from uddoc_type), (select max(id) from uddoc_org))")
                  .arg(ids.subjectA),
              QStringLiteral("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (%1, (select max(id) from obrem))").arg(ids.plot)});
    }
    struct Case {
        RegisterId reg;
        int master;   // > 0: a detail list of that master row
        QString table; // the row edited is the newest one of this table
    };
    // Twenty registers, from districts first to plots last. Six are detail lists: holdings under
    // the seeded part, identity documents under subject A, and four lists under the seeded plot.
    // The viewer test uses the first and last entries.
    std::vector<Case> everyRegister()
    {
        return {{Reg::CadRaion, 0, QStringLiteral("CAD_RAION")},  {Reg::CadKV, 0, QStringLiteral("CAD_KV")},
                {Reg::Subject, 0, QStringLiteral("SUBJECT")},    {Reg::PO, ids.part, QStringLiteral("PO")},
                {Reg::PrUstDoc, 0, QStringLiteral("DOC_UST")},    {Reg::PrUdDoc, 0, QStringLiteral("DOC_UD")},
                {Reg::PrUstOrg, 0, QStringLiteral("DOC_UST_ORG")}, {Reg::PrUstType, 0, QStringLiteral("DOC_UST_TYPE")},
                {Reg::PrUdType, 0, QStringLiteral("DOC_UD_TYPE")}, {Reg::PrUdOrg, 0, QStringLiteral("DOC_UD_ORG")},
                {Reg::UdDoc, ids.subjectA, QStringLiteral("UDDOC")}, {Reg::UdDocOrg, 0, QStringLiteral("UDDOC_ORG")},
                {Reg::AdrSys, 0, QStringLiteral("ADR_OBJECT")}, {Reg::CN, 0, QStringLiteral("ZU_CN")},
                {Reg::Obrem, 0, QStringLiteral("OBREM")},     {Reg::PredCN, ids.plot, QStringLiteral("CAD_ZU_PREDCN")},
                {Reg::Ug, ids.plot, QStringLiteral("ZU_UG")}, {Reg::ZuParts, ids.plot, QStringLiteral("ZU_PART")},
                {Reg::ZuObrem, ids.plot, QStringLiteral("ZU_OBREM")}, {Reg::ZU, 0, QStringLiteral("CAD_ZU")}};
    }
    // Opens the edit dialog of the case's row and runs `inDialog` in it;
    // false when no dialog appeared.
    bool editRow(const Case& c, const std::function<void(TfDialog*)>& inDialog,
                 const std::function<void(TfChildGrid*)>& inList = {})
    {
        // The row to edit is the newest row of the case's table, found by its largest ID before
        // any window opens.
        const int id = scalar(QStringLiteral("select max(id) from %1").arg(c.table));
        bool shown = false;
        // Arms the handler for the edit dialog opened over `current`. Anything that is not a
        // TfDialog is recorded as a failure and closed. A dialog the case leaves open is
        // cancelled, so no case leaves a modal window behind.
        auto answer = [&](QWidget* current) {
            onNextModal([&](QWidget* w) {
                auto* dlg = qobject_cast<TfDialog*>(w);
                if (!dlg) {
                    ADD_FAILURE() << "not an edit dialog: " << w->metaObject()->className();
                    w->close();
                    return;
                }
                shown = true;
                inDialog(dlg);
                if (dlg->isVisible()) { // the case left it open: close without saving
                    // A changed dialog asks whether to save when cancelled. No is armed first, so
                    // the change is discarded.
                    if (dlg->isChanged())
                        answerMessage(QMessageBox::No, nullptr, nullptr, dlg);
                    dlg->daCancel->trigger();
                }
            }, current);
        };
        // A detail register opens as a modal list. Its handler is armed before ShowDetailRegister.
        // Inside the handler the edit dialog's handler is armed, chaEdit opens the dialog, and
        // chaCancel closes the list afterwards.
        if (c.master > 0) {
            onNextModal([&](QWidget* list) {
                auto* grid = qobject_cast<TfChildGrid*>(list);
                if (!grid || !grid->DATASET->locate(QStringLiteral("ID"), id)) {
                    ADD_FAILURE() << "row " << id << " not in the list";
                    list->close();
                    return;
                }
                if (inList)
                    inList(grid);
                answer(grid);
                grid->chaEdit->trigger();
                grid->chaCancel->trigger();
            });
            registers::ShowDetailRegister(c.reg, c.master);
        } else {
            registers::OpenRegister(c.reg);
            auto* grid = lastChild<TfChildGrid>();
            if (!grid)
                return false;
            if (!grid->DATASET->locate(QStringLiteral("ID"), id)) {
                ADD_FAILURE() << "row " << id << " not in the list";
                return false;
            }
            if (inList)
                inList(grid);
            answer(nullptr);
            grid->chaEdit->trigger();
            grid->close();
            settle();
        }
        // False when no edit dialog reached the handler. For example, the dialog never opened, or
        // a non-dialog window appeared instead.
        return shown;
    }
    Ids ids;
};

// The widget that last took focus inside the dialog, which Qt keeps even when the dialog's window
// is not active.
QWidget* focusOf(TfDialog* dlg)
{
    return dlg->focusWidget();
}

// The field a focused widget belongs to (the button edit around its line).
QWidget* fieldOf(QWidget* w)
{
    // A line edit inside a ButtonEdit is reported as the ButtonEdit, whose object name, such as
    // edAddress, is the one the tests expect.
    if (w && qobject_cast<ButtonEdit*>(w->parentWidget()))
        return w->parentWidget();
    return w;
}

} // namespace

// For each register, Tab walks from the first focused widget to OK, then to Cancel, then back to
// the first widget. Enter on the last field before OK must accept the dialog.
TEST_F(Dialogs, TabReachesOkAndCancelAndEnterOnTheLastEnabledFieldSaves)
{
    for (const Case& c : everyRegister()) {
        // Names the register's number in every failure inside the loop.
        SCOPED_TRACE("register " + std::to_string(c.reg.number()));
        QString lastField, afterOk, afterCancel;
        int result = -1;
        const bool shown = editRow(c, [&](TfDialog* dlg) {
            QWidget* first = focusOf(dlg);
            ASSERT_NE(first, nullptr);
            // Tab to OK through every enabled field, never more steps than widgets.
            QWidget* previous = nullptr;
            // Capped at 40 presses, so a tab chain that never reaches OK stops at the ASSERT below
            // instead of looping for ever.
            for (int i = 0; i < 40 && focusOf(dlg)->objectName() != QLatin1String("bt_daOk"); ++i) {
                previous = focusOf(dlg);
                QTest::keyClick(previous, Qt::Key_Tab);
            }
            ASSERT_EQ(focusOf(dlg)->objectName(), QStringLiteral("bt_daOk"));
            ASSERT_NE(previous, nullptr);
            // The widget focused just before OK is the last enabled field in tab order. It is
            // reported under its field's name.
            lastField = fieldOf(previous)->objectName();
            QTest::keyClick(focusOf(dlg), Qt::Key_Tab);
            afterOk = focusOf(dlg)->objectName();
            QTest::keyClick(focusOf(dlg), Qt::Key_Tab);
            // Recorded as "first" when Tab from Cancel wraps back to the first focused widget. The
            // check then holds for every dialog, whatever its field names.
            afterCancel = focusOf(dlg) == first ? QStringLiteral("first") : focusOf(dlg)->objectName();
            // Back to the last enabled field; Enter there saves and closes.
            previous->setFocus(Qt::BacktabFocusReason);
            QTest::keyClick(previous, Qt::Key_Return);
            // -1 marks a dialog still open after Enter. Otherwise this is the result the dialog
            // closed with.
            result = dlg->isVisible() ? -1 : dlg->result();
        });
        ASSERT_TRUE(shown);
        EXPECT_EQ(afterOk, QStringLiteral("bt_daCancel")) << lastField.toStdString();
        EXPECT_EQ(afterCancel, QStringLiteral("first"));
        EXPECT_EQ(result, int(QDialog::Accepted)) << "Enter in " << lastField.toStdString();
    }
}

// Each register's dialog is opened twice, by a fresh editRow call each time. The first time it
// saves with Ctrl+Enter on its first field, the second time with Enter on the OK button. Both must
// accept, even with nothing changed.
TEST_F(Dialogs, CtrlEnterSavesFromTheFirstFieldAndOkTakesEnter)
{
    for (const Case& c : everyRegister()) {
        SCOPED_TRACE("register " + std::to_string(c.reg.number()));
        for (bool byOkButton : {false, true}) {
            int result = -1;
            const bool shown = editRow(c, [&](TfDialog* dlg) {
                QWidget* first = focusOf(dlg);
                ASSERT_NE(first, nullptr);
                if (byOkButton) {
                    auto* ok = dlg->findChild<QToolButton*>(QStringLiteral("bt_daOk"));
                    // Focus is given with the Tab reason, so OK is focused the way a clerk reaches
                    // it by keyboard.
                    ok->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(ok, Qt::Key_Return);
                } else {
                    QTest::keyClick(first, Qt::Key_Return, Qt::ControlModifier);
                }
                result = dlg->isVisible() ? -1 : dlg->result();
            });
            ASSERT_TRUE(shown);
            EXPECT_EQ(result, int(QDialog::Accepted)) << (byOkButton ? "Enter on OK" : "Ctrl+Enter");
        }
    }
}

// In each round the district's name is changed, Esc is pressed and the question is answered by a
// letter. "Отмена" leaves the dialog open, and editRow then discards the change with No. Only "Да"
// stores the new name.
TEST_F(Dialogs, EscAfterAChangeAsksWhetherToSave)
{
    // Answered by the underlined letter of the button, as a clerk does.
    struct Answer {
        const char* name;
        char16_t letter;
        bool stillOpen;
        bool saved;
    };
    const Answer answers[] = {
        {"Д: Да saves", u'Д', false, true},
        {"Н: Нет discards", u'Н', false, false},
        {"О: Отмена goes back to the dialog", u'О', true, false},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        const Case districts{Reg::CadRaion, 0, QStringLiteral("CAD_RAION")};
        QString question, caption, noQuestion;
        bool stillOpen = false;
        bool asked = false;
        ASSERT_TRUE(editRow(districts, [&](TfDialog* dlg) {
            // Unchanged: Esc closes at once.
            auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBEdit1"));
            ASSERT_NE(name, nullptr);
            EXPECT_FALSE(dlg->isChanged());
            name->setFocus();
            name->setText(QStringLiteral("Алгинский новый"));
            EXPECT_TRUE(dlg->isChanged());
            onNextModal([&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(box, nullptr);
                asked = true;
                question = box->text();
                caption = box->button(QMessageBox::Yes)->text() + QLatin1Char('/') + box->button(QMessageBox::No)->text()
                          + QLatin1Char('/') + box->button(QMessageBox::Cancel)->text();
                const QChar letter(a.letter);
                // The press goes straight to the box as a single event, with the lower-case letter
                // as its text and the upper-case character as its key.
                QKeyEvent press(QEvent::KeyPress, letter.unicode(), Qt::NoModifier, QString(letter.toLower()));
                QApplication::sendEvent(box, &press);
                QTest::qWait(300); // the button's click is animated
                // Reached only when no button took the letter. Cancel is clicked so the round can
                // go on.
                if (box->isVisible()) {
                    ADD_FAILURE() << "the letter answered nothing";
                    box->button(QMessageBox::Cancel)->click();
                }
            }, dlg);
            QTest::keyClick(name, Qt::Key_Escape);
            stillOpen = dlg->isVisible();
        }));
        EXPECT_TRUE(asked);
        EXPECT_EQ(question, QStringLiteral("Сохранить изменения?"));
        EXPECT_EQ(caption, QStringLiteral("&Да/&Нет/&Отмена"));
        EXPECT_EQ(stillOpen, a.stillOpen);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_raion where textname = 'Алгинский новый'")),
                  a.saved ? 1 : 0);
        // Renames every district, so each round starts from an unchanged row with no district
        // named "Алгинский новый".
        exec({QStringLiteral("update cad_raion set textname = 'Алгинский'")});
    }

    // Nothing changed: Esc closes without a question.
    const Case districts{Reg::CadRaion, 0, QStringLiteral("CAD_RAION")};
    bool closed = false;
    ASSERT_TRUE(editRow(districts, [&](TfDialog* dlg) {
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Escape);
        // True only when the dialog is hidden and is no longer the active modal window. A question
        // box left on top fails it.
        closed = !dlg->isVisible() && QApplication::activeModalWidget() != dlg;
    }));
    EXPECT_TRUE(closed);
}

// Sorts the subject dialog's form labels into bold and plain by their style sheet. It then empties
// the name field and leaves it by Tab, and fills it and leaves it again, reading the note at the
// bottom each time.
TEST_F(Dialogs, LabelsBoldForRequiredFieldsAndAnEmptyRequiredFieldIsNamedOnLeavingIt)
{
    const Case subjects{Reg::Subject, 0, QStringLiteral("SUBJECT")};
    QStringList bold, plain;
    QString note, noteAfterTyping;
    ASSERT_TRUE(editRow(subjects, [&](TfDialog* dlg) {
        // The layout of the widget that holds the name field is taken as the form layout.
        auto* form = static_cast<QFormLayout*>(dlg->findChild<QWidget*>(QStringLiteral("dxDBEdit1"))->parentWidget()->layout());
        for (int r = 0; r < form->rowCount(); ++r) {
            // Rows without a label item, or with an empty label, are skipped.
            auto* l = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole) ? form->itemAt(r, QFormLayout::LabelRole)->widget() : nullptr);
            if (!l || l->text().isEmpty())
                continue;
            (l->styleSheet().contains(QLatin1String("bold")) ? bold : plain) << l->text();
        }
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("dxDBEdit1"));
        // Qt reports focus changes only in the active window. The dialog is activated before Tab,
        // so leaving a field is noticed.
        QApplication::setActiveWindow(dlg); // focus changes are told only in the active window
        (void)QTest::qWaitForWindowActive(dlg, 2000);
        name->setFocus();
        name->clear();
        QTest::keyClick(name, Qt::Key_Tab);
        note = dlg->fieldNote();
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Ivanov"));
        QTest::keyClick(name, Qt::Key_Tab);
        noteAfterTyping = dlg->fieldNote();
    }));
    EXPECT_EQ(bold, (QStringList{QStringLiteral("Организационно-правовая форма"), QStringLiteral("Наименование / Фамилия"),
                                 QStringLiteral("РНН"), QStringLiteral("Дата рождения / регистрации"), QStringLiteral("Адрес")}));
    EXPECT_EQ(plain, (QStringList{QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("Удостоверяющие документы")}));
    EXPECT_EQ(note, QStringLiteral("Не заполнено обязательное поле «Наименование / Фамилия»"));
    EXPECT_EQ(noteAfterTyping, QString());
}

// Adds a subject by keyboard alone. Enter on the form moves to the name. Enter passes the name,
// first name and patronymic to the РНН, then goes on to the date and the address. Enter on the
// address saves, because the documents field after it is disabled.
TEST_F(Dialogs, NewSubjectIsSavedByEnterOnItsLastEnabledField)
{
    // The documents field ends the dialog but is disabled for a new subject:
    // the address before it is the last field Enter can reach.
    registers::OpenRegister(Reg::Subject);
    auto* grid = lastChild<TfChildGrid>();
    ASSERT_NE(grid, nullptr);
    const int before = scalar(QStringLiteral("select count(*) from subject"));
    bool done = false;
    onNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TfEditSubject*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->edUdDoc->isEnabled());
        // Picks the first legal form, since the form needs one before the name.
        dlg->dxDBExtLookupEdit1->setCurrentIndex(0);
        QTest::keyClick(dlg->dxDBExtLookupEdit1, Qt::Key_Return);
        ASSERT_EQ(dlg->focusWidget(), dlg->dxDBEdit1);
        typeText(dlg->dxDBEdit1, QStringLiteral("Ким"));
        QTest::keyClick(dlg->dxDBEdit1, Qt::Key_Return);
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Return); // Имя
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Return); // Отчество
        ASSERT_EQ(dlg->focusWidget(), dlg->dxDBMaskEdit1);
        dlg->dxDBMaskEdit1->setCursorPosition(0);
        QTest::keyClicks(dlg->dxDBMaskEdit1, QStringLiteral("111122223333"));
        QTest::keyClick(dlg->dxDBMaskEdit1, Qt::Key_Return);
        ASSERT_EQ(dlg->focusWidget(), dlg->dxDBDateEdit1);
        QTest::keyClicks(dlg->dxDBDateEdit1, QStringLiteral("05.06.1970"));
        QTest::keyClick(dlg->dxDBDateEdit1, Qt::Key_Return);
        ASSERT_EQ(dlg->focusWidget(), dlg->edAddress->lineEdit());
        // The address line is never typed into. The dataset field holds the chosen address's id,
        // and Enter then saves the dialog.
        dlg->dsEditDlg->setFieldValue(QStringLiteral("ADR_OBJECT_ID"), ids.address); // as the picker does
        QTest::keyClick(dlg->edAddress->lineEdit(), Qt::Key_Return);
        done = !dlg->isVisible() && dlg->result() == QDialog::Accepted;
        if (dlg->isVisible())
            dlg->reject();
    });
    // chaAdd returns only after the modal dialog closes, so `done` is set by then.
    grid->chaAdd->trigger();
    EXPECT_TRUE(done);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from subject")), before + 1);
    // Exactly one row carries the name and РНН that were typed.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from subject where fam_naim = 'Ким' and rnn = '111122223333'")), 1);
}

// Each row edits the newest row of its table and presses OK. A refusal is answered with OK and
// leaves the dialog open, while an empty message means it closed accepted. Rows run in order, and
// accepted values feed the later figures.
TEST_F(Dialogs, ImpossibleValuesAreRefusedInTheDialogWithTheFiguresNamed)
{
    // The plot: 1 500 m², a land type of 700 m², its whole-plot part and two divisible parts.
    exec({QStringLiteral("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE, COMMENT) values (%1, 2, 500, '1')").arg(ids.plot),
          QStringLiteral("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE, COMMENT) values (%1, 2, 600, '2')").arg(ids.plot)});
    struct Value {
        RegisterId reg;
        QString table;
        const char* field;
        QString typed;
        QString message; // the refusal, or empty: saved
    };
    const QString plots = QStringLiteral("CAD_ZU"), types = QStringLiteral("ZU_UG"), parts = QStringLiteral("ZU_PART");
    // Worked figures: the parts sum to 500 + 600 = 1 100, so an area of 1 000 is refused and 1 100
    // is kept. Editing the 600 part to 700 gives 500 + 700 = 1 200 > 1 100 and is refused, while
    // 550 gives 1 050 and is saved. The land-type sum leaves out the edited row, hence 0 + 1 501.
    const Value values[] = {
        {Reg::ZU, plots, "dxDBEdit2", "-500", "Площадь участка не может быть отрицательной: -500"},
        {Reg::ZU, plots, "dxDBEdit4", "-7", "Площадь под постройками не может быть отрицательной: -7"},
        {Reg::ZU, plots, "dxDBEdit4", "1600", "Площадь под постройками (1 600 кв.м.) больше площади участка (1 500 кв.м.)"},
        {Reg::ZU, plots, "dxDBEdit3", "-1", "Кадастровая стоимость не может быть отрицательной: -1"},
        {Reg::ZU, plots, "dxDBEdit3", "9999999999", "Число 9999999999 слишком велико: наибольшее допустимое 2147483647"},
        {Reg::ZU, plots, "dxDBEdit2", "690", "Площадь участка (690 кв.м.) меньше суммы площадей его угодий (700 кв.м.)"},
        {Reg::ZU, plots, "dxDBEdit2", "1000",
         "Площадь участка (1 000 кв.м.) меньше суммы площадей его делимых и неделимых частей (1 100 кв.м.)"},
        {Reg::ZU, plots, "dxDBEdit2", "1100", ""},
        {Reg::Ug, types, "dxDBEdit1", "-100", "Площадь угодия не может быть отрицательной: -100 кв.м."},
        {Reg::Ug, types, "dxDBEdit1", "1501",
         "Угодья участка в сумме больше его площади: 0 + 1 501 = 1 501 кв.м. при площади участка 1 100 кв.м."},
        {Reg::ZuParts, parts, "dxDBEdit1", "-1", "Площадь части не может быть отрицательной: -1 кв.м."},
        {Reg::ZuParts, parts, "dxDBEdit1", "999999", "Площадь части (999 999 кв.м.) больше площади участка (1 100 кв.м.)"},
        {Reg::ZuParts, parts, "dxDBEdit1", "700",
         "Делимые и неделимые части участка в сумме больше его площади: 500 + 700 = 1 200 кв.м. при площади участка 1 100 кв.м."},
        {Reg::ZuParts, parts, "dxDBEdit1", "550", ""},
        {Reg::Subject, QStringLiteral("SUBJECT"), "dxDBDateEdit1", "01.01.2099", "Дата рождения / регистрации 01.01.2099 ещё не наступила"},
        {Reg::PO, QStringLiteral("PO"), "dxDBEdit1", "-2", "Срок действия не может быть отрицательным: -2"},
        {Reg::PO, QStringLiteral("PO"), "dxDBEdit2", "-5", "Арендная ставка не может быть отрицательной: -5"},
        {Reg::PO, QStringLiteral("PO"), "dxDBEdit1", "5", "Для права собственности («частная собственность») срок действия не заполняется"},
        {Reg::PO, QStringLiteral("PO"), "dxDBEdit2", "1200", "Для права собственности («частная собственность») арендная ставка не заполняется"},
        {Reg::PO, QStringLiteral("PO"), "dxDBEdit2", "", ""},
    };
    // The newest holding, the one the PO cases edit, is a private ownership.
    exec({QStringLiteral("update PO set PR_PODVID_KLKOD = '01002001001001', SROK = null, AR_STAV = null "
                         "where ID = (select max(ID) from PO)")});
    for (const Value& v : values) {
        SCOPED_TRACE(v.typed.toStdString() + " in " + v.field);
        // Subjects and plots open as top-level lists. Holdings are a detail of the seeded part,
        // and the other registers are details of the plot.
        const Case c{v.reg, v.reg == Reg::Subject || v.reg == Reg::ZU ? 0 : v.reg == Reg::PO ? ids.part : ids.plot, v.table};
        QString message;
        bool open = false, closedAccepted = false;
        ASSERT_TRUE(editRow(c, [&](TfDialog* dlg) {
            auto* e = dlg->findChild<QLineEdit*>(QString::fromLatin1(v.field));
            ASSERT_NE(e, nullptr);
            e->setText(v.typed);
            if (!v.message.isEmpty())
                answerMessage(QMessageBox::Ok, &message, nullptr, dlg);
            dlg->daOk->trigger();
            open = dlg->isVisible();
            closedAccepted = !open && dlg->result() == QDialog::Accepted;
        }));
        // Digits grouped with no-break spaces, as in 1 500, are compared with ordinary spaces, so
        // the expectations can be written plainly.
        message.replace(QChar(0x00A0), QLatin1Char(' '));
        EXPECT_EQ(message, v.message);
        EXPECT_EQ(open, !v.message.isEmpty());
        EXPECT_EQ(closedAccepted, v.message.isEmpty());
    }
    // Nothing refused reached the database; the accepted values did.
    EXPECT_EQ(scalar(QStringLiteral("select SQUARE from CAD_ZU where ID = %1").arg(ids.plot)), 1100);
    EXPECT_EQ(scalar(QStringLiteral("select SQ_POSTR from CAD_ZU where ID = %1").arg(ids.plot)), 0);
    // Both land-type values were refused, so 700 remains. Among the divisible parts, 550 has
    // replaced 600.
    EXPECT_EQ(scalar(QStringLiteral("select SQUARE from ZU_UG")), 700);
    EXPECT_EQ(scalar(QStringLiteral("select max(SQUARE) from ZU_PART where ZU_PART_TYPE_ID = 2")), 550);
    // No ownership holding ended up with a term or a rent.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PO where PR_PODVID_KLKOD starting with '01' "
                                    "and (SROK is not null or AR_STAV is not null)")), 0);
}

// A number too long for its field, typed or pasted into any numeric field
// of any dialog, stays whole in the field and is refused on saving with the
// largest (or smallest) value the field holds; the database keeps its value.
TEST_F(Dialogs, NumbersThatDoNotFitAreRefusedWholeWithTheLimitNamed)
{
    // Each value goes into its field twice, once typed and once pasted, and is saved with
    // Ctrl+Enter in that field. The field must show every digit. The refusal must name the limit,
    // the dialog must stay open and the stored column must not change.
    struct Field {
        RegisterId reg;
        QString table;
        const char* editor;
        const char* column;
        QString value;
        QString message;
    };
    const QString plots = QStringLiteral("CAD_ZU"), holdings = QStringLiteral("PO");
    // The limits named in the messages are those of a 32-bit integer, and 32767 for the term,
    // which is a 16-bit integer.
    const QString tooBig = QStringLiteral("Число 123456789012 слишком велико: наибольшее допустимое 2147483647");
    const Field fields[] = {
        {Reg::ZU, plots, "dxDBEdit2", "SQUARE", "123456789012", tooBig},
        {Reg::ZU, plots, "dxDBEdit4", "SQ_POSTR", "123456789012", tooBig},
        {Reg::ZU, plots, "dxDBEdit3", "OCENKA", "123456789012", tooBig},
        {Reg::ZU, plots, "dxDBEdit3", "OCENKA", "99999999999999999999999",
         "Число 99999999999999999999999 слишком велико: наибольшее допустимое 2147483647"},
        // Grouped as the lists show numbers: the blanks are dropped, the digits kept.
        {Reg::ZU, plots, "dxDBEdit3", "OCENKA", QStringLiteral("123\u00A0456\u00A0789\u00A0012"), tooBig},
        {Reg::ZU, plots, "dxDBEdit2", "SQUARE", "-123456789012",
         "Число -123456789012 слишком мало: наименьшее допустимое -2147483648"},
        {Reg::PO, holdings, "dxDBEdit1", "SROK", "40000", "Число 40000 слишком велико: наибольшее допустимое 32767"},
        {Reg::PO, holdings, "dxDBEdit2", "AR_STAV", "123456789012", tooBig},
        {Reg::Ug, QStringLiteral("ZU_UG"), "dxDBEdit1", "SQUARE", "123456789012", tooBig},
        {Reg::ZuParts, QStringLiteral("ZU_PART"), "dxDBEdit1", "SQUARE", "123456789012", tooBig},
    };
    // The newest holding is a lease: a term and a rent belong to it.
    exec({QStringLiteral("update PO set PR_PODVID_KLKOD = '02002001001001' where ID = (select max(ID) from PO)")});
    for (const Field& f : fields) {
        for (const bool pasted : {false, true}) {
            SCOPED_TRACE(f.value.toStdString() + (pasted ? " pasted into " : " typed into ") + f.editor);
            const Case c{f.reg, f.reg == Reg::ZU ? 0 : f.reg == Reg::PO ? ids.part : ids.plot, f.table};
            // Reads the column of the table's newest row, with null read as -1, so an empty column
            // can be compared too.
            const QString stored = QStringLiteral("select coalesce(%1, -1) from %2 where ID = (select max(ID) from %2)")
                                       .arg(QLatin1String(f.column), f.table);
            const int before = scalar(stored);
            QString shown, message;
            bool open = false;
            ASSERT_TRUE(editRow(c, [&](TfDialog* dlg) {
                auto* e = dlg->findChild<QLineEdit*>(QString::fromLatin1(f.editor));
                ASSERT_NE(e, nullptr);
                e->setFocus();
                // Everything is selected first, so both typing and pasting replace the old text
                // instead of adding to it.
                e->selectAll();
                if (pasted) {
                    QApplication::clipboard()->setText(f.value);
                    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
                } else {
                    QTest::keyClicks(e, f.value);
                }
                shown = e->text();
                // The refusal box is armed before saving, so it is closed with OK and its text
                // kept.
                answerMessage(QMessageBox::Ok, &message, nullptr, dlg);
                QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
                open = dlg->isVisible();
            }));
            // Only no-break spaces may be dropped. For example, "123 456 789 012" with no-break
            // spaces must show as "123456789012".
            EXPECT_EQ(shown.toStdString(), QString(f.value).remove(QChar(0x00A0)).toStdString());
            EXPECT_EQ(message.toStdString(), f.message.toStdString());
            // A refused save keeps the dialog open, and editRow then closes it without saving.
            EXPECT_TRUE(open);
            EXPECT_EQ(scalar(stored), before);
        }
    }
}

// The search action: present and working where a register has a search; present and disabled where a list
// has none of its own; hidden in the books whose description leaves it out.
TEST_F(Dialogs, SearchActionOfEveryRegister)
{
    struct Expect { bool visible, enabled; };
    // Registers listed here have their own expectation. Every other register must show its search
    // visible and enabled.
    const std::map<RegisterId, Expect> special = {
        {Reg::CadRaion, {false, false}}, {Reg::CadKV, {false, false}},   {Reg::PO, {false, false}},
        {Reg::PrUstType, {true, false}}, {Reg::PrUdType, {true, false}}, {Reg::UdDoc, {true, false}},
        {Reg::PredCN, {true, false}},    {Reg::Ug, {true, false}},       {Reg::ZuParts, {false, false}},
        {Reg::ZuObrem, {false, false}}};
    for (const Case& c : everyRegister()) {
        // Each register is created without being opened, then read and destroyed by the unique_ptr
        // at the end of the iteration.
        std::unique_ptr<TfChild> w(registers::CreateRegister(c.reg));
        auto* grid = qobject_cast<TfChildGrid*>(w.get());
        ASSERT_NE(grid, nullptr) << c.reg.number();
        const auto it = special.find(c.reg);
        const Expect e = it == special.end() ? Expect{true, true} : it->second;
        EXPECT_EQ(grid->chaFilter->isVisible(), e.visible) << c.reg.number();
        EXPECT_EQ(grid->chaFilter->isEnabled(), e.enabled) << c.reg.number();
        // A search that is shown but disabled must explain in its tooltip that there is none.
        if (e.visible && !e.enabled) {
            EXPECT_TRUE(grid->chaFilter->toolTip().contains(QStringLiteral("поиска нет"))) << c.reg.number();
        }
    }
}

// The viewer role: every register's add and delete are disabled with the
// reason in their hint, and an edit dialog opens to be read, OK disabled.
TEST_F(Dialogs, ViewerRoleDisablesChangesWithTheReason)
{
    // Reconnects the data module with the DB_VIEWER role for the rest of this test.
    fb::ConnectParams viewer = db.params();
    viewer.role = QStringLiteral("DB_VIEWER");
    dm->connectDirect(viewer);
    const QString reason = QStringLiteral("Роль «Только просмотр» не позволяет изменять данные.");
    for (const Case& c : everyRegister()) {
        SCOPED_TRACE(c.table.toStdString());
        std::unique_ptr<TfChild> w(registers::CreateRegister(c.reg));
        auto* grid = qobject_cast<TfChildGrid*>(w.get());
        ASSERT_NE(grid, nullptr);
        // Refreshes the actions, so the states read below come from the viewer connection.
        grid->updateActions();
        EXPECT_FALSE(grid->chaAdd->isEnabled());
        EXPECT_FALSE(grid->chaDelete->isEnabled());
        EXPECT_TRUE(grid->chaAdd->toolTip().endsWith(reason)) << grid->chaAdd->toolTip().toStdString();
        EXPECT_TRUE(grid->chaDelete->toolTip().endsWith(reason));
    }
    // Edit dialogs are opened only for districts and plots, the first and last registers of
    // everyRegister.
    for (const Case& c : {everyRegister().front(), everyRegister().back()}) {
        SCOPED_TRACE(c.table.toStdString());
        bool okEnabled = true;
        QString okHint;
        EXPECT_TRUE(editRow(c, [&](TfDialog* dlg) {
            okEnabled = dlg->daOk->isEnabled();
            okHint = dlg->daOk->toolTip();
        }));
        EXPECT_FALSE(okEnabled);
        EXPECT_TRUE(okHint.endsWith(reason)) << okHint.toStdString();
    }
}

// Each help page of a register is true to its windows: the list (and its
// edit dialog where the dialog opens the same page or one of its own).
TEST_F(Dialogs, HelpPagesNameTheActionsAndKeysOfTheirWindows)
{
    // Names are gathered per help page from each list and its find dialogs, using list keys for
    // the list and dialog keys for the dialogs. Each edit dialog adds its names with the dialog
    // keys. compareWithPages then lists every difference from the pages.
    helppages::PagesNames byPage;
    for (const Case& c : everyRegister()) {
        SCOPED_TRACE(c.table.toStdString());
        auto inList = [&](TfChildGrid* grid) {
            helppages::collectNames(grid, grid->helpTopic(), QStringLiteral("Common.htm"), helppages::listKeys, byPage,
                                    true);
            for (TfFind* find : grid->findChildren<TfFind*>())
                helppages::collectNames(find, find->helpTopic(), find->helpTopic(), helppages::dialogKeys, byPage);
        };
        auto inDialog = [&](TfDialog* dlg) {
            helppages::collectNames(dlg, dlg->helpTopic(), QStringLiteral("Vvod_Zu.htm"), helppages::dialogKeys, byPage);
        };
        EXPECT_TRUE(editRow(c, inDialog, inList));
    }
    // The query window opens the lists' page too; its test checks that part.
    const QStringList differences =
        helppages::compareWithPages(byPage, {{QStringLiteral("Common.htm"), {"Выполнить", "F9"}}});
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}

namespace {

// Keys as the window system hands them over: queued for the dialog's window
// and delivered later to whatever field has the focus by then.
void queueKeys(QWidget* dlg, const QList<std::pair<Qt::Key, QString>>& keys)
{
    // The window handle exists only once the dialog has a native window, hence the assertion. Each
    // key is posted as a press followed by a release.
    QWindow* window = dlg->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    for (const auto& [key, text] : keys) {
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
}

// Each character becomes a key with no code and the character as its text, so "120" gives three
// events carrying "1", "2" and "3".
QList<std::pair<Qt::Key, QString>> letters(const QString& text)
{
    QList<std::pair<Qt::Key, QString>> keys;
    for (QChar c : text)
        keys.append({Qt::Key_unknown, QString(c)});
    return keys;
}

} // namespace

// Enter and the letters typed right after it, all queued before the event
// loop runs (a fast clerk on a slow machine): the next field has the focus
// and its old text selected by the time the first letter arrives, so every
// letter lands in it and replaces what it held.
TEST_F(Dialogs, LettersTypedRightAfterEnterAllReachTheNextField)
{
    // For each step, focus starts in `from`. Enter and the typed letters are all queued at once
    // and then delivered in a single pass. The focus must end in `to`, holding only the typed
    // text, formatted by its mask where it has one. For example, "05061970" becomes "05.06.1970".
    struct Step {
        const char* what;
        Case c;
        const char* from;
        const char* to;
        QString typed;
        QString expected;
    };
    const Step steps[] = {
        {"text to text", {Reg::Subject, 0, QStringLiteral("SUBJECT")}, "dxDBEdit1", "dxDBEdit2", QStringLiteral("Айгуль"),
         QStringLiteral("Айгуль")},
        {"text to mask", {Reg::Subject, 0, QStringLiteral("SUBJECT")}, "dxDBEdit3", "dxDBMaskEdit1",
         QStringLiteral("111122223333"), QStringLiteral("111122223333")},
        {"mask to date", {Reg::Subject, 0, QStringLiteral("SUBJECT")}, "dxDBMaskEdit1", "dxDBDateEdit1",
         QStringLiteral("05061970"), QStringLiteral("05.06.1970")},
        {"mask to text", {Reg::CadRaion, 0, QStringLiteral("CAD_RAION")}, "dxDBMaskEdit1", "dxDBEdit1",
         QStringLiteral("Мугалжарский"), QStringLiteral("Мугалжарский")},
        {"number to number", {Reg::ZU, 0, QStringLiteral("CAD_ZU")}, "dxDBEdit2", "dxDBEdit4", QStringLiteral("120"),
         QStringLiteral("120")},
        {"number to number in a holding", {Reg::PO, ids.part, QStringLiteral("PO")}, "dxDBEdit1", "dxDBEdit2",
         QStringLiteral("1200"), QStringLiteral("1200")},
        {"text to date", {Reg::UdDoc, ids.subjectA, QStringLiteral("UDDOC")}, "dxDBEdit1", "dxDBDateEdit1",
         QStringLiteral("01022003"), QStringLiteral("01.02.2003")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        QString text, focused;
        ASSERT_TRUE(editRow(s.c, [&](TfDialog* dlg) {
            QApplication::setActiveWindow(dlg);
            (void)QTest::qWaitForWindowActive(dlg, 2000);
            auto* from = dlg->findChild<QLineEdit*>(QString::fromLatin1(s.from));
            auto* to = dlg->findChild<QLineEdit*>(QString::fromLatin1(s.to));
            ASSERT_NE(from, nullptr);
            ASSERT_NE(to, nullptr);
            from->setFocus(Qt::TabFocusReason);
            // Enter carries "\r" as its text, as a real Enter key does.
            QList<std::pair<Qt::Key, QString>> keys{{Qt::Key_Return, QStringLiteral("\r")}};
            keys.append(letters(s.typed));
            queueKeys(dlg, keys);
            // A single pass delivers every queued key in order. The move made by Enter must
            // therefore be complete before the first letter is handled, or the letters land in the
            // wrong field.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            focused = dlg->focusWidget() ? dlg->focusWidget()->objectName() : QString();
            text = to->text();
        }));
        EXPECT_EQ(focused, QString::fromLatin1(s.to));
        EXPECT_EQ(text.toStdString(), s.expected.toStdString());
    }
}

// A choice in a picker moves on to the next field, as Enter would; a
// cancelled picker leaves the focus where it was.
TEST_F(Dialogs, AChoiceInAPickerMovesOnToTheNextField)
{
    // For each picker field, F3 opens a picker. Enter in its grid chooses the current row and Esc
    // cancels. After a choice the focus must be on the next field; after a cancel it must still be
    // on the picker field.
    struct Pick {
        const char* what;
        Case c;
        const char* field;
        const char* next; // the field after a choice
    };
    const Pick picks[] = {
        {"the subject's address", {Reg::Subject, 0, QStringLiteral("SUBJECT")}, "edAddress", "edUdDoc"},
        {"the holder of a holding", {Reg::PO, ids.part, QStringLiteral("PO")}, "edSubject", "edPravo"},
        {"the title document", {Reg::PO, ids.part, QStringLiteral("PO")}, "edPrUst", "edPrUd"},
        {"the plot's purpose", {Reg::ZU, 0, QStringLiteral("CAD_ZU")}, "edCN", "edKZ"},
    };
    for (const Pick& p : picks) {
        for (const bool chosen : {true, false}) {
            SCOPED_TRACE(std::string(p.what) + (chosen ? ", chosen" : ", cancelled"));
            QString after;
            bool picked = false;
            ASSERT_TRUE(editRow(p.c, [&](TfDialog* dlg) {
                auto* field = dlg->findChild<ButtonEdit*>(QString::fromLatin1(p.field));
                ASSERT_NE(field, nullptr);
                field->lineEdit()->setFocus(Qt::TabFocusReason);
                onNextModal([&](QWidget* picker) {
                    picked = true;
                    auto* grid = qobject_cast<TfChildGrid*>(picker);
                    ASSERT_NE(grid, nullptr);
                    if (chosen)
                        QTest::keyClick(grid->dxDBGrid1, Qt::Key_Return);
                    else
                        QTest::keyClick(grid->dxDBGrid1, Qt::Key_Escape);
                }, dlg);
                QTest::keyClick(field->lineEdit(), Qt::Key_F3);
                // Reports a line inside a ButtonEdit under the ButtonEdit's name, so the result
                // compares with the picker and next-field names.
                after = fieldOf(dlg->focusWidget()) ? fieldOf(dlg->focusWidget())->objectName() : QString();
            }));
            EXPECT_TRUE(picked);
            EXPECT_EQ(after, QString::fromLatin1(chosen ? p.next : p.field));
        }
    }
}

// Leaving a required masked field: the note at the bottom names it exactly
// when it is empty, whatever the field held before and however it is left.
TEST_F(Dialogs, ALeftMaskedFieldIsNamedAsEmptyOnlyWhenItIsEmpty)
{
    // For each case, the field is left by Tab or Enter, either as it was read or after being
    // retyped. The note must name the field exactly when the field ends up empty.
    struct Leave {
        const char* what;
        Case c;
        const char* field;
        QString typed; // typed over the field's text after selecting it all
        Qt::Key key;
        QString note;
    };
    const Case subjects{Reg::Subject, 0, QStringLiteral("SUBJECT")}, plots{Reg::ZU, 0, QStringLiteral("CAD_ZU")},
        districts{Reg::CadRaion, 0, QStringLiteral("CAD_RAION")}, previous{Reg::PredCN, ids.plot, QStringLiteral("CAD_ZU_PREDCN")};
    const Leave leaves[] = {
        {"a typed РНН, by Enter", subjects, "dxDBMaskEdit1", QStringLiteral("910203300123"), Qt::Key_Return, {}},
        {"a typed РНН, by Tab", subjects, "dxDBMaskEdit1", QStringLiteral("910203300123"), Qt::Key_Tab, {}},
        {"the РНН as read", subjects, "dxDBMaskEdit1", {}, Qt::Key_Tab, {}},
        {"an emptied РНН", subjects, "dxDBMaskEdit1", QStringLiteral(" "), Qt::Key_Tab,
         QStringLiteral("Не заполнено обязательное поле «РНН»")},
        {"a typed plot number", plots, "dxDBMaskEdit1", QStringLiteral("050"), Qt::Key_Return, {}},
        {"the plot number as read", plots, "dxDBMaskEdit1", {}, Qt::Key_Tab, {}},
        {"an emptied plot number", plots, "dxDBMaskEdit1", QStringLiteral(" "), Qt::Key_Tab,
         QStringLiteral("Не заполнено обязательное поле «Кадастровый номер»")},
        {"the district's number as read", districts, "dxDBMaskEdit1", {}, Qt::Key_Return, {}},
        {"a previous number as read", previous, "dxDBMaskEdit1", {}, Qt::Key_Tab, {}},
    };
    for (const Leave& l : leaves) {
        SCOPED_TRACE(l.what);
        // Stays "(not left)" when the key kept the focus in the field, so that case fails with
        // this text rather than an empty note.
        QString note = QStringLiteral("(not left)");
        ASSERT_TRUE(editRow(l.c, [&](TfDialog* dlg) {
            QApplication::setActiveWindow(dlg);
            (void)QTest::qWaitForWindowActive(dlg, 2000);
            auto* e = dlg->findChild<QLineEdit*>(QString::fromLatin1(l.field));
            ASSERT_NE(e, nullptr);
            e->setFocus(Qt::TabFocusReason);
            // An empty `typed` leaves the field as it was read. Otherwise the field is cleared
            // with Delete before typing.
            if (!l.typed.isEmpty()) {
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Delete);
                e->setCursorPosition(0);
                // Trimming turns " " into nothing, so the emptied cases type nothing after Delete
                // and leave the field blank.
                QTest::keyClicks(e, l.typed.trimmed());
            }
            QTest::keyClick(e, l.key);
            // The note is read only once the focus has really left the field.
            if (dlg->focusWidget() != e)
                note = dlg->fieldNote();
        }));
        EXPECT_EQ(note.toStdString(), l.note.toStdString());
    }
}

// The labels of required fields are bold in the holding and plot dialogs
// too, whose reference fields are built by the dialogs themselves.
TEST_F(Dialogs, RequiredReferenceFieldsHaveBoldLabels)
{
    // For each dialog, every listed label must be bold or plain as given. Other labels do not
    // matter, since the checks only test containment.
    struct Labels {
        Case c;
        QStringList bold, plain;
    };
    const Labels dialogs[] = {
        {{Reg::PO, ids.part, QStringLiteral("PO")},
         {QStringLiteral("Субъект"), QStringLiteral("Вид права"), QStringLiteral("Правоустанавливающий документ"),
          QStringLiteral("Правоудостоверяющий документ")},
         {QStringLiteral("Срок действия, лет"), QStringLiteral("Арендная ставка, тенге"),
          QStringLiteral("Документ аннулирования")}},
        {{Reg::ZU, 0, QStringLiteral("CAD_ZU")},
         {QStringLiteral("Кадастровый номер"), QStringLiteral("Местоположение"), QStringLiteral("Целевое назначение"),
          QStringLiteral("Категория земель"), QStringLiteral("Площадь, кв.м.")},
         {QStringLiteral("Ограничения / Обременения"), QStringLiteral("Предыдущие кадастровые номера")}},
    };
    for (const Labels& d : dialogs) {
        SCOPED_TRACE(d.c.table.toStdString());
        QStringList bold, plain;
        ASSERT_TRUE(editRow(d.c, [&](TfDialog* dlg) {
            for (QLabel* l : dlg->findChildren<QLabel*>()) {
                // Labels without a buddy, or with an empty text, name no field and are skipped.
                if (!l->buddy() || l->text().isEmpty())
                    continue;
                (l->styleSheet().contains(QLatin1String("bold")) ? bold : plain) << l->text();
            }
        }));
        for (const QString& b : d.bold)
            EXPECT_TRUE(bold.contains(b)) << b.toStdString();
        for (const QString& p : d.plain)
            EXPECT_TRUE(plain.contains(p)) << p.toStdString();
    }
}

// The note about an empty required field goes as soon as the field is
// filled again, before the clerk leaves it.
TEST_F(Dialogs, TheEmptyFieldNoteGoesOnceTheFieldIsFilled)
{
    // For each required subject field, the field is emptied and left by Tab, which must show its
    // note. It is then refocused and typed into, and the note must be gone before the field is
    // left again.
    const Case subjects{Reg::Subject, 0, QStringLiteral("SUBJECT")};
    struct Fill {
        const char* field;
        QString typed;
        QString note;
    };
    const Fill fills[] = {
        {"dxDBEdit1", QStringLiteral("Нурланов"), QStringLiteral("Не заполнено обязательное поле «Наименование / Фамилия»")},
        {"dxDBMaskEdit1", QStringLiteral("910203300123"), QStringLiteral("Не заполнено обязательное поле «РНН»")},
        {"dxDBDateEdit1", QStringLiteral("03021991"), QStringLiteral("Не заполнено обязательное поле «Дата рождения / регистрации»")},
    };
    for (const Fill& f : fills) {
        SCOPED_TRACE(f.field);
        QString afterLeaving, whileTyping;
        ASSERT_TRUE(editRow(subjects, [&](TfDialog* dlg) {
            QApplication::setActiveWindow(dlg);
            (void)QTest::qWaitForWindowActive(dlg, 2000);
            auto* e = dlg->findChild<QLineEdit*>(QString::fromLatin1(f.field));
            ASSERT_NE(e, nullptr);
            e->setFocus(Qt::TabFocusReason);
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Delete);
            // Clears the field a second time, after Delete, so no text remains before Tab.
            e->clear();
            QTest::keyClick(e, Qt::Key_Tab);
            afterLeaving = dlg->fieldNote();
            e->setFocus(Qt::BacktabFocusReason);
            e->setCursorPosition(0);
            typeText(e, f.typed);
            // Read while the focus is still in the field, so the note must go as the text arrives,
            // not on leaving.
            whileTyping = dlg->fieldNote();
        }));
        EXPECT_EQ(afterLeaving.toStdString(), f.note.toStdString());
        EXPECT_EQ(whileTyping.toStdString(), std::string());
    }
}
