#include "land/editzu.h"

#include "connection/dm.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "framework/bands.h"
#include "framework/catalogue.h"
#include "framework/dbedits.h"
#include "framework/errors.h"
#include "framework/host.h"
#include "land/gridparts.h"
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

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Moves the field of a form row into a row container with other widgets
// around it; the row keeps its label.
QHBoxLayout* widenRow(QFormLayout* form, QWidget* field)
{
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
    QFormLayout::TakeRowResult r = form->takeRow(field);
    if (r.labelItem) {
        delete r.labelItem->widget();
        delete r.labelItem;
    }
    delete r.fieldItem;
    return field;
}

QLabel* plainLabel(const char* text)
{
    auto* l = new QLabel(S(text));
    return l;
}

fb::Transaction* editTransaction()
{
    TDM* dm = TDM::instance();
    return dm && dm->isConnected() ? &dm->IBEditTrans() : nullptr;
}

// A picker box whose drop-down grid has the width given to it, not that of
// the longest name the combo box would measure (some subcategory names run to
// a hundred characters; the grid shows them over two lines).
class GridComboBox : public QComboBox {
public:
    explicit GridComboBox(int popupWidth) : popupWidth_(popupWidth) {}
    void showPopup() override
    {
        QComboBox::showPopup();
        QWidget* frame = view()->window();
        if (frame == window())
            return;
        // Under the box's left edge, kept on its screen.
        QRect r(mapToGlobal(QPoint(0, 0)).x(), frame->y(), std::max(popupWidth_, width()), frame->height());
        if (const QScreen* screen = this->screen()) {
            const QRect avail = screen->availableGeometry();
            if (r.right() > avail.right())
                r.moveRight(avail.right());
            if (r.left() < avail.left())
                r.moveLeft(avail.left());
        }
        frame->setGeometry(r);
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
    setObjectName(S("fSelectKZ"));
    setWindowTitle(S("Классификатор"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    addHeaderBand(outer, 33, S("aqua"))->setText(S("Категория земель"));

    categories_ = land::referenceList(this, S("KZ_MAIN"), S("select KLKOD, TEXTNAME from KZ_MAIN"));
    subcategories_ = land::referenceList(
        this, S("KZ_SUB"), S("select KLKOD, KZ_MAIN_KLKOD, TEXTNAME from KZ_SUB where KZ_MAIN_KLKOD = :MasterID"));
    categoryModel_ = new data::DatasetModel(categories_, this);
    categoryModel_->setColumns({{S("KLKOD"), S("Код"), 42}, {S("TEXTNAME"), S("Категория"), 420}});
    subcategoryModel_ = new data::DatasetModel(subcategories_, this);
    subcategoryModel_->setColumns({{S("KLKOD"), S("Код"), 50}, {S("TEXTNAME"), S("Подкатегория"), 500}});

    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->setContentsMargins(10, 10, 10, 10);
    edKZ = gridCombo(categoryModel_, S("edKZ"), S("1. Выберите категорию земель"), 450, 220);
    edKZ_SUB = gridCombo(subcategoryModel_, S("edKZ_SUB"), S("2. Выберите подкатегорию земель"), 550, 400);
    for (auto [text, box] : {std::pair{"Категория земель", edKZ}, std::pair{"Подкатегория земель", edKZ_SUB}}) {
        auto* l = new QLabel(S(text));
        l->setStyleSheet(S("font-weight: bold;"));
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
    if (TDM* dm = TDM::instance(); dm && dm->isConnected())
        daOk->setEnabled(!dm->IsMain());
    daHelp = new QAction(S("Справка"), this);
    daHelp->setObjectName(S("daHelp"));
    daHelp->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(daHelp);
    connect(daHelp, &QAction::triggered, this, [this] {
        if (ChildHost* host = childHost())
            host->showHelpTopic(this, S("Vvod_Zu.htm"));
    });

    connect(edKZ, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_)
            return;
        const int row = categoryModel_->datasetRow(index);
        kz_klkod = row < 0 ? QString()
                           : categories_->displayText(row, categories_->requireField(S("KLKOD"))).trimmed();
        categoryChanged();
    });
    connect(edKZ_SUB, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_)
            return;
        const int row = subcategoryModel_->datasetRow(index);
        kz_sub_klkod = row < 0 ? QString()
                               : subcategories_->displayText(row, subcategories_->requireField(S("KLKOD"))).trimmed();
    });

    categories_->open();
    resize(480, 200);
}

void TfSelectKZ::categoryChanged()
{
    subcategories_->close();
    subcategories_->setParam(S("MasterID"), kz_klkod);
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
        kz_klkod = initial_.left(2);
        filling_ = true;
        int catRow = -1;
        for (int r = 0; r < categories_->rowCount() && !kz_klkod.isEmpty(); ++r)
            if (categories_->displayText(r, categories_->requireField(S("KLKOD"))).trimmed() == kz_klkod)
                catRow = categoryModel_->viewRow(r);
        edKZ->setCurrentIndex(catRow);
        filling_ = false;
        categoryChanged();
        kz_sub_klkod = initial_;
        int subRow = -1;
        for (int r = 0; r < subcategories_->rowCount() && !initial_.isEmpty(); ++r)
            if (subcategories_->displayText(r, subcategories_->requireField(S("KLKOD"))).trimmed() == initial_)
                subRow = subcategoryModel_->viewRow(r);
        filling_ = true;
        edKZ_SUB->setCurrentIndex(subRow);
        filling_ = false;
    });
}

