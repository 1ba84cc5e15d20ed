// A register declared as a RegisterDef: the grid browser and the edit dialog
// built from it, every editor kind with its label and key rule, and a detail
// field whose summary comes from the register added to the catalogue.
#include "framework/catalogue.h"
#include "framework/childgrid.h"
#include "framework/dbedits.h"
#include "framework/dialog.h"
#include "framework/registerdef.h"
#include "guifixture.h"

#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace editors;

namespace {

// The test's own registers: the declared one, a picker that is not in the
// catalogue, and the detail list added in SetUp.
constexpr RegisterId kEveryRegister{900};
constexpr RegisterId kPickRegister{901};
constexpr RegisterId kDetailRegister{902};

const RegisterDef kEvery{
    .number = kEveryRegister,
    .objectName = u"fEvery"_s,
    .caption = u"Все редакторы"_s,
    .title = u"Все редакторы"_s,
    .help = u"Raions.htm"_s,
    .table = u"CAD_RAION"_s,
    .generator = u"GEN_CAD_RAION_ID"_s,
    .select = u"select ID, CAD_OBL_ID, CADNUM, TEXTNAME, UPD, DB_ID from CAD_RAION"_s,
    .writes = {u"CADNUM"_s, u"TEXTNAME"_s},
    .refresh = u"select ID, CAD_OBL_ID, CADNUM, TEXTNAME, UPD, DB_ID from CAD_RAION where ID = :ID"_s,
    .fields = {{u"CADNUM"_s, u"Номер района"_s, Required},
               {u"TEXTNAME"_s, u"Название"_s, Required},
               {u"CAD_OBL_ID"_s, u"Область"_s},
               {u"UPD"_s, u"Изменён"_s},
               {u"DB_ID"_s, u"Из этой БД"_s}},
    .columns = {{u"CADNUM"_s, 80, Qt::AlignCenter}, {u"TEXTNAME"_s, 200, Qt::AlignLeft, u"Район"_s}},
    .order = u" order by cad_raion.id"_s,
    .dialog = {u"fEditEvery"_s, u"Район"_s, {400, 400},
               {mask(u"CADNUM"_s, u"!000"_s, u"edNum"_s, u"Номер"_s),
                text(u"TEXTNAME"_s, u"edName"_s, u"Название"_s, 50),
                integer(u"CAD_OBL_ID"_s, u"edObl"_s, u"Область"_s),
                date(u"UPD"_s, u"edUpd"_s, u"Дата"_s),
                check(u"DB_ID"_s, u"cbDb"_s, u"Флажок"_s),
                lookup(u"CAD_OBL_ID"_s, kPickRegister, u"cad_raion"_s, u"textname"_s, u"edPick"_s, u"Выбор"_s),
                detail(kDetailRegister, u"Обременения"_s, u"edDetail"_s, u"Список"_s)}},
};

// The detail list of a district: the district itself.
const RegisterDef kDetail{
    .number = kDetailRegister,
    .objectName = u"fDetail"_s,
    .caption = u"Подробно"_s,
    .table = u"CAD_RAION"_s,
    .select = u"select ID, CADNUM, TEXTNAME from CAD_RAION where ID = :MasterId"_s,
    .fields = {{u"CADNUM"_s, u"Номер"_s}},
    .columns = {{u"CADNUM"_s, 80}},
};

// Each test starts with one district inserted and kDetail added to the catalogue with a summary
// function built from the district id. A grid is then built from kEvery, shown and opened.
class DeclareTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        exec({u"insert into CAD_RAION (CADNUM, TEXTNAME) values ('001', 'Первый')"_s});
        // SetUp runs before every test, so the same kDetail is added again each time. The
        // catalogue accepts a repeated add of the same declaration, as the Catalogue test checks.
        registers::add(kDetail, [](int id) { return u"сводка %1"_s.arg(id); });
        w = new TfChildGrid(kEvery);
        w->showInHost();
        w->OpenByMode(0, 0);
    }
    static QString labelOf(QWidget* dlg, QWidget* control)
    {
        for (QLabel* l : dlg->findChildren<QLabel*>())
            if (l->buddy() == control)
                return l->text();
        return u"<none>"_s;
    }
    TfChildGrid* w = nullptr;
};

} // namespace

TEST_F(DeclareTest, BrowserTakesNamesColumnsAndSearchFromTheDeclaration)
{
    EXPECT_EQ(w->objectName(), u"fEvery"_s);
    EXPECT_EQ(w->windowTitle(), u"Все редакторы"_s);
    EXPECT_EQ(w->helpTopic(), u"Raions.htm"_s);
    // Column 0 has no header of its own and takes its field's label; column 1 states one.
    EXPECT_EQ(w->model->headerData(0, Qt::Horizontal).toString(), u"Номер района"_s); // the field's label
    EXPECT_EQ(w->model->headerData(1, Qt::Horizontal).toString(), u"Район"_s);        // given
    EXPECT_TRUE(w->chaFilter->isVisible());
    EXPECT_EQ(w->DATASET->rowCount(), 1);
}

