/*
 * Builds a list window from a RegisterDef: a dataset, a model over it, a table view, a record
 * count, and search and export actions added to the common ones. The constructor wires everything
 * and calls declare(), which takes SQL, key, fields, columns, search and the edit dialog from the
 * def. Every opening path closes the dataset, calls prepareOpen(), sets the select SQL from
 * fragments() and opens again. The grid's current row and the dataset cursor follow each other
 * both ways, and syncing_ stops one direction from echoing into the other. Adding and editing go
 * through the edit dialog and then reopen the list, and deleting asks first and removes under a
 * UnitOfWork.
 */
#include "framework/childgrid.h"

#include "connection/dm.h"
#include "data/cascade.h"
#include "framework/access.h"
#include "framework/catalogue.h"
#include "framework/dialog.h"
#include "framework/errors.h"
#include "framework/exporter.h"
#include "framework/find.h"
#include "framework/gridparts.h"
#include "framework/host.h"
#include "framework/registerdef.h"
#include "framework/unitofwork.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// select_ holds def.selectFragments(), and the opening methods do nothing when it is empty.
// declare() runs only at the end, because it uses DATASET, dxDBGrid1, chaFilter and the bottom
// band, which must all exist first.
TfChildGrid::TfChildGrid(const RegisterDef& def, QWidget* parent)
    : TfChild(parent), def_(def), select_(def.selectFragments())
{
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);

    DATASET = new data::Dataset(this);
    DATASET->setObjectName(QStringLiteral("DATASET"));
    // Without a TDM instance the dataset gets no database and nothing reacts to connectionClosing.
    if (TDM* dm = TDM::instance()) {
        DATASET->setDatabase(&dm->DBConn(), &dm->IBEditTrans());
        // The current row is remembered before the list closes with the
        // connection, so that a reopening after a change of user finds it.
        connect(dm, &TDM::connectionClosing, this, [this] { idBeforeClose_ = currentId(); });
        // Qt calls slots in the order they were connected, so this comes after the lambda above.
        // That way the current id is read before the dataset releases its rows.
        connect(dm, &TDM::connectionClosing, DATASET, &data::Dataset::release);
    }
    // The model maps between its view rows and dataset rows (viewRow/datasetRow), and the two
    // differ once the list has been sorted.
    model = new data::DatasetModel(DATASET, this);

    dxDBGrid1 = new QTableView;
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setModel(model);
    framework::styleGrid(dxDBGrid1);
    dxDBGrid1->setAlternatingRowColors(false);
    dxDBGrid1->setFrameShape(QFrame::NoFrame);
    // Tab leaves the grid for the next control; arrows move within it.
    dxDBGrid1->setTabKeyNavigation(false);
    // The indicator stays hidden until the first header click. sortByHeader and searchColumn read
    // isSortIndicatorShown() to tell whether the user has sorted the list.
    dxDBGrid1->horizontalHeader()->setSortIndicatorShown(false);
    dxDBGrid1->horizontalHeader()->setSectionsClickable(true);
    dxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses on the grid go first through eventFilter below.
    dxDBGrid1->installEventFilter(this);
    clientArea()->layout()->addWidget(dxDBGrid1);

    lbCount = new QLabel(QStringLiteral("Выбрано 0 записей"));
    lbCount->setObjectName(QStringLiteral("lbCount"));
    lbCount->setStyleSheet(QStringLiteral("color: navy;"));
    // Index 0 puts the count ahead of the buttons the base class placed in the bottom band.
    bottomLayout()->insertWidget(0, lbCount);

    chaHelp->setToolTip(QStringLiteral("Справка"));
    chaAdd->setShortcut(QKeySequence(Qt::Key_Insert));
    chaEdit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    chaDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    // With this context the shortcuts fire only while the focus is in this window or one of its
    // children.
    for (QAction* a : {chaAdd, chaEdit, chaDelete})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    chaFilter = new QAction(QStringLiteral("Поиск"), this);
    chaFilter->setObjectName(QStringLiteral("chaFilter"));
    chaFilter->setToolTip(QStringLiteral("Поиск в данном справочнике"));
    chaFilter->setStatusTip(chaFilter->toolTip());
    chaFilter->setShortcuts({QKeySequence(Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_F)});
    chaFilter->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the actions to this widget is what makes their widget-scoped shortcuts active here.
    addAction(chaFilter);
    chaExport = new QAction(QStringLiteral("Экспорт..."), this);
    chaExport->setObjectName(QStringLiteral("chaExport"));
    chaExport->setToolTip(QStringLiteral("Экспорт текущего списка"));
    chaExport->setStatusTip(chaExport->toolTip());
    chaExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    chaExport->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(chaExport);

    contextMenu()->addSeparator();
    contextMenu()->addAction(chaFilter);
    contextMenu()->addSeparator();
    contextMenu()->addAction(chaExport);

    // Each handler runs inside framework::guarded. Export is connected directly, and exportTo
    // catches ExportError itself.
    connect(chaAdd, &QAction::triggered, this, [this] { framework::guarded(this, [&] { doAdd(); }); });
    connect(chaEdit, &QAction::triggered, this, [this] { framework::guarded(this, [&] { doEdit(); }); });
    connect(chaDelete, &QAction::triggered, this, [this] { framework::guarded(this, [&] { doDelete(); }); });
    connect(chaFilter, &QAction::triggered, this, [this] { framework::guarded(this, [&] { doFilter(); }); });
    connect(chaExport, &QAction::triggered, this, &TfChildGrid::exportList);

    // A double click chooses in select mode and edits otherwise, and only when that action is
    // enabled.
    connect(dxDBGrid1, &QTableView::doubleClicked, this, [this] { selectOrEdit(); });
    connect(dxDBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { contextMenu()->popup(dxDBGrid1->viewport()->mapToGlobal(p)); });
    connect(dxDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfChildGrid::sortByHeader);
    // This is the grid-to-dataset direction: a row picked in the grid moves the dataset cursor.
    connect(dxDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // syncing_ is true while syncGridToCursor moves the grid, so a move that came from
                // the dataset is not sent back to moveTo.
                if (syncing_ || !current.isValid())
                    return;
                // datasetRow gives a negative value when the view row has no dataset row.
                const int row = model->datasetRow(current.row());
                // The cursor moves only in Browse state, so a click never leaves a row that is
                // being edited or inserted.
                if (row >= 0 && row != DATASET->recNo() && DATASET->state() == data::Dataset::State::Browse)
                    framework::guarded(this, [&] { DATASET->moveTo(row); });
            });
    // This is the dataset-to-grid direction: each scroll updates the grid selection, the count and
    // the actions.
    connect(DATASET, &data::Dataset::scrolled, this, [this] {
        syncGridToCursor();
        afterScroll();
    });
    connect(DATASET, &data::Dataset::reset, this, [this] { updateActions(); });
    connect(DATASET, &data::Dataset::rowRemoved, this, [this] { updateActions(); });
    connect(DATASET, &data::Dataset::rowInserted, this, [this] { updateActions(); });
    declare();
    updateActions();
}

