// The upload window "Репликация" / "Выгрузка данных".
#pragma once

#include "framework/child.h"
#include "replication/repldm.h"

#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;
class StatusLog;

class TfUpload : public TfChild {
    Q_OBJECT
public:
    TfUpload(fb::Attachment& att, int dbNumber, bool isMain, QWidget* parent = nullptr);
    ~TfUpload() override;
    // Opens the window on the program's connection (TDM) in the frame.
    static TfUpload* create(QWidget* parent);

    QDateEdit* edStart;
    QDateEdit* edEnd;
    QLineEdit* edFileName;
    QLineEdit* edSaveFolder;
    QTableView* dxDBGrid1;
    QLabel* lbRows;
    StatusLog* Output;
    TReplDM& replDM() { return *dm_; }

    void updateActions() override;
    // The folder chooser's answer (the button runs the chooser).
    void chooseFolder();
    void runUpload();

signals:
    void windowClosed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<TReplDM> dm_;
    bool busy_ = false;
};
