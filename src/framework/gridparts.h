// Small pieces the register windows share: the look of a grid, the footer
// sum under a grid, a read-only detail grid, a list dataset on the view
// transaction and a section's title strip.
#pragma once

#include "data/dataset.h"
#include "data/datasetmodel.h"

#include <QLabel>
#include <QTableView>

#include <functional>

class QTimer;

namespace framework {

// The look of the program's grids: whole rows, one at a time, no editing in
// place, rows 20 pixels high. RowIndicator::Shown: the narrow row indicator
// and the bold navy column titles of the register lists; Hidden: no
// indicator.
enum class RowIndicator { Shown, Hidden };
void styleGrid(QTableView* grid, RowIndicator indicator = RowIndicator::Shown);

// The model column showing field; -1 when none does.
int columnOf(const data::DatasetModel* model, const QString& field);

// The column declared with a footer sum; -1 when none is.
int footerColumn(const data::DatasetModel* model);

// A label under a grid showing the sum of the column declared with a footer
// sum over every listed row (whole number, format "#"); kept current as the
// rows change. Given the grid, the sum stands under that column,
// right-aligned as its cells. The model's columns are declared before.
QLabel* footerSum(data::DatasetModel* model, const QString& objectName, QTableView* grid = nullptr);

// A viewing grid over a model: whole-row selection, no editing, bold navy
// headers, the columns' widths.
QTableView* detailGrid(data::DatasetModel* model, const QString& objectName, const QString& hint);

// A read-only list of a reference table on the view transaction (or the
// edit transaction when edit is true), closed with the connection.
data::Dataset* referenceList(QObject* owner, const QString& objectName, const QString& select, bool edit = false);

// The strip that heads a section: yellow bold text on the window colour.
QLabel* sectionStrip(const QString& text);

// The detail lists that follow a register's cursor: refreshed a moment after
// the cursor stops (a held arrow key reads them once, not per row), or at
// once when asked. An exception of the refresh is shown in the owner.
class DetailFollower : public QObject {
public:
    DetailFollower(QWidget* owner, std::function<void()> refresh);
    ~DetailFollower() override;
    // (Re)starts the wait of delay milliseconds.
    void follow(int delay);
    // Stops the wait and refreshes.
    void now();
    // Refreshes now when a wait is running.
    void flush();

private:
    QWidget* owner_;
    QTimer* timer_;
    std::function<void()> refresh_;
};

} // namespace framework
