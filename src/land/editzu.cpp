/*
 * Builds the land-plot edit dialog and its two-level land-category picker. TfEditZU lays its
 * fields out on the form TfDialog gives it, merging several rows into one with widenRow and
 * takeField. afterShow fills the display-only texts from TDM, and checkValues checks the areas
 * before the record is accepted. chooseCategory runs TfSelectKZ with the plot's current
 * KZ_SUB_KLKOD and writes the chosen subcategory code back into the field. TfSelectKZ opens the
 * category list once, reopens the subcategory list for each chosen category, and uses filling_ so
 * that its own index changes do not overwrite kz_klkod or kz_sub_klkod.
 */
#include "land/editzu.h"

#include "address/registers.h"
#include "connection/dm.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "framework/bands.h"
#include "framework/catalogue.h"
#include "framework/dbedits.h"
#include "framework/errors.h"
#include "framework/gridparts.h"
#include "framework/host.h"
#include "land/lookups.h"
#include "land/registers.h"
#include "land/zudetails.h"

#include <QAction>
#include <QComboBox>
#include <QScreen>
#include <QScrollBar>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Moves the field of a form row into a row container with other widgets
// around it; the row keeps its label.
QHBoxLayout* widenRow(QFormLayout* form, QWidget* field)
{
    // The row is looked up before the field is removed, because after removal the form no longer
    // knows the widget. The label stays in that row's LabelRole; only the field cell is replaced
    // by the container.
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(field, &row, &role);
    auto* container = new QWidget;
    auto* h = new QHBoxLayout(container);
    h->setContentsMargins(0, 0, 0, 0);
    form->removeWidget(field);
    h->addWidget(field);
    form->setWidget(row, QFormLayout::FieldRole, container);
    return h;
}

// Takes a whole row out of the form (its label dropped) and gives its field.
QWidget* takeField(QFormLayout* form, QWidget* field)
{
    // takeRow deletes no widgets. The label widget and both layout items are deleted here, but the
    // field widget is not, so the caller can place it in another row.
    QFormLayout::TakeRowResult r = form->takeRow(field);
    if (r.labelItem) {
        delete r.labelItem->widget();
        delete r.labelItem;
    }
    delete r.fieldItem;
    return field;
}

// A picker box whose drop-down grid has the width given to it, not that of
// the longest name the combo box would measure (some subcategory names run to
// a hundred characters; the grid shows them over two lines).
class GridComboBox : public QComboBox {
public:
    explicit GridComboBox(int popupWidth) : popupWidth_(popupWidth) {}
    void showPopup() override
    {
        // The base class places and sizes the popup first; this override only moves and widens the
        // frame it made.
        QComboBox::showPopup();
        QWidget* frame = view()->window();
        // When the view has no popup window of its own, there is nothing to reposition.
        if (frame == window())
            return;
        // Under the box's left edge, kept on its screen.
        QRect r(mapToGlobal(QPoint(0, 0)).x(), frame->y(), std::max(popupWidth_, width()), frame->height());
        // The right edge is clamped first, then the left, so a popup wider than the screen keeps
        // its left edge visible. Example: available 0..1919, box at x 1600, width 550 gives right
        // 2149, which is moved to 1919, so the left edge becomes 1370.
        if (const QScreen* screen = this->screen()) {
            const QRect avail = screen->availableGeometry();
            if (r.right() > avail.right())
                r.moveRight(avail.right());
            if (r.left() < avail.left())
                r.moveLeft(avail.left());
        }
        frame->setGeometry(r);
        // Scrolls back to the leftmost column (the code) after the resize.
        view()->horizontalScrollBar()->setValue(0);
    }

private:
    int popupWidth_;
};

QComboBox* gridCombo(data::DatasetModel* model, const QString& name, const QString& hint, int popupWidth,
                     int popupHeight)
{
    auto* box = new GridComboBox(popupWidth);
    box->setObjectName(name);
    box->setToolTip(hint);
    box->setStatusTip(hint);
    auto* popup = new QTableView;
    popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup->verticalHeader()->hide();
    popup->setMinimumSize(popupWidth, popupHeight);
    // Column widths are taken from the model's column list. With the models below, column 1 is
    // TEXTNAME, so the closed box shows the name rather than the code.
    box->setModel(model);
    box->setView(popup);
    // The box is as wide as the picker, not as its longest name (some
    // subcategory names run to a hundred characters); the list shows them.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(40);
    box->setModelColumn(1);
    for (int c = 0; c < int(model->columns().size()); ++c)
        popup->setColumnWidth(c, model->columns()[size_t(c)].width);
    return box;
}

} // namespace

