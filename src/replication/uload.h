// The load window "Репликация" / "Загрузка данных".
#pragma once

#include "replication/transferwindow.h"

class QFileDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableWidget;

// A table of a load conflict as a clerk knows it: "Части участков" for
// ZU_PART; a table without words of its own keeps its name.
QString conflictTableText(const QString& table);

class TfLoad : public TfTransfer {
    Q_OBJECT
public:
    TfLoad(fb::Attachment& att, int dbNumber, bool isMain, QWidget* parent = nullptr);
    ~TfLoad() override;
    static TfLoad* create(QWidget* parent) { return createOnConnection<TfLoad>(parent); }

    QLineEdit* edFileName;
    QFileDialog* OpenDialog;
    QProgressBar* Progress;
    QLabel* lbConflicts;
    QTableWidget* grConflicts; // open conflicts: rows and deletions no load could apply yet
    // Where the files of each sender stand; the manager resets one whose
    // clock ran ahead or whose database was restored from a copy.
    QComboBox* cbSenders;
    QAction* chaResetSender;

    void updateActions() override;
    void chooseFile();
    void runLoad();
    void showConflicts(const std::vector<repl::Conflict>& conflicts);
    // One conflict whole in a message (Enter on its row).
    void showConflict(int row);
    // Enter in the conflicts list opens the current conflict instead of
    // starting the load again.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showOpenConflicts();
    void refreshSenders();
    void resetSender();

private:
    fb::Attachment& att_;
    bool fileExists_ = false;
    bool failed_ = false;
};
