// Register 0: the cadastral districts book and its edit dialog.
#pragma once

#include "framework/childgrid.h"
#include "framework/dialog.h"

class DbMaskEdit;
class DbEdit;

class TfEditCadRaion : public TfDialog {
    Q_OBJECT
public:
    explicit TfEditCadRaion(data::Dataset* ds, QWidget* parent = nullptr);
    DbMaskEdit* dxDBMaskEdit1;
    DbEdit* dxDBEdit1;
};

class TfCadRaion : public TfChildGrid {
    Q_OBJECT
public:
    explicit TfCadRaion(QWidget* parent = nullptr);
};
