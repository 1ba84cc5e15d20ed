/*
 * Shows possible duplicate subjects in two read-only grids: groups on top and the current group's
 * subjects below. Moving the current row in the top grid runs showMembers, which rereads the lower
 * dataset with the member query for that group's kind and binds the group's key values as its
 * parameters. Both datasets read through TDM's view transaction when TDM exists, and release
 * themselves when the connection closes. load() must be called to fill the dialog. go() stores the
 * chosen subject's ID and accepts, after which the caller reads chosenId().
 */
#include "subjects/duplicates.h"

#include "connection/dm.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "framework/bands.h"
#include "framework/gridparts.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace subjects {

// In the tax-number branch the text columns are cast, and DATARR, F, I, O are typed nulls, so both
// branches of the union have the same column types. In the name branch, the subquery K upper-cases
// the names before grouping. GROUP_KEY joins the trimmed names and a dd.mm.yyyy date; for instance
// F "A", I "B", an empty O and 5 March 1980 give "A B 05.03.1980". Only non-empty tax numbers are
// grouped. The order columns 1, 4, 6, 7, 8, 5 are KIND, RNN, F, I, O, DATARR.
QString duplicateGroupsSql()
{
    // Two grouped passes over the table: subjects sharing a tax number, and
    // subjects sharing a name and date ignoring case. Each group carries its
    // key (RNN; or DATARR, F, I, O), by which its members are read when it is
    // shown. Tax numbers first, then names alphabetically, then dates.
    const auto upper = [](const QString& column) {
        return QStringLiteral("upper(coalesce(%1, '') collate pxw_cyrl)").arg(column);
    };
    return QStringLiteral(
               "select cast('РНН' as varchar(20) character set win1251) as KIND, "
               "cast(RNN as varchar(200) character set win1251) as GROUP_KEY, count(*) as GROUP_SIZE, RNN, "
               "cast(null as date) as DATARR, cast(null as varchar(100) character set win1251) as F, "
               "cast(null as varchar(50) character set win1251) as I, "
               "cast(null as varchar(50) character set win1251) as O "
               "from SUBJECT where RNN <> '' group by RNN having count(*) > 1 "
               "union all "
               "select 'ФИО и дата', trim(trim(F) || ' ' || trim(I) || ' ' || trim(O)) || ' ' "
               "|| lpad(extract(day from DATARR), 2, '0') || '.' || lpad(extract(month from DATARR), 2, '0') || '.' "
               "|| extract(year from DATARR), count(*), null, DATARR, F, I, O "
               "from (select DATARR, %1, %2, %3 from SUBJECT) as K (DATARR, F, I, O) "
               "group by DATARR, F, I, O having count(*) > 1 "
               "order by 1, 4, 6, 7, 8, 5")
        .arg(upper(u"FAM_NAIM"_s), upper(u"IM"_s), upper(u"OTCH"_s));
}

// The name filter applies the same upper/coalesce expression as the group query, so the already
// upper-cased F, I, O taken from a group row match its members. HOLDINGS counts each subject's PO
// rows.
QString duplicateMembersSql(bool byTaxNumber)
{
    const auto upper = [](const QString& column) {
        return QStringLiteral("upper(coalesce(S.%1, '') collate pxw_cyrl)").arg(column);
    };
    return QStringLiteral("select S.ID, S.FAM_NAIM, S.IM, S.OTCH, S.DATARR, S.RNN, "
                          "(select count(*) from PO where PO.SUBJECT_ID = S.ID) as HOLDINGS "
                          "from SUBJECT S where ")
           + (byTaxNumber ? QStringLiteral("S.RNN = :RNN")
                          : QStringLiteral("S.DATARR = :DATARR and %1 = :F and %2 = :I and %3 = :O")
                                .arg(upper(u"FAM_NAIM"_s), upper(u"IM"_s), upper(u"OTCH"_s)))
           + QStringLiteral(" order by S.ID");
}

} // namespace subjects

