// The address objects of a dataset as a tree: each row under the row whose
// ID is its PARENT_ID; a row whose parent is not among the rows (the hidden
// root, or a parent left out by a search) stands at the top level. Built once
// per open of the dataset in linear time from ID and PARENT_ID.
#pragma once

#include "data/dataset.h"

#include <QAbstractItemModel>

#include <vector>

// The name shown in the tree: the kind's abbreviation directly before the
// name when shortPos is 0 or null, otherwise the name, a blank and the
// abbreviation.
QString nameWithShort(const QString& name, const QString& shortName, const QVariant& shortPos);

class AddressTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // textField: the field shown in the single column.
    AddressTreeModel(data::Dataset* ds, const QString& textField, const QString& header, QObject* parent = nullptr);

    // The tree position of a dataset row (invalid when the row is not shown).
    QModelIndex indexOfRow(int datasetRow) const;
    int datasetRow(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rebuild();
    void sortNumbered(int n);

    data::Dataset* ds_;
    QString textField_, header_;
    // Children of each row in CSR form: childOf_[start_[r] .. start_[r+1]);
    // the top level is the last entry (index n).
    std::vector<int> parent_;   // dataset row of the parent; -1 at the top level
    std::vector<int> position_; // place among its parent's children
    std::vector<int> start_;
    std::vector<int> children_;
};
