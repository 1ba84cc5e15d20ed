/*
 * Holds a search for land plots, either by cadastral number or by area, and turns it into an SQL
 * condition. Ask runs the dialog until the input is valid or the user cancels, then fills a
 * PlotSearch from the widgets. plotSearchCondition builds the condition from that PlotSearch.
 * Editing the number switches to number mode and zeroes the area boxes; changing an area clears
 * the number, so only one criterion is used at a time.
 */
#include "land/findzu.h"

#include "data/selectsql.h"
#include "framework/errors.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace land {

QString typedCadnumPrefix(const QString& displayed)
{
    // The masked box shows unfilled places as blanks, so the typed part ends at the first blank.
    // Example: "028" typed shows "02-8  -   -    " and gives "02-8". A box with nothing typed
    // gives an empty prefix, and a prefix with no digit also gives empty.
    const int blank = displayed.indexOf(QLatin1Char(' '));
    const QString prefix = blank < 0 ? displayed : displayed.left(blank);
    for (QChar c : prefix)
        if (c.isDigit())
            return prefix;
    return {};
}

QString plotSearchCondition(const PlotSearch& search)
{
    data::ConditionBuilder condition;
    if (search.byNumber) {
        const QString typed = typedCadnumPrefix(search.number);
        // A whole number with a three-digit plot is that plot alone, not also
        // the four-digit plots that begin with it (the column pads it with a blank).
        static const QRegularExpression whole3(QStringLiteral("^\\d{2}-\\d{3}-\\d{3}-\\d{3}$"));
        // Three or four digits typed into a box that spreads them over the
        // region and the district ("028" shows as "02-8"): the clerk may
        // mean either the beginning of a number or one of its groups (a
        // district, a quarter, a plot), so both are searched. The beginning
        // is matched at the start only: "01-0" inside "001-010" is no match.
        static const QRegularExpression shortRun(QStringLiteral("^(\\d{2})-(\\d{1,2})$"));
        // Example: "02-8" captures "02" and "8", so the condition is full_cadnum like '02-8%' or
        // like '%-028%'.
        const QRegularExpressionMatch run = shortRun.match(typed);
        // Whole numbers use equality and short runs use the two-way like. Anything else falls back
        // to a plain contains on full_cadnum.
        if (whole3.match(typed).hasMatch())
            condition.raw(QStringLiteral("full_cadnum = '%1'").arg(typed)); // digits and dashes only
        else if (run.hasMatch())
            condition.raw(QStringLiteral("(full_cadnum like '%1%' or full_cadnum like '%-%2%')") // digits and dashes only
                              .arg(typed, run.captured(1) + run.captured(2)));
        else
            condition.contains(QStringLiteral("full_cadnum"), typed);
        return condition.text();
    }
    const double lower = search.lower.trimmed().toDouble();
    // "от" is a range from lower to upper; the other operators compare with the lower value alone.
    if (search.comparison == QStringLiteral("от"))
        condition.between(QStringLiteral("square"), lower, search.upper.trimmed().toDouble());
    else
        condition.compareNumber(QStringLiteral("square"), search.comparison, lower);
    return condition.text();
}

} // namespace land

namespace {

const char* kRangeError = "Значение не может быть меньше минимального порога!";

QSpinBox* areaBox(const QString& name, const QString& hint)
{
    auto* s = new QSpinBox;
    s->setObjectName(name);
    s->setToolTip(hint);
    s->setStatusTip(hint);
    // Areas cannot be negative. The step of 100 applies to the arrow keys and spin buttons.
    s->setRange(0, std::numeric_limits<int>::max());
    s->setSingleStep(100);
    s->setFixedWidth(105);
    return s;
}

} // namespace