namespace {

QTableView* listGrid(data::DatasetModel* model, const QString& name, const QString& hint)
{
    // The grid reads the model without a row indicator, and Tab moves the focus out of it rather
    // than between cells.
    auto* grid = new QTableView;
    grid->setObjectName(name);
    grid->setModel(model);
    framework::styleGrid(grid, framework::RowIndicator::Hidden);
    grid->setTabKeyNavigation(false);
    grid->setToolTip(hint);
    grid->setStatusTip(hint);
    // Never narrower than the column's title.
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Each width is the larger of the declared width and the bold title's width plus 24; for
    // example, a declared 80 with a title 60 wide stays 84.
    for (int c = 0; c < model->columnCount(); ++c)
        grid->setColumnWidth(c, std::max(model->columns()[size_t(c)].width,
                                         metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 24));
    return grid;
}

// Without a TDM instance the dataset gets no database. The statement is set with its other four
// parts empty, and the dataset is read-only.
data::Dataset* viewDataset(QObject* owner, const QString& name, const QString& sql)
{
    auto* ds = new data::Dataset(owner);
    ds->setObjectName(name);
    if (TDM* dm = TDM::instance()) {
        ds->setDatabase(&dm->DBConn(), &dm->IBViewTrans());
        QObject::connect(dm, &TDM::connectionClosing, ds, &data::Dataset::release);
    }
    ds->setSql({sql, {}, {}, {}, {}});
    ds->setReadOnly(true);
    return ds;
}

} // namespace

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

    // The group grid's three columns come from the group query; the key columns stay hidden and
    // are read from the dataset in showMembers.
    dsDup = viewDataset(this, QStringLiteral("dsDup"), subjects::duplicateGroupsSql());
    model = new data::DatasetModel(dsDup, this);
    model->setColumns({
        {QStringLiteral("KIND"), QStringLiteral("Совпадение"), 100},
        {QStringLiteral("GROUP_KEY"), QStringLiteral("Общее значение"), 420},
        {QStringLiteral("GROUP_SIZE"), QStringLiteral("Записей"), 80, Qt::AlignCenter},
    });
    grid = listGrid(model, QStringLiteral("dxDBGrid1"), QStringLiteral("Группы возможных дубликатов; Enter — к субъектам группы"));

    // The members dataset starts with the tax-number statement; showMembers replaces it for each
    // group before opening.
    dsMembers = viewDataset(this, QStringLiteral("dsMembers"), subjects::duplicateMembersSql(true));
    membersModel = new data::DatasetModel(dsMembers, this);
    membersModel->setColumns({
        {QStringLiteral("FAM_NAIM"), QStringLiteral("Фамилия / Наименование"), 200},
        {QStringLiteral("IM"), QStringLiteral("Имя"), 100},
        {QStringLiteral("OTCH"), QStringLiteral("Отчество"), 120},
        {QStringLiteral("DATARR"), QStringLiteral("Дата рожд./рег."), 110, Qt::AlignCenter},
        {QStringLiteral("RNN"), QStringLiteral("РНН"), 110},
        {QStringLiteral("HOLDINGS"), QStringLiteral("Правоотношений"), 110, Qt::AlignCenter},
    });
    gridMembers = listGrid(membersModel, QStringLiteral("dxDBGrid2"),
                           QStringLiteral("Субъекты группы; двойной щелчок или Enter — перейти к субъекту"));

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(grid);
    split->addWidget(gridMembers);
    // The groups pane takes three fifths of the height and the members pane two fifths.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    outer->addWidget(split, 1);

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
    // Escape closes by reject, so chosenId() stays 0.
    daClose->setShortcut(QKeySequence(Qt::Key_Escape));
    daClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QAction* a : {daGo, daClose}) {
        addAction(a);
        addBandButton(bl, a);
    }
    connect(daGo, &QAction::triggered, this, &TfDuplicates::go);
    connect(daClose, &QAction::triggered, this, &QDialog::reject);
    // This signal drives showMembers on every change of the group row, including the one made by
    // selectRow in load().
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfDuplicates::showMembers);
    connect(gridMembers, &QTableView::doubleClicked, this, &TfDuplicates::go);
    // The filter takes Enter on both grids; see eventFilter.
    grid->installEventFilter(this);
    gridMembers->installEventFilter(this);
    resize(960, 560);
}

void TfDuplicates::load()
{
    // Closing first makes open() read the groups again from the server.
    dsDup->close();
    dsDup->open();
    // GROUP_SIZE is summed over the groups; two groups of 2 and 3 give "Групп: 2, записей: 5". A
    // subject in both a tax-number group and a name group is counted twice.
    qint64 members = 0;
    const int size = dsDup->fieldIndex(QStringLiteral("GROUP_SIZE"));
    for (int r = 0; r < dsDup->rowCount(); ++r)
        members += dsDup->intValue(r, size);
    lbCount->setText(QStringLiteral("Групп: %1, записей: %2").arg(dsDup->rowCount()).arg(members));
    if (dsDup->rowCount() > 0)
        grid->selectRow(0);
    // Called directly as well, because with no rows selectRow does not run and the signal never
    // fires; this still clears the members.
    showMembers();
    grid->setFocus();
}

void TfDuplicates::showMembers()
{
    const QModelIndex current = grid->currentIndex();
    // The view row is mapped to its dataset row; with no current row, -1 leaves the members
    // closed.
    const int row = current.isValid() ? model->datasetRow(current.row()) : -1;
    dsMembers->close();
    if (row >= 0) {
        const auto value = [&](const char* field) { return dsDup->value(row, dsDup->fieldIndex(QLatin1String(field))); };
        // Name groups carry a null RNN, so a non-null RNN marks a tax-number group.
        const bool byTaxNumber = !value("RNN").isNull();
        // The statement is replaced before the parameters are set, since the two kinds take
        // different parameters.
        dsMembers->setSql({subjects::duplicateMembersSql(byTaxNumber), {}, {}, {}, {}});
        if (byTaxNumber) {
            dsMembers->setParam(QStringLiteral("RNN"), value("RNN"));
        } else {
            for (const char* field : {"DATARR", "F", "I", "O"})
                dsMembers->setParam(QLatin1String(field), value(field));
        }
        dsMembers->open();
    }
    // daGo is enabled only while the members dataset is open and has rows; otherwise go() has
    // nothing to pick.
    if (dsMembers->isActive() && dsMembers->rowCount() > 0)
        gridMembers->selectRow(0);
    daGo->setEnabled(dsMembers->isActive() && dsMembers->rowCount() > 0);
}

bool TfDuplicates::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on a group goes to its subjects; on a subject, to the register.
            if (watched == grid)
                gridMembers->setFocus();
            else if (watched == gridMembers)
                go();
            // Returning true consumes Enter, so the grid itself never sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfDuplicates::go()
{
    const QModelIndex current = gridMembers->currentIndex();
    const int row = current.isValid() ? membersModel->datasetRow(current.row()) : -1;
    if (row < 0)
        return;
    // The ID is read from the dataset row behind the current row of the members grid, then
    // accept() closes the dialog.
    chosen_ = int(dsMembers->intValue(row, dsMembers->fieldIndex(QStringLiteral("ID"))));
    accept();
}
