// A table model over a dataset for the grids: the columns a register lays
// out, sorting by a column (a row order kept in the model, the dataset's rows
// stay where they are), a footer sum and row colouring by a rule.
#pragma once

#include "data/dataset.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <vector>

namespace data {

struct GridColumn {
    QString field;  // dataset field name
    QString title;  // header text; empty: the field's display label
    int width = 100;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool footerSum = false;
};

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return ds_; }
    void setColumns(const std::vector<GridColumn>& columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    // Rows where the rule holds are drawn in the colour (for example red
    // while DOC_ANN_ID is set).
    void setRowColourRule(std::function<bool(const Dataset&, int row)> rule, QColor colour);
    void setRowColourWhenSet(const QString& field, QColor colour);

    // Dataset row shown at a view row, and back.
    int datasetRow(int viewRow) const;
    int viewRow(int datasetRow) const;

    // Sum of a column over every row (numbers; null counts as 0).
    double columnSum(int column) const;
    QString footerText(int column) const;
    // The text a cell shows (export uses the same).
    QString cellText(int viewRow, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    int fieldOf(int column) const;
    void resolveFields();
    void rebuildOrder();

    Dataset* ds_;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndex_;
    std::vector<int> order_; // view row -> dataset row; empty: identity
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::function<bool(const Dataset&, int)> colourRule_;
    QColor colour_;
};

} // namespace data
