/*
 * Widgets that carry one dataset field each: readField fills the widget from the bound field, and
 * writeField converts the widget's text back, stores it, or refuses it with a message. An empty
 * editor stores null, except the check box, which stores 0. Some helpers shape input before it
 * reaches writeField: a validator that drops digit-group blanks, a translator from the cadastre's
 * mask notation to a Qt input mask, and a caption strip for a combo box's drop-down. ButtonEdit is
 * a read-only text with a button and stores nothing itself; the dialog using it decides what the
 * button does.
 */
#include "framework/dbedits.h"

#include "data/dataset.h"
#include "framework/gridparts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QEvent>
#include <QFocusEvent>
#include <QValidator>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <limits>

// --- DbEdit

void DbEdit::readField()
{
    // With no dataset bound the editor is cleared rather than left showing a previous row.
    setText(ds_ ? ds_->fieldValue(field_).toString() : QString());
}

bool DbEdit::writeField(QString*)
{
    const QString t = text();
    // An empty text is stored as null, not as an empty string.
    ds_->setFieldValue(field_, t.isEmpty() ? QVariant() : QVariant(t));
    return true;
}

// --- DbMaskEdit

DbMaskEdit::DbMaskEdit(const QString& mask, QWidget* parent) : QLineEdit(parent), mask_(mask)
{
    setInputMask(toInputMask(mask));
}

// Swaps the two digit letters because Qt reads them the other way round: Qt's '9' requires a digit
// and its '0' allows one to be left out. Qt mask letters are escaped so they stand for themselves,
// and '!' is dropped. For example, "00-9" becomes "99-0".
QString DbMaskEdit::toInputMask(const QString& cadastreMask)
{
    QString m;
    for (QChar c : cadastreMask) {
        if (c == QLatin1Char('!'))
            continue;
        if (c == QLatin1Char('0'))
            m += QLatin1Char('9');
        else if (c == QLatin1Char('9'))
            m += QLatin1Char('0');
        else if (QStringLiteral("AaNnXx#HhBb<>!^{}[]\\").contains(c))
            m += QLatin1Char('\\') + c;
        else
            m += c;
    }
    return m;
}

bool DbMaskEdit::isComplete() const
{
    // Removing every literal of the mask leaves only what was typed in digit slots. For "00-000",
    // "12-3  " leaves "123  ": something was typed, so the result depends on hasAcceptableInput,
    // which is false because required digits are missing.
    QString typed = text();
    for (QChar c : mask_)
        if (!QStringLiteral("!09").contains(c))
            typed.remove(c);
    // A mask with nothing typed counts as complete, so an optional masked field may be left blank.
    return typed.trimmed().isEmpty() || hasAcceptableInput();
}

void DbMaskEdit::readField()
{
    setText(ds_ ? ds_->fieldValue(field_).toString() : QString());
    setCursorPosition(0); // typing starts at the first position of the mask
}

bool DbMaskEdit::writeField(QString* error)
{
    if (!isComplete()) {
        if (error)
            *error = QStringLiteral("Значение «%1» не заполняет маску поля").arg(text());
        return false;
    }
    QString typed = text();
    QString digits = typed;
    for (QChar c : mask_)
        if (!QStringLiteral("!09").contains(c))
            digits.remove(c);
    // Emptiness is judged on the digits alone, but a non-empty value is stored with its
    // separators: "12-345" is stored as typed, not as "12345".
    ds_->setFieldValue(field_, digits.trimmed().isEmpty() ? QVariant() : QVariant(typed.trimmed()));
    return true;
}

// --- DbDateEdit

DbDateEdit::DbDateEdit(QWidget* parent) : QLineEdit(parent)
{
    // In a Qt mask '9' requires a digit, so a partly typed date fails on OK rather than while it
    // is being typed.
    setInputMask(QStringLiteral("99.99.9999"));
}


