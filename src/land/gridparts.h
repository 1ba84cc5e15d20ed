// Small pieces the land windows share: the footer sum under a grid, a
// read-only detail grid, and a list dataset on the view transaction.
#pragma once

#include "data/dataset.h"
#include "data/datasetmodel.h"

#include <QLabel>
#include <QTableView>

namespace land {

// A label under a grid showing the sum of one column over every listed row
// (whole number, format "#"); kept current as the rows change. Given the
// grid, the sum stands under that column, right-aligned as its cells.
QLabel* footerSum(data::DatasetModel* model, int column, const QString& objectName, QTableView* grid = nullptr);

// A viewing grid over a model: whole-row selection, no editing, bold navy
// headers, the columns' widths.
QTableView* detailGrid(data::DatasetModel* model, const QString& objectName, const QString& hint);

// A read-only list of a reference table on the view transaction (or the
// edit transaction when edit is true), closed with the connection.
data::Dataset* referenceList(QObject* owner, const QString& objectName, const QString& select, bool edit = false);

// The strip that heads a section: yellow bold text on the window colour.
QLabel* sectionStrip(const QString& text);

} // namespace land
