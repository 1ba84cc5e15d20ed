// Possible duplicate subjects: groups of subjects that share a tax number,
// or the same surname, first name, patronymic (ignoring case) and date. One
// grouped statement over the whole table; read only.
#pragma once

#include <QDialog>

class QLabel;
class QTableView;

namespace data {
class Dataset;
class DatasetModel;
}

namespace subjects {
// Rows: KIND, GROUP_KEY, ID, FAM_NAIM, IM, OTCH, DATARR, RNN, GROUP_SIZE,
// HOLDINGS; ordered by kind, group and key.
QString duplicateSubjectsSql();
}

class TfDuplicates : public QDialog {
    Q_OBJECT
public:
    explicit TfDuplicates(QWidget* parent = nullptr);
    // Runs the statement (view transaction).
    void load();
    // The subject to go to ("Перейти"); 0 when none.
    int chosenId() const { return chosen_; }

    data::Dataset* dsDup;
    data::DatasetModel* model;
    QTableView* grid;
    QLabel* lbCount;
    QAction* daGo;
    QAction* daClose;

private:
    void go();
    int chosen_ = 0;
};