void DbDateEdit::readField()
{
    const QVariant v = ds_ ? ds_->fieldValue(field_) : QVariant();
    // Null reads as an empty editor, which shows only the mask's dots.
    setText(v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy")));
    setCursorPosition(0);
}

bool DbDateEdit::writeField(QString* error)
{
    QString t = text();
    // An untouched mask leaves "..". Without its dots that text is blank and is stored as null
    // rather than rejected as a bad date.
    t.remove(QLatin1Char('.'));
    if (t.trimmed().isEmpty()) {
        ds_->setFieldValue(field_, QVariant());
        return true;
    }
    // Parses the full text including its dots. A day that the month does not have yields an
    // invalid date and the error.
    const QDate d = QDate::fromString(text(), QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid()) {
        if (error)
            *error = QStringLiteral("«%1» — неверная дата").arg(text());
        return false;
    }
    ds_->setFieldValue(field_, d);
    return true;
}

// --- DbIntEdit

namespace {

// Takes any count of digits with an optional leading minus: a number too
// long for its field is refused on OK with the largest value named, never
// cut short while it is typed or pasted. The blanks that group the digits
// of a number copied from a list ("1 500") are dropped.
class WholeNumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        // Walks backwards so that removing a character does not shift the ones not yet checked.
        // The cursor moves left once for each blank removed before it, so "1 5|00" becomes
        // "15|00".
        for (int i = int(input.size()) - 1; i >= 0; --i) {
            const QChar c = input.at(i);
            // Removes the plain space, the no-break space and the narrow no-break space, the last
            // two being what number formatting puts between digit groups.
            if (c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F)) {
                input.remove(i, 1);
                if (pos > i)
                    --pos;
            }
        }
        const QString t = input;
        // An empty text or a lone minus is left to be completed, so a negative number can be typed
        // one character at a time.
        if (t.isEmpty() || t == QLatin1String("-"))
            return Intermediate;
        const auto digits = t.begin() + (t.startsWith(QLatin1Char('-')) ? 1 : 0);
        return std::all_of(digits, t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }) ? Acceptable : Invalid;
    }
};

struct Range {
    qint64 min, max;
};

// Only SmallInt and BigInt get their own bounds; every other type, including an unknown one, is
// held to 32 bits.
Range rangeOf(fb::Type type)
{
    switch (type) {
    case fb::Type::SmallInt:
        return {std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    case fb::Type::BigInt:
        return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    default:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    }
}

} // namespace

DbIntEdit::DbIntEdit(QWidget* parent) : QLineEdit(parent)
{
    // The validator is parented to the editor and is deleted with it.
    setValidator(new WholeNumberValidator(this));
}

void DbIntEdit::readField()
{
    const QVariant v = ds_ ? ds_->fieldValue(field_) : QVariant();
    setText(v.isNull() ? QString() : QString::number(v.toLongLong()));
}

bool DbIntEdit::writeField(QString* error)
{
    const QString t = text().trimmed();
    if (t.isEmpty()) {
        ds_->setFieldValue(field_, QVariant());
        return true;
    }
    const int f = ds_->fieldIndex(field_);
    // A field the dataset does not know is checked against the Integer range.
    const Range range = rangeOf(f < 0 ? fb::Type::Integer : ds_->field(f).type);
    const bool negative = t.startsWith(QLatin1Char('-'));
    // The text is checked again here because pasted or programmatic text can reach writeField
    // without having passed the validator.
    const bool whole = t.size() > (negative ? 1 : 0)
                       && std::all_of(t.begin() + (negative ? 1 : 0), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!whole) {
        if (error)
            *error = QStringLiteral("«%1» — не целое число").arg(text());
        return false;
    }
    // Digits beyond what qint64 holds fail the conversion: out of range too.
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // For example, "40000" in a SmallInt field exceeds 32767 and the message names 32767. A
    // negative text always gets the "too small" message naming the minimum.
    if (!ok || v > range.max || v < range.min) {
        if (error)
            *error = negative ? QStringLiteral("Число %1 слишком мало: наименьшее допустимое %2").arg(t).arg(range.min)
                              : QStringLiteral("Число %1 слишком велико: наибольшее допустимое %2").arg(t).arg(range.max);
        return false;
    }
    ds_->setFieldValue(field_, v);
    return true;
}

// --- DbCheckBox