TfChildGrid::~TfChildGrid()
{
    // If this window still holds the frame's export command, it hands it back.
    setExport(false);
    DATASET->close();
}

void TfChildGrid::declare()
{
    const RegisterDef& def = def_;
    setObjectName(def.objectName);
    setWindowTitle(def.caption);
    if (!def.title.isEmpty())
        setTitle(def.title);
    if (!def.help.isEmpty())
        setHelpTopic(def.help);
    // A def without select leaves the dataset with no SQL and no fields. updateActions and
    // reopenAfterLogin treat that as a bare register.
    if (!def.select.isEmpty()) {
        DATASET->setSql(def.statements());
        const QString generator = def.keyGenerator();
        // An empty generator means KeyDraw::None; otherwise the key is drawn from the generator on
        // post.
        DATASET->setKey(QStringLiteral("ID"), generator,
                        generator.isEmpty() ? data::KeyDraw::None : data::KeyDraw::OnPost);
        // ID always comes first, flagged required, ahead of the def's own fields.
        DATASET->addField(data::FieldDef::data(QStringLiteral("ID"), QStringLiteral("Код"), true));
        for (const FieldSpec& f : def.fields)
            DATASET->addField(data::FieldDef::data(f.name, f.label, f.required));
    }
    std::vector<data::GridColumn> columns;
    // A column without its own title takes the label of its field from the def.
    for (const ColumnSpec& c : def.columns)
        columns.push_back(
            {c.field, c.title.isEmpty() ? def.label(c.field) : c.title, c.width, c.alignment, c.footerSum});
    if (!columns.empty())
        declareColumns(columns);
    if (!def.hint.isEmpty())
        dxDBGrid1->setToolTip(def.hint);
    // hideSearch hides and disables the search, while inertSearch leaves it visible but disabled
    // with the reason added to its hint. A def may set both.
    if (def.hideSearch) {
        chaFilter->setVisible(false);
        chaFilter->setEnabled(false);
    }
    if (def.inertSearch) {
        chaFilter->setEnabled(false);
        chaFilter->setToolTip(chaFilter->toolTip() + QStringLiteral(" (в этом списке поиска нет)"));
        chaFilter->setStatusTip(chaFilter->toolTip());
    }
    // doFilter needs this dialog and also textSearch.column; without either, Search does nothing.
    if (!def.textSearch.header.isEmpty())
        setFindDialog(new TfFindText(this));
    // setEditDialog binds the data source again, so a dialog set later from outside gets DATASET
    // as well.
    if (!def.dialog.objectName.isEmpty()) {
        auto* dialog = new TfDialog(this);
        dialog->setDataSource(DATASET);
        dialog->declare(def);
        setEditDialog(dialog);
    }
    if (def.size.isValid())
        resize(def.size);
}

