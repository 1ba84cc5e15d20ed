// Registers 14 and 15: the purposes book (TfCN) and the encumbrances book
// (TfObrem), one-column books searched by a part of the name, each with an
// action listing the plots that use the current entry.
#pragma once

#include "framework/childgrid.h"
#include "framework/registerdef.h"

extern const RegisterDef kCN;
extern const RegisterDef kObrem;

// A book with "Земельные участки" (chaDetailZU): the plots of the current
// entry in a new plot register window.
class TfNameBook : public TfChildGrid {
    Q_OBJECT
public:
    TfNameBook(const RegisterDef& def, const QString& detailHint, QWidget* parent);
    QAction* chaDetailZU;

protected:
    // The complete plot select of the entry with this id.
    virtual QString plotsOf(int id) const = 0;
};

class TfCN : public TfNameBook {
    Q_OBJECT
public:
    explicit TfCN(QWidget* parent = nullptr);

protected:
    QString plotsOf(int id) const override;
};

class TfObrem : public TfNameBook {
    Q_OBJECT
public:
    explicit TfObrem(QWidget* parent = nullptr);

protected:
    QString plotsOf(int id) const override;
};
