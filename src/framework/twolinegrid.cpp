/*
 * Draws each record of a table view as two lines of bands under a two-row header, while the model
 * keeps one row per record and all of its columns. A TwoLineLayout holds the bands, each a model
 * column with a width and a look, and computes where each band lies inside a record rectangle.
 * makeTwoLineGrid widens the bands to their titles first. It then copies the layout into a
 * TwoLineHeader and a TwoLineDelegate, hides every model column except the first band's, and makes
 * that column as wide as the layout. The delegate and the header both use bandRect to draw the
 * bands. The header also uses columnAt to turn a click into the clicked band's model column.
 */
#include "framework/twolinegrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>

// Sums the widths of each line separately and keeps the larger sum, because the two lines are laid
// out independently, side by side.
int TwoLineLayout::width() const
{
    int widest = 0;
    for (const auto& line : lines) {
        int w = 0;
        for (const BandCell& b : line)
            w += b.width;
        widest = std::max(widest, w);
    }
    return widest;
}

QRect TwoLineLayout::bandRect(const QRect& record, int column) const
{
    const int upper = record.height() / 2;
    for (size_t l = 0; l < lines.size(); ++l) {
        int x = record.left();
        const auto& line = lines[l];
        for (size_t i = 0; i < line.size(); ++i) {
            const bool last = i + 1 == line.size();
            // The last band of a line stretches to the record's right edge, so the shorter line
            // still fills the row. A band is never shrunk below its own width. x accumulates the
            // widths actually used.
            const int w = last ? std::max(line[i].width, record.right() + 1 - x) : line[i].width;
            // The first match wins, so a column listed in both lines is placed by its first
            // occurrence.
            if (line[i].column == column) {
                const int top = l == 0 ? record.top() : record.top() + upper;
                const int h = l == 0 ? upper : record.height() - upper;
                return {x, top, w, h};
            }
            x += w;
        }
    }
    // An empty rectangle contains no point, so columnAt never reports a column that is not a band.
    return {};
}

// Tests the bands in layout order and returns the first band whose rectangle holds the point. A
// point on no band, such as one in a record rectangle that is empty, gives -1.
int TwoLineLayout::columnAt(const QRect& record, const QPoint& point) const
{
    for (const auto& line : lines)
        for (const BandCell& b : line)
            if (bandRect(record, b.column).contains(point))
                return b.column;
    return -1;
}

const BandCell* TwoLineLayout::band(int column) const
{
    for (const auto& line : lines)
        for (const BandCell& b : line)
            if (b.column == column)
                return &b;
    return nullptr;
}

// --- TwoLineDelegate

TwoLineDelegate::TwoLineDelegate(TwoLineLayout layout, QObject* parent)
    : QStyledItemDelegate(parent), layout_(std::move(layout))
{
}

// Paints every band of the record, whichever model column the view passes in index. Each band is
// drawn from its sibling cell in the same row, so it shows that column's data and roles.
void TwoLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QColor gridColour = QColor::fromRgba(
        static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, widget)));
    for (const auto& line : layout_.lines) {
        for (const BandCell& b : line) {
            // Compared by address, so only the band that really is last in its line skips the
            // vertical divider.
            const bool last = &b == &line.back();
            const QModelIndex cell = index.siblingAtColumn(b.column);
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, cell);
            // The band's rectangle comes from the whole record rectangle, so the style paints only
            // that band.
            opt.rect = layout_.bandRect(option.rect, b.column);
            // Only the record as a whole shows the keyboard focus.
            opt.state &= ~QStyle::State_HasFocus;
            if (b.look.bold)
                opt.font.setBold(true);
            if (b.look.background.isValid())
                opt.backgroundBrush = b.look.background;
            // A colour the model gives the row (an annulled holding) wins
            // over the band's own.
            if (b.look.foreground.isValid() && !cell.data(Qt::ForegroundRole).isValid())
                opt.palette.setColor(QPalette::Text, b.look.foreground);
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            if (!last) {
                painter->save();
                painter->setPen(gridColour);
                painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
                painter->restore();
            }
        }
    }
    painter->save();
    painter->setPen(gridColour);
    // The minus one puts the divider on the last pixel row of the upper half. For a record at top
    // 0 and 40 pixels high, the upper half is rows 0 to 19 and the line is drawn at 19.
    const int middle = option.rect.top() + option.rect.height() / 2 - 1;
    painter->drawLine(option.rect.left(), middle, option.rect.right(), middle);
    painter->restore();
}

