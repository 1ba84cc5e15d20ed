// Register 1: the cadastral quarters book with its district selector, and
// the quarter edit dialog.
#pragma once

#include "framework/childgrid.h"
#include "framework/dialog.h"

class QComboBox;
class DbMaskEdit;
class ButtonEdit;

class TfEditCadKV : public TfDialog {
    Q_OBJECT
public:
    explicit TfEditCadKV(data::Dataset* ds, QWidget* parent = nullptr);
    ButtonEdit* edRaion;
    DbMaskEdit* dxDBMaskEdit1;
};

class TfCadKV : public TfChildGrid {
    Q_OBJECT
public:
    explicit TfCadKV(QWidget* parent = nullptr);
    // The district list the quarters follow.
    data::Dataset* raions;
    data::DatasetModel* raionModel;
    QComboBox* dxDBExtLookupEdit1;

protected:
    void prepareOpen() override;

private:
    void syncSelector();
};
