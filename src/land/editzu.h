// The land plot dialog TfEditZU and the land-category picker TfSelectKZ.
#pragma once

#include "framework/dialog.h"

#include <QElapsedTimer>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class DbEdit;
class DbIntEdit;
class DbMaskEdit;
class ButtonEdit;

namespace data {
class Dataset;
class DatasetModel;
}

// The two-level land-category picker: a category, then one of its
// subcategories. OK commits what the unit of work of the plot dialog (its
// parent) holds so far, as every dialog's OK does; the plot row itself is
// not posted here.
class TfSelectKZ : public QDialog {
    Q_OBJECT
public:
    explicit TfSelectKZ(const QString& initialCode, QWidget* parent = nullptr);
    QComboBox* edKZ;
    QComboBox* edKZ_SUB;
    QAction* daOk;
    QAction* daCancel;
    QAction* daHelp;
    // The memory row.
    QString kz_klkod, kz_sub_klkod;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void categoryChanged();
    // Typing in the category box opens its list and moves to the first
    // category whose code or name begins with what was typed (or whose name
    // holds it); a pause of a second starts a new search.
    bool searchCategory(QKeyEvent* key);
    QString initial_;
    QString typed_;
    QElapsedTimer typedAt_;
    data::Dataset* categories_;
    data::Dataset* subcategories_;
    data::DatasetModel* categoryModel_;
    data::DatasetModel* subcategoryModel_;
    bool filling_ = false;
};

class TfEditZU : public TfDialog {
    Q_OBJECT
public:
    explicit TfEditZU(data::Dataset* ds, QWidget* parent = nullptr);

    QLabel* lbCadNum;
    DbMaskEdit* dxDBMaskEdit1;
    QAction* daPARTS;
    QAction* daUG;
    ButtonEdit* edMestopol;
    ButtonEdit* edCN;
    QPlainTextEdit* edKZ;
    QToolButton* edKZBtn;
    DbIntEdit* dxDBEdit2;
    DbIntEdit* dxDBEdit4;
    DbIntEdit* dxDBEdit3;
    ButtonEdit* edObrem;
    ButtonEdit* edPredCN;

    // The category picker (button of edKZBtn, F3 in edKZ).
    void chooseCategory();

protected:
    void afterShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool checkValues(QString* error, QWidget** where) override;

private:
    int plotId() const;
};
