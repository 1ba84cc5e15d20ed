// The land plot register: creating a plot end to end, the quarter choice,
// the information panel, search, the holdings of a part and the main
// database.
#include "landfixture.h"

#include "address/adrsys.h"
#include "land/editzu.h"
#include "land/findzu.h"
#include "land/registers.h"
#include "land/zu.h"

#include <QHeaderView>
#include <QComboBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// Fixture for the plot register tests; each test runs under the Russian locale so numbers are
// formatted with a decimal comma, e.g. an area of 12500 sq.m shown as "1,25 га".
class Plots : public LandFixture {
protected:
    void SetUp() override
    {
        LandFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void TearDown() override
    {
        // Puts the default locale back before the base teardown, so the Russian formatting does
        // not carry over into tests of other fixtures.
        QLocale::setDefault(QLocale::system());
        LandFixture::TearDown();
    }
    // Returns null when the register did not open, and callers assert on that; otherwise the
    // pending detail reads are flushed, so the panel and the detail grids match the current row
    // before anything is checked.
    TfZU* openPlots()
    {
        auto* w = openRegister<TfZU>(Reg::ZU);
        if (w)
            w->flushDetails();
        return w;
    }
    // Trimmed cell texts of column c for every row, top to bottom, so padded cells compare with
    // plain literals; an empty model gives an empty list.
    static QStringList column(data::DatasetModel* m, int c)
    {
        QStringList l;
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->cellText(r, c).trimmed();
        return l;
    }
};

// A stand-in for the rights holdings list (register 4): records the part it
// was opened for.
int g_poMaster = 0;
const RegisterDef kFakePO{.select = QStringLiteral("select ID from PO where ZU_PART_ID = :MasterId")};
// Built on kFakePO and registered for Reg::PO only inside HoldingsOfThePlotThroughItsPart.
class FakePO : public TfChildGrid {
public:
    explicit FakePO(QWidget* parent) : TfChildGrid(kFakePO, parent) {}
};

} // namespace

