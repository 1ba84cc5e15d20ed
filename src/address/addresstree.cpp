/*
 * Presents the rows of a dataset as a one-column Qt tree, linked by ID and PARENT_ID. rebuild
 * derives each row's parent and its place among siblings, plus compressed child lists (start_ and
 * children_, with slot n as the top level); sortNumbered then reorders sibling groups by leading
 * house number. Every dataset signal for a reset, insert, remove or change leads to a full model
 * reset around rebuild, so no index outlives a change. Each index carries its dataset row as
 * internal id, and index, parent and rowCount all read the same slot arrays.
 */
#include "address/addresstree.h"

#include <QHash>

#include <algorithm>

// Example: name "Ленина" with short "ул." gives "ул.Ленина" when the position is null or 0, and
// "Ленина ул." when it is 1.
QString nameWithShort(const QString& name, const QString& shortName, const QVariant& shortPos)
{
    if (shortPos.isNull() || !shortPos.isValid() || shortPos.toInt() == 0)
        return shortName + name;
    return name + QLatin1Char(' ') + shortName;
}

AddressTreeModel::AddressTreeModel(data::Dataset* ds, const QString& textField, const QString& header,
                                   QObject* parent)
    : QAbstractItemModel(parent), ds_(ds), textField_(textField), header_(header)
{
    // Each "about to" signal opens a model reset and its matching completion signal rebuilds and
    // closes it, so views never read the arrays while they are half rebuilt.
    auto begin = [this] { beginResetModel(); };
    auto end = [this] {
        rebuild();
        endResetModel();
    };
    connect(ds_, &data::Dataset::aboutToReset, this, begin);
    connect(ds_, &data::Dataset::reset, this, end);
    connect(ds_, &data::Dataset::rowAboutToBeInserted, this, begin);
    connect(ds_, &data::Dataset::rowInserted, this, end);
    connect(ds_, &data::Dataset::rowAboutToBeRemoved, this, begin);
    connect(ds_, &data::Dataset::rowRemoved, this, end);
    // rowChanged has no preceding "about to" signal, so begin, rebuild and end run together here.
    connect(ds_, &data::Dataset::rowChanged, this, [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    });
    rebuild();
}

void AddressTreeModel::rebuild()
{
    // An inactive dataset gives an empty tree. start_ still gets two zero entries, so the
    // top-level slot 0 reads as zero children.
    const int n = ds_->isActive() ? ds_->rowCount() : 0;
    parent_.assign(size_t(n), -1);
    position_.assign(size_t(n), 0);
    start_.assign(size_t(n) + 2, 0);
    children_.assign(size_t(n), 0);
    if (n == 0)
        return;
    const int idf = ds_->requireField(QStringLiteral("ID"));
    const int pf = ds_->requireField(QStringLiteral("PARENT_ID"));
    // With duplicate IDs, insert keeps the later row, so children attach to the last duplicate.
    QHash<qint64, int> rowById;
    rowById.reserve(n);
    for (int r = 0; r < n; ++r)
        rowById.insert(ds_->intValue(r, idf), r);
    // Count the children of every row (slot n: the top level), then place
    // them in row order.
    std::vector<int> count(size_t(n) + 1, 0);
    for (int r = 0; r < n; ++r) {
        // A null PARENT_ID, or one not found among the rows, gives -1. A row naming itself as
        // parent is also put at the top level.
        const int p = ds_->isNull(r, pf) ? -1 : rowById.value(ds_->intValue(r, pf), -1);
        parent_[size_t(r)] = p == r ? -1 : p;
        ++count[size_t(parent_[size_t(r)] < 0 ? n : parent_[size_t(r)])];
    }
    // Prefix sums make start_[s] the offset of slot s's children in children_. For example, counts
    // {2,0,1} give start_ {0,2,2,3}. start_ has n+2 entries and ends at n.
    for (int s = 0; s <= n; ++s)
        start_[size_t(s) + 1] = start_[size_t(s)] + count[size_t(s)];
    // fill holds the next free place of each slot. Walking rows in order keeps every group in
    // dataset row order and gives position_ as the offset within the group.
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (int r = 0; r < n; ++r) {
        const size_t slot = size_t(parent_[size_t(r)] < 0 ? n : parent_[size_t(r)]);
        position_[size_t(r)] = fill[slot] - start_[slot];
        children_[size_t(fill[slot]++)] = r;
    }
    sortNumbered(n);
}