// --- TfSelectKZ --------------------------------------------------------------------------

TfSelectKZ::TfSelectKZ(const QString& initialCode, QWidget* parent) : QDialog(parent), initial_(initialCode.trimmed())
{
    setObjectName(u"fSelectKZ"_s);
    setWindowTitle(u"Классификатор"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    addHeaderBand(outer, 33, u"aqua"_s)->setText(u"Категория земель"_s);

    // Subcategories are filtered by the :MasterID parameter, which categoryChanged sets to the
    // chosen category code before each open.
    categories_ = framework::referenceList(this, u"KZ_MAIN"_s, u"select KLKOD, TEXTNAME from KZ_MAIN"_s);
    subcategories_ = framework::referenceList(
        this, u"KZ_SUB"_s, u"select KLKOD, KZ_MAIN_KLKOD, TEXTNAME from KZ_SUB where KZ_MAIN_KLKOD = :MasterID"_s);
    categoryModel_ = new data::DatasetModel(categories_, this);
    categoryModel_->setColumns({{u"KLKOD"_s, u"Код"_s, 42}, {u"TEXTNAME"_s, u"Категория"_s, 420}});
    subcategoryModel_ = new data::DatasetModel(subcategories_, this);
    subcategoryModel_->setColumns({{u"KLKOD"_s, u"Код"_s, 50}, {u"TEXTNAME"_s, u"Подкатегория"_s, 500}});

    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->setContentsMargins(10, 10, 10, 10);
    edKZ = gridCombo(categoryModel_, u"edKZ"_s, u"1. Выберите категорию земель"_s, 450, 220);
    edKZ_SUB = gridCombo(subcategoryModel_, u"edKZ_SUB"_s, u"2. Выберите подкатегорию земель"_s, 550, 400);
    for (auto [text, box] : {std::pair{"Категория земель", edKZ}, std::pair{"Подкатегория земель", edKZ_SUB}}) {
        auto* l = new QLabel(QString::fromUtf8(text));
        l->setStyleSheet(u"font-weight: bold;"_s);
        l->setBuddy(box);
        form->addRow(l, box);
        box->installEventFilter(this);
    }
    edKZ->view()->installEventFilter(this);
    outer->addWidget(body, 1);

    QHBoxLayout* bl = addBottomBand(outer);
    const OkCancel buttons = addOkCancel(this, bl);
    daOk = buttons.ok;
    daCancel = buttons.cancel;
    connect(daOk, &QAction::triggered, this, &TfSelectKZ::accept);
    connect(daCancel, &QAction::triggered, this, &QDialog::reject);
    // With no TDM instance or no connection, OK stays as addOkCancel made it. When a connected
    // TDM's IsMain() is true, OK is disabled, and accept() then does nothing.
    if (TDM* dm = TDM::instance(); dm && dm->isConnected())
        daOk->setEnabled(!dm->IsMain());
    daHelp = new QAction(u"Справка"_s, this);
    daHelp->setObjectName(u"daHelp"_s);
    daHelp->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(daHelp);
    connect(daHelp, &QAction::triggered, this, [this] {
        if (ChildHost* host = childHost())
            host->showHelpTopic(this, u"Vvod_Zu.htm"_s);
    });

    // User picks map the view index to a dataset row; -1 (nothing chosen) gives an empty code.
    // Index changes made while filling_ is set are ignored.
    connect(edKZ, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_)
            return;
        const int row = categoryModel_->datasetRow(index);
        kz_klkod = row < 0 ? QString()
                           : categories_->displayText(row, categories_->requireField(u"KLKOD"_s)).trimmed();
        categoryChanged();
    });
    connect(edKZ_SUB, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_)
            return;
        const int row = subcategoryModel_->datasetRow(index);
        kz_sub_klkod = row < 0 ? QString()
                               : subcategories_->displayText(row, subcategories_->requireField(u"KLKOD"_s)).trimmed();
    });

    // Only the categories are opened here; subcategories are first opened by categoryChanged, from
    // showEvent.
    categories_->open();
    resize(480, 200);
}

