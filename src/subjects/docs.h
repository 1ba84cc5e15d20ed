// Title documents (registers PrUstDoc, PrUstOrg, PrUstType) and certifying
// documents (PrUdDoc, PrUdOrg, PrUdType): the same three windows over
// doc_ust / doc_ud and their type and issuer books. What differs between the
// two sets is one DocSet value; the windows are declared once from it.
#pragma once

#include "framework/childgrid.h"
#include "framework/dialog.h"
#include "framework/find.h"
#include "framework/registerdef.h"
#include "subjects/registers.h"

class ButtonEdit;
class DbDateEdit;
class DbEdit;
class QLineEdit;
class SearchDateEdit;

namespace subjects {

struct DocSet {
    QString table;        // "doc_ust" / "doc_ud"
    QString key;          // "Ust" / "Ud": object names fPrUstDoc, fEditPrUdOrg...
    RegisterId docRegister, orgRegister, typeRegister;
    QString help;         // "Ust_doc.htm"; dialogs take "ust_doc_dlg.htm"
    // documents
    QString docCaption, docTitle;
    int wType, wNomer, wDatav, wOrg;
    Qt::Alignment nomerAlign;
    QString dateControl;  // "edDate" / "edDataV"
    QString typeHint;
    QString holdingsHint;
    QString holdingsCondition; // %1: the document's ID
    // issuers
    QString orgCaption, orgTitle, orgLabel, orgControl;
    int wOrgName, wOrgRaion;
    bool orgDistrictRequired;
    // types
    QString typeTitle;
    int wTypeName, wTypeShort;
};

extern const DocSet kTitleDocs;      // правоустанавливающие
extern const DocSet kCertifyingDocs; // правоудостоверяющие

// "upper(nomer collate pxw_cyrl) like '%..%'" and "datav = '..'" (dd.mm.yyyy)
// for the filled values, joined by "and"; empty when both are empty.
QString documentCondition(const QString& nomer, const QString& date);

} // namespace subjects

class TfFindDoc : public TfFind {
    Q_OBJECT
public:
    explicit TfFindDoc(QWidget* parent = nullptr);
    QLineEdit* edNom;
    SearchDateEdit* edDate;
    // Shows the dialog with the header; false on "Отмена", otherwise the
    // number as typed and the date (dd.mm.yyyy, empty when not filled).
    bool Execute(const QString& header, QString& nomer, QString& date);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
};

// The six registers; the documents registers are TfPrUstDoc and TfPrUdDoc
// below (a search dialog and the holdings action of their own), the issuer
// and type books are plain.
extern const RegisterDef kPrUstDoc, kPrUdDoc, kPrUstOrg, kPrUdOrg, kPrUstType, kPrUdType;

class TfEditDoc : public TfDialog {
    Q_OBJECT
public:
    TfEditDoc(const RegisterDef& def, data::Dataset* ds, QWidget* parent = nullptr);
    ButtonEdit* edDocType;
    DbEdit* edNomer;
    DbDateEdit* edDate;
    ButtonEdit* edOrg;

protected:
    void afterShow() override;
};

class TfDocList : public TfChildGrid {
    Q_OBJECT
public:
    TfDocList(const subjects::DocSet& set, const RegisterDef& def, QWidget* parent = nullptr);
    QAction* chaDetailPO = nullptr;
    const subjects::DocSet& docSet() const { return set_; }

protected:
    void doFilter() override;
    void updateActions() override;

private:
    const subjects::DocSet& set_;
};

class TfPrUstDoc : public TfDocList {
    Q_OBJECT
public:
    explicit TfPrUstDoc(QWidget* parent = nullptr) : TfDocList(subjects::kTitleDocs, kPrUstDoc, parent) {}
};
class TfPrUdDoc : public TfDocList {
    Q_OBJECT
public:
    explicit TfPrUdDoc(QWidget* parent = nullptr) : TfDocList(subjects::kCertifyingDocs, kPrUdDoc, parent) {}
};