// A null dialog is allowed; doAdd and doEdit then return at once.
void TfChildGrid::setEditDialog(TfDialog* dialog)
{
    editDialog_ = dialog;
    if (editDialog_)
        editDialog_->setDataSource(DATASET);
}

void TfChildGrid::setFindDialog(TfFind* dialog)
{
    findDialog_ = dialog;
}

// Each width is the larger of the declared width and the bold caption's advance plus 24. For
// example, a caption 60 px wide gives 84, which wins over a declared width of 70.
void TfChildGrid::declareColumns(const std::vector<data::GridColumn>& columns)
{
    model->setColumns(columns);
    // Never narrower than the bold caption of the column.
    QFont bold = dxDBGrid1->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (size_t i = 0; i < columns.size(); ++i) {
        const QString text = model->headerData(int(i), Qt::Horizontal).toString();
        const int caption = metrics.horizontalAdvance(text) + 24;
        dxDBGrid1->setColumnWidth(int(i), std::max(columns[i].width, caption));
    }
}

void TfChildGrid::sortByHeader(int column)
{
    // A click on a column's title sorts by it; another click turns the order.
    QHeaderView* h = dxDBGrid1->horizontalHeader();
    // Descending only when this same column already shows an ascending indicator. Successive
    // clicks on one column therefore go ascending, descending, ascending, and a click on a new
    // column starts ascending.
    const Qt::SortOrder order = h->isSortIndicatorShown() && h->sortIndicatorSection() == column
                                        && h->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    h->setSortIndicatorShown(true);
    h->setSortIndicator(column, order);
    model->sort(column, order);
    // Sorting moves the view row of the current record, so the selection is placed on it again.
    syncGridToCursor();
}

void TfChildGrid::useTwoLineGrid(TwoLineLayout layout)
{
    // The two-line header keeps its indicator hidden until the first click and sorts through the
    // same handler.
    TwoLineHeader* header = makeTwoLineGrid(dxDBGrid1, std::move(layout));
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, &TfChildGrid::sortByHeader);
}

// --- opening ----------------------------------------------------------------------

void TfChildGrid::OpenDefault()
{
    if (select_.isEmpty())
        return; // a bare register has nothing to open
    // Closing first lets prepareOpen() adjust the dataset before the new select SQL is set and
    // opened. OpenById, ApplyCondition, OpenFiltered and ShowForMaster all follow this same order.
    DATASET->close();
    prepareOpen();
    DATASET->setSelectSql(fragments().openDefault());
    DATASET->open();
}

