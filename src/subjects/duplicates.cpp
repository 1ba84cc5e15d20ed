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

using namespace Qt::StringLiterals;

namespace subjects {

QString duplicateSubjectsSql()
{
    // Two grouped passes over the table find the keys shared by two or more
    // subjects (a tax number; a name and date, ignoring case); the members
    // of each group are then read by the tax-number index and by a hash join
    // on the name key, each with its number of holdings. A subject that
    // shares both is listed in its tax-number group only.
    const auto upper = [](const QString& column) {
        return QStringLiteral("upper(coalesce(%1, '') collate pxw_cyrl)").arg(column);
    };
    return QStringLiteral(
               "select cast('РНН' as varchar(20) character set win1251) as KIND, "
               "cast(S.RNN as varchar(200) character set win1251) as GROUP_KEY, "
               "S.ID, S.FAM_NAIM, S.IM, S.OTCH, S.DATARR, S.RNN, R.N as GROUP_SIZE, "
               "(select count(*) from PO where PO.SUBJECT_ID = S.ID) as HOLDINGS "
               "from (select RNN, count(*) as N from SUBJECT where RNN <> '' group by RNN having count(*) > 1) R "
               "join SUBJECT S on S.RNN = R.RNN "
               "union all "
               "select 'ФИО и дата', "
               "upper(trim(S.FAM_NAIM) || ' ' || trim(coalesce(S.IM, '')) || ' ' || trim(coalesce(S.OTCH, '')) "
               "collate pxw_cyrl) || ' ' || lpad(extract(day from S.DATARR), 2, '0') || '.' "
               "|| lpad(extract(month from S.DATARR), 2, '0') || '.' || extract(year from S.DATARR), "
               "S.ID, S.FAM_NAIM, S.IM, S.OTCH, S.DATARR, S.RNN, G.N, "
               "(select count(*) from PO where PO.SUBJECT_ID = S.ID) "
               "from (select DATARR, F, I, O, count(*) as N "
               "from (select DATARR, %1, %2, %3 from SUBJECT) as K (DATARR, F, I, O) "
               "group by DATARR, F, I, O having count(*) > 1) G "
               "join SUBJECT S on S.DATARR = G.DATARR and %4 = G.F and %5 = G.I and %6 = G.O "
               "where S.RNN = '' or not exists (select 1 from SUBJECT X where X.RNN = S.RNN and X.ID <> S.ID) "
               "order by 1, 2, 3")
        .arg(upper(u"FAM_NAIM"_s), upper(u"IM"_s), upper(u"OTCH"_s), upper(u"S.FAM_NAIM"_s), upper(u"S.IM"_s),
             upper(u"S.OTCH"_s));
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
