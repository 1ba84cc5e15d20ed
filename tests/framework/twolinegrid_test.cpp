// The two-line grid: where each band lies, which column a header click
// names, and how the bands are drawn (their backgrounds and text colours,
// a row colour from the model winning over a band's own).
#include "framework/twolinegrid.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// Line 1: columns 0 and 1; line 2: columns 2, 3 and 4.
TwoLineLayout sampleLayout()
{
    TwoLineLayout layout;
    layout.lines[0] = {{0, 100, CellLook{.bold = true}}, {1, 50, CellLook{.background = QColor(0xCC, 0xFF, 0xCC)}}};
    layout.lines[1] = {{2, 60, CellLook{.foreground = Qt::blue}}, {3, 40}, {4, 30}};
    return layout;
}

// Both ends are inclusive, matching QRect, whose right() is left() + width() - 1.
int countPixels(const QImage& image, const QRect& rect, const std::function<bool(QColor)>& match)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (match(image.pixelColor(x, y)))
                ++n;
    return n;
}

// The thresholds are loose so that antialiased text pixels still count as the colour.
bool reddish(QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; }
bool bluish(QColor c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }

} // namespace

TEST(TwoLineLayout, BandsLieOnTheirLinesAndTheLastReachesTheRightEdge)
{
    const TwoLineLayout layout = sampleLayout();
    // The record spans x 10 to 309 and is split into two lines of 20 pixels. For example, column 1
    // starts at 10 + 100 = 110 and, being last on its line, runs to the right edge: 300 - 100 =
    // 200 wide.
    const QRect record(10, 100, 300, 40);
    struct Case { int column; QRect rect; };
    const Case cases[] = {
        {0, QRect(10, 100, 100, 20)},
        {1, QRect(110, 100, 200, 20)}, // last of line 1: to the right edge
        {2, QRect(10, 120, 60, 20)},
        {3, QRect(70, 120, 40, 20)},
        {4, QRect(110, 120, 200, 20)},
        {7, QRect()}, // no band
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout.bandRect(record, c.column), c.rect) << "column " << c.column;
        if (c.rect.isValid()) {
            // Probing each band's centre checks that columnAt finds the band that bandRect gave.
            EXPECT_EQ(layout.columnAt(record, c.rect.center()), c.column);
        }
    }
    // x = 5 lies left of the record, so no band is hit.
    EXPECT_EQ(layout.columnAt(record, QPoint(5, 105)), -1);
    // The width is that of the wider line: 150 against 130.
    EXPECT_EQ(layout.width(), 150);
}

class TwoLineGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setColumnCount(5);
        model.setHorizontalHeaderLabels({"Субъект", "ЗУ", "Право", "Часть", "Срок"});
        for (int r = 0; r < 2; ++r) {
            QList<QStandardItem*> row;
            for (int c = 0; c < 5; ++c)
                row << new QStandardItem(QStringLiteral("ЖЖЖЖЖ"));
            model.appendRow(row);
        }
        // The second record is drawn red in every band (an annulled holding).
        for (int c = 0; c < 5; ++c)
            model.setData(model.index(1, c), QColor(Qt::red), Qt::ForegroundRole);
        view.setModel(&model);
        // With rows of 20 pixels, a record of two lines is expected to be 40 high.
        view.verticalHeader()->setDefaultSectionSize(20);
        // The returned header is expected below to be the view's own horizontal header, with all
        // model columns folded into one visible column.
        header = makeTwoLineGrid(&view, sampleLayout());
        view.resize(500, 300);
        view.show();
        QCoreApplication::processEvents();
    }
    QRect recordRect(int row) const { return view.visualRect(model.index(row, 0)); }

    QStandardItemModel model;
    QTableView view;
    TwoLineHeader* header = nullptr;
};

TEST_F(TwoLineGrid, OneVisibleColumnRowsOfTwoLinesAndTitlesWiderThanTheirBand)
{
    int visible = 0;
    for (int c = 0; c < model.columnCount(); ++c)
        visible += view.isColumnHidden(c) ? 0 : 1;
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(view.horizontalHeader(), header);
    EXPECT_EQ(view.rowHeight(0), 40);
    // The header is at least twice a plain header's height, allowing 2 pixels less.
    EXPECT_GE(header->height(), 2 * QHeaderView(Qt::Horizontal).sizeHint().height() - 2);
    // "Срок" in bold is wider than 30 pixels: its band grows to fit it.
    const BandCell* title = header->layout().band(4);
    ASSERT_NE(title, nullptr);
    QFont bold = view.font();
    bold.setBold(true);
    EXPECT_GT(title->width, QFontMetrics(bold).horizontalAdvance(QStringLiteral("Срок")));
    // The single visible column is exactly as wide as the widest line of bands.
    EXPECT_EQ(view.columnWidth(0), header->layout().width());
}

TEST_F(TwoLineGrid, HeaderClickNamesTheBandsColumn)
{
    QSignalSpy clicked(header, &QHeaderView::sectionClicked);
    // Bands are placed within the header's record rectangle just as bandRect places them within a
    // data row.
    const QRect all = header->recordRect();
    // The columns lie on both lines and are out of order, so a click cannot match by position
    // alone.
    for (int column : {3, 0, 4}) {
        const QPoint at = header->layout().bandRect(all, column).center();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        ASSERT_FALSE(clicked.isEmpty());
        EXPECT_EQ(clicked.takeLast().at(0).toInt(), column);
    }
    // A press on one band and a release on another is no click.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, header->layout().bandRect(all, 2).center());
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, header->layout().bandRect(all, 1).center());
    EXPECT_TRUE(clicked.isEmpty());
}

TEST_F(TwoLineGrid, BandsDrawTheirLookAndTheRowColourWins)
{
    // Clearing the selection and the current index keeps highlight colours off the pixels being
    // checked.
    view.clearSelection();
    view.setCurrentIndex({});
    const QImage image = view.viewport()->grab().toImage();
    const TwoLineLayout& layout = header->layout();
    for (int row = 0; row < 2; ++row) {
        const QRect record = recordRect(row);
        const QRect green = layout.bandRect(record, 1);
        // The band's background (away from its text and border).
        EXPECT_EQ(image.pixelColor(green.right() - 4, green.top() + 3), QColor(0xCC, 0xFF, 0xCC)) << "row " << row;
        const QRect right = layout.bandRect(record, 2);
        const QRect plain = layout.bandRect(record, 3);
        // In row 0, the band's own blue shows and the plain band has no red. In row 1, the model's
        // red replaces the blue and also colours the plain band.
        if (row == 0) {
            EXPECT_GT(countPixels(image, right, bluish), 0);
            EXPECT_EQ(countPixels(image, plain, reddish), 0);
        } else {
            EXPECT_EQ(countPixels(image, right, bluish), 0);
            EXPECT_GT(countPixels(image, right, reddish), 0);
            EXPECT_GT(countPixels(image, plain, reddish), 0);
        }
    }
}