bool TfSelectKZ::searchCategory(QKeyEvent* key)
{
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (!typedAt_.isValid() || typedAt_.elapsed() > 1000)
        typed_.clear();
    typedAt_.start();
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
    return true;
}

bool TfSelectKZ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == edKZ || watched == edKZ->view())
        && searchCategory(static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == edKZ->view())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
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
    if (!daOk->isEnabled())
        return;
    fb::Transaction* tr = editTransaction();
    try {
        if (tr && tr->isActive())
            tr->commitRetaining();
    } catch (const std::exception& e) {
        framework::showError(this, e);
        if (tr->isActive())
            tr->rollbackRetaining();
        return;
    }
    QDialog::accept();
}

// --- TfEditZU ----------------------------------------------------------------------------------

TfEditZU::TfEditZU(data::Dataset* ds, QWidget* parent) : TfDialog(parent)
{
    setObjectName(S("fEditZU"));
    setHeader(S("Земельный участок"));
    setHelpTopic(S("Zu.htm"));
    setDataSource(ds);
    auto* form = static_cast<QFormLayout*>(body()->layout());

    // 1: the quarter's full number, then the plot number, on one row with
    // the parts and land-types buttons.
    dxDBMaskEdit1 = addEditor(S("Кадастровый номер"), new DbMaskEdit(S("0009")), S("CADNUM"), S("dxDBMaskEdit1"),
                              S("Номер земельного участка"));
    dxDBMaskEdit1->setFixedWidth(64);
    lbCadNum = new QLabel;
    lbCadNum->setObjectName(S("lbCadNum"));
    lbCadNum->setStyleSheet(S("color: navy; font-weight: bold;"));
    QHBoxLayout* first = widenRow(form, dxDBMaskEdit1);
    first->insertWidget(0, lbCadNum);
    first->setSpacing(0);
    first->addSpacing(12);
    daPARTS = new QAction(S("Части ЗУ (F5)"), this);
    daPARTS->setObjectName(S("daPARTS"));
    daPARTS->setShortcut(QKeySequence(Qt::Key_F5));
    daPARTS->setToolTip(S("Список частей земельного участка"));
    daUG = new QAction(S("Состав земель (F6)"), this);
    daUG->setObjectName(S("daUG"));
    daUG->setShortcut(QKeySequence(Qt::Key_F6));
    daUG->setToolTip(S("Список угодий земельного участка"));
    for (QAction* a : {daPARTS, daUG}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        auto* b = new QToolButton;
        b->setObjectName(S("bt_") + a->objectName());
        b->setDefaultAction(a);
        b->setFocusPolicy(Qt::NoFocus);
        first->addWidget(b);
    }
    first->addStretch(1);

    // 2, 3: location and purpose, chosen in their registers.
    edMestopol = addLookup(S("Местоположение"), S("edMestopol"), S("Выберите местоположение ЗУ"), Reg::AdrSys,
                           S("adr_object"), S("full_name"), S("adr_object_id"));
    edCN = addLookup(S("Целевое назначение"), S("edCN"), S("Выберите целевое назначение ЗУ"), Reg::CN, S("ZU_CN"),
                     S("TEXTNAME"), S("ZU_CN_ID"));

    // 4: the land category text and the picker's button.
    edKZ = new QPlainTextEdit;
    edKZ->setReadOnly(true);
    edKZ->setFixedSize(433, 49);
    edKZ->setTabChangesFocus(true);
    addRow(S("Категория земель"), edKZ, S("edKZ"), S("Выберите категорию земель ЗУ"), S("KZ_SUB_KLKOD"));
    edKZBtn = new QToolButton;
    edKZBtn->setObjectName(S("edKZBtn"));
    edKZBtn->setText(S("..."));
    edKZBtn->setFixedWidth(25);
    edKZBtn->setFocusPolicy(Qt::NoFocus);
    edKZBtn->setToolTip(S("Выберите категорию земель ЗУ"));
    QHBoxLayout* kz = widenRow(form, edKZ);
    kz->addWidget(edKZBtn, 0, Qt::AlignTop);
    kz->addStretch(1);
    edKZ->installEventFilter(this);
    connect(edKZBtn, &QToolButton::clicked, this, [this] { chooseCategory(); });

    // 5-7: the areas and the value on one row.
    dxDBEdit2 = addEditor(S("Площадь, кв.м."), new DbIntEdit, S("SQUARE"), S("dxDBEdit2"), S("Учтенная площадь ЗУ"));
    dxDBEdit4 = addEditor(S("под постройками, кв.м."), new DbIntEdit, S("SQ_POSTR"), S("dxDBEdit4"),
                          S("Площадь под постройками"));
    dxDBEdit3 = addEditor(S("Кадастр. стоимость, тенге"), new DbIntEdit, S("OCENKA"), S("dxDBEdit3"),
                          S("Кадастровая стоиместь земельного участка"));
    for (DbIntEdit* e : {dxDBEdit2, dxDBEdit4, dxDBEdit3})
        e->setMinimumWidth(80);
    QHBoxLayout* areas = widenRow(form, dxDBEdit2);
    areas->addSpacing(8);
    areas->addWidget(plainLabel("под постройками, кв.м."));
    areas->addWidget(takeField(form, dxDBEdit4));
    areas->addSpacing(8);
    areas->addWidget(plainLabel("Кадастр. стоимость, тенге"));
    areas->addWidget(takeField(form, dxDBEdit3));

    // 8, 9: encumbrances and previous numbers, lists of their own.
    auto detail = [this, form](const char* label, const char* name, const char* hint, Reg reg) {
        auto* e = new ButtonEdit;
        addRow(S(label), e, S(name), S(hint));
        // Optional, so not bold as the required columns' labels are.
        if (auto* l = qobject_cast<QLabel*>(form->labelForField(e)))
            l->setStyleSheet(S("font-weight: normal;"));
        e->lineEdit()->setToolTip(S(hint));
        if (QWidget* l = form->labelForField(e))
            l->setStyleSheet(S("font-weight: normal;"));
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
    QWidget* order[] = {dxDBMaskEdit1, edMestopol, edCN, edKZ, dxDBEdit2, dxDBEdit4, dxDBEdit3, edObrem, edPredCN};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    resize(481, 459);
}

int TfEditZU::plotId() const
{
    return dsEditDlg ? dsEditDlg->fieldInt(S("ID")) : 0;
}

void TfEditZU::afterShow()
{
    framework::guarded(this, [&] {
        TDM* dm = TDM::instance();
        if (!dm)
            return;
        const int kv = dsEditDlg->fieldInt(S("CAD_KV_ID"));
        lbCadNum->setText(dm->ValueById(S("vcad_kv_nom"), S("full_cad_num"), kv).trimmed() + S("-"));
        edObrem->setText(dm->PlotEncumbrancesText(plotId()));
        edPredCN->setText(dm->PlotPreviousNumbersText(plotId()));
        edKZ->setPlainText(dm->LandCategoryText(dsEditDlg->fieldText(S("KZ_SUB_KLKOD")).trimmed()));
    });
    const bool existing = !isNewRecord();
    for (QAction* a : {daUG, daPARTS})
        a->setEnabled(existing);
    edPredCN->setEnabled(existing);
    edObrem->setEnabled(existing);
}

bool TfEditZU::checkValues(QString* error, QWidget** where)
{
    auto value = [this](const char* f) { return dsEditDlg->fieldValue(S(f)).toLongLong(); };
    const qint64 square = value("SQUARE"), built = value("SQ_POSTR"), cost = value("OCENKA");
    struct Negative {
        qint64 v;
        QWidget* w;
        const char* what;
    };
    for (const Negative& n : {Negative{square, dxDBEdit2, "Площадь участка"}, Negative{built, dxDBEdit4, "Площадь под постройками"},
                              Negative{cost, dxDBEdit3, "Кадастровая стоимость"}}) {
        if (n.v < 0) {
            *where = n.w;
            *error = S("%1 не может быть отрицательной: %2").arg(S(n.what), land::squareText(n.v));
            return false;
        }
    }
    if (built > square) {
        *where = dxDBEdit4;
        *error = S("Площадь под постройками (%1 кв.м.) больше площади участка (%2 кв.м.)")
                     .arg(land::squareText(built), land::squareText(square));
        return false;
    }
    // A plot made smaller than what its land types or parts already cover.
    const land::PlotAreas a = land::plotAreas(plotId(), 0);
    *where = dxDBEdit2;
    if (a.landTypes > square) {
        *error = S("Площадь участка (%1 кв.м.) меньше суммы площадей его угодий (%2 кв.м.)")
                     .arg(land::squareText(square), land::squareText(a.landTypes));
        return false;
    }
    if (a.divisions > square) {
        *error = S("Площадь участка (%1 кв.м.) меньше суммы площадей его делимых и неделимых частей (%2 кв.м.)")
                     .arg(land::squareText(square), land::squareText(a.divisions));
        return false;
    }
    return true;
}

void TfEditZU::chooseCategory()
{
    auto picker = std::make_unique<TfSelectKZ>(dsEditDlg->fieldText(S("KZ_SUB_KLKOD")), this);
    if (picker->exec() != QDialog::Accepted)
        return;
    const QString code = picker->kz_sub_klkod;
    dsEditDlg->setFieldValue(S("KZ_SUB_KLKOD"), code.isEmpty() ? QVariant() : QVariant(code));
    framework::guarded(this, [&] {
        TDM* dm = TDM::instance();
        edKZ->setPlainText(dm ? dm->LandCategoryText(code) : QString());
    });
}

bool TfEditZU::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edKZ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F3) {
            edKZBtn->click();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return TfDialog::eventFilter(watched, event);
}
