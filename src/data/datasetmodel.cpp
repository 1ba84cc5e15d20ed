/*
 * Presents a Dataset as a Qt table model whose columns come from a list of GridColumn, each
 * resolved to a dataset field index. The model follows the dataset through its signals: a reset
 * rebuilds the field map and the sort order, and row insert, remove and change signals become the
 * matching model notifications. Sorting never moves dataset rows. Instead order_ maps view rows to
 * dataset rows and is empty when no sort is in effect, so datasetRow and viewRow are then the
 * identity. Cell text, the foreground colour rule and footer sums all reach the dataset through
 * this mapping.
 */
#include "data/datasetmodel.h"

#include <QSize>

#include <algorithm>
#include <numeric>

namespace data {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), ds_(dataset)
{
    connect(ds_, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    connect(ds_, &Dataset::reset, this, [this] {
        resolveFields();
        rebuildOrder();
        endResetModel();
    });
    // Under a sort a new row appears at the end of the view. Otherwise it appears at its dataset
    // index, which storePosted makes the last one.
    connect(ds_, &Dataset::rowAboutToBeInserted, this, [this](int row) {
        const int at = order_.empty() ? row : int(order_.size());
        beginInsertRows({}, at, at);
    });
    // The new row is appended to order_ rather than sorted in, so it stays at the bottom until the
    // next sort or reset.
    connect(ds_, &Dataset::rowInserted, this, [this](int row) {
        if (!order_.empty() || sortColumn_ >= 0)
            order_.push_back(row);
        endInsertRows();
    });
    // The view row is looked up before the dataset row goes, while order_ still holds it.
    connect(ds_, &Dataset::rowAboutToBeRemoved, this, [this](int row) {
        const int at = viewRow(row);
        beginRemoveRows({}, at, at);
    });
    // After the entry is erased, dataset indices above the removed one shift down by one. For
    // example, order {2,0,1} losing row 0 becomes {2,1} and then {1,0}.
    connect(ds_, &Dataset::rowRemoved, this, [this](int row) {
        if (!order_.empty()) {
            order_.erase(std::remove(order_.begin(), order_.end(), row), order_.end());
            for (int& r : order_)
                if (r > row)
                    --r;
        }
        endRemoveRows();
    });
    // A changed row is repainted where it stands. It is not moved even when its sort value
    // changed.
    connect(ds_, &Dataset::rowChanged, this, [this](int row) {
        const int at = viewRow(row);
        if (at >= 0 && columnCount() > 0)
            emit dataChanged(index(at, 0), index(at, columnCount() - 1));
    });
}

void DatasetModel::setColumns(const std::vector<GridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    resolveFields();
    rebuildOrder();
    endResetModel();
}

void DatasetModel::setRowColourRule(std::function<bool(const Dataset&, int)> rule, QColor colour)
{
    beginResetModel();
    colourRule_ = std::move(rule);
    colour_ = colour;
    endResetModel();
}

void DatasetModel::setRowColourWhenSet(const QString& field, QColor colour)
{
    setRowColourRule([field](const Dataset& ds, int row) {
        const int f = ds.fieldIndex(field);
        return f >= 0 && !ds.isNull(row, f);
    }, colour);
}

// While the dataset is closed every column maps to -1, so its cells show empty text.
void DatasetModel::resolveFields()
{
    fieldIndex_.clear();
    for (const auto& c : columns_)
        fieldIndex_.push_back(ds_->isActive() ? ds_->fieldIndex(c.field) : -1);
}

// Out-of-range columns give -1, and so does sortColumn_ at its unsorted value of -1.
int DatasetModel::fieldOf(int column) const
{
    return column >= 0 && column < int(fieldIndex_.size()) ? fieldIndex_[size_t(column)] : -1;
}

int DatasetModel::datasetRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= rowCount())
        return -1;
    return order_.empty() ? viewRow : order_[size_t(viewRow)];
}

