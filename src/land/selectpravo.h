// TfSelectPravo: the picker that composes a right subtype code (14 digits
// in five groups) from the kind of right and its particulars.
#pragma once

#include "framework/dialog.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QTextEdit;

namespace land {

// The picker's choices: indexes of its radio groups and its check boxes.
struct PravoChoice {
    int pravo = 0;   // rgPRAVO: 0 ownership, 1 land use
    int vPr = 1;     // rgV_PR: state, private, shared in parts, joint
    int zemlp = 0;   // rgZEMLP: 0 permanent, 1 temporary
    bool obDol = false, obSovm = false; // rgV_ZP
    int plata = 0;   // rgPlata: 0 paid, 1 free
    int srok = 0;    // rgSrok: 0 short-term, 1 long-term
};

// The five groups; choices of hidden groups do not count.
QString composeRightCode(const PravoChoice& c);

} // namespace land

class TfSelectPravo : public TfDialog {
    Q_OBJECT
public:
    explicit TfSelectPravo(QWidget* parent = nullptr);

    QTextEdit* dxMemo1;
    QGroupBox* rgPRAVO;
    QGroupBox* rgV_PR;
    QGroupBox* rgZEMLP;
    QGroupBox* rgV_ZP;
    QGroupBox* rgPlata;
    QGroupBox* rgSrok;
    QCheckBox* cbObDol;
    QCheckBox* cbObSovm;

    land::PravoChoice choice() const;
    QString code() const { return land::composeRightCode(choice()); }
    // Shows the picker; true with the composed code on OK.
    bool Execute(QString& code);
    // The radio button `index` of a group (tests click these).
    QRadioButton* item(QGroupBox* group, int index) const;

public slots:
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QGroupBox* radioGroup(const QString& name, const QString& caption, const QString& hint,
                          const QStringList& items, int checked);
    int index(QGroupBox* group) const;
    void clicked();
    void updateVisibility();
};
