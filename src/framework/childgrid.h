// TfChildGrid: the grid browser every register specialises. A register is
// declared as one RegisterDef (framework/registerdef.h) from which the
// browser builds itself; a register with behaviour of its own subclasses,
// passes its RegisterDef to the constructor and overrides only its hooks.
// The browsing, opening, editing, searching, picking and exporting live here.
#pragma once

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/selectsql.h"
#include "framework/child.h"
#include "framework/registerdef.h"
#include "framework/twolinegrid.h"

#include <QStringList>

class QLabel;
class QTableView;
class TfDialog;
class TfFind;
class ListExporter;

class TfChildGrid : public TfChild {
    Q_OBJECT
public:
    // The register declared by def: names, statements, fields, columns,
    // fragments, search and edit dialog. The grid keeps the declaration as
    // it was given and reads it from there.
    explicit TfChildGrid(const RegisterDef& def, QWidget* parent = nullptr);
    ~TfChildGrid() override;

    data::Dataset* DATASET;
    data::DatasetModel* model;
    QTableView* dxDBGrid1;
    QLabel* lbCount;
    QAction* chaFilter;
    QAction* chaExport;

    int MasterId = -1;
    int LocateId = 0;
    int OpenMode = 0;

    // The declaration the grid was built from.
    const RegisterDef& declaration() const { return def_; }
    // The register's select with its fragments, derived from the declaration.
    const data::SelectFragments& fragments() const { return select_; }
    // The edit dialog (the declared one, or one the register made itself);
    // nullptr when the register has none.
    TfDialog* editDialog() const { return editDialog_; }
    // Makes dialog the edit dialog, bound to DATASET.
    void setEditDialog(TfDialog* dialog);
    // The search dialog: the declared one-value text search, or one the
    // register made itself; nullptr when it has none.
    TfFind* findDialog() const { return findDialog_; }
    void setFindDialog(TfFind* dialog);

    void declareColumns(const std::vector<data::GridColumn>& columns);
    // Draws each record on two lines under a two-row header (the columns
    // declared first); a click on a band's title sorts by its column.
    void useTwoLineGrid(TwoLineLayout layout);
    // Sorts by a column as a click on its title does.
    void sortByHeader(int column);
    // The column typing searches: the one the list is sorted by (a clicked
    // title, else the first field of the register's order); when the list
    // does not show that field, the first declared field it shows; else -1.
    int searchColumn() const;

    // --- opening
    virtual void OpenDefault();
    virtual void OpenById(int id);
    void OpenByMode(int mode, int id);
    virtual void OpenDetails() {}
    // Reopens with the select, the condition and the order clause; warns
    // when nothing was found.
    void ApplyCondition(const QString& condition);
    // Opens register `number` as a new child window filtered by its detail
    // select and the condition; closes it again when nothing is found.
    void OpenFiltered(RegisterId number, const QString& condition);
    // Runs this window modally as the detail list of one master row; the
    // current row's ID as text when closed with "Выбрать", otherwise "0".
    QString ShowForMaster(int masterId);
    // Closes and reopens the dataset with its current select text.
    void reopenDataset();
    // ID of the current row; 0 when there is none.
    int currentId() const;

    // The main window's "Экспорт..." while this window is active.
    void exportList();
    // Writes the list to path; the typed extension decides the format, a
    // name without a known one gets the chosen format's extension. Asks for
    // the separator of a text file; confirms the written path. The path
    // written, or empty when cancelled or failed.
    QString exportTo(const QString& path, int chosenFormat);

    QWidget* initialFocusWidget() const override;
    bool keepsAcrossLogin() const override { return true; }
    bool reopenAfterLogin() override;

    void updateActions() override;

protected:
    // Opens what the register's select depends on (master lists); called
    // before every opening.
    virtual void prepareOpen() {}
    // Action handlers a register may replace (calling these at some point).
    virtual void doAdd();
    virtual void doEdit();
    virtual void doDelete();
    virtual void doFilter();
    // After every move of the dataset's cursor.
    virtual void afterScroll();

    void activationChanged(bool active) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void declare();
    void syncGridToCursor();
    void updateCount();
    void selectOrEdit();
    void setExport(bool on);

    const RegisterDef def_;
    const data::SelectFragments select_;
    TfDialog* editDialog_ = nullptr;
    TfFind* findDialog_ = nullptr;
    bool syncing_ = false;
    int idBeforeClose_ = 0;
    bool exportOwned_ = false;
};