TEST_F(Plots, CreatePlotEndToEnd)
{
    seedPlotBooks();
    auto* w = openPlots();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DATASET->rowCount(), 0);
    QString label, address, purpose, category;
    bool detailsDisabled = false;
    // Each modal handler is installed before the action that opens its modal. The trigger below
    // returns only after the modals have closed, which is why the captured texts can be checked
    // once it returns.
    onNextModal([&](QWidget* picker) {
        // The quarters book as a picker: choose its only quarter.
        auto* kv = qobject_cast<TfChildGrid*>(picker);
        ASSERT_NE(kv, nullptr);
        EXPECT_EQ(kv->objectName(), QStringLiteral("fCadKV"));
        onNextModal([&](QWidget* d) {
            auto* dlg = qobject_cast<TfEditZU*>(d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Новая запись"));
            label = dlg->lbCadNum->text();
            // All four detail actions are expected to be disabled while the plot is new, and they
            // are checked together in one flag.
            detailsDisabled = !dlg->daPARTS->isEnabled() && !dlg->daUG->isEnabled() && !dlg->edObrem->isEnabled()
                              && !dlg->edPredCN->isEnabled();
            // Focus starts in the plot number box; Return there moves it to the location box's
            // line edit.
            EXPECT_EQ(dlg->focusWidget(), dlg->dxDBMaskEdit1);
            QTest::keyClicks(dlg->dxDBMaskEdit1, QStringLiteral("015"));
            QTest::keyClick(dlg->dxDBMaskEdit1, Qt::Key_Return);
            EXPECT_EQ(dlg->focusWidget(), dlg->edMestopol->lineEdit());
            // Location from the address tree (F3).
            onNextModal([&](QWidget* p) {
                auto* adr = qobject_cast<TfAdrSys*>(p);
                ASSERT_NE(adr, nullptr);
                adr->DATASET->locate(QStringLiteral("ID"), streetId);
                adr->chaSelect->trigger();
            }, dlg);
            // F3 in the location box opens the address tree, whose handler picks the seeded
            // street; the address is read back once the tree closes.
            QTest::keyClick(dlg->edMestopol->lineEdit(), Qt::Key_F3);
            address = dlg->edMestopol->text();
            // Purpose from the purposes book.
            onNextModal([&](QWidget* p) {
                auto* book = qobject_cast<TfChildGrid*>(p);
                book->DATASET->first();
                book->chaSelect->trigger();
            }, dlg);
            // Clicking the purpose box opens the purposes book, and its first row is chosen.
            dlg->edCN->click();
            purpose = dlg->edCN->text();
            // The category picker.
            onNextModal([&](QWidget* p) {
                auto* kz = qobject_cast<TfSelectKZ*>(p);
                ASSERT_NE(kz, nullptr);
                // The category picker opens with nothing chosen (index -1); picking the
                // sub-category sets kz_sub_klkod to "02003", the code the category text is later
                // checked against, and Return in the sub-category combo accepts the picker.
                EXPECT_EQ(kz->edKZ->currentIndex(), -1);
                kz->edKZ->setCurrentIndex(kz->edKZ->findText(QStringLiteral("Земли населенных пунктов")));
                kz->edKZ_SUB->setCurrentIndex(kz->edKZ_SUB->findText(QStringLiteral("земли для индивидуального жилищного строительства")));
                EXPECT_EQ(kz->kz_sub_klkod, QStringLiteral("02003"));
                QTest::keyClick(kz->edKZ_SUB, Qt::Key_Return);
            }, dlg);
            dlg->edKZBtn->click();
            category = dlg->edKZ->toPlainText();
            dlg->dxDBEdit2->setFocus();
            // The area in sq.m; 12500 later reads "1,25 га" on the panel (12500 / 10000).
            QTest::keyClicks(dlg->dxDBEdit2, QStringLiteral("12500"));
            // The details after the value are disabled for a new plot: Enter
            // in the value, the last enabled field, saves.
            QTest::keyClick(dlg->dxDBEdit2, Qt::Key_Return);
            // A second Return must bring focus to the value field, and Return there saves and
            // closes the dialog, because the detail fields after it are disabled.
            QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
            ASSERT_EQ(dlg->focusWidget(), dlg->dxDBEdit3);
            QTest::keyClick(dlg->dxDBEdit3, Qt::Key_Return);
            EXPECT_FALSE(dlg->isVisible());
        }, picker);
        // Choosing the quarter is what opens the edit dialog, so the dialog handler was installed
        // inside the picker handler, before this trigger.
        kv->chaSelect->trigger();
    });
    w->chaAdd->trigger();
    // Before a number is typed, the label shows the quarter's full number and a trailing dash.
    EXPECT_EQ(label, kvFull + QStringLiteral("-"));
    EXPECT_TRUE(detailsDisabled);
    EXPECT_EQ(address, QStringLiteral("г.Актобе, ул.Абая"));
    EXPECT_EQ(purpose, QStringLiteral("Для индивидуального жилищного строительства"));
    EXPECT_EQ(category, text(QStringLiteral("select KZ_TEXT from GET_KZ_TEXT('02003')")));

    // Stored with its full number; listed with the panel and the whole-plot part.
    EXPECT_EQ(text(QStringLiteral("select full_cadnum from cad_zu")).trimmed(), kvFull + QStringLiteral("-015"));
    // A new plot is stored with sq_postr 0, not null.
    EXPECT_EQ(scalar(QStringLiteral("select sq_postr from cad_zu")), 0);
    ASSERT_EQ(w->DATASET->rowCount(), 1);
    w->flushDetails();
    const QStringList v = w->panelValues();
    // Panel rows by index: 0 full number, 1 location, 2 purpose, 3 category prefixed by its code
    // in parentheses, 4 area in hectares, 5 encumbrance, 6 value, 7 previous number.
    ASSERT_EQ(v.size(), 8);
    EXPECT_EQ(v[0], kvFull + QStringLiteral("-015"));
    EXPECT_EQ(v[1], QStringLiteral("г.Актобе, ул.Абая"));
    EXPECT_EQ(v[2], QStringLiteral("Для индивидуального жилищного строительства"));
    EXPECT_TRUE(v[3].startsWith(QStringLiteral("(02003) "))) << v[3].toStdString();
    EXPECT_EQ(v[4], QStringLiteral("1,25 га"));
    EXPECT_EQ(v[6], QString()); // no value: no unit alone
    // The saved plot has a single part, "Весь участок", carrying the whole area of 12500.
    EXPECT_EQ(column(w->partsModel, 1), QStringList{QStringLiteral("Весь участок")});
    EXPECT_EQ(column(w->partsModel, 2), QStringList{QStringLiteral("12500")});
}

