// TfEditPO: the dialog of one rights holding: holder, right, term, rent,
// title, certifying and annulment documents.
#pragma once

#include "framework/catalogue.h"
#include "framework/dialog.h"

class ButtonEdit;
class DbCheckBox;
class DbIntEdit;
class QToolButton;

class TfEditPO : public TfDialog {
    Q_OBJECT
public:
    explicit TfEditPO(data::Dataset* ds, QWidget* parent = nullptr);
    ButtonEdit* edSubject;
    ButtonEdit* edPravo;
    DbIntEdit* dxDBEdit1;
    DbIntEdit* dxDBEdit2;
    DbCheckBox* dxDBCheckEdit1;
    ButtonEdit* edPrUst;
    ButtonEdit* edPrUd;
    ButtonEdit* edAnn;
    QToolButton* btClearAnn; // the second button of edAnn

protected:
    void afterShow() override;
    bool checkValues(QString* error, QWidget** where) override;

private:
    // A reference field; its label is bold when `field` is required.
    ButtonEdit* lookupBox(const QString& label, const QString& name, const QString& hint, const QString& field);
    void choose(ButtonEdit* box, RegisterId registerNumber, const QString& table, const QString& column, const QString& idField);
    QString textOf(ButtonEdit* box) const;
    void chooseRight();
    void clearAnnulment();
};
