// Registers 16 to 19: the rows that hang off one land plot, each opened as
// the detail list of its plot: previous numbers (TfPredCN), land types
// (TfUg), parts (TfZuParts) and encumbrance links (TfZuObrem), with their
// edit dialogs.
#pragma once

#include "framework/childgrid.h"
#include "framework/dialog.h"
#include "framework/registerdef.h"

class QComboBox;
class QLabel;
class DbEdit;
class DbIntEdit;
class DbMaskEdit;
class DbLookupCombo;
class ButtonEdit;

namespace land {
// Figures of one plot for the area checks of the dialogs, read in the edit
// transaction (so a row just changed counts as changed).
struct PlotAreas {
    qint64 square = 0;     // the plot's area
    qint64 landTypes = 0;  // land types, the row `exceptId` left out
    qint64 divisions = 0;  // divisible and indivisible parts, `exceptId` left out
    int wholeParts = 0;    // parts «Весь участок», `exceptId` left out
};
PlotAreas plotAreas(int plotId, int exceptId);
// "1 234" as the lists show areas.
QString squareText(qint64 v);
} // namespace land

extern const RegisterDef kPredCN;
extern const RegisterDef kUg;
extern const RegisterDef kZuParts;
extern const RegisterDef kZuObrem;

// A list of one plot's rows: copies MasterId into CAD_ZU_ID of a new row.
class TfPlotDetail : public TfChildGrid {
    Q_OBJECT
public:
    explicit TfPlotDetail(const RegisterDef& def, QWidget* parent = nullptr);
};

class TfPredCN : public TfPlotDetail {
    Q_OBJECT
public:
    explicit TfPredCN(QWidget* parent = nullptr) : TfPlotDetail(kPredCN, parent) {}
};

// The land-type dialog: type, kind and subkind lists that refill from their
// parent's code; the chosen subkind is written into UG_PODVID_KLKOD on OK.
class TfEditUg : public TfDialog {
    Q_OBJECT
public:
    explicit TfEditUg(data::Dataset* ds, QWidget* parent = nullptr);
    QComboBox* edUG;
    QComboBox* edUG_VID;
    QComboBox* edUG_PODVID;
    DbIntEdit* dxDBEdit1;
    // The memory row: codes chosen in the three lists.
    QString ug_id, ug_vid_id, ug_podvid_id;

protected:
    void afterShow() override;
    bool checkValues(QString* error, QWidget** where) override;

private:
    void typeChanged();
    void kindChanged();
    static void fill(QComboBox* box, data::Dataset* list, const QString& code);
    data::Dataset* types_;
    data::Dataset* kinds_;
    data::Dataset* subkinds_;
    bool filling_ = false;
};

class TfUg : public TfPlotDetail {
    Q_OBJECT
public:
    explicit TfUg(QWidget* parent = nullptr);
};

class TfEditZuParts : public TfDialog {
    Q_OBJECT
public:
    TfEditZuParts(data::Dataset* ds, data::Dataset* partTypes, QWidget* parent = nullptr);
    DbEdit* dxDBEdit2;
    DbLookupCombo* dxDBLookupEdit1;
    DbIntEdit* dxDBEdit1;

protected:
    bool checkValues(QString* error, QWidget** where) override;
};

class TfZuParts : public TfPlotDetail {
    Q_OBJECT
public:
    explicit TfZuParts(QWidget* parent = nullptr);
    data::Dataset* partTypes;
    // Opened for choosing a part: the cursor goes to LocateId once open.
    void OpenDetails() override;

protected:
    void prepareOpen() override;
};

class TfZuObrem : public TfPlotDetail {
    Q_OBJECT
public:
    explicit TfZuObrem(QWidget* parent = nullptr) : TfPlotDetail(kZuObrem, parent) {}
};