void TfSelectKZ::categoryChanged()
{
    // Close, set the parameter, and reopen: the subcategory list is queried again for the new
    // kz_klkod. The chosen subcategory is dropped, and the box is reset under filling_ so its
    // handler does not run.
    subcategories_->close();
    subcategories_->setParam(u"MasterID"_s, kz_klkod);
    subcategories_->open();
    kz_sub_klkod.clear();
    filling_ = true;
    edKZ_SUB->setCurrentIndex(-1);
    filling_ = false;
}

void TfSelectKZ::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edKZ->setFocus();
    framework::guarded(this, [&] {
        // The category code is the first two characters of the initial code. For an initial
        // "0103", the category searched for is "01". An empty initial code leaves both boxes
        // unselected.
        kz_klkod = initial_.left(2);
        filling_ = true;
        int catRow = -1;
        // The loop has no break, so if codes repeat the last matching row wins.
        for (int r = 0; r < categories_->rowCount() && !kz_klkod.isEmpty(); ++r)
            if (categories_->displayText(r, categories_->requireField(u"KLKOD"_s)).trimmed() == kz_klkod)
                catRow = categoryModel_->viewRow(r);
        edKZ->setCurrentIndex(catRow);
        filling_ = false;
        // Called with filling_ false, so that categoryChanged's own filling_ toggle starts and
        // ends cleanly.
        categoryChanged();
        // kz_sub_klkod keeps the initial code even when no subcategory row matches it, so OK
        // without a new choice returns what was passed in.
        kz_sub_klkod = initial_;
        int subRow = -1;
        for (int r = 0; r < subcategories_->rowCount() && !initial_.isEmpty(); ++r)
            if (subcategories_->displayText(r, subcategories_->requireField(u"KLKOD"_s)).trimmed() == initial_)
                subRow = subcategoryModel_->viewRow(r);
        filling_ = true;
        edKZ_SUB->setCurrentIndex(subRow);
        filling_ = false;
    });
}

bool TfSelectKZ::searchCategory(QKeyEvent* key)
{
    const QString text = key->text();
    // Returning false hands the key to the default handling: non-printing keys and Ctrl/Alt
    // shortcuts are not part of the search.
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // The typed text is cleared on the first key or after more than 1000 ms since the last one.
    if (!typedAt_.isValid() || typedAt_.elapsed() > 1000)
        typed_.clear();
    typedAt_.start();
    // A space on an empty search passes through so the combo box can open its list.
    if (text == QStringLiteral(" ") && typed_.isEmpty())
        return false; // the space that opens the list
    typed_ += text;
    if (!edKZ->view()->isVisible())
        edKZ->showPopup();
    const int n = categoryModel_->rowCount();
    auto cell = [&](int row, int column) {
        return categoryModel_->index(row, column).data().toString().trimmed();
    };
    int found = -1;
    // The three passes in order: code prefix, then name prefix, then name containing the text.
    // Example: "лес" matches no code, so the first name beginning with it is used; failing that,
    // the first name holding it. Each pass stops at its first hit.
    for (int pass = 0; pass < 3 && found < 0; ++pass)
        for (int r = 0; r < n && found < 0; ++r) {
            const bool hit = pass == 0   ? cell(r, 0).startsWith(typed_, Qt::CaseInsensitive)
                             : pass == 1 ? cell(r, 1).startsWith(typed_, Qt::CaseInsensitive)
                                         : cell(r, 1).contains(typed_, Qt::CaseInsensitive);
            if (hit)
                found = r;
        }
    if (found >= 0) {
        const QModelIndex index = categoryModel_->index(found, edKZ->modelColumn());
        edKZ->view()->setCurrentIndex(index);
        edKZ->view()->scrollTo(index);
    }
    // true even with no match, so the combo box's own keyboard search does not also move the
    // selection.
    return true;
}

bool TfSelectKZ::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses on the category box or its open list go to the search first.
    if (event->type() == QEvent::KeyPress && (watched == edKZ || watched == edKZ->view())
        && searchCategory(static_cast<QKeyEvent*>(event)))
        return true;
    // Other events of the list view skip the Enter handling below, which applies only to the two
    // boxes.
    if (watched == edKZ->view())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter walks from category to subcategory and then accepts, as the numbered tooltips
        // suggest.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edKZ)
                edKZ_SUB->setFocus();
            else if (watched == edKZ_SUB)
                accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfSelectKZ::accept()
{
    // Needed because Enter in the subcategory box calls accept() directly, bypassing the disabled
    // action.
    if (!daOk->isEnabled())
        return;
    // OK commits what the plot dialog's unit of work holds so far.
    if (auto* owner = qobject_cast<TfDialog*>(parentWidget()); owner && !owner->write([owner] { owner->commitSoFar(); }))
        return;
    QDialog::accept();
}