void TfChildGrid::OpenById(int id)
{
    if (select_.isEmpty())
        return;
    DATASET->close();
    prepareOpen();
    DATASET->setSelectSql(fragments().openById(id));
    DATASET->open();
    // The locate comes after open so the cursor lands on the requested record.
    DATASET->locate(QStringLiteral("ID"), id);
}

void TfChildGrid::OpenByMode(int mode, int id)
{
    // An id of 0 falls back to LocateId. For example, OpenByMode(2, 0) opens by LocateId.
    if (id == 0)
        id = LocateId;
    // Only modes 0 and 2 open the list; with any other mode OpenDetails still runs on whatever is
    // already open.
    if (mode == 0)
        OpenDefault();
    else if (mode == 2)
        OpenById(id);
    OpenDetails();
}

void TfChildGrid::ApplyCondition(const QString& condition)
{
    // Unlike OpenDefault, there is no check of select_ here.
    DATASET->close();
    prepareOpen();
    DATASET->setSelectSql(fragments().applyCondition(condition));
    DATASET->open();
    OpenDetails();
    // The warning comes only after the list and its details are open, and the empty list stays
    // shown.
    if (DATASET->isEmpty())
        framework::showWarning(this, QStringLiteral("По заданным условиям поиска ничего не найдено"));
}

void TfChildGrid::OpenFiltered(RegisterId number, const QString& condition)
{
    // This opens a new register window chosen by number, not this window; only the warning is
    // parented to this one.
    auto* w = qobject_cast<TfChildGrid*>(registers::CreateRegister(number));
    if (!w)
        return;
    bool ok = framework::guarded(w, [&] {
        w->DATASET->close();
        w->prepareOpen();
        w->DATASET->setSelectSql(w->fragments().openFiltered(condition));
        w->DATASET->open();
        w->OpenDetails();
    });
    // guarded returns false when the opening failed, and the emptiness check is then skipped.
    if (ok && w->DATASET->isEmpty()) {
        framework::showWarning(this, QStringLiteral("Записи удовлетворяющие данному условию отсутствуют!"));
        w->close();
        // Closing the widget alone would leave its frame, so the QMdiSubWindow around it is closed
        // too.
        if (auto* sub = qobject_cast<QWidget*>(w->parentWidget()); sub && sub->inherits("QMdiSubWindow"))
            sub->close();
    }
}

QString TfChildGrid::ShowForMaster(int masterId)
{
    // In select mode the window runs as a modal top-level window rather than a child of the frame.
    SetSelectMode(true);
    MasterId = masterId;
    DATASET->close();
    prepareOpen();
    // The parameter is set between prepareOpen and open, and the select SQL already set on the
    // dataset is kept.
    DATASET->setParam(QStringLiteral("MasterId"), masterId);
    DATASET->open();
    OpenDetails();
    // The id goes back as text: "0" when the window closes without Выбрать, otherwise currentId(),
    // which is itself 0 for an empty list.
    if (!execModal())
        return QStringLiteral("0");
    return QString::number(currentId());
}

QWidget* TfChildGrid::initialFocusWidget() const
{
    // When a subclass has hidden the grid, the base class rule picks the first control that takes
    // Tab focus.
    return dxDBGrid1->isVisibleTo(const_cast<TfChildGrid*>(this)) ? dxDBGrid1 : TfChild::initialFocusWidget();
}

bool TfChildGrid::reopenAfterLogin()
{
    if (DATASET->selectSql().trimmed().isEmpty())
        return true; // a bare register has nothing to reopen
    // If the dataset is no longer active, the id saved on connectionClosing is used instead.
    const int id = DATASET->isActive() ? currentId() : idBeforeClose_;
    bool ok = true;
    try {
        DATASET->close();
        prepareOpen();
        DATASET->open();
        // Ids of 0 or less mean no row was current, so the cursor stays where open put it.
        if (id > 0)
            DATASET->locate(QStringLiteral("ID"), id);
        OpenDetails();
    } catch (const std::exception&) {
        ok = false; // the new login may not read this list: the window closes
    }
    // This runs on both outcomes, so the actions match the dataset's state after a failure as
    // well.
    updateActions();
    return ok;
}