void AddressTreeModel::sortNumbered(int n)
{
    // Houses of a street are numbered: among brothers, those whose name
    // begins with a number come by that number (д.88, д.317, д.470), then by
    // the rest of the name (д.12, д.12а), after the unnumbered ones, which
    // stay in row order.
    int nameField = ds_->fieldIndex(QStringLiteral("TEXTNAME"));
    if (nameField < 0)
        nameField = ds_->fieldIndex(textField_);
    if (nameField < 0)
        return;
    // -1 marks a name without leading digits. At most 15 digits are read, so the number always
    // fits in qint64.
    std::vector<qint64> number(static_cast<size_t>(n), -1);
    std::vector<QString> rest(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        const QString name = ds_->displayText(r, nameField).trimmed();
        int digits = 0;
        while (digits < name.size() && digits < 15 && name[digits].isDigit())
            ++digits;
        if (digits == 0)
            continue;
        number[size_t(r)] = name.left(digits).toLongLong();
        rest[size_t(r)] = name.mid(digits);
    }
    // Every slot, the top level included, is ordered on its own. Groups with fewer than two rows,
    // or with no numbered row, keep their built order.
    for (size_t slot = 0; slot + 1 < start_.size(); ++slot) {
        const auto first = children_.begin() + start_[slot], last = children_.begin() + start_[slot + 1];
        if (last - first < 2 || std::none_of(first, last, [&](int r) { return number[size_t(r)] >= 0; }))
            continue;
        // Unnumbered rows (-1) come before any numbered one. Equal numbers compare the rest
        // case-insensitively: "12" (rest "") precedes "12а". Two unnumbered rows compare as equal,
        // so stable_sort keeps their row order.
        std::stable_sort(first, last, [&](int a, int b) {
            if (number[size_t(a)] != number[size_t(b)])
                return number[size_t(a)] < number[size_t(b)];
            return number[size_t(a)] >= 0 && rest[size_t(a)].compare(rest[size_t(b)], Qt::CaseInsensitive) < 0;
        });
        // position_ must follow the new order, because parent and indexOfRow use it as the row of
        // an index.
        for (auto it = first; it != last; ++it)
            position_[size_t(*it)] = int(it - first);
    }
}

QModelIndex AddressTreeModel::indexOfRow(int datasetRow) const
{
    if (datasetRow < 0 || datasetRow >= int(parent_.size()))
        return {};
    return createIndex(position_[size_t(datasetRow)], 0, quintptr(datasetRow));
}

int AddressTreeModel::datasetRow(const QModelIndex& index) const
{
    return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex AddressTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    // A valid parent's internal id is its dataset row and doubles as its slot. An invalid parent
    // maps to slot n, the top level.
    const size_t slot = parent.isValid() ? size_t(parent.internalId()) : parent_.size();
    if (slot + 1 >= start_.size())
        return {};
    const int first = start_[slot], count = start_[slot + 1] - first;
    if (row >= count)
        return {};
    return createIndex(row, 0, quintptr(children_[size_t(first + row)]));
}

QModelIndex AddressTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    // A top-level row has no parent index. Otherwise the parent's row among its own siblings comes
    // from position_.
    const int p = parent_[size_t(child.internalId())];
    return p < 0 ? QModelIndex() : createIndex(position_[size_t(p)], 0, quintptr(p));
}

int AddressTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const size_t slot = parent.isValid() ? size_t(parent.internalId()) : parent_.size();
    if (slot + 1 >= start_.size())
        return 0;
    return start_[slot + 1] - start_[slot];
}

int AddressTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant AddressTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // The field is looked up by name on every call; an unknown field yields an empty value.
    const int f = ds_->fieldIndex(textField_);
    return f < 0 ? QVariant() : QVariant(ds_->displayText(int(index.internalId()), f));
}

QVariant AddressTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return header_;
    return {};
}
