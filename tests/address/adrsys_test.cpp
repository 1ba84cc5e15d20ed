// The address register: the tree, names with abbreviations, creating an
// object inside the current one, search, choosing and the main database.
#include "address/addresstree.h"
#include "address/adrsys.h"
#include "address/registers.h"
#include "framework/catalogue.h"
#include "framework/dbedits.h"
#include "framework/guifixture.h"
#include "land/registers.h"
#include "land/zu.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTreeView>

namespace {

// Fixture for the address register window. It runs on a district test database unless a subclass
// passes another kind.
class Addresses : public GuiFixture {
protected:
    explicit Addresses(TestDatabase::Kind kind = TestDatabase::District) : GuiFixture(kind) {}
    // The base setup runs first. Registering the land registers as well lets the plot test open
    // the plot window from the address window.
    void SetUp() override
    {
        GuiFixture::SetUp();
        registerAddressRegisters();
        registerLandRegisters();
    }
    // Inserts one ADR_OBJECT under parent and returns the largest id, which is taken to be the row
    // just inserted. One arg call fills both %2 and %3.
    int add(int parent, const QString& name, const QString& kind)
    {
        exec({QStringLiteral("insert into ADR_OBJECT (PARENT_ID, TEXTNAME, ADR_OBJTYPE_KLKOD) values (%1, '%2', '%3')")
                  .arg(parent).arg(name, kind)});
        return scalar(QStringLiteral("select max(id) from adr_object"));
    }
    // Актобе (г., before) > Абая (ул., before) ; Хромтауский (р-н, after) > Аккудук (с.)
    void seed()
    {
        town = add(1, QStringLiteral("Актобе"), QStringLiteral("0202"));
        street = add(town, QStringLiteral("Абая"), QStringLiteral("0601"));
        raion = add(1, QStringLiteral("Хромтауский"), QStringLiteral("0201"));
        village = add(raion, QStringLiteral("Аккудук"), QStringLiteral("0501"));
    }
    // The register opens as a new MDI sub-window, taken here to be the last one. Returns nullptr
    // when no sub-window exists or the widget is not a TfAdrSys. flushDetails fills the labels and
    // grids before a test reads them.
    TfAdrSys* open()
    {
        registers::OpenRegister(Reg::AdrSys);
        const auto subs = host.area.subWindowList();
        auto* w = subs.isEmpty() ? nullptr : qobject_cast<TfAdrSys*>(subs.last()->widget());
        if (w)
            w->flushDetails();
        return w;
    }
    // Display texts of column 0 for the direct children of parent; the default index gives the top
    // level.
    static QStringList level(QAbstractItemModel* m, const QModelIndex& parent = {})
    {
        QStringList l;
        for (int r = 0; r < m->rowCount(parent); ++r)
            l << m->index(r, 0, parent).data().toString();
        return l;
    }
    // Ids of the seeded objects; they stay 0 until seed runs.
    int town = 0, street = 0, raion = 0, village = 0;
};

} // namespace

// Position 0 and a null position both put the abbreviation in front with no space, as in
// "г.Актобе". Positions 1 and 2 both put it after, separated by a space.
TEST(AddressName, AbbreviationBeforeOrAfter)
{
    struct Case { const char* pos; const char* expected; };
    const Case cases[] = {{"0", "г.Актобе"}, {"null", "г.Актобе"}, {"1", "Актобе г."}, {"2", "Актобе г."}};
    for (const Case& c : cases) {
        // The marker "null" stands for an invalid QVariant; any other text is parsed as an int.
        const QVariant pos = QByteArray(c.pos) == "null" ? QVariant() : QVariant(QByteArray(c.pos).toInt());
        EXPECT_EQ(nameWithShort(QStringLiteral("Актобе"), QStringLiteral("г."), pos), QString::fromUtf8(c.expected));
    }
}

