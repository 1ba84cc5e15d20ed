// Register 20: the land plot register, the working window of the system.
// The plot list on the left; on the right the information panel of the plot
// under the cursor and its parts, the rights holdings of the current part
// and its land-type composition. The panel and the grids follow the row the
// cursor rests on: moves in quick succession (a held arrow key) cost one
// round of queries, not one per row passed.
#pragma once

#include "framework/childgrid.h"
#include "framework/registerdef.h"
#include "land/plotinfo.h"

#include <QStringList>

#include <memory>

class QLabel;
class QSplitter;
class QTableView;
class QTableWidget;
class QTimer;
namespace framework {
class DetailFollower;
}
class TfEditZU;
class TfFindZU;


extern const RegisterDef kZU;

class TfZU : public TfChildGrid {
    Q_OBJECT
public:
    explicit TfZU(QWidget* parent = nullptr);
    ~TfZU() override;

    QTableWidget* zuValues;
    QTableView* dxDBGrid4; // parts
    QTableView* dxDBGrid3; // rights holdings of the current part
    QTableView* dxDBGrid2; // land composition
    QLabel* lbSquareSum;

    data::Dataset* purposes; // "select ID, TEXTNAME from ZU_CN"
    data::Dataset* partTypes;
    data::Dataset* parts;
    data::Dataset* holdings;
    data::Dataset* landTypes;
    data::DatasetModel* partsModel;
    data::DatasetModel* holdingsModel;
    data::DatasetModel* landTypesModel;

    QAction* chaNewPO;
    QAction* chaNewPO2;
    QAction* chaPARTS;
    QAction* chaUG;
    QAction* chaPlotCard; // "Карточка участка..." (Ctrl+K)

    TfEditZU* editDialog() const;
    TfFindZU* findDialog() const;

    // The values the panel shows, in display order.
    QStringList panelValues() const;
    // Runs a pending refresh of the panel and the detail grids now.
    void flushDetails();
    // How long the cursor must rest before the panel and grids follow (ms).
    int followDelay = 120;
    // Rounds of panel and detail queries run so far (each a fixed number of
    // statements: see detailQueriesPerRound).
    int detailRounds() const { return rounds_; }
    static constexpr int detailQueriesPerRound = 1;

    void OpenDetails() override;

protected:
    void prepareOpen() override;
    void doAdd() override;
    void doEdit() override;
    void doFilter() override;
    void afterScroll() override;

private:
    void refreshDetails();
    void fillPanel(const land::PlotDetails::Rows& read);
    int currentPartId() const;
    void newPO();
    void newPO2();
    void showDetail(RegisterId number);
    void rereadHoldings();

    framework::DetailFollower* follow_;
    std::unique_ptr<land::PlotDetails> details_;
    int rounds_ = 0;
};
