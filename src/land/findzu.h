// The land plot search: the dialog TfFindZU (a cadastral number or an area
// comparison) and the condition the plot register builds from its answer.
#pragma once

#include "framework/find.h"

class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace land {

struct PlotSearch {
    bool byNumber = false;  // true: by cadastral number; false: by area
    QString number;         // the number box as it displays it
    QString comparison = QStringLiteral("=");
    QString lower, upper;   // areas as text
};

// The digits typed so far in a number box displayed with its mask
// ("02-021-   -    " gives "02-021-"): the text up to the first blank
// position; empty when no digit was typed.
QString typedCadnumPrefix(const QString& displayed);

// "square = 100", "square between 1 and 5", "full_cadnum like '%02-021-%'"
// (the register's select joins it); empty when nothing applies.
QString plotSearchCondition(const PlotSearch& search);

} // namespace land

class TfFindZU : public TfFind {
    Q_OBJECT
public:
    explicit TfFindZU(QWidget* parent = nullptr);
    // Shows the dialog; true on "Поиск" with the values.
    bool Ask(const QString& header, land::PlotSearch& out);

    QLineEdit* edCN;
    QToolButton* tbParam;
    QSpinBox* edSqFrom;
    QLabel* Label3;
    QSpinBox* edSqTo;

    QString comparison() const { return comparison_; }
    bool numberMode() const { return numberMode_; }
    void setComparison(const QString& op);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString comparison_ = QStringLiteral("=");
    bool numberMode_ = false;
    bool clearing_ = false;
};
