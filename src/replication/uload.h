// The load window "Репликация" / "Загрузка данных".
#pragma once

#include "framework/child.h"
#include "replication/repldm.h"

#include <memory>

class QFileDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class QTableWidget;
class StatusLog;

class TfLoad : public TfChild {
    Q_OBJECT
public:
    TfLoad(fb::Attachment& att, int dbNumber, bool isMain, QWidget* parent = nullptr);
    ~TfLoad() override;
    static TfLoad* create(QWidget* parent);

    QLineEdit* edFileName;
    QFileDialog* OpenDialog;
    QProgressBar* Progress;
    QTableView* dxDBGrid1;
    QLabel* lbRows;
    QLabel* lbConflicts;
    QTableWidget* grConflicts; // open conflicts: rows and deletions no load could apply yet
    StatusLog* Output;
    // Where the files of each sender stand; the manager resets one whose
    // clock ran ahead or whose database was restored from a copy.
    QComboBox* cbSenders;
    QAction* chaResetSender;
    TReplDM& replDM() { return *dm_; }

    void updateActions() override;
    void chooseFile();
    void runLoad();
    void showConflicts(const std::vector<repl::Conflict>& conflicts);
    void showOpenConflicts();
    void refreshSenders();
    void resetSender();

signals:
    void windowClosed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    fb::Attachment& att_;
    std::unique_ptr<TReplDM> dm_;
    bool busy_ = false;
    bool fileExists_ = false;
    bool failed_ = false;
};
