/*
 * Builds a 14-digit right subtype code from the choices in a dialog. composeRightCode turns a
 * PravoChoice into "01" or "02" followed by four three-digit groups. The dialog collects that
 * choice from radio groups and two check boxes. The kind of right (rgPRAVO) and, for land use, its
 * term type (rgZEMLP) decide which groups are shown, in the same way the code decides which
 * choices count. Every click recomputes the code and looks up its full name into the read-only
 * memo. Execute returns the code only when the dialog is accepted.
 */
#include "land/selectpravo.h"

#include "connection/dm.h"
#include "framework/errors.h"
#include "land/lookups.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace land {

// Ownership uses vPr for groups 2 and 3; land use uses zemlp and the check boxes instead. srok and
// plata count only for temporary land use. For example, the defaults (ownership, vPr 1) give
// "01"+"002"+"001"+"001"+"001" = "01002001001001". Temporary land use with obDol, srok 1 and plata
// 0 gives "02002002002001".
QString composeRightCode(const PravoChoice& c)
{
    const bool own = c.pravo == 0;
    const bool temporary = !own && c.zemlp == 1;
    QString code = own ? QStringLiteral("01") : QStringLiteral("02");
    if (own)
        code += c.vPr == 0 ? QStringLiteral("001") : QStringLiteral("002");
    else
        code += c.zemlp == 0 ? QStringLiteral("001") : QStringLiteral("002");
    // For ownership, state (0) and private (1) share "001" here; group 2 has already told them
    // apart. For land use, obDol is tested first, so it wins if both boxes are set.
    if (own)
        code += c.vPr <= 1 ? QStringLiteral("001") : c.vPr == 2 ? QStringLiteral("002") : QStringLiteral("003");
    else
        code += c.obDol ? QStringLiteral("002") : c.obSovm ? QStringLiteral("003") : QStringLiteral("001");
    // A permanent land use, and any ownership, always end with "001001".
    code += temporary && c.srok == 1 ? QStringLiteral("002") : QStringLiteral("001");
    code += temporary && c.plata == 1 ? QStringLiteral("002") : QStringLiteral("001");
    return code;
}

} // namespace land

TfSelectPravo::TfSelectPravo(QWidget* parent) : TfDialog(parent)
{
    setObjectName(QStringLiteral("fSelectPravo"));
    setWindowTitle(QStringLiteral("Классификатор"));
    setHeader(QStringLiteral("Вид права"));
    setHelpTopic(QStringLiteral("Vvod_Zu.htm"));
    // Return and Enter act as OK shortcuts; keyPressEvent also catches them when a child widget
    // has the focus.
    daOk->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});

    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    // Shows the name of the composed code. Until the first click it holds a fixed text for the
    // default choice, since clicked() alone fills it from the lookup.
    dxMemo1 = new QTextEdit;
    dxMemo1->setObjectName(QStringLiteral("dxMemo1"));
    dxMemo1->setReadOnly(true);
    dxMemo1->setFrameShape(QFrame::NoFrame);
    dxMemo1->setToolTip(QStringLiteral("Полное наименование права"));
    dxMemo1->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
    dxMemo1->setFixedHeight(44);
    dxMemo1->setFocusPolicy(Qt::NoFocus);
    dxMemo1->setPlainText(QStringLiteral("частная собственность"));
    grid->addWidget(dxMemo1, 0, 0, 1, 2);

    // The initially checked indexes (0, 1, 0, 0, 0) match the defaults of PravoChoice, so choice()
    // on an untouched dialog equals PravoChoice{}.
    rgPRAVO = radioGroup(QStringLiteral("rgPRAVO"), QStringLiteral("Право"), QStringLiteral("Выберите тип права"),
                         {QStringLiteral("Собственность"), QStringLiteral("Землепользование")}, 0);
    rgV_PR = radioGroup(QStringLiteral("rgV_PR"), QStringLiteral("Вид собственности"), QString(),
                        {QStringLiteral("Государственная"), QStringLiteral("Частная"), QStringLiteral("Общая долевая"),
                         QStringLiteral("Общая совместная")}, 1);
    rgZEMLP = radioGroup(QStringLiteral("rgZEMLP"), QStringLiteral("Землепользование"),
                         QStringLiteral("Выберите тип землепользования"),
                         {QStringLiteral("Постоянное"), QStringLiteral("Временное")}, 0);
    // Unlike the other groups, this one holds check boxes, so index() does not apply to it. Its
    // two handlers below keep the boxes exclusive.
    rgV_ZP = new QGroupBox(QStringLiteral("Вид землепользования"));
    rgV_ZP->setObjectName(QStringLiteral("rgV_ZP"));
    rgV_ZP->setToolTip(QStringLiteral("Выберите вид землепользования"));
    auto* zpl = new QVBoxLayout(rgV_ZP);
    cbObDol = new QCheckBox(QStringLiteral("Общее долевое"));
    cbObDol->setObjectName(QStringLiteral("cbObDol"));
    cbObSovm = new QCheckBox(QStringLiteral("Общее совместное"));
    cbObSovm->setObjectName(QStringLiteral("cbObSovm"));
    zpl->addWidget(cbObDol);
    zpl->addWidget(cbObSovm);
    rgPlata = radioGroup(QStringLiteral("rgPlata"), QStringLiteral("Плата"), QString(),
                         {QStringLiteral("Возмездное"), QStringLiteral("Безвозмездное")}, 0);
    rgSrok = radioGroup(QStringLiteral("rgSrok"), QStringLiteral("Срок"), QString(),
                        {QStringLiteral("Краткосрочное"), QStringLiteral("Долгосрочное")}, 0);

    auto* left = new QVBoxLayout;
    left->addWidget(rgPRAVO);
    left->addWidget(rgZEMLP);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(rgV_PR);
    right->addWidget(rgV_ZP);
    right->addWidget(rgPlata);
    right->addWidget(rgSrok);
    right->addStretch(1);
    grid->addLayout(left, 1, 0);
    grid->addLayout(right, 1, 1);
    addRow(QString(), panel, QStringLiteral("pnPravo"), QString());

    // Checking one box clears the other, so at most one is set, though both may be clear. The code
    // is recomputed after each click.
    connect(cbObDol, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            cbObSovm->setChecked(false);
        clicked();
    });
    connect(cbObSovm, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            cbObDol->setChecked(false);
        clicked();
    });
    // Runs after all six groups exist, because it reads rgPRAVO and rgZEMLP and hides the others.
    updateVisibility();
    resize(367, 331 + 33 + 40);
}