// The books persist across cases, so the empty-quarters case must run first; the second case seeds
// a quarter and cancels the picker with Escape.
TEST_F(Plots, QuarterChoiceCancelledOrEmpty)
{
    struct Case { bool withQuarter; bool cancel; const char* message; };
    // The empty quarters list first: the second case adds a quarter.
    const Case cases[] = {{false, false, "Выберите кадастровый квартал"}, {true, true, ""}};
    for (const Case& c : cases) {
        if (c.withQuarter)
            seedPlotBooks();
        auto* w = openPlots();
        QString message, caption;
        onNextModal([&](QWidget* picker) {
            if (!c.withQuarter)
                answerMessage(QMessageBox::Ok, &message, &caption, picker);
            if (c.cancel)
                QTest::keyClick(picker, Qt::Key_Escape);
            else
                static_cast<TfChildGrid*>(picker)->chaSelect->trigger();
        });
        w->chaAdd->trigger();
        // Lets queued events run before the checks, so the picker and any message box have
        // finished closing.
        QApplication::processEvents();
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        // The caption is checked only when a message is expected, that is, when the case's text is
        // non-empty.
        if (*c.message) {
            EXPECT_EQ(caption, QStringLiteral("Ошибка!"));
        }
        EXPECT_EQ(w->DATASET->state(), data::Dataset::State::Browse);
        EXPECT_EQ(w->DATASET->rowCount(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from cad_zu")), 0);
        // Closes the register between cases so that the next case opens a fresh window.
        host.area.closeAllSubWindows();
        QApplication::processEvents();
    }
}

TEST_F(Plots, InformationPanelValues)
{
    seedPlotBooks();
    // Plot a gets an area of 12500, a value of 350000, an encumbrance and a previous number; plot
    // b gets 10000 and nothing else, so its rows 5 to 7 stay empty and its area shows "1 га".
    const int a = addPlot(QStringLiteral("001"), 12500, QStringLiteral("350000"));
    addPlot(QStringLiteral("002"), 10000);
    exec({QStringLiteral("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (%1, %2)").arg(a).arg(obremId),
          QStringLiteral("insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (%1, '02-001-020-0007')").arg(a)});
    auto* w = openPlots();
    ASSERT_EQ(w->DATASET->rowCount(), 2);
    struct Case { int plot; const char* area; const char* value; const char* obrem; const char* predcn; };
    const Case cases[] = {{0, "1,25 га", "350000 тг", "Сервитут проезда", "02-001-020-0007"},
                          {1, "1 га", "", "", ""}};
    for (const Case& c : cases) {
        w->DATASET->moveTo(c.plot);
        w->flushDetails();
        const QStringList v = w->panelValues();
        EXPECT_EQ(v[0], kvFull + (c.plot == 0 ? QStringLiteral("-001") : QStringLiteral("-002")));
        EXPECT_EQ(v[4], QString::fromUtf8(c.area));
        EXPECT_EQ(v[5], QString::fromUtf8(c.obrem));
        EXPECT_EQ(v[6], QString::fromUtf8(c.value));
        EXPECT_EQ(v[7], QString::fromUtf8(c.predcn));
    }
    // The footer sums the listed areas.
    EXPECT_EQ(w->lbSquareSum->text(), QStringLiteral("22500"));
    // ... and stands under the area column, right-aligned as its cells, also
    // when a column before it narrows.
    auto footerRight = [&] {
        // The footer's right edge, less its indent, in global coordinates, so that it can be
        // compared with the header.
        return w->lbSquareSum->mapToGlobal(QPoint(w->lbSquareSum->width() - w->lbSquareSum->indent(), 0)).x();
    };
    auto areaRight = [&] {
        const QHeaderView* h = w->dxDBGrid1->horizontalHeader();
        return h->mapToGlobal(QPoint(h->sectionViewportPosition(1) + h->sectionSize(1), 0)).x();
    };
    // The footer must end about 4 px left of the area column's right edge, within 1 px; narrowing
    // column 0 by 30 px must move it along with the column.
    EXPECT_NEAR(footerRight(), areaRight() - 4, 1);
    w->dxDBGrid1->setColumnWidth(0, w->dxDBGrid1->columnWidth(0) - 30);
    EXPECT_NEAR(footerRight(), areaRight() - 4, 1);
    // The keys, in display order.
    EXPECT_EQ(w->zuValues->item(1, 0)->text(), QStringLiteral("Местоположение"));
    EXPECT_EQ(w->zuValues->item(7, 0)->text(), QStringLiteral("Предыдущий кад. номер"));
    // No caption is cut.
    for (int r = 0; r < w->zuValues->rowCount(); ++r) {
        const QTableWidgetItem* key = w->zuValues->item(r, 0);
        EXPECT_GT(w->zuValues->columnWidth(0), QFontMetrics(key->font()).horizontalAdvance(key->text())) << r;
    }
}

TEST_F(Plots, HeldArrowKeyCostsOneRoundOfDetailQueries)
{
    seedPlotBooks();
    // Plot numbers are padded to three digits (001 … 010), and plot i has an area of 100 * i.
    for (int i = 1; i <= 10; ++i)
        addPlot(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), 100 * i);
    auto* w = openPlots();
    ASSERT_EQ(w->DATASET->rowCount(), 10);
    w->dxDBGrid1->setFocus();
    const int before = w->detailRounds();
    // Nine Down presses move from row 0 to row 9, yet after the flush only one detail round is
    // counted; the last plot's 1000 sq.m reads "0,1 га".
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(w->dxDBGrid1, Qt::Key_Down);
    EXPECT_EQ(w->DATASET->recNo(), 9);
    w->flushDetails();
    EXPECT_EQ(w->detailRounds() - before, 1);
    EXPECT_EQ(w->panelValues()[4], QStringLiteral("0,1 га"));
}

TEST_F(Plots, SearchByNumberAndArea)
{
    seedPlotBooks();
    addPlot(QStringLiteral("001"), 100);
    addPlot(QStringLiteral("002"), 300);
    addPlot(QStringLiteral("003"), 300);
    addPlot(QStringLiteral("1004"), 500);
    // The areas are 100, 300, 300, 500 and 300. Range cases include both bounds: "от" 300–300
    // gives the three 300s, and 100–400 gives 100 and the three 300s.
    addPlot(QStringLiteral("0031"), 300); // begins with the whole number of plot 003
    auto* w = openPlots();
    struct Case {
        const char* number; // typed into the number box; null: area search
        const char* op;
        int lower, upper;
        QStringList areas;
    };
    const Case cases[] = {
        {nullptr, "=", 300, 0, {"300", "300", "300"}},
        {nullptr, "<", 300, 0, {"100"}},
        {nullptr, ">", 100, 0, {"300", "300", "300", "500"}},
        {nullptr, "от", 300, 300, {"300", "300", "300"}},
        {nullptr, "от", 100, 400, {"100", "300", "300", "300"}},
        {"", "=", 0, 0, {"100", "300", "300", "300", "500"}},
    };
    for (const Case& c : cases) {
        onNextModal([&](QWidget* d) {
            auto* f = qobject_cast<TfFindZU*>(d);
            f->setComparison(QString::fromUtf8(c.op));
            if (c.number) {
                f->edCN->selectAll();
                QTest::keyClick(f->edCN, Qt::Key_Delete);
                QTest::keyClicks(f->edCN, QString::fromUtf8(c.number));
                // Emitted by hand so the dialog handles the final text even when nothing was
                // typed, as in the empty-number case, which lists all five plots.
                emit f->edCN->textEdited(f->edCN->text());
            } else {
                f->edSqFrom->setValue(c.lower);
                f->edSqTo->setValue(c.upper);
            }
            f->faFind->trigger();
        });
        w->chaFilter->trigger();
        EXPECT_EQ(column(w->model, 1), c.areas) << c.op << c.lower;
    }
    // By number: the whole number (not 0031 with it), the four-digit one, then a typed prefix of the quarter.
    const QString digits = QString(kvFull).remove(QLatin1Char('-'));
    for (const auto& [typed, expected] :
         {std::pair{digits + QStringLiteral("003"), QStringList{"300"}},
          std::pair{digits + QStringLiteral("0031"), QStringList{"300"}},
          std::pair{digits + QStringLiteral("00"), QStringList{"100", "300", "300", "300"}},
          std::pair{digits.left(5), QStringList{"100", "300", "300", "300", "500"}},
          // Three or four digits alone: a plot number is found where the box put them.
          std::pair{QStringLiteral("003"), QStringList{"300", "300"}},
          std::pair{QStringLiteral("1004"), QStringList{"500"}}}) {
        onNextModal([&](QWidget* d) {
            auto* f = qobject_cast<TfFindZU*>(d);
            f->edCN->setFocus();
            f->edCN->selectAll();
            QTest::keyClick(f->edCN, Qt::Key_Delete);
            // Moves the cursor to the start without selecting, so the typed digits fill the box
            // from its first position; the box must then be in number mode.
            f->edCN->home(false);
            QTest::keyClicks(f->edCN, typed);
            EXPECT_TRUE(f->numberMode());
            f->faFind->trigger();
        });
        w->chaFilter->trigger();
        EXPECT_EQ(column(w->model, 1), expected) << typed.toStdString();
    }
    // Nothing found: the message, an empty list, and a panel that no longer
    // shows the plot that was current before.
    w->DATASET->first();
    w->flushDetails();
    ASSERT_FALSE(w->panelValues()[0].isEmpty());
    QString message;
    onNextModal([&](QWidget* d) {
        auto* f = qobject_cast<TfFindZU*>(d);
        f->setComparison(QStringLiteral("="));
        // No plot has an area of 7, so this search finds nothing.
        f->edSqFrom->setValue(7);
        answerMessage(QMessageBox::Ok, &message, nullptr, d);
        f->faFind->trigger();
    });
    w->chaFilter->trigger();
    QApplication::processEvents();
    EXPECT_EQ(message, QStringLiteral("По заданным условиям поиска ничего не найдено"));
    EXPECT_EQ(w->DATASET->rowCount(), 0);
    EXPECT_EQ(w->panelValues(), QStringList(8, QString()));
}

TEST_F(Plots, HoldingsListNotRegisteredIsHarmless)
{
    // With no holdings register, both holdings actions must open no modal and must leave the
    // holdings dataset active.
    registers::remove(Reg::PO);
    ASSERT_FALSE(registers::has(Reg::PO));
    seedPlotBooks();
    addPlot(QStringLiteral("001"), 1000);
    auto* w = openPlots();
    ASSERT_EQ(w->parts->rowCount(), 1);
    w->chaNewPO->trigger();
    w->chaNewPO2->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w->holdings->isActive());
}