// --- TwoLineHeader

TwoLineHeader::TwoLineHeader(TwoLineLayout layout, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), layout_(std::move(layout))
{
    // The header handles its own presses (see mousePressEvent) but still emits sectionClicked, so
    // its sections are made clickable.
    setSectionsClickable(true);
    setHighlightSections(false);
}

// Twice the base height, to fit the two header rows.
QSize TwoLineHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(2 * size.height());
    return size;
}

// The rectangle is in the header's own coordinates, so it can be compared directly with mouse
// event positions.
QRect TwoLineHeader::recordRect() const
{
    if (layout_.lines[0].empty())
        return {};
    const int section = layout_.lines[0].front().column;
    return {sectionViewportPosition(section), 0, sectionSize(section), height()};
}

void TwoLineHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!model() || layout_.lines[0].empty() || logicalIndex != layout_.lines[0].front().column) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    for (const auto& line : layout_.lines) {
        for (const BandCell& b : line) {
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = layout_.bandRect(rect, b.column);
            opt.section = b.column;
            opt.text = model()->headerData(b.column, Qt::Horizontal).toString();
            opt.textAlignment = Qt::AlignCenter;
            opt.position = QStyleOptionHeader::Middle;
            // Order maps to arrow the same way the base header does: ascending shows SortDown.
            if (isSortIndicatorShown() && sortIndicatorSection() == b.column)
                opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                              : QStyleOptionHeader::SortUp;
            painter->save();
            style()->drawControl(QStyle::CE_Header, &opt, painter, this);
            painter->restore();
        }
    }
}

void TwoLineHeader::mousePressEvent(QMouseEvent* event)
{
    // Remembers the band under a left-button press and sets -1 for any other button. The event is
    // accepted without calling the base class, so the base header's own press handling does not
    // run.
    pressed_ = event->button() == Qt::LeftButton ? layout_.columnAt(recordRect(), event->position().toPoint()) : -1;
    event->accept();
}

void TwoLineHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const int column = layout_.columnAt(recordRect(), event->position().toPoint());
    // Counts as a click only if the left button is released over the same band it was pressed on.
    // A drag from one band to another emits nothing.
    const bool click = event->button() == Qt::LeftButton && column >= 0 && column == pressed_;
    pressed_ = -1;
    event->accept();
    if (click)
        emit sectionClicked(column);
}

void TwoLineHeader::mouseMoveEvent(QMouseEvent* event)
{
    // Bands are neither resized nor moved.
    event->accept();
}

void TwoLineHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

TwoLineHeader* makeTwoLineGrid(QTableView* view, TwoLineLayout layout)
{
    // A band is never narrower than its bold title.
    QFont bold = view->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The widths are changed on this local copy of the layout before the header and the delegate
    // copy it, so both of them see the widened bands. For example, a title 80 pixels wide in bold
    // raises a 60-pixel band to 96.
    for (auto& line : layout.lines)
        for (BandCell& b : line)
            b.width = std::max(
                b.width, metrics.horizontalAdvance(view->model()->headerData(b.column, Qt::Horizontal).toString()) + 16);

    // The stylesheet and the object name move to the new header, so style rules aimed at the old
    // header still apply.
    const QString headerStyle = view->horizontalHeader()->styleSheet();
    auto* header = new TwoLineHeader(layout, view);
    header->setObjectName(view->horizontalHeader()->objectName());
    header->setStyleSheet(headerStyle);
    view->setHorizontalHeader(header);
    // Set after setHorizontalHeader, so the mode applies to the header that stays in use.
    header->setSectionResizeMode(QHeaderView::Fixed);

    const int shown = layout.lines[0].front().column;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        view->setColumnHidden(c, c != shown);
    view->setColumnWidth(shown, layout.width());
    view->setItemDelegate(new TwoLineDelegate(layout, view));
    QHeaderView* rows = view->verticalHeader();
    // Each row is twice the default height, so each of the two lines gets one ordinary line
    // height.
    rows->setDefaultSectionSize(2 * rows->defaultSectionSize());
    return header;
}
