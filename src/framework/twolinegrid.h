// A grid that draws each record on two lines under a two-row header. The
// record stays one row of the model (the cursor, the footer sums and the
// export see every column as before); the view shows one wide column whose
// cells and header section are drawn in bands, each band a model column
// with a width and a look of its own.
#pragma once

#include "framework/celllook.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

#include <array>
#include <vector>

class QTableView;

struct BandCell {
    int column = 0; // model column
    int width = 0;
    CellLook look{};
};

struct TwoLineLayout {
    std::array<std::vector<BandCell>, 2> lines;

    // The width of the wider line.
    int width() const;
    // Where a band lies inside a record's rectangle (the upper half holds
    // line 1, the lower half line 2); an empty rectangle for a column that
    // is no band. The last band of a line reaches the record's right edge.
    QRect bandRect(const QRect& record, int column) const;
    // The model column of the band under a point of the record, or -1.
    int columnAt(const QRect& record, const QPoint& point) const;
    // The band of a model column, or nullptr.
    const BandCell* band(int column) const;
};

class TwoLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TwoLineDelegate(TwoLineLayout layout, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TwoLineLayout layout_;
};

// The two-row header. A click on a band's title emits sectionClicked with
// the band's model column, so the grid sorts by that column.
class TwoLineHeader : public QHeaderView {
    Q_OBJECT
public:
    TwoLineHeader(TwoLineLayout layout, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const TwoLineLayout& layout() const { return layout_; }
    // The header rectangle of the record column (both rows).
    QRect recordRect() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TwoLineLayout layout_;
    int pressed_ = -1;
};

// Turns view (its model already set, its columns declared) into a two-line
// grid drawn by layout: one visible column, rows twice the line height, the
// header replaced by a TwoLineHeader, which is returned. Bands are widened
// to their bold title, as every grid column is.
TwoLineHeader* makeTwoLineGrid(QTableView* view, TwoLineLayout layout);
