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
#include "framework/twolinegrid.h"

#include <QStringList>

class QLabel;
class QTableView;
class TfDialog;
class TfFind;
class ListExporter;
struct RegisterDef;
class RegisterId;

class TfChildGrid : public TfChild {
    Q_OBJECT
public:
    explicit TfChildGrid(QWidget* parent = nullptr);
    // The register declared by def: names, statements, fields, columns,
    // fragments, search and edit dialog.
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
    TfDialog* EditDialog = nullptr;
    TfFind* FindDialog = nullptr;
    QStringList BaseSelectSQL;
    QString DetailSelectSQL;
    QString RecentCondition;
    QString IdCondition;
    QString OrderClause;
    // The one-value text search of TfFindText: the dialog's header and the
    // column matched anywhere, ignoring case. A register that sets them and
    // creates a TfFindText as FindDialog needs no search code of its own.
    QString TextSearchHeader;
    QString TextSearchColumn;

    // --- declaration helpers for registers (what TfChildGrid(def) does)
    void declare(const RegisterDef& def);
    // The dataset's statements; BaseSelectSQL becomes a copy of the select.
    void declareStatements(const data::DatasetSql& sql, const QString& generator = {},
                           data::KeyDraw draw = data::KeyDraw::OnPost);
    void declareColumns(const std::vector<data::GridColumn>& columns);
    // Draws each record on two lines under a two-row header (the columns
    // declared first); a click on a band's title sorts by its column.
    void useTwoLineGrid(TwoLineLayout layout);
    // Sorts by a column as a click on its title does.
    void sortByHeader(int column);
    // The column typing searches: the one the list is sorted by (a clicked
    // title, else the first field of the register's order), else -1.
    int searchColumn() const;
    // Points the edit dialog at DATASET.
    void BindEditDialog();
    data::SelectFragments fragments() const;
    // True when the register's select already has a where clause (search
    // conditions then begin with " and ").
    bool selectHasWhere() const;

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
    void syncGridToCursor();
    void updateCount();
    void selectOrEdit();
    void setExport(bool on);

    bool syncing_ = false;
    int idBeforeClose_ = 0;
    QString table_; // the declared table; its cascades are named before a delete
    bool exportOwned_ = false;
};
