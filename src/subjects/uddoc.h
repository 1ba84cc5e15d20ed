// Registers 11 and 12: the identity documents of one subject (a detail list
// reached from the subject dialog) and the book of their issuing bodies.
#pragma once

#include "framework/childgrid.h"
#include "framework/dialog.h"
#include "framework/registerdef.h"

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

extern const RegisterDef kUdDoc;
// The issuers book: a plain register.
extern const RegisterDef kUdDocOrg;
