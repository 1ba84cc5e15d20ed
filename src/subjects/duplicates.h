// Possible duplicate subjects: groups of subjects that share a tax number,
// or the same surname, first name, patronymic (ignoring case) and date. The
// groups come from one grouped statement over the whole table; the members
// of the current group, with their holdings, are read by their keys. Read
// only.
#pragma once

#include <QDialog>

class QLabel;
class QTableView;

namespace data {
class Dataset;
class DatasetModel;
}

namespace subjects {
// Rows: KIND, GROUP_KEY, GROUP_SIZE and the group's key: RNN for a shared
// tax number, else DATARR and the upper-cased names F, I, O; ordered by
// kind, tax number or names, then date.
QString duplicateGroupsSql();
// The members of one group (ID, FAM_NAIM, IM, OTCH, DATARR, RNN, HOLDINGS,
// ordered by ID): by :RNN, or by :DATARR, :F, :I, :O.
QString duplicateMembersSql(bool byTaxNumber);
}

class TfDuplicates : public QDialog {
    Q_OBJECT
public:
    explicit TfDuplicates(QWidget* parent = nullptr);
    // Reads the groups (view transaction) and the members of the first.
    void load();
    // The subject to go to ("Перейти"); 0 when none.
    int chosenId() const { return chosen_; }

    data::Dataset* dsDup; // the groups
    data::DatasetModel* model;
    QTableView* grid;
    data::Dataset* dsMembers; // the current group's subjects
    data::DatasetModel* membersModel;
    QTableView* gridMembers;
    QLabel* lbCount;
    QAction* daGo;
    QAction* daClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMembers();
    void go();
    int chosen_ = 0;
};
