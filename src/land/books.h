// Registers 14 and 15: the purposes book (TfCN) and the encumbrances book
// (TfObrem), one-column books searched by a part of the name, each with an
// action listing the plots that use the current entry.
#pragma once

#include "framework/childgrid.h"
#include "framework/dialog.h"

class DbEdit;

// What differs between the two books.
struct NameBook {
    const char* objectName;
    const char* caption;
    const char* title;
    const char* help;
    const char* table;
    const char* generator;
    const char* gridHint;
    int columnWidth;
    bool sortByName;
    const char* searchHeader;
    const char* detailHint;
    bool nameRequired;
    // dialog
    const char* dialogName;
    const char* dialogTitle;
    const char* dialogHelp;
    int dialogWidth, dialogHeight;
    const char* nameHint;
};

class TfEditNameBook : public TfDialog {
    Q_OBJECT
public:
    TfEditNameBook(const NameBook& book, data::Dataset* ds, QWidget* parent = nullptr);
    DbEdit* dxDBEdit1;
};

class TfNameBook : public TfChildGrid {
    Q_OBJECT
public:
    TfNameBook(const NameBook& book, QWidget* parent);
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
