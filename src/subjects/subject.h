// Register 3: subjects of rights (persons and organisations), their edit
// dialog and search dialog.
#pragma once

#include "framework/childgrid.h"
#include "framework/dialog.h"
#include "framework/find.h"
#include "framework/registerdef.h"

class ButtonEdit;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class DbMaskEdit;
class QLineEdit;
class SearchDateEdit;

namespace subjects {
// The search condition of the subjects register: surname or name, first
// name (both case-blind), tax number as typed and date of birth or
// registration (dd.mm.yyyy), joined by "and" (the register's select joins
// the whole); empty when every value is empty.
QString subjectCondition(const QString& fam, const QString& im, const QString& rnn, const QString& date);
}

class TfEditSubject : public TfDialog {
    Q_OBJECT
public:
    TfEditSubject(data::Dataset* ds, data::Dataset* opf, QWidget* parent = nullptr);
    DbLookupCombo* dxDBExtLookupEdit1;
    DbEdit* dxDBEdit1;
    DbEdit* dxDBEdit2;
    DbEdit* dxDBEdit3;
    DbMaskEdit* dxDBMaskEdit1;
    DbDateEdit* dxDBDateEdit1;
    ButtonEdit* edAddress;
    ButtonEdit* edUdDoc;

protected:
    void afterShow() override;
    bool checkValues(QString* error, QWidget** where) override;
};

class TfFindSubject : public TfFind {
    Q_OBJECT
public:
    explicit TfFindSubject(QWidget* parent = nullptr);
    QLineEdit* edFAM;
    QLineEdit* edIM;
    QLineEdit* edRNN;
    SearchDateEdit* edDATA;
    // Shows the dialog; false on "Отмена", otherwise the condition.
    bool Execute(QString& condition);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
};

extern const RegisterDef kSubject;

class TfSubject : public TfChildGrid {
    Q_OBJECT
public:
    explicit TfSubject(QWidget* parent = nullptr);
    data::Dataset* dsOPF;
    QAction* chaDetailPO = nullptr;
    QAction* chaDuplicates = nullptr;

protected:
    void prepareOpen() override;
    void doFilter() override;
    void updateActions() override;

private:
    void showDuplicates();
};