TEST_F(Plots, HoldingsOfThePlotThroughItsPart)
{
    seedPlotBooks();
    // Restore's destructor drops the fake registration when the test leaves its scope, also when
    // an ASSERT returns early.
    registers::replace(Reg::PO, [](QWidget* parent) -> TfChild* { return new FakePO(parent); });
    // the next test's registration puts the holdings' own window back
    struct Restore {
        ~Restore() { registers::remove(Reg::PO); }
    } restore;
    const int plot = addPlot(QStringLiteral("001"), 1000);
    // The whole-plot part created together with the plot; the holdings should open for this id.
    const int part = scalar(QStringLiteral("select id from zu_part where cad_zu_id = %1").arg(plot));
    auto* w = openPlots();
    // One part: its holdings open directly.
    g_poMaster = 0;
    onNextModal([&](QWidget* po) {
        g_poMaster = static_cast<TfChildGrid*>(po)->MasterId;
        QTest::keyClick(po, Qt::Key_Escape);
    });
    w->chaNewPO->trigger();
    EXPECT_EQ(g_poMaster, part);
    // No part: the empty parts list opens for choosing; "Выбрать" on it says so.
    exec({QStringLiteral("delete from zu_part")});
    w->DATASET->reopen();
    w->OpenDetails();
    EXPECT_EQ(w->parts->rowCount(), 0);
    QString message;
    g_poMaster = 0;
    // With no part, chaNewPO opens the parts list with Select enabled; selecting on the empty list
    // shows a message, and no holdings window opens.
    onNextModal([&](QWidget* list) {
        EXPECT_EQ(list->objectName(), QStringLiteral("fZuParts"));
        auto* grid = static_cast<TfChildGrid*>(list);
        EXPECT_TRUE(grid->chaSelect->isEnabled());
        answerMessage(QMessageBox::Ok, &message, nullptr, list);
        grid->chaSelect->trigger();
    });
    w->chaNewPO->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(g_poMaster, 0);
    // chaNewPO2 with no current part does nothing.
    w->chaNewPO2->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

class MainPlots : public LandFixture {
protected:
    // Same fixture, but on the main database, where the plot register is expected to be read-only.
    MainPlots() : LandFixture(TestDatabase::Main) {}
};

TEST_F(MainPlots, ReadOnlyInTheMainDatabase)
{
    seedPlotBooks();
    addPlot(QStringLiteral("001"), 1000);
    auto* w = openRegister<TfZU>(Reg::ZU);
    ASSERT_NE(w, nullptr);
    // Add and Delete are disabled and Edit stays enabled, but the edit dialog's OK is disabled;
    // Escape closes it.
    EXPECT_FALSE(w->chaAdd->isEnabled());
    EXPECT_FALSE(w->chaDelete->isEnabled());
    EXPECT_TRUE(w->chaEdit->isEnabled());
    bool okEnabled = true;
    onNextModal([&](QWidget* d) {
        okEnabled = static_cast<TfDialog*>(d)->daOk->isEnabled();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w->chaEdit->trigger();
    EXPECT_FALSE(okEnabled);
}

// The panel and the three grids are read for the plot under the cursor in
// one statement: what they show is what each list reads alone, the
// holdings are those of the part the parts list starts on, and moving to
// the second part shows that part's holdings.
TEST_F(Plots, DetailsReadTogetherAreWhatEachListReadsAlone)
{
    seedPlotBooks();
    const int a = addPlot(QStringLiteral("001"), 1000, QStringLiteral("5000"));
    const int b = addPlot(QStringLiteral("002"), 2000);
    const int whole = scalar(QStringLiteral("select id from zu_part where cad_zu_id = %1").arg(a));
    // Plot a gets a second part (400, 'Ч-2'), two land types, an encumbrance and a previous
    // number; the subjects and document books feed the PO rows below.
    exec({QStringLiteral("insert into ZU_PART (CAD_ZU_ID, ZU_PART_TYPE_ID, SQUARE, COMMENT) values (%1, 2, 400, 'Ч-2')").arg(a),
          QStringLiteral("insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (%1, '05001001', 300)").arg(a),
          QStringLiteral("insert into ZU_UG (CAD_ZU_ID, UG_PODVID_KLKOD, SQUARE) values (%1, '01007002', 700)").arg(a),
          QStringLiteral("insert into ZU_OBREM (CAD_ZU_ID, OBREM_ID) values (%1, %2)").arg(a).arg(obremId),
          QStringLiteral("insert into CAD_ZU_PREDCN (CAD_ZU_ID, PRED_CN) values (%1, '02-001-021-777')").arg(a),
          QStringLiteral("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                         "values ('Ахметов', 'Нурлан', 'Серикович', '1970-01-01', '700101300111', 1, %1)").arg(streetId),
          QStringLiteral("insert into SUBJECT (FAM_NAIM, IM, OTCH, DATARR, RNN, SUB_OPF_ID, ADR_OBJECT_ID) "
                         "values ('Ким', 'Виктор', null, '1971-01-01', '710101300222', 1, %1)").arg(streetId),
          QStringLiteral("insert into DOC_UST_TYPE (SHORTNAME, TEXTNAME) values ('Пост.', 'Постановление')"),
          QStringLiteral("insert into DOC_UST_ORG (TEXTNAME) values ('Акимат')"),
          QStringLiteral("insert into DOC_UD_TYPE (SHORTNAME, TEXTNAME) values ('Акт', 'Акт')"),
          QStringLiteral("insert into DOC_UD_ORG (TEXTNAME, CAD_RAION_ID) values ('Отдел', %1)").arg(raionId(QStringLiteral("001")))});
    // These inserts take min(id) from the type and organisation rows inserted above, so they run
    // as a batch after them; rdb$database yields exactly one row.
    exec({QStringLiteral("insert into DOC_UST (DATAV, NOMER, DOC_UST_TYPE_ID, DOC_UST_ORG_ID) "
                         "select '2010-01-01', '1', (select min(id) from doc_ust_type), (select min(id) from doc_ust_org) "
                         "from rdb$database"),
          QStringLiteral("insert into DOC_UD (DATAV, NOMER, DOC_UD_TYPE_ID, DOC_UD_ORG_ID) "
                         "select '2010-01-05', '2', (select min(id) from doc_ud_type), (select min(id) from doc_ud_org) "
                         "from rdb$database")});
    const int second = scalar(QStringLiteral("select id from zu_part where comment = 'Ч-2'"));
    // Placeholders in order: part id, subject RNN, right code, and DOC_ANN_ID given as an SQL
    // expression or the literal null.
    const QString po = QStringLiteral("insert into PO (ZU_PART_ID, SUBJECT_ID, PR_PODVID_KLKOD, COND, DOC_UST_ID, DOC_UD_ID, DOC_ANN_ID) "
                                      "select %1, (select id from subject where rnn = '%2'), '%3', 0, "
                                      "(select min(id) from doc_ust), (select min(id) from doc_ud), %4 from rdb$database");
    // The whole part gets two holdings, the second with DOC_ANN_ID set; the second part gets one
    // holding, for the subject with a null patronymic.
    exec({po.arg(whole).arg("700101300111").arg("01002001001001").arg("null"),
          po.arg(whole).arg("710101300222").arg("01002002001001").arg("(select min(id) from doc_ust)"),
          po.arg(second).arg("710101300222").arg("02002001002001").arg("null")});

    auto* w = openPlots();
    ASSERT_EQ(w->DATASET->rowCount(), 2);
    // Renders every row as its fields joined by '|', with nulls as "<null>", so the lists read in
    // one round and each list reread alone can be compared exactly.
    const auto rows = [](data::Dataset* ds) {
        QStringList l;
        for (int r = 0; r < ds->rowCount(); ++r) {
            QStringList cells;
            for (int f = 0; f < ds->fieldCount(); ++f)
                cells << (ds->isNull(r, f) ? QStringLiteral("<null>") : ds->value(r, f).toString());
            l << cells.join('|');
        }
        return l;
    };
    // to b and back to a: each list as the round read it, then as it reads itself
    for (int target : {b, a}) {
        ASSERT_TRUE(w->DATASET->locate(QStringLiteral("ID"), target));
        w->flushDetails();
        const QStringList parts = rows(w->parts), holdings = rows(w->holdings), land = rows(w->landTypes);
        const QStringList panel = w->panelValues();
        // Plot a has two parts and two land types, while b has only its whole part and no land
        // types.
        EXPECT_EQ(parts.size(), target == a ? 2 : 1);
        EXPECT_EQ(land.size(), target == a ? 2 : 0);
        const QVariant partRead = w->parts->fieldValue(QStringLiteral("ID"));
        // The holdings list's id parameter must be the ID of the part the parts list stands on,
        // both after the combined read and after the reopen.
        EXPECT_EQ(w->holdings->param(QStringLiteral("id")), partRead);
        w->parts->reopen();
        w->holdings->reopen();
        w->landTypes->reopen();
        EXPECT_EQ(rows(w->parts), parts) << target;
        EXPECT_EQ(rows(w->holdings), holdings) << target;
        EXPECT_EQ(rows(w->landTypes), land) << target;
        EXPECT_EQ(w->holdings->param(QStringLiteral("id")), w->parts->fieldValue(QStringLiteral("ID")));
        if (target == a) {
            EXPECT_EQ(panel[1], text(QStringLiteral("select full_name from adr_object where id = %1").arg(streetId)));
            EXPECT_EQ(panel[5], QStringLiteral("Сервитут проезда"));
            EXPECT_EQ(panel[7], QStringLiteral("02-001-021-777"));
            EXPECT_EQ(panel[6], QStringLiteral("5000 тг"));
        } else {
            EXPECT_EQ(panel[5], QString());
            EXPECT_EQ(panel[7], QString());
        }
    }
    // a's whole part holds two holdings, one annulled; its second part one lease
    ASSERT_TRUE(w->parts->locate(QStringLiteral("ID"), whole));
    EXPECT_EQ(w->holdings->rowCount(), 2);
    ASSERT_TRUE(w->parts->locate(QStringLiteral("ID"), second));
    ASSERT_EQ(w->holdings->rowCount(), 1);
    EXPECT_EQ(w->holdings->fieldText(QStringLiteral("FULL_NAME")), QStringLiteral("Ким Виктор"));
}
