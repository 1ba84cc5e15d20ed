// The upload window "Репликация" / "Выгрузка данных".
#pragma once

#include "replication/transferwindow.h"

class QDateEdit;
class QLineEdit;

class TfUpload : public TfTransfer {
    Q_OBJECT
public:
    TfUpload(fb::Attachment& att, int dbNumber, bool isMain, QWidget* parent = nullptr);
    ~TfUpload() override;
    // Opens the window on the program's connection (TDM) in the frame.
    static TfUpload* create(QWidget* parent) { return createOnConnection<TfUpload>(parent); }

    QDateEdit* edStart;
    QDateEdit* edEnd;
    QLineEdit* edFileName;
    QLineEdit* edSaveFolder;

    void updateActions() override;
    // The folder chooser's answer (the button runs the chooser).
    void chooseFolder();
    void runUpload();
};
