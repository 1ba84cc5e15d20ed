// Register 4: the rights holdings of one plot part (a modal detail list) or
// of a subject or document (a child window opened filtered).
#pragma once

#include "framework/childgrid.h"
#include "framework/registerdef.h"

class QLabel;

extern const RegisterDef kPO;

class TfPO : public TfChildGrid {
    Q_OBJECT
public:
    explicit TfPO(QWidget* parent = nullptr);
    QAction* chaDetailZU = nullptr;
    QAction* chaPlotCard = nullptr; // the card of the holding's plot (Ctrl+K)
    QLabel* lbSum; // footer: the sum of the listed areas

    // The plot statement of chaDetailZU for a part.
    static QString plotOfPartSql(int partId);

    void updateActions() override;

private:
    void updateFooter();
};