// Each button's id equals its item index, and each object name is name_index; index() and item()
// rely on both. The check against rgPRAVO and rgZEMLP runs only at click time, when both members
// are set.
QGroupBox* TfSelectPravo::radioGroup(const QString& name, const QString& caption, const QString& hint,
                                     const QStringList& items, int checked)
{
    auto* box = new QGroupBox(caption);
    box->setObjectName(name);
    box->setToolTip(hint);
    auto* l = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i]);
        r->setObjectName(name + QLatin1Char('_') + QString::number(i));
        group->addButton(r, i);
        l->addWidget(r);
        if (i == checked)
            r->setChecked(true);
    }
    connect(group, &QButtonGroup::idClicked, this, [this, box] {
        if (box == rgPRAVO || box == rgZEMLP)
            updateVisibility();
        clicked();
    });
    return box;
}

QRadioButton* TfSelectPravo::item(QGroupBox* group, int index) const
{
    return group->findChild<QRadioButton*>(group->objectName() + QLatin1Char('_') + QString::number(index));
}

// checkedId() is -1 when no button is checked, and that reads as 0. A group box with no
// QButtonGroup also gives 0.
int TfSelectPravo::index(QGroupBox* group) const
{
    auto* g = group->findChild<QButtonGroup*>();
    return g ? std::max(0, g->checkedId()) : 0;
}

land::PravoChoice TfSelectPravo::choice() const
{
    auto* self = const_cast<TfSelectPravo*>(this);
    land::PravoChoice c;
    c.pravo = self->index(rgPRAVO);
    c.vPr = self->index(rgV_PR);
    c.zemlp = self->index(rgZEMLP);
    c.obDol = cbObDol->isChecked();
    c.obSovm = cbObSovm->isChecked();
    c.plata = self->index(rgPlata);
    c.srok = self->index(rgSrok);
    return c;
}

// Ownership shows only rgV_PR. Land use shows rgZEMLP and rgV_ZP, plus term and payment when the
// land use is temporary. This mirrors which choices composeRightCode counts.
void TfSelectPravo::updateVisibility()
{
    const bool use = index(rgPRAVO) == 1;
    const bool temporary = use && index(rgZEMLP) == 1;
    rgV_PR->setVisible(!use);
    rgZEMLP->setVisible(use);
    rgV_ZP->setVisible(use);
    rgSrok->setVisible(temporary);
    rgPlata->setVisible(temporary);
}

// Without a data module the memo keeps its previous text.
void TfSelectPravo::clicked()
{
    if (TDM* dm = TDM::instance())
        framework::guarded(this, [&] { dxMemo1->setPlainText(land::rightSubtypeName(*dm, code())); });
}

// result is left unchanged when the dialog is cancelled.
bool TfSelectPravo::Execute(QString& result)
{
    if (exec() != QDialog::Accepted)
        return false;
    result = code();
    return true;
}

void TfSelectPravo::accept()
{
    QDialog::accept();
}

void TfSelectPravo::reject()
{
    QDialog::reject();
}

void TfSelectPravo::keyPressEvent(QKeyEvent* event)
{
    // Enter confirms the picker wherever the focus is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        daOk->trigger();
        return;
    }
    TfDialog::keyPressEvent(event);
}