TEST_F(DeclareTest, DialogHasEveryEditorKindLabelsAndEnterRules)
{
    const int id = w->currentId();
    bool checked = false;
    // onNextModal runs the callback when the edit dialog opens modally from chaEdit. checked
    // proves it ran, and daCancel closes the dialog so the trigger returns.
    onNextModal([&](QWidget* dlg) {
        EXPECT_EQ(dlg->objectName(), u"fEditEvery"_s);
        struct Row {
            const char* name;
            const char* className;
            QString label;
        };
        // The check box has a buddy label with empty text and shows the field's label as its own
        // text instead. The lookup on CAD_OBL_ID carries that field's label.
        const Row rows[] = {{"edNum", "DbMaskEdit", u"Номер района"_s}, {"edName", "DbEdit", u"Название"_s},
                            {"edObl", "DbIntEdit", u"Область"_s},       {"edUpd", "DbDateEdit", u"Изменён"_s},
                            {"cbDb", "DbCheckBox", QString()},           {"edPick", "ButtonEdit", u"Область"_s},
                            {"edDetail", "ButtonEdit", u"Обременения"_s}};
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            auto* c = dlg->findChild<QWidget*>(QString::fromLatin1(r.name));
            ASSERT_NE(c, nullptr);
            EXPECT_STREQ(c->metaObject()->className(), r.className);
            EXPECT_EQ(labelOf(dlg, c), r.label);
        }
        EXPECT_EQ(dlg->findChild<DbCheckBox*>(u"cbDb"_s)->text(), u"Из этой БД"_s);
        EXPECT_EQ(dlg->findChild<DbEdit*>(u"edName"_s)->maxLength(), 50);
        // The detail editor starts with the summary that the function from SetUp gives for the
        // current district.
        EXPECT_EQ(dlg->findChild<ButtonEdit*>(u"edDetail"_s)->text(), u"сводка %1"_s.arg(id));
        // Enter moves on from the first editor.
        auto* num = dlg->findChild<QLineEdit*>(u"edNum"_s);
        num->setFocus();
        // Return in the first editor moves focus to the next editor rather than accepting the
        // dialog.
        QTest::keyClick(num, Qt::Key_Return);
        EXPECT_EQ(dlg->focusWidget(), dlg->findChild<QWidget*>(u"edName"_s));
        checked = true;
        dlg->findChild<QAction*>(u"daCancel"_s)->trigger();
    });
    w->chaEdit->trigger();
    EXPECT_TRUE(checked);
}

TEST_F(DeclareTest, DetailButtonShowsTheListThenTheRegistersSummary)
{
    const int id = w->currentId();
    bool listed = false;
    onNextModal([&](QWidget* dlg) {
        auto* detail = dlg->findChild<ButtonEdit*>(u"edDetail"_s);
        ASSERT_NE(detail, nullptr);
        // The text is cleared first to show that the summary is written again after the list
        // closes, not kept from before.
        detail->setText(QString());
        // The nested handler, tied to dlg as parent, catches the list opened by the button. It
        // must be the kDetail grid positioned on the same district.
        onNextModal([&](QWidget* list) {
            auto* grid = qobject_cast<TfChildGrid*>(list);
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->objectName(), u"fDetail"_s);
            EXPECT_EQ(grid->currentId(), id);
            listed = true;
            grid->chaCancel->trigger();
        }, dlg);
        detail->click();
        EXPECT_EQ(detail->text(), u"сводка %1"_s.arg(id));
        dlg->findChild<QAction*>(u"daCancel"_s)->trigger();
    });
    w->chaEdit->trigger();
    EXPECT_TRUE(listed);
}