void DbCheckBox::readField()
{
    // Any non-zero value checks the box; null converts to 0 and leaves it unchecked.
    setChecked(ds_ && ds_->fieldValue(field_).toInt() != 0);
}

bool DbCheckBox::writeField(QString*)
{
    ds_->setFieldValue(field_, isChecked() ? 1 : 0);
    return true;
}

// --- DbLookupCombo

DbLookupCombo::DbLookupCombo(data::Dataset* list, const QString& keyField, const QString& textField,
                             QWidget* parent)
    : QComboBox(parent), list_(list), keyField_(keyField), textField_(textField)
{
}

void DbLookupCombo::reload()
{
    // Clearing first means an inactive or missing list leaves the box empty rather than showing
    // stale rows.
    clear();
    if (!list_ || !list_->isActive())
        return;
    const int k = list_->requireField(keyField_), t = list_->requireField(textField_);
    // Without a grid each list row is one item: the text field's display text, with the key as
    // item data under Qt::UserRole.
    if (grid_.isEmpty()) {
        for (int r = 0; r < list_->rowCount(); ++r)
            addItem(list_->displayText(r, t), list_->value(r, k));
        return;
    }
    auto* items = qobject_cast<QStandardItemModel*>(model());
    items->setColumnCount(int(grid_.size()));
    std::vector<int> fields;
    for (const auto& [name, width] : grid_)
        fields.push_back(list_->requireField(name));
    for (int r = 0; r < list_->rowCount(); ++r) {
        QList<QStandardItem*> row;
        for (size_t c = 0; c < fields.size(); ++c) {
            auto* item = new QStandardItem(list_->displayText(r, fields[c]));
            // In grid mode only the cell of the text-field column carries the key. showAsGrid
            // makes that column the model column, so findData and currentData read the key from
            // there.
            if (fields[c] == t)
                item->setData(list_->value(r, k), Qt::UserRole);
            row << item;
        }
        items->appendRow(row);
    }
    // Column titles: the list's field labels, where it declares them.
    QStringList titles;
    bool labelled = false;
    for (int f : fields) {
        titles << list_->field(f).displayLabel();
        labelled = labelled || !list_->field(f).label.isEmpty();
    }
    items->setHorizontalHeaderLabels(titles);
    if (auto* table = qobject_cast<QTableView*>(view())) {
        // The header is shown only if at least one listed field declares a label of its own;
        // otherwise the titles would be bare field names.
        table->horizontalHeader()->setVisible(labelled);
        const QFontMetrics metrics(table->horizontalHeader()->font());
        for (int c = 0; c < grid_.size(); ++c)
            table->setColumnWidth(c, std::max(grid_[c].second,
                                              labelled ? metrics.horizontalAdvance(titles[c]) + 16 : 0));
    }
}

void DbLookupCombo::showAsGrid(const QList<QPair<QString, int>>& fieldsAndWidths, QSize popup)
{
    int shown = -1;
    // Field names match case-insensitively, and the last match wins. Without the text field the
    // box stays a plain list and the grid is not kept.
    for (int c = 0; c < fieldsAndWidths.size(); ++c)
        if (fieldsAndWidths[c].first.compare(textField_, Qt::CaseInsensitive) == 0)
            shown = c;
    if (shown < 0)
        return;
    grid_ = fieldsAndWidths;
    auto* items = qobject_cast<QStandardItemModel*>(model());
    items->setColumnCount(int(grid_.size()));
    auto* table = new QTableView;
    framework::styleGrid(table, framework::RowIndicator::Hidden);
    table->horizontalHeader()->hide();
    table->setMinimumWidth(popup.width());
    setView(table);
    setModelColumn(shown);
    // Assumes about 20 pixels per row; for example, a popup 200 pixels high shows 10 rows, and
    // never fewer than 1.
    setMaxVisibleItems(std::max(1, popup.height() / 20));
    for (int c = 0; c < grid_.size(); ++c)
        table->setColumnWidth(c, grid_[c].second);
    // Reloading fills the new column layout; reload may show the header hidden just above.
    reload();
}