// --- TfEditZU ----------------------------------------------------------------------------------

TfEditZU::TfEditZU(data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(u"fEditZU"_s);
    setHeader(u"Земельный участок"_s);
    setHelpTopic(u"Zu.htm#dlg"_s); // the section on this window, not the top of the list's page
    setDataSource(ds);
    // Assumes the body's layout is a QFormLayout; widenRow, takeField and labelForField all rely
    // on it.
    auto* form = static_cast<QFormLayout*>(body()->layout());

    // 1: the quarter's full number, then the plot number, on one row with
    // the parts and land-types buttons.
    dxDBMaskEdit1 = addEditor(u"Кадастровый номер"_s, new DbMaskEdit(u"0009"_s), u"CADNUM"_s, u"dxDBMaskEdit1"_s,
                              u"Номер земельного участка"_s);
    // lbCadNum is put before the plot number with no spacing, so the quarter number, dash and plot
    // number read as one cadastral number.
    dxDBMaskEdit1->setFixedWidth(64);
    lbCadNum = new QLabel;
    lbCadNum->setObjectName(u"lbCadNum"_s);
    lbCadNum->setStyleSheet(u"color: navy; font-weight: bold;"_s);
    QHBoxLayout* first = widenRow(form, dxDBMaskEdit1);
    first->insertWidget(0, lbCadNum);
    first->setSpacing(0);
    first->addSpacing(12);
    daPARTS = new QAction(u"Части ЗУ (F5)"_s, this);
    daPARTS->setObjectName(u"daPARTS"_s);
    daPARTS->setShortcut(QKeySequence(Qt::Key_F5));
    daPARTS->setToolTip(u"Список частей земельного участка"_s);
    daUG = new QAction(u"Состав земель (F6)"_s, this);
    daUG->setObjectName(u"daUG"_s);
    daUG->setShortcut(QKeySequence(Qt::Key_F6));
    daUG->setToolTip(u"Список угодий земельного участка"_s);
    for (QAction* a : {daPARTS, daUG}) {
        // WindowShortcut lets F5 and F6 work from any field of the dialog. NoFocus buttons keep
        // them out of the Tab chain set at the end.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        auto* b = new QToolButton;
        b->setObjectName(u"bt_"_s + a->objectName());
        b->setDefaultAction(a);
        b->setFocusPolicy(Qt::NoFocus);
        first->addWidget(b);
    }
    first->addStretch(1);

    // 2, 3: location and purpose, chosen in their registers.
    edMestopol = addLookup(u"Местоположение"_s, u"edMestopol"_s, u"Выберите местоположение ЗУ"_s, Reg::AdrSys,
                           u"adr_object"_s, u"full_name"_s, u"adr_object_id"_s);
    edCN = addLookup(u"Целевое назначение"_s, u"edCN"_s, u"Выберите целевое назначение ЗУ"_s, Reg::CN, u"ZU_CN"_s,
                     u"TEXTNAME"_s, u"ZU_CN_ID"_s);

    // 4: the land category text and the picker's button.
    edKZ = new QPlainTextEdit;
    // Read-only: the code changes only through chooseCategory. Tab moves focus instead of
    // inserting a tab character.
    edKZ->setReadOnly(true);
    edKZ->setFixedSize(433, 49);
    edKZ->setTabChangesFocus(true);
    addRow(u"Категория земель"_s, edKZ, u"edKZ"_s, u"Выберите категорию земель ЗУ"_s, u"KZ_SUB_KLKOD"_s);
    edKZBtn = new QToolButton;
    edKZBtn->setObjectName(u"edKZBtn"_s);
    edKZBtn->setText(u"..."_s);
    edKZBtn->setFixedWidth(25);
    edKZBtn->setFocusPolicy(Qt::NoFocus);
    edKZBtn->setToolTip(u"Выберите категорию земель ЗУ"_s);
    QHBoxLayout* kz = widenRow(form, edKZ);
    kz->addWidget(edKZBtn, 0, Qt::AlignTop);
    kz->addStretch(1);
    // F3 and Enter in edKZ are handled in eventFilter.
    edKZ->installEventFilter(this);
    connect(edKZBtn, &QToolButton::clicked, this, [this] { chooseCategory(); });

    // 5-7: the areas and the value on one row.
    dxDBEdit2 = addEditor(u"Площадь, кв.м."_s, new DbIntEdit, u"SQUARE"_s, u"dxDBEdit2"_s, u"Учтенная площадь ЗУ"_s);
    dxDBEdit4 = addEditor(u"под постройками, кв.м."_s, new DbIntEdit, u"SQ_POSTR"_s, u"dxDBEdit4"_s,
                          u"Площадь под постройками"_s);
    dxDBEdit3 = addEditor(u"Кадастр. стоимость, тенге"_s, new DbIntEdit, u"OCENKA"_s, u"dxDBEdit3"_s,
                          u"Кадастровая стоиместь земельного участка"_s);
    for (DbIntEdit* e : {dxDBEdit2, dxDBEdit4, dxDBEdit3})
        e->setMinimumWidth(80);
    // dxDBEdit4 and dxDBEdit3 were added on rows of their own; takeField removes those rows and
    // their labels, and the fields join the area row with plain labels.
    QHBoxLayout* areas = widenRow(form, dxDBEdit2);
    areas->addSpacing(8);
    areas->addWidget(new QLabel(u"под постройками, кв.м."_s));
    areas->addWidget(takeField(form, dxDBEdit4));
    areas->addSpacing(8);
    areas->addWidget(new QLabel(u"Кадастр. стоимость, тенге"_s));
    areas->addWidget(takeField(form, dxDBEdit3));

    // 8, 9: encumbrances and previous numbers, lists of their own.
    auto detail = [this, form](const char* label, const char* name, const char* hint, RegisterId reg) {
        auto* e = new ButtonEdit;
        addRow(QString::fromUtf8(label), e, QString::fromUtf8(name), QString::fromUtf8(hint));
        // Optional, so not bold as the required columns' labels are.
        if (auto* l = qobject_cast<QLabel*>(form->labelForField(e)))
            l->setStyleSheet(u"font-weight: normal;"_s);
        e->lineEdit()->setToolTip(QString::fromUtf8(hint));
        if (QWidget* l = form->labelForField(e))
            l->setStyleSheet(u"font-weight: normal;"_s);
        // Does nothing while the box is disabled (a new record, see afterShow). Otherwise the box
        // shows whatever text GetValueByMaster left in `text` for this plot's ID.
        connect(e, &ButtonEdit::buttonClicked, this, [this, e, reg] {
            if (!e->isEnabled())
                return;
            QString text;
            framework::guarded(this, [&] { GetValueByMaster(reg, plotId(), text); });
            e->setText(text);
        });
        LookupOnF3(e);
        return e;
    };
    edObrem = detail("Ограничения / Обременения", "edObrem", "Список обременений ЗУ", Reg::ZuObrem);
    edPredCN = detail("Предыдущие кадастровые номера", "edPredCN", "Список предыдущих кадастровых номеров ЗУ", Reg::PredCN);

    // Parts and land types are opened for the plot; the text they return is not shown anywhere.
    connect(daPARTS, &QAction::triggered, this, [this] {
        QString text;
        framework::guarded(this, [&] { GetValueByMaster(Reg::ZuParts, plotId(), text); });
    });
    connect(daUG, &QAction::triggered, this, [this] {
        QString text;
        framework::guarded(this, [&] { GetValueByMaster(Reg::Ug, plotId(), text); });
    });

    FocusNextOnEnter(dxDBMaskEdit1);
    FocusNextOnEnter(edMestopol);
    LookupOnF3(edMestopol);
    FocusNextOnEnter(edCN);
    LookupOnF3(edCN);
    FocusNextOnEnter(dxDBEdit2);
    FocusNextOnEnter(dxDBEdit4);
    FocusNextOnEnter(dxDBEdit3);
    FocusNextOnEnter(edObrem);
    AcceptOnEnter(edPredCN);
    // Explicit order, because moved widgets and the container rows would otherwise change the
    // default Tab order.
    QWidget* order[] = {dxDBMaskEdit1, edMestopol, edCN, edKZ, dxDBEdit2, dxDBEdit4, dxDBEdit3, edObrem, edPredCN};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    resize(481, 459);
}