// What a declaration leaves unstated follows from its table: the key's
// generator, the order, and the conditions of Opening over the table's key,
// joined to the select with "where" or "and" as the select needs.
TEST_F(DeclareTest, GeneratorOrderAndOpeningFollowFromTheTable)
{
    // Fourteen more districts, numbered 002 to 015, so the table holds rows both inside and
    // outside the recent range.
    for (int i = 2; i <= 15; ++i)
        exec({u"insert into CAD_RAION (CADNUM, TEXTNAME) values ('%1', 'Район %1')"_s.arg(i, 3, 10, QLatin1Char('0'))});
    const int last = scalar(u"select max(ID) from CAD_RAION"_s);
    const int newest = scalar(u"select gen_id(GEN_CAD_RAION_ID, 0) from RDB$DATABASE"_s);
    // recent counts rows whose ID lies within 12 below the generator's current value. With IDs 1
    // to 15 and the generator at 15, that is IDs 4 to 15: 12 rows out of 15.
    const int recent = scalar(u"select count(*) from CAD_RAION where ID > %1 - 12"_s.arg(newest));
    ASSERT_GT(scalar(u"select count(*) from CAD_RAION"_s), recent) << "the fixture must hold older rows too";

    struct Case {
        const char* name;
        QString select;
        Opening opens;
        int defaultRows; // -1: every row
        int byIdRows;    // -1: every row
    };
    const Case cases[] = {
        {"every row", u"select ID, CADNUM from CAD_RAION"_s, Opening::Everything, -1, -1},
        {"one by key, select without where", u"select ID, CADNUM from CAD_RAION"_s, Opening::OneByKey, -1, 1},
        {"recent, select without where", u"select ID, CADNUM from CAD_RAION"_s, Opening::Recent, recent, 1},
        {"recent, select with where", u"select ID, CADNUM from CAD_RAION where CADNUM <> '999'"_s, Opening::Recent,
         recent, 1},
    };
    const int all = scalar(u"select count(*) from CAD_RAION"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No generator or order is stated, so both are derived from the table name.
        const RegisterDef def{.objectName = u"fDerived"_s, .table = u"CAD_RAION"_s, .select = c.select, .opens = c.opens};
        EXPECT_EQ(def.keyGenerator(), u"GEN_CAD_RAION_ID"_s);
        // For CAD_RAION the derived names are GEN_CAD_RAION_ID and an order by the lower-cased
        // table's id.
        EXPECT_EQ(def.orderClause(), u" order by cad_raion.id"_s);
        auto* grid = new TfChildGrid(def);
        grid->showInHost();
        EXPECT_EQ(grid->DATASET->generator(), u"GEN_CAD_RAION_ID"_s);
        grid->OpenDefault();
        EXPECT_EQ(grid->DATASET->rowCount(), c.defaultRows < 0 ? all : c.defaultRows);
        // The last row carries the largest ID only if the rows are ordered by the key.
        grid->DATASET->last();
        EXPECT_EQ(grid->currentId(), last) << "ordered by the key";
        // Opening by ID narrows to one row, except with Opening::Everything, which still shows all
        // rows but moves to the requested one.
        grid->OpenById(last);
        EXPECT_EQ(grid->DATASET->rowCount(), c.byIdRows < 0 ? all : c.byIdRows);
        EXPECT_EQ(grid->currentId(), last);
        grid->close();
    }

    // Stated values win over the derived ones.
    const RegisterDef stated{.table = u"CAD_RAION"_s, .generator = u"GEN_OTHER"_s, .order = u" order by textname"_s};
    EXPECT_EQ(stated.keyGenerator(), u"GEN_OTHER"_s);
    EXPECT_EQ(stated.orderClause(), u" order by textname"_s);
    // A bare register has neither.
    EXPECT_TRUE(RegisterDef{}.keyGenerator().isEmpty());
    EXPECT_TRUE(RegisterDef{}.orderClause().isEmpty());
}

TEST(Catalogue, ANumberHoldsOneRegisterAndTheSameOneMayBeAddedAgain)
{
    const RegisterId free{9901};
    // The number is cleared first so that a registration left in the catalogue cannot affect the
    // checks.
    registers::remove(free);
    const RegisterDef one{.number = free, .objectName = u"fOne"_s, .caption = u"Один"_s, .table = u"CAD_RAION"_s};
    const RegisterDef other{.number = free, .objectName = u"fOther"_s, .caption = u"Другой"_s, .table = u"CAD_RAION"_s};
    registers::add(one);
    EXPECT_NO_THROW(registers::add(one)); // a registration function run twice
    // A different declaration, or a factory, under a taken number throws std::logic_error.
    EXPECT_THROW(registers::add(other), std::logic_error);
    EXPECT_THROW(registers::add(free, [](QWidget*) -> TfChild* { return nullptr; }), std::logic_error);
    // a stand-in is put in the number's place only by saying so
    bool made = false;
    registers::replace(free, [&](QWidget*) -> TfChild* {
        made = true;
        return nullptr;
    });
    // CreateRegister calls the factory put in by replace and returns what it returns, here
    // nullptr.
    EXPECT_EQ(registers::CreateRegister(free), nullptr);
    EXPECT_TRUE(made);
    registers::remove(free);
    EXPECT_FALSE(registers::has(free));
}