// This keeps the current select SQL, unlike the Open* methods, which set it anew.
void TfChildGrid::reopenDataset()
{
    DATASET->close();
    prepareOpen();
    DATASET->open();
}

int TfChildGrid::currentId() const
{
    // 0 stands for no record, whether the dataset is closed or empty.
    if (!DATASET->isActive() || DATASET->isEmpty())
        return 0;
    return DATASET->fieldValue(QStringLiteral("ID")).toInt();
}

// --- actions ------------------------------------------------------------------------

void TfChildGrid::doAdd()
{
    if (!editDialog_ || !DATASET->isActive())
        return;
    // Reopening happens only when the dialog reports a save. The move to the last record runs
    // either way.
    if (editDialog_->ShowNew())
        reopenDataset();
    DATASET->last();
}

void TfChildGrid::doEdit()
{
    if (!editDialog_ || DATASET->isEmpty())
        return;
    if (!editDialog_->ShowEdit())
        return;
    // The id is read before reopening, which is when the cursor would otherwise be lost.
    const int id = currentId();
    reopenDataset();
    DATASET->locate(QStringLiteral("ID"), id);
}

void TfChildGrid::doDelete()
{
    if (DATASET->isEmpty())
        return;
    // The question names what goes with the row (identity documents of a
    // subject, parts and holdings of a plot) and how many.
    QString withIt;
    // The dependants are counted only when the def names a table and the dataset has both an
    // attachment and a transaction.
    if (!def_.table.isEmpty() && DATASET->attachment() && DATASET->transaction()) {
        try {
            withIt = data::cascadeText(
                data::cascadeCounts(*DATASET->attachment(), *DATASET->transaction(), def_.table, currentId()));
        } catch (const std::exception&) {
            // The question goes without the count; the delete itself then
            // meets (and reports) whatever stopped the count.
        }
    }
    QMessageBox ask(QMessageBox::Warning, QStringLiteral("Внимание!"), QStringLiteral("Удалить текущую запись?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.setObjectName(QStringLiteral("DeleteQuestion"));
    ask.setInformativeText(withIt);
    // No is the default button, so Enter alone never deletes.
    ask.setDefaultButton(QMessageBox::No);
    if (ask.exec() != QMessageBox::Yes)
        return;
    // The work is committed only after a successful remove(). The RowChanged path returns without
    // commit(), and a fb::ServerError is rethrown as it is.
    UnitOfWork work;
    try {
        DATASET->remove();
    } catch (const data::RowChanged&) {
        // Deleted nothing: the row the user saw was changed or deleted by
        // another user meanwhile. The list shows the row as it is now.
        const bool present = DATASET->refreshCurrent();
        framework::showWarning(this, present ? QStringLiteral("Запись не удалена: ее изменил другой пользователь, пока она "
                                                              "была открыта у Вас. Проверьте ее текущие значения и "
                                                              "удалите снова, если нужно.")
                                             : QStringLiteral("Запись уже удалил другой пользователь."));
        return;
    } catch (const fb::ServerError&) {
        throw; // rolled back
    } catch (...) {
        work.keepOpen(); // a refusal of the dataset itself wrote nothing
        throw;
    }
    work.commit();
}

void TfChildGrid::doFilter()
{
    // A find dialog of any other TfFind type leaves Search doing nothing.
    auto* dialog = qobject_cast<TfFindText*>(findDialog_);
    if (!dialog || def_.textSearch.column.isEmpty())
        return;
    QString text;
    if (!dialog->AskText(def_.textSearch.header, text))
        return;
    data::ConditionBuilder condition;
    // ApplyCondition reopens the list with this condition and warns when nothing matches.
    condition.containsIgnoringCase(def_.textSearch.column, text, false);
    ApplyCondition(condition.text());
}

void TfChildGrid::afterScroll()
{
    updateCount();
    updateActions();
}

void TfChildGrid::selectOrEdit()
{
    // Double click and Space both come here, and a disabled action is never triggered.
    QAction* a = selectMode() ? chaSelect : chaEdit;
    if (a->isEnabled())
        a->trigger();
}

// --- enabling, count, grid cursor ---------------------------------------------

void TfChildGrid::updateActions()
{
    TfChild::updateActions();
    const bool rows = DATASET->isActive() && !DATASET->isEmpty();
    // Read only (main database, viewer role): adding and deleting are
    // disabled with the reason in their hint; the dialog opens to be read.
    framework::enableForChange(chaAdd, DATASET->isActive() || DATASET->selectSql().trimmed().isEmpty());
    // Edit uses a plain setEnabled because, for a read-only user, the dialog opens to be read.
    chaEdit->setEnabled(rows);
    // Delete goes through framework::enableForChange, so it is also disabled for a read-only user,
    // with the reason in its hint.
    framework::enableForChange(chaDelete, rows);
    updateCount();
}

void TfChildGrid::updateCount()
{
    // The initial "Выбрано 0 записей" text stays until the dataset is first active. After that, a
    // closed list shows 0.
    if (DATASET->isActive())
        lbCount->setText(QStringLiteral("Показано записей: ") + QString::number(DATASET->rowCount()));
    else if (lbCount->text().startsWith(QStringLiteral("Показано")))
        lbCount->setText(QStringLiteral("Показано записей: 0")); // closed under the list
}

void TfChildGrid::syncGridToCursor()
{
    // A negative view row means the current record is not in the view, and the selection is
    // cleared.
    const int view = model->viewRow(DATASET->recNo());
    syncing_ = true;
    if (view >= 0) {
        const QModelIndex idx = model->index(view, 0);
        // setCurrentIndex emits currentRowChanged, which the syncing_ flag turns into a no-op.
        dxDBGrid1->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        dxDBGrid1->scrollTo(idx);
    } else {
        dxDBGrid1->selectionModel()->clearSelection();
    }
    syncing_ = false;
}

// The column is picked in this order: the sorted column, then the first ORDER BY field, then the
// first def field the list shows, else -1. For "order by s.SURNAME, s.NAME" the capture is
// SURNAME, which matches a column with that field ignoring case.
int TfChildGrid::searchColumn() const
{
    const QHeaderView* h = dxDBGrid1->horizontalHeader();
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() >= 0)
        return h->sortIndicatorSection();
    static const QRegularExpression firstField(QStringLiteral("order\\s+by\\s+(?:\\w+\\.)?(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const auto& columns = model->columns();
    auto columnOf = [&columns](const QString& field) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (!field.isEmpty() && columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    if (const int ordered = columnOf(firstField.match(def_.orderClause()).captured(1)); ordered >= 0)
        return ordered;
    // An order by something the list does not show (its key, the entry
    // order): the register's leading field, the surname or the name.
    for (const FieldSpec& f : def_.fields)
        if (const int c = columnOf(f.name); c >= 0)
            return c;
    return -1;
}

bool TfChildGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dxDBGrid1 && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        // The keypad flag is masked so that keypad Home and End count as the plain keys.
        const Qt::KeyboardModifiers mods = keyEvent->modifiers() & ~Qt::KeypadModifier;
        const QModelIndex current = dxDBGrid1->currentIndex();
        // Home and End go to the first and the last record.
        if ((key == Qt::Key_Home || key == Qt::Key_End) && mods == Qt::NoModifier && model->rowCount() > 0) {
            const int row = key == Qt::Key_Home ? 0 : model->rowCount() - 1;
            // The current column is kept, or 0 when there is no current cell.
            dxDBGrid1->setCurrentIndex(model->index(row, current.isValid() ? current.column() : 0));
            return true;
        }
        // Shift+F10 opens the context menu, as the Menu key does.
        if (key == Qt::Key_F10 && mods == Qt::ShiftModifier) {
            const QRect cell = current.isValid() ? dxDBGrid1->visualRect(current) : QRect();
            // Without a current cell the menu opens near the top-left corner of the viewport.
            contextMenu()->popup(dxDBGrid1->viewport()->mapToGlobal(cell.isValid() ? cell.center() : QPoint(8, 8)));
            return true;
        }
        // Typing searches the column the list is sorted by.
        const QString text = keyEvent->text();
        // The current cell moves to the search column, but the key is not consumed and goes on to
        // the view.
        if (!text.isEmpty() && text.at(0).isPrint() && key != Qt::Key_Space
            && (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0) {
            const int column = searchColumn();
            if (column >= 0 && current.isValid() && current.column() != column)
                dxDBGrid1->setCurrentIndex(model->index(current.row(), column));
        }
        // Space is always consumed, whether or not select or edit is enabled.
        if (key == Qt::Key_Space) {
            selectOrEdit();
            return true;
        }
        // Without an enabled Выбрать, Enter passes on to the view.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && chaSelect->isEnabled()) {
            chaSelect->trigger();
            return true;
        }
    }
    return TfChild::eventFilter(watched, event);
}

void TfChildGrid::setExport(bool on)
{
    // exportOwned_ records whether this window turned the frame's export command on, so repeated
    // calls do nothing.
    if (on == exportOwned_)
        return;
    exportOwned_ = on;
    if (ChildHost* host = childHost())
        host->setExportEnabled(on);
}

void TfChildGrid::activationChanged(bool active)
{
    if (!active) {
        // Another grid browser taking over keeps the command enabled.
        ChildHost* host = childHost();
        QMdiSubWindow* now = host && host->mdiArea() ? host->mdiArea()->activeSubWindow() : nullptr;
        // The flag is only cleared and the command is left as it is, so the next grid browser
        // finds it enabled.
        if (now && now->widget() != this && qobject_cast<TfChildGrid*>(now->widget())) {
            exportOwned_ = false;
            return;
        }
    }
    setExport(active);
}

// --- export -----------------------------------------------------------------------------

void TfChildGrid::exportList()
{
    QString filter;
    // The replace question comes from exportTo: only it knows the name the
    // file gets once the format's extension is added.
    const QString folder = framework::lastFolder(QStringLiteral("Export"));
    // The dialog suggests the title as the file name, inside the folder last used when there is
    // one. Its own overwrite question is turned off.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт"),
                                                      folder.isEmpty() ? title() : QDir(folder).filePath(title()),
                                                      ListExporter::fileFilter(), &filter,
                                                      QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    // The format follows the filter the user chose in the dialog.
    exportTo(path, int(ListExporter::formatOfFilter(filter)));
}

QString TfChildGrid::exportTo(const QString& path, int chosenFormat)
{
    const ListExporter::Target target = ListExporter::target(path, ListExporter::Format(chosenFormat));
    // The folder is remembered even if the user then declines to replace the file.
    framework::setLastFolder(QStringLiteral("Export"), QFileInfo(target.path).absolutePath());
    if (QFileInfo::exists(target.path)) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("Экспорт"),
                        QStringLiteral("Файл %1 уже существует.\nЗаменить его?").arg(QDir::toNativeSeparators(target.path)),
                        QMessageBox::Yes | QMessageBox::No, this);
        ask.setObjectName(QStringLiteral("ExportReplace"));
        ask.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
        ask.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
        ask.setDefaultButton(QMessageBox::No);
        if (ask.exec() != QMessageBox::Yes)
            return {};
    }
    // ";" stays the separator for formats other than Text, where the user is not asked.
    QString separator = QStringLiteral(";");
    if (target.format == ListExporter::Format::Text) {
        bool ok = false;
        separator = QInputDialog::getText(this, QStringLiteral("Разделитель"), QStringLiteral("Укажите разделитель полей:"),
                                          QLineEdit::Normal, QStringLiteral(";"), &ok);
        if (!ok)
            return {};
    }
    try {
        // Only ExportError is caught; any other exception leaves this function.
        ListExporter(*model, title()).write(target.path, target.format, separator);
    } catch (const ExportError& e) {
        framework::showError(this, e.message());
        return {};
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Экспорт"),
                    QStringLiteral("Список сохранен в файл\n") + QDir::toNativeSeparators(target.path), QMessageBox::Ok,
                    this);
    box.setObjectName(QStringLiteral("ExportDone"));
    box.exec();
    // The target path comes back only after a successful write, and an empty string after any
    // cancel or error.
    return target.path;
}
