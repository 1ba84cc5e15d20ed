// Registers 11 and 12: the identity documents of one subject (a detail list
// reached from the subject dialog) and the book of their issuing bodies.
#pragma once

#include "framework/childgrid.h"
#include "framework/dialog.h"

class ButtonEdit;
class DbCheckBox;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;

class TfEditUdDoc : public TfDialog {
    Q_OBJECT
public:
    TfEditUdDoc(data::Dataset* ds, data::Dataset* types, QWidget* parent = nullptr);
    DbLookupCombo* dxDBLookupEdit1;
    DbEdit* dxDBEdit1;
    DbDateEdit* dxDBDateEdit1;
    ButtonEdit* edOrg;
    DbCheckBox* dxDBCheckEdit1;
};

class TfUdDoc : public TfChildGrid {
    Q_OBJECT
public:
    explicit TfUdDoc(QWidget* parent = nullptr);
    data::Dataset* dsTypes;

protected:
    void prepareOpen() override;
};

class TfEditUdDocOrg : public TfDialog {
    Q_OBJECT
public:
    explicit TfEditUdDocOrg(data::Dataset* ds, QWidget* parent = nullptr);
    DbEdit* edOrg;
};

class TfUdDocOrg : public TfChildGrid {
    Q_OBJECT
public:
    explicit TfUdDocOrg(QWidget* parent = nullptr);
};
