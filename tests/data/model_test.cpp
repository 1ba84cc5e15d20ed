/*
 * Runs data::DatasetModel over the raion dataset under QAbstractItemModelTester in Fatal mode, so
 * any inconsistent model signal or index aborts the test while the dataset is opened, filled,
 * sorted, edited, shrunk, grown and closed. It also checks header captions, the footer sum and row
 * colouring by a field.
 */
#include "data/datasetmodel.h"
#include "fixture.h"

#include <QAbstractItemModelTester>
#include <QColor>

TEST_F(DatasetFixture, ModelPassesTesterThroughOpenEditSortDelete)
{
    declareRaion();
    data::DatasetModel model(&raion);
    // The tester is attached before the columns are set and the dataset is opened, so it checks
    // every change.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Each column gives a field, a caption (empty means the field's label), a width and an
    // alignment; ID, the only column with the trailing true, is the one whose footer shows a sum
    // below.
    model.setColumns({{QStringLiteral("CADNUM"), {}, 80, Qt::AlignCenter},
                      {QStringLiteral("TEXTNAME"), QStringLiteral("Имя"), 200},
                      {QStringLiteral("ID"), {}, 50, Qt::AlignRight, true}});
    EXPECT_EQ(model.rowCount(), 0);
    raion.open();
    addRaion(QStringLiteral("003"), QStringLiteral("Вега"));
    addRaion(QStringLiteral("001"), QStringLiteral("Альфа"));
    addRaion(QStringLiteral("002"), QStringLiteral("Бета"));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Кадастровый номер"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Имя"));

    // Rows were added as 003, 001, 002; sorting by CADNUM shows Альфа first and Вега last, and
    // sorting by name descending puts Вега, number 003, on top.
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Альфа"));
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("Вега"));
    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("003"));

    // Editing and deleting through the dataset while sorted.
    raion.locate(QStringLiteral("CADNUM"), QStringLiteral("002"));
    raion.edit();
    raion.setFieldValue(QStringLiteral("TEXTNAME"), QStringLiteral("Бета-2"));
    raion.post();
    // recNo indexes the dataset's rows, which differ from the sorted view's rows, so viewRow maps
    // one to the other.
    EXPECT_EQ(model.data(model.index(model.viewRow(raion.recNo()), 1)).toString(), QStringLiteral("Бета-2"));
    raion.remove();
    EXPECT_EQ(model.rowCount(), 2);
    addRaion(QStringLiteral("009"), QStringLiteral("Новый"));
    EXPECT_EQ(model.rowCount(), 3);

    double idSum = 0;
    for (int r = 0; r < raion.rowCount(); ++r)
        idSum += raion.intValue(r, raion.fieldIndex(QStringLiteral("ID")));
    EXPECT_DOUBLE_EQ(model.columnSum(2), idSum);
    // The footer is the column sum written with two decimals.
    EXPECT_EQ(model.footerText(2), QString::number(idSum, 'f', 2));
    EXPECT_TRUE(model.footerText(0).isEmpty());

    // Rows whose CAD_OBL_ID is set get a red foreground, though that field is no model column; an
    // unknown field colours nothing.
    model.setRowColourWhenSet(QStringLiteral("CAD_OBL_ID"), Qt::red);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    model.setRowColourWhenSet(QStringLiteral("NO_SUCH"), Qt::red);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ForegroundRole).isValid());
    raion.close();
    // Closing the dataset empties the model.
    EXPECT_EQ(model.rowCount(), 0);
}
