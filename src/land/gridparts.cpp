/*
 * Builds the standalone pieces the land windows put together: a label that totals one model
 * column, a read-only grid that selects one row at a time, a read-only dataset on the shared
 * connection, and a grey heading strip. The widgets are created without a parent, so the caller
 * must place them in a layout or give them one. The given owner owns the dataset.
 */
#include "land/gridparts.h"

#include "connection/dm.h"

#include <QHeaderView>

namespace land {

QLabel* footerSum(data::DatasetModel* model, int column, const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("font-weight: bold; border-top: 1px solid gray; padding-right: 4px;"));
    // The label is also the context of each connection, so Qt drops these connections when the
    // label is destroyed. The qint64 conversion drops any fraction of the sum.
    auto update = [label, model, column] {
        label->setText(QString::number(qint64(model->columnSum(column))));
    };
    QObject::connect(model, &QAbstractItemModel::modelReset, label, update);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, label, update);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, label, update);
    QObject::connect(model, &QAbstractItemModel::dataChanged, label, update);
    // Fill the label now, because the signals only report later changes.
    update();
    return label;
}

QTableView* detailGrid(data::DatasetModel* model, const QString& objectName, const QString& hint)
{
    auto* grid = new QTableView;
    grid->setObjectName(objectName);
    grid->setToolTip(hint);
    grid->setStatusTip(hint);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->setFixedWidth(14);
    grid->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { color: navy; font-weight: bold; }"));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Widths come from the model's column list, in the same order as the grid's columns.
    for (int c = 0; c < int(model->columns().size()); ++c)
        grid->setColumnWidth(c, model->columns()[size_t(c)].width);
    return grid;
}

data::Dataset* referenceList(QObject* owner, const QString& objectName, const QString& select, bool edit)
{
    auto* ds = new data::Dataset(owner);
    ds->setObjectName(objectName);
    // Without a TDM instance the dataset gets no database. Otherwise it is released when the
    // connection closes. The edit flag only chooses the transaction; the dataset stays read-only
    // either way.
    if (TDM* dm = TDM::instance()) {
        ds->setDatabase(&dm->DBConn(), edit ? &dm->IBEditTrans() : &dm->IBViewTrans());
        QObject::connect(dm, &TDM::connectionClosing, ds, &data::Dataset::release);
    }
    ds->setSql({select, {}, {}, {}, {}});
    ds->setReadOnly(true);
    return ds;
}

QLabel* sectionStrip(const QString& text)
{
    auto* l = new QLabel(text);
    l->setFixedHeight(18);
    l->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold; background: palette(window); "
                                    "background-color: #808080; padding-left: 4px;"));
    return l;
}

} // namespace land
