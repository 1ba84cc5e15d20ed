#include "subjects/duplicates.h"

#include "connection/dm.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "framework/bands.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace subjects {

QString duplicateSubjectsSql()
{
    // One pass over the table: two window counts per subject (same tax
    // number; same name and date, ignoring case), then only the members of
    // a group of two or more, each with its number of holdings. A subject
    // that shares both is listed in its tax-number group.
    return QStringLiteral(
        "select case when N_RNN > 1 and RNN <> '' then cast('РНН' as varchar(20) character set win1251) "
        "else 'ФИО и дата' end as KIND, "
        "case when N_RNN > 1 and RNN <> '' then cast(RNN as varchar(200) character set win1251) "
        "else upper(trim(FAM_NAIM) || ' ' || trim(coalesce(IM, '')) || ' ' || trim(coalesce(OTCH, '')) collate pxw_cyrl) "
        "|| ' ' || lpad(extract(day from DATARR), 2, '0') || '.' || lpad(extract(month from DATARR), 2, '0') || '.' "
        "|| extract(year from DATARR) end as GROUP_KEY, "
        "ID, FAM_NAIM, IM, OTCH, DATARR, RNN, "
        "case when N_RNN > 1 and RNN <> '' then N_RNN else N_NAME end as GROUP_SIZE, "
        "(select count(*) from PO where PO.SUBJECT_ID = S.ID) as HOLDINGS "
        "from (select ID, FAM_NAIM, IM, OTCH, DATARR, RNN, "
        "count(*) over (partition by RNN) as N_RNN, "
        "count(*) over (partition by DATARR, upper(FAM_NAIM collate pxw_cyrl), upper(coalesce(IM, '') collate pxw_cyrl), "
        "upper(coalesce(OTCH, '') collate pxw_cyrl)) as N_NAME "
        "from SUBJECT) S "
        "where (N_RNN > 1 and RNN <> '') or N_NAME > 1 "
        "order by 1, 2, 3");
}

} // namespace subjects

TfDuplicates::TfDuplicates(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fDuplicates"));
    setWindowTitle(QStringLiteral("Возможные дубликаты"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    addHeaderBand(outer, 33, QStringLiteral("aqua"))
        ->setText(QStringLiteral("Субъекты с одинаковым РНН или с одинаковыми ФИО и датой"));

    dsDup = new data::Dataset(this);
    dsDup->setObjectName(QStringLiteral("dsDup"));
    if (TDM* dm = TDM::instance()) {
        dsDup->setDatabase(&dm->DBConn(), &dm->IBViewTrans());
        connect(dm, &TDM::connectionClosing, dsDup, &data::Dataset::release);
    }
    dsDup->setSql({subjects::duplicateSubjectsSql(), {}, {}, {}, {}});
    dsDup->setReadOnly(true);
    model = new data::DatasetModel(dsDup, this);
    const std::vector<data::GridColumn> columns = {
        {QStringLiteral("KIND"), QStringLiteral("Совпадение"), 90},
        {QStringLiteral("GROUP_KEY"), QStringLiteral("Общее значение"), 220},
        {QStringLiteral("FAM_NAIM"), QStringLiteral("Фамилия / Наименование"), 161},
        {QStringLiteral("IM"), QStringLiteral("Имя"), 82},
        {QStringLiteral("OTCH"), QStringLiteral("Отчество"), 90},
        {QStringLiteral("DATARR"), QStringLiteral("Дата рожд./рег."), 100, Qt::AlignCenter},
        {QStringLiteral("RNN"), QStringLiteral("РНН"), 95},
        {QStringLiteral("HOLDINGS"), QStringLiteral("Правоотношений"), 100, Qt::AlignCenter},
    };
    model->setColumns(columns);
    grid = new QTableView;
    grid->setObjectName(QStringLiteral("dxDBGrid1"));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->hide();
    grid->setToolTip(QStringLiteral("Двойной щелчок или Enter — перейти к субъекту"));
    for (size_t i = 0; i < columns.size(); ++i)
        grid->setColumnWidth(int(i), columns[i].width);
    outer->addWidget(grid, 1);

    QHBoxLayout* bl = addBottomBand(outer);
    lbCount = new QLabel;
    lbCount->setObjectName(QStringLiteral("lbCount"));
    lbCount->setStyleSheet(QStringLiteral("color: navy;"));
    bl->insertWidget(0, lbCount);
    daGo = new QAction(QStringLiteral("Перейти"), this);
    daGo->setObjectName(QStringLiteral("daGo"));
    daGo->setToolTip(QStringLiteral("Показать выбранного субъекта в справочнике"));
    daGo->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    daClose = new QAction(QStringLiteral("Закрыть"), this);
    daClose->setObjectName(QStringLiteral("daClose"));
    daClose->setShortcut(QKeySequence(Qt::Key_Escape));
    daClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    addAction(daGo);
    addAction(daClose);
    for (QAction* a : {daGo, daClose}) {
        auto* b = new QToolButton;
        b->setDefaultAction(a);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFocusPolicy(Qt::NoFocus);
        bl->addWidget(b);
    }
    connect(daGo, &QAction::triggered, this, &TfDuplicates::go);
    connect(daClose, &QAction::triggered, this, &QDialog::reject);
    connect(grid, &QTableView::doubleClicked, this, &TfDuplicates::go);
    connect(grid, &QTableView::activated, this, &TfDuplicates::go);
    resize(960, 520);
}

void TfDuplicates::load()
{
    dsDup->close();
    dsDup->open();
    QSet<QString> groups;
    const int kind = dsDup->fieldIndex(QStringLiteral("KIND")), key = dsDup->fieldIndex(QStringLiteral("GROUP_KEY"));
    for (int r = 0; r < dsDup->rowCount(); ++r)
        groups.insert(dsDup->displayText(r, kind) + QLatin1Char('\x1f') + dsDup->displayText(r, key));
    lbCount->setText(QStringLiteral("Групп: %1, записей: %2").arg(groups.size()).arg(dsDup->rowCount()));
    daGo->setEnabled(dsDup->rowCount() > 0);
    if (dsDup->rowCount() > 0)
        grid->selectRow(0);
}

void TfDuplicates::go()
{
    const QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? model->datasetRow(current.row()) : -1;
    if (row < 0)
        return;
    chosen_ = int(dsDup->intValue(row, dsDup->fieldIndex(QStringLiteral("ID"))));
    accept();
}