int TfEditZU::plotId() const
{
    // 0 when the dialog has no edit dataset.
    return dsEditDlg ? dsEditDlg->fieldInt(u"ID"_s) : 0;
}

void TfEditZU::afterShow()
{
    framework::guarded(this, [&] {
        TDM* dm = TDM::instance();
        if (!dm)
            return;
        const int kv = dsEditDlg->fieldInt(u"CAD_KV_ID"_s);
        // The quarter is looked up by CAD_KV_ID; its full number plus a dash prefixes the plot
        // number.
        lbCadNum->setText(dm->ValueById(u"vcad_kv_nom"_s, u"full_cad_num"_s, kv).trimmed() + u"-"_s);
        edObrem->setText(land::plotEncumbrancesText(*dm, plotId()));
        edPredCN->setText(land::plotPreviousNumbersText(*dm, plotId()));
        edKZ->setPlainText(land::landCategoryText(*dm, dsEditDlg->fieldText(u"KZ_SUB_KLKOD"_s).trimmed()));
    });
    // The parts, land-types and detail lists all work off plotId(), so they are enabled only for a
    // record that is not new.
    const bool existing = !isNewRecord();
    for (QAction* a : {daUG, daPARTS})
        a->setEnabled(existing);
    edPredCN->setEnabled(existing);
    edObrem->setEnabled(existing);
}

