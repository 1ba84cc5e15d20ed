// Register 1: the cadastral quarters book, declared as kCadKV, with the
// district selector above its grid: the quarters are the detail rows of the
// district current in the selector.
#pragma once

#include "framework/childgrid.h"
#include "framework/registerdef.h"

class QComboBox;

extern const RegisterDef kCadKV;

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
