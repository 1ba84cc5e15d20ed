// The status log "Output" of the replication windows: a two-column model
// ("Действие", "Статус") that the engine writes through ReplObserver, with
// the window's summary label and progress bar.
#pragma once

#include "replication/repldm.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTableView>
#include <QStandardItemModel>

class QAction;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QTableView;

class StatusLog : public QStandardItemModel, public ReplObserver {
    Q_OBJECT
public:
    explicit StatusLog(QObject* parent = nullptr);

    void attach(QLabel* summary, QProgressBar* progress) { summary_ = summary; progress_ = progress; }
    // immediate: repaint after every line (load window); otherwise the
    // window repaints at its own pace (upload window).
    void setImmediate(bool on) { immediate_ = on; }
    // Sets up a grid on this log: Text 333 px, Status 103 px centred.
    void setupGrid(QTableView* grid);

    void ClearStatus() override;
    void AddStatus(const QString& text, const QString& status) override;
    void SetStatus(const QString& status) override;
    void SetSummary(const QString& text) override;
    void SetProgressMax(int max) override;
    void StepProgress() override;

private:
    // Lets the window repaint during a long run (user input waits).
    void breathe(bool force);

    QLabel* summary_ = nullptr;
    QProgressBar* progress_ = nullptr;
    bool immediate_ = false;
    QElapsedTimer sinceRepaint_;
    static QString countedText(const QString& text, int count);

    QPointer<QTableView> grid_;
    QString lastText_;
    int lastCount_ = 0;
    int progressValue_ = 0;
};