bool TfEditZU::checkValues(QString* error, QWidget** where)
{
    // A null field converts to 0, so an empty area passes the checks as zero.
    auto value = [this](const char* f) { return dsEditDlg->fieldValue(QString::fromUtf8(f)).toLongLong(); };
    const qint64 square = value("SQUARE"), built = value("SQ_POSTR"), cost = value("OCENKA");
    struct Negative {
        qint64 v;
        QWidget* w;
        const char* what;
    };
    // Negatives are checked first, in field order, so the first negative field gets focus and the
    // message.
    for (const Negative& n : {Negative{square, dxDBEdit2, "Площадь участка"}, Negative{built, dxDBEdit4, "Площадь под постройками"},
                              Negative{cost, dxDBEdit3, "Кадастровая стоимость"}}) {
        if (n.v < 0) {
            *where = n.w;
            *error = u"%1 не может быть отрицательной: %2"_s.arg(QString::fromUtf8(n.what), land::squareText(n.v));
            return false;
        }
    }
    // Example: square 500 and built 600 give an error on the built-area field.
    if (built > square) {
        *where = dxDBEdit4;
        *error = u"Площадь под постройками (%1 кв.м.) больше площади участка (%2 кв.м.)"_s
                     .arg(land::squareText(built), land::squareText(square));
        return false;
    }
    // A plot made smaller than what its land types or parts already cover.
    const land::PlotAreas a = land::plotAreas(plotId(), 0);
    *where = dxDBEdit2;
    if (a.landTypes > square) {
        *error = u"Площадь участка (%1 кв.м.) меньше суммы площадей его угодий (%2 кв.м.)"_s
                     .arg(land::squareText(square), land::squareText(a.landTypes));
        return false;
    }
    if (a.divisions > square) {
        *error = u"Площадь участка (%1 кв.м.) меньше суммы площадей его делимых и неделимых частей (%2 кв.м.)"_s
                     .arg(land::squareText(square), land::squareText(a.divisions));
        return false;
    }
    return true;
}

void TfEditZU::chooseCategory()
{
    // The picker is deleted on return. Cancel leaves the field and the text unchanged.
    auto picker = std::make_unique<TfSelectKZ>(dsEditDlg->fieldText(u"KZ_SUB_KLKOD"_s), this);
    if (picker->exec() != QDialog::Accepted)
        return;
    const QString code = picker->kz_sub_klkod;
    // An empty choice writes null into the field, not an empty string.
    dsEditDlg->setFieldValue(u"KZ_SUB_KLKOD"_s, code.isEmpty() ? QVariant() : QVariant(code));
    framework::guarded(this, [&] {
        TDM* dm = TDM::instance();
        edKZ->setPlainText(dm ? land::landCategoryText(*dm, code) : QString());
    });
    moveOnFrom(edKZ);
}

bool TfEditZU::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edKZ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // F3 runs the same picker as the button.
        if (key == Qt::Key_F3) {
            edKZBtn->click();
            return true;
        }
        // Enter moves on, as FocusNextOnEnter does for the other fields.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return TfDialog::eventFilter(watched, event);
}