TfFindZU::TfFindZU(QWidget* parent) : TfFind(parent)
{
    setObjectName(QStringLiteral("fFindZU"));
    valueLabel()->setText(QStringLiteral("Кадастровый номер"));

    edCN = new QLineEdit;
    edCN->setObjectName(QStringLiteral("edCN"));
    // Digits with fixed dashes and blank fill. Ask passes displayText, blanks included, and
    // typedCadnumPrefix strips them.
    edCN->setInputMask(QStringLiteral("99-999-999-9999; "));
    edCN->setFixedWidth(105);
    edCN->setToolTip(QStringLiteral("Кадастровый номер ЗУ"));
    edCN->setStatusTip(edCN->toolTip());
    fieldsLayout()->addWidget(edCN);

    auto* areaLabel = new QLabel(QStringLiteral("Площадь участка, кв.м."));
    fieldsLayout()->addWidget(areaLabel);
    auto* row = new QGridLayout;
    tbParam = new QToolButton;
    tbParam->setObjectName(QStringLiteral("tbParam"));
    tbParam->setToolTip(QStringLiteral("Операция сравнения площади"));
    tbParam->setStatusTip(tbParam->toolTip());
    tbParam->setPopupMode(QToolButton::InstantPopup);
    tbParam->setStyleSheet(QStringLiteral("font-weight: bold;"));
    tbParam->setMinimumWidth(40);
    auto* menu = new QMenu(tbParam);
    menu->setObjectName(QStringLiteral("pmParam"));
    for (const char* o : {"=", "<", ">", "от"}) {
        const QString op = QString::fromUtf8(o);
        QAction* a = menu->addAction(op);
        connect(a, &QAction::triggered, this, [this, op] { setComparison(op); });
    }
    tbParam->setMenu(menu);
    edSqFrom = areaBox(QStringLiteral("edSqFrom"), QStringLiteral("Значение площади (минимальное)"));
    Label3 = new QLabel(QStringLiteral("до"));
    Label3->setObjectName(QStringLiteral("Label3"));
    edSqTo = areaBox(QStringLiteral("edSqTo"), QStringLiteral("Максимальное значение площади"));
    row->addWidget(tbParam, 0, 0);
    row->addWidget(edSqFrom, 0, 1);
    row->addWidget(Label3, 0, 2);
    row->addWidget(edSqTo, 0, 3);
    row->setColumnStretch(4, 1);
    fieldsLayout()->addLayout(row);
    fieldsLayout()->addStretch(1);

    // textEdited fires only on user edits, so the edCN->clear() below does not trigger this
    // handler. clearing_ keeps the zeroing from switching back to area mode and clearing the
    // number just typed.
    connect(edCN, &QLineEdit::textEdited, this, [this] {
        numberMode_ = true;
        clearing_ = true;
        edSqFrom->setValue(0);
        edSqTo->setValue(0);
        clearing_ = false;
    });
    for (QSpinBox* s : {edSqFrom, edSqTo})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (clearing_)
                return;
            numberMode_ = false;
            edCN->clear();
        });
    edSqTo->installEventFilter(this);
    // Starts as a single-value comparison, so the upper box and "до" are hidden.
    setComparison(QStringLiteral("="));
    resize(311, 210);
}

void TfFindZU::setComparison(const QString& op)
{
    comparison_ = op;
    tbParam->setText(op);
    const bool range = op == QStringLiteral("от");
    Label3->setVisible(range);
    edSqTo->setVisible(range);
}

void TfFindZU::showEvent(QShowEvent* event)
{
    TfFind::showEvent(event);
    edCN->setFocus();
    edCN->selectAll();
}

bool TfFindZU::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a visible upper box below the lower one shows the error, puts focus back and
    // consumes the focus-out.
    if (watched == edSqTo && event->type() == QEvent::FocusOut && edSqTo->isVisible()
        && edSqTo->value() < edSqFrom->value()) {
        framework::showError(this, QString::fromUtf8(kRangeError));
        edSqTo->setFocus();
        return true;
    }
    return TfFind::eventFilter(watched, event);
}

bool TfFindZU::Ask(const QString& header, land::PlotSearch& out)
{
    setHeader(header);
    // Reopens the dialog until the range is valid or the user cancels. The range is checked only
    // in area mode with "от".
    for (;;) {
        if (exec() != QDialog::Accepted)
            return false;
        if (!numberMode_ && comparison_ == QStringLiteral("от") && edSqTo->value() < edSqFrom->value()) {
            framework::showError(this, QString::fromUtf8(kRangeError));
            continue; // the upper value cannot be left below the lower one
        }
        break;
    }
    // All fields are filled whatever the mode; plotSearchCondition reads only those that byNumber
    // selects.
    out.byNumber = numberMode_;
    out.number = edCN->displayText();
    out.comparison = comparison_;
    out.lower = QString::number(edSqFrom->value());
    out.upper = QString::number(edSqTo->value());
    return true;
}
