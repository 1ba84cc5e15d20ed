// "Карточка участка": the whole story of one plot in one modal window. The
// plot's data as the register's information panel shows it, then three
// pages: the holders over time, the lineage by previous numbers, and the
// changes from the change log. The extract is made from here.
#pragma once

#include "land/plotcard.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TfPlotCard : public QDialog {
    Q_OBJECT
public:
    // Reads in a transaction of its own on the attachment.
    TfPlotCard(fb::Attachment& att, QWidget* parent = nullptr);
    ~TfPlotCard() override;

    // Fills the window for the plot; false when the plot is gone.
    bool showPlot(int plotId);
    int plotId() const { return plotId_; }
    QString cadnum() const { return cadnum_; }

    QTableWidget* cardValues;
    QTabWidget* pcPages;
    QTableWidget* gridHoldings;
    QTreeWidget* treeLineage;
    QTreeWidget* treeChanges;
    QAction* daExtract;
    QAction* daClose;
    QAction* daHelp;

    // The column of the lineage tree's items holding the plot's ID (0: absent).
    static constexpr int kPlotIdRole = Qt::UserRole + 1;

    // Makes the extract of a plot; set by the program (the reports part).
    using ExtractHandler = std::function<void(int plotId, QWidget* parent)>;
    static void setExtractHandler(ExtractHandler handler);

    // Opens the card of the plot modally on the program's connection.
    static void open(int plotId, QWidget* parent);
    // The same for the plot a part belongs to.
    static void openForPart(int partId, QWidget* parent);
    // The register's action that opens the card ("Карточка участка", Ctrl+K).
    static QAction* makeAction(QWidget* owner);

signals:
    // The lineage asked to open the card of another plot.
    void plotRequested(int plotId);

private:
    void fillHoldings(int plotId);
    void fillLineage(int plotId);
    void fillChanges(int plotId);
    void openLineageItem(QTreeWidgetItem* item);

    std::unique_ptr<fb::Transaction> tr_;
    std::unique_ptr<land::PlotCardQuery> query_;
    QLabel* header_;
    int plotId_ = 0;
    QString cadnum_;
};