void DbLookupCombo::readField()
{
    // Reloads before selecting so the list reflects the list dataset as it is now.
    reload();
    const QVariant v = ds_ ? ds_->fieldValue(field_) : QVariant();
    // A null value, or a key the list does not contain, leaves the box with no current item, which
    // isRequiredEmpty treats as empty.
    setCurrentIndex(v.isNull() ? -1 : findData(v));
}

bool DbLookupCombo::writeField(QString*)
{
    // No selection stores null.
    ds_->setFieldValue(field_, currentIndex() < 0 ? QVariant() : currentData());
    return true;
}

// --- ButtonEdit

namespace {

// The text box of a lookup field. Entered by Tab its text is selected as in
// any field, but with the cursor at the start: a long address or document
// name shows its beginning rather than its end.
class LookupLineEdit : public QLineEdit {
protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        // Tab selects the whole text and leaves the cursor at its end. Reselecting from the end
        // back to the start keeps the selection but moves the cursor to position 0.
        if (hasSelectedText() && selectedText() == text())
            setSelection(text().size(), -text().size());
    }
};

} // namespace

ButtonEdit::ButtonEdit(QWidget* parent) : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    edit_ = new LookupLineEdit;
    // The text only shows the chosen row; a value changes only through the button.
    edit_->setReadOnly(true);
    button_ = new QToolButton;
    button_->setText(QStringLiteral("..."));
    // The button is skipped by Tab, so one Tab leaves the whole lookup field.
    button_->setFocusPolicy(Qt::NoFocus);
    l->addWidget(edit_, 1);
    l->addWidget(button_);
    // Focusing the composite widget focuses its line edit, so key and focus events arrive at the
    // inner edit.
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    connect(button_, &QToolButton::clicked, this, &ButtonEdit::buttonClicked);
}

QString ButtonEdit::text() const
{
    return edit_->text();
}

void ButtonEdit::setText(const QString& text)
{
    edit_->setText(text);
    // A long address or document name shows its beginning; the whole text is the hint.
    edit_->setCursorPosition(0);
    edit_->setToolTip(text);
}

void ButtonEdit::click()
{
    // Emits the same signal as the button, so F3 or code reaches the same handler as a mouse
    // click.
    emit buttonClicked();
}

// --- caption of a drop-down list

namespace {

// Puts a caption strip above the rows of a combo box's drop-down and makes
// the drop-down that much taller.
class PopupCaption : public QObject {
public:
    // Parented to the drop-down's container, so it is deleted together with the container.
    PopupCaption(QWidget* container, const QString& text) : QObject(container), container_(container)
    {
        label_ = new QLabel(text, container);
        label_->setObjectName(QStringLiteral("lbPopupCaption"));
        label_->setStyleSheet(QStringLiteral(
            "background: palette(highlight); color: palette(highlighted-text); font-weight: bold; padding: 2px 4px;"));
        container->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            const int h = label_->sizeHint().height();
            // The top margin is widened only on the first show. base_ keeps the original margins
            // so that later shows do not keep growing the margin.
            if (!margined_) {
                base_ = container_->contentsMargins();
                container_->setContentsMargins(base_.left(), base_.top() + h, base_.right(), base_.bottom());
                margined_ = true;
            }
            // The list keeps the height its rows were given.
            QRect g = container_->geometry();
            // The height is added on every show, because the combo box resizes the container each
            // time it pops up.
            g.setHeight(g.height() + h);
            container_->setGeometry(g);
            const QRect inner = container_->rect().marginsRemoved(base_);
            // Places the caption in the strip freed above the list, inside the container's
            // original margins, and raises it over the list.
            label_->setGeometry(inner.left(), inner.top(), inner.width(), h);
            label_->raise();
        }
        // Returns false so the show event still reaches the container.
        return false;
    }

private:
    QWidget* container_;
    QLabel* label_;
    QMargins base_;
    bool margined_ = false;
};

} // namespace

void setPopupCaption(QComboBox* box, const QString& text)
{
    // The view's window title holds the caption even when the view has no container to draw a
    // strip in.
    box->view()->setWindowTitle(text);
    if (QWidget* container = box->view()->parentWidget())
        new PopupCaption(container, text);
}