TEST_F(Addresses, TreeFromIdAndParent)
{
    seed();
    auto* w = open();
    ASSERT_NE(w, nullptr);
    // The tester checks the tree model for as long as it lives, and the Fatal mode aborts the test
    // on the first inconsistency.
    QAbstractItemModelTester tester(w->treeModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The two towns come straight from PARENT_ID = 1, with each kind's abbreviation placed before
    // or after the name.
    EXPECT_EQ(level(w->treeModel), (QStringList{"г.Актобе", "Хромтауский р-н"}));
    EXPECT_EQ(level(w->treeModel, w->treeModel->index(0, 0)), QStringList{"ул.Абая"});
    EXPECT_EQ(level(w->treeModel, w->treeModel->index(1, 0)), QStringList{"с.Аккудук"});
    // The details and the child grid follow the cursor.
    w->DATASET->locate(QStringLiteral("ID"), town);
    // Moving the dataset cursor alone does not refresh the labels or the child grid; flushDetails
    // does.
    w->flushDetails();
    EXPECT_EQ(w->lbTextName->text(), QStringLiteral("Актобе"));
    EXPECT_EQ(w->lbFullName->text(), QStringLiteral("г.Актобе"));
    EXPECT_EQ(w->tblCHILD_ADR->rowCount(), 1);
    // The tree's current row maps back to the same dataset row as the cursor.
    EXPECT_EQ(w->treeModel->datasetRow(w->dxDBTreeList1->currentIndex()), w->DATASET->recNo());
    // Double click on a child: the tree moves to it.
    emit w->dxDBGrid2->doubleClicked(w->childModel->index(0, 0));
    EXPECT_EQ(w->currentId(), street);
}

// Houses are ordered by their number, not as text. A plain text sort would give 12, 317, 470, 88,
// 9.
TEST_F(Addresses, HousesOfAStreetComeByNumber)
{
    seed();
    // Entered out of order; an unnumbered object comes first.
    for (const char* house : {"470", "88", "317", "12а", "12"})
        add(street, QString::fromUtf8(house), QStringLiteral("0701"));
    add(street, QStringLiteral("Гараж"), QStringLiteral("0703"));
    add(street, QStringLiteral("9"), QStringLiteral("0701"));
    auto* w = open();
    ASSERT_NE(w, nullptr);
    QAbstractItemModelTester tester(w->treeModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex townIndex = w->treeModel->index(0, 0);
    const QModelIndex streetIndex = w->treeModel->index(0, 0, townIndex);
    // "12" comes before "12а", and the unnumbered garage comes before every number.
    EXPECT_EQ(level(w->treeModel, streetIndex),
              (QStringList{"стр.Гараж", "д.9", "д.12", "д.12а", "д.88", "д.317", "д.470"}));
    // Each row still knows its place: the cursor finds house 317 where it is shown.
    const int h317 = scalar(QStringLiteral("select id from adr_object where textname = '317'"));
    w->DATASET->locate(QStringLiteral("ID"), h317);
    w->flushDetails();
    // The tree is sorted differently from the dataset, yet locating by id selects the tree row
    // that shows house 317.
    EXPECT_EQ(w->dxDBTreeList1->currentIndex().data().toString(), QStringLiteral("д.317"));
}

TEST_F(Addresses, TabGoesFromTheTreeToEachListInOneStep)
{
    seed();
    TfAdrSys* w = open();
    ASSERT_NE(w, nullptr);
    w->dxDBTreeList1->setFocus();
    // Lets the focus change take effect before it is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w->dxDBTreeList1);
    for (QWidget* next : {static_cast<QWidget*>(w->dxDBGrid2), static_cast<QWidget*>(w->dxDBGrid3)}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // On failure, prints the name of the widget that actually took focus.
        EXPECT_EQ(QApplication::focusWidget(), next) << QApplication::focusWidget()->objectName().toStdString();
    }
}

TEST_F(Addresses, CreateInsideTheCurrentObject)
{
    seed();
    auto* w = open();
    EXPECT_EQ(w->chaAdd->text(), QStringLiteral("Создать внутри..."));
    w->DATASET->locate(QStringLiteral("ID"), town);
    // The handler runs when the next modal dialog opens, here the one chaAdd->trigger() opens
    // below. It therefore has to be set before the trigger.
    onNextModal([&](QWidget* d) {
        auto* dlg = static_cast<TfEditAdr*>(d);
        // No type is chosen in advance.
        EXPECT_EQ(dlg->dxDBLookupEdit1->currentIndex(), -1);
        // Every type offered has kinds to choose; the root of the system is not offered.
        ASSERT_GT(dlg->dxDBLookupEdit1->count(), 0);
        EXPECT_EQ(dlg->dxDBLookupEdit1->findText(QStringLiteral("Корень адресной системы")), -1);
        for (int i = 0; i < dlg->dxDBLookupEdit1->count(); ++i) {
            dlg->dxDBLookupEdit1->setCurrentIndex(i);
            EXPECT_GT(dlg->edAdrType->count(), 0) << dlg->dxDBLookupEdit1->itemText(i).toStdString();
        }
        // Choosing type "06" narrows the kinds list to codes that begin with "06".
        dlg->dxDBLookupEdit1->setCurrentIndex(dlg->dxDBLookupEdit1->findData(QStringLiteral("06")));
        for (int i = 0; i < dlg->edAdrType->count(); ++i)
            EXPECT_TRUE(dlg->edAdrType->itemData(i).toString().startsWith(QStringLiteral("06")));
        dlg->edAdrType->setCurrentIndex(dlg->edAdrType->findData(QStringLiteral("0602")));
        dlg->edAdrObjName->setFocus();
        typeText(dlg->edAdrObjName, QStringLiteral("Победы"));
        // Return in the name field moves focus to the full-address field, and a second Return
        // there accepts the dialog.
        QTest::keyClick(dlg->edAdrObjName, Qt::Key_Return);
        EXPECT_EQ(dlg->focusWidget(), dlg->edFullAddress);
        QTest::keyClick(dlg->edFullAddress, Qt::Key_Return);
    });
    w->chaAdd->trigger();
    const int id = scalar(QStringLiteral("select id from adr_object where textname = 'Победы'"));
    ASSERT_GT(id, 0);
    // The new object's parent is the object that was current when the action was triggered.
    EXPECT_EQ(scalar(QStringLiteral("select parent_id from adr_object where id = %1").arg(id)), town);
    w->DATASET->locate(QStringLiteral("ID"), id);
    // The full name joins the ancestors' names with ", ", starting below the root.
    EXPECT_EQ(w->lbFullName->text(), QStringLiteral("г.Актобе, пр.Победы"));
    EXPECT_EQ(level(w->treeModel, w->treeModel->index(0, 0)), (QStringList{"ул.Абая", "пр.Победы"}));
}

// The search text "аб" matches "Абая" despite the capital letter; none of the other seeded names
// contains it.
TEST_F(Addresses, SearchKeepsOrphansAtTheTop)
{
    seed();
    auto* w = open();
    onNextModal([&](QWidget* d) {
        auto* f = d->findChild<QLineEdit*>(QStringLiteral("edText"));
        typeText(f, QStringLiteral("аб"));
        QTest::keyClick(f, Qt::Key_Return);
    });
    w->chaFilter->trigger();
    // Абая matches; its town does not, so it stands at the top level.
    EXPECT_EQ(level(w->treeModel), QStringList{"ул.Абая"});
}

// SelectFromRegister opens the register modally, positioned on the given id. Return gives back the
// current id, and Escape gives -1.
TEST_F(Addresses, ChooseModePositionsAndReturns)
{
    seed();
    struct Case { bool choose; int expected; };
    for (const Case& c : {Case{true, 0}, Case{false, -1}}) {
        int current = 0;
        onNextModal([&](QWidget* p) {
            auto* w = static_cast<TfAdrSys*>(p);
            // Read inside the dialog, this shows where the register was positioned when it opened.
            current = w->currentId();
            EXPECT_EQ(w->treeModel->datasetRow(w->dxDBTreeList1->currentIndex()), w->DATASET->recNo());
            if (c.choose)
                QTest::keyClick(w->dxDBTreeList1, Qt::Key_Return);
            else
                QTest::keyClick(p, Qt::Key_Escape);
        });
        const int result = registers::SelectFromRegister(Reg::AdrSys, village);
        EXPECT_EQ(current, village);
        EXPECT_EQ(result, c.choose ? village : -1);
    }
}

TEST_F(Addresses, PlotsAtTheAddressOpenThePlotRegister)
{
    seed();
    // Each subselect relies on its table holding exactly the one row inserted just before it. The
    // plot's ADR_OBJECT_ID is the street.
    exec({QStringLiteral("insert into CAD_RAION (CADNUM, TEXTNAME) values ('001', 'Алгинский')"),
          QStringLiteral("insert into CAD_KV (CAD_RAION_ID, CADNUM) select id, '021' from cad_raion"),
          QStringLiteral("insert into ZU_CN (TEXTNAME) values ('ИЖС')"),
          QStringLiteral("insert into CAD_ZU (CAD_KV_ID, CADNUM, ADR_OBJECT_ID, SQUARE, SQ_POSTR, KZ_SUB_KLKOD, ZU_CN_ID) "
                         "select (select id from cad_kv), '001', %1, 600, 0, '02003', id from zu_cn").arg(street)});
    auto* w = open();
    w->DATASET->locate(QStringLiteral("ID"), street);
    w->flushDetails();
    // The plot grid lists the plots whose address is the current object.
    ASSERT_EQ(w->ZU->rowCount(), 1);
    // By keyboard (Enter on the plot) and by mouse (a double click): one
    // plot window each time.
    QTableView* plotsGrid = w->dxDBGrid3;
    const struct {
        const char* how;
        std::function<void()> act;
    } ways[] = {
        {"Enter", [&] {
             plotsGrid->setFocus();
             plotsGrid->setCurrentIndex(w->zuModel->index(0, 0));
             QTest::keyClick(plotsGrid, Qt::Key_Return);
         }},
        {"double click", [&] { emit plotsGrid->doubleClicked(w->zuModel->index(0, 0)); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        const int before = int(host.area.subWindowList().size());
        // The previous pass left its plot window active, so the first sub-window is made active
        // again before each way is tried.
        host.area.setActiveSubWindow(host.area.subWindowList().first());
        way.act();
        // Lets the new sub-window appear before the windows are counted.
        QCoreApplication::processEvents();
        const auto subs = host.area.subWindowList();
        ASSERT_EQ(int(subs.size()), before + 1);
        // The newest sub-window has to be the plot register, showing only the plot at the street.
        auto* plots = qobject_cast<TfZU*>(subs.last()->widget());
        ASSERT_NE(plots, nullptr);
        EXPECT_EQ(plots->DATASET->rowCount(), 1);
        EXPECT_EQ(plots->DATASET->fieldInt(QStringLiteral("ADR_OBJECT_ID")), street);
    }
}

// The same tests, run on a main database.
class MainAddresses : public Addresses {
protected:
    MainAddresses() : Addresses(TestDatabase::Main) {}
};

TEST_F(MainAddresses, ReadOnly)
{
    seed();
    auto* w = open();
    EXPECT_FALSE(w->chaAdd->isEnabled());
    EXPECT_FALSE(w->chaDelete->isEnabled());
    // ok starts true, so the expectation also fails if no dialog ever opens.
    bool ok = true;
    onNextModal([&](QWidget* d) {
        // In the main database the edit dialog opens with OK disabled.
        ok = static_cast<TfDialog*>(d)->daOk->isEnabled();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w->chaEdit->trigger();
    EXPECT_FALSE(ok);
}