int DatasetModel::viewRow(int datasetRow) const
{
    if (order_.empty())
        return datasetRow;
    auto it = std::find(order_.begin(), order_.end(), datasetRow);
    return it == order_.end() ? -1 : int(it - order_.begin());
}

// order_ is left empty, meaning identity, when the sort column does not resolve to a field.
// Ascending puts nulls before any value. Data fields of non-text types compare by value through
// QVariant::compare, and all others by locale-aware display text. stable_sort keeps dataset order
// among equal keys, and descending swaps the arguments, so nulls come last.
void DatasetModel::rebuildOrder()
{
    order_.clear();
    const int f = fieldOf(sortColumn_);
    if (f < 0 || !ds_->isActive())
        return;
    order_.resize(size_t(ds_->rowCount()));
    std::iota(order_.begin(), order_.end(), 0);
    const Dataset& ds = *ds_;
    const fb::Type t = ds.field(f).type;
    const bool numeric = t != fb::Type::Char && t != fb::Type::Varchar && t != fb::Type::TextBlob
                         && t != fb::Type::Blob && t != fb::Type::Unknown
                         && ds.field(f).kind == FieldDef::Kind::Data;
    auto less = [&](int a, int b) {
        const bool na = ds.isNull(a, f), nb = ds.isNull(b, f);
        if (na || nb)
            return na && !nb; // nulls first
        if (numeric)
            return QVariant::compare(ds.value(a, f), ds.value(b, f)) == QPartialOrdering::Less;
        return QString::localeAwareCompare(ds.displayText(a, f), ds.displayText(b, f)) < 0;
    };
    if (sortOrder_ == Qt::AscendingOrder)
        std::stable_sort(order_.begin(), order_.end(), less);
    else
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return less(b, a); });
}

// Persistent indexes are remembered as dataset rows before the re-sort and mapped back to their
// new view rows afterwards, so selections stay on their rows.
void DatasetModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<int> rows;
    for (const auto& i : before)
        rows.push_back(datasetRow(i.row()));
    sortColumn_ = column;
    sortOrder_ = order;
    rebuildOrder();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(viewRow(rows[size_t(i)]), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !ds_->isActive())
        return 0;
    return ds_->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QString DatasetModel::cellText(int viewRow, int column) const
{
    const int f = fieldOf(column);
    const int r = datasetRow(viewRow);
    if (f < 0 || r < 0)
        return {};
    return ds_->displayText(r, f);
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_[size_t(index.column())].alignment);
    case Qt::ForegroundRole:
        // The rule receives the dataset row, not the view row, so it judges the row that is
        // actually drawn.
        if (colourRule_ && colourRule_(*ds_, datasetRow(index.row())))
            return colour_;
        return {};
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The rows' header is the grid's narrow indicator column: it marks the
    // current row (the header's highlighted section), without row numbers
    // that would not fit it.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& c = columns_[size_t(section)];
    if (role == Qt::DisplayRole) {
        if (!c.title.isEmpty())
            return c.title;
        const int f = fieldOf(section);
        return f >= 0 ? ds_->field(f).displayLabel() : c.field;
    }
    // The size hint uses the column's width and a fixed height of 20.
    if (role == Qt::SizeHintRole)
        return QSize(c.width, 20);
    return {};
}

// Sums every dataset row, not only the ones in view, and skips nulls. A column with no resolved
// field gives 0.
double DatasetModel::columnSum(int column) const
{
    const int f = fieldOf(column);
    if (f < 0)
        return 0;
    double sum = 0;
    for (int r = 0; r < ds_->rowCount(); ++r)
        if (!ds_->isNull(r, f))
            sum += ds_->doubleValue(r, f);
    return sum;
}

QString DatasetModel::footerText(int column) const
{
    if (column < 0 || column >= columnCount() || !columns_[size_t(column)].footerSum)
        return {};
    // Always prints two decimals, so 1234.5 prints as 1234.50.
    return QString::number(columnSum(column), 'f', 2);
}

} // namespace data
