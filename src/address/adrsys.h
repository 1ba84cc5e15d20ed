// Register 13: the address system. The address objects as a tree with the
// current object's details, its child objects and the land plots at it; the
// edit dialog TfEditAdr chooses the object's type and kind.
#pragma once

#include "framework/childgrid.h"
#include "framework/dialog.h"
#include "framework/registerdef.h"

class QComboBox;
class QLabel;
class QTableView;
class QTimer;
namespace framework {
class DetailFollower;
}
class QTreeView;
class DbEdit;
class AddressTreeModel;

extern const RegisterDef kAdrSys;

class TfEditAdr : public TfDialog {
    Q_OBJECT
public:
    explicit TfEditAdr(data::Dataset* ds, QWidget* parent = nullptr);
    QComboBox* dxDBLookupEdit1; // address type
    QComboBox* edAdrType;       // kind of the current type
    DbEdit* edAdrObjName;
    DbEdit* edFullAddress;
    // The memory row.
    QString adr_type_klkod, adr_objtype_klkod;

protected:
    void afterShow() override;

private:
    void typeChanged();
    data::Dataset* types_;
    data::Dataset* kinds_;
    bool filling_ = false;
};

class TfAdrSys : public TfChildGrid {
    Q_OBJECT
public:
    explicit TfAdrSys(QWidget* parent = nullptr);
    ~TfAdrSys() override;

    QTreeView* dxDBTreeList1;
    AddressTreeModel* treeModel;
    QLabel* lbObjType;
    QLabel* lbTextName;
    QLabel* lbFullName;
    data::Dataset* tblCHILD_ADR;
    data::Dataset* ZU;
    data::DatasetModel* childModel;
    data::DatasetModel* zuModel;
    QTableView* dxDBGrid2;
    QTableView* dxDBGrid3;
    QAction* chaGoToZU;

    // The object current at the last move of the cursor ("Создать внутри...").
    int lastId() const { return lastId_; }
    void OpenDetails() override;
    // Runs a pending refresh of the child and plot grids now.
    void flushDetails();
    int followDelay = 80;

protected:
    void afterScroll() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshDetails();
    void showDetails();
    void syncTreeToCursor();
    void goToChild();
    void goToZU();

    framework::DetailFollower* follow_;
    int lastId_ = 0;
    bool syncing_ = false;
};
