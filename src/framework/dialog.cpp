/*
 * A modal edit dialog for one row of a bound dataset (dsEditDlg), shown through ShowNew or
 * ShowEdit inside a unit of work that run discards on closing. Editors are added as form rows,
 * either one by one or from a RegisterDef's dialog declaration. The dialog tracks which fields are
 * required, how Enter and F3 move between fields, and how lookup and detail buttons fill their
 * texts. When shown, it reads every editor and snapshots the input. accept writes the editors,
 * runs checkValues, posts and commits, and settles a row another user changed in the meantime.
 * reject asks whether to save when the input differs from the snapshot, then cancels and rolls
 * back.
 */
#include "framework/dialog.h"

#include "connection/dm.h"
#include "data/dataset.h"
#include "data/localedit.h"
#include "fb/fb.h"
#include "framework/access.h"
#include "framework/catalogue.h"
#include "framework/dbedits.h"
#include "framework/errors.h"
#include "framework/bands.h"
#include "framework/host.h"
#include "framework/registerdef.h"
#include "framework/unitofwork.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Used for the focusNext_ and acceptOn_ lists, with the key event's control, which may be a
// ButtonEdit resolved from its inner line edit.
bool contains(const std::vector<QWidget*>& v, QObject* o)
{
    return std::find(v.begin(), v.end(), o) != v.end();
}

} // namespace

TfDialog::TfDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    header_ = addHeaderBand(outer, 33, QStringLiteral("aqua"));

    body_ = new QWidget;
    form_ = new QFormLayout(body_);
    form_->setContentsMargins(10, 10, 10, 10);
    // Each label sits above its field instead of beside it.
    form_->setRowWrapPolicy(QFormLayout::WrapAllRows);
    outer->addWidget(body_, 1);

    QHBoxLayout* bl = addBottomBand(outer);

    lbFieldNote_ = new QLabel;
    lbFieldNote_->setObjectName(QStringLiteral("lbFieldNote"));
    lbFieldNote_->setStyleSheet(QStringLiteral("color: #a00000;"));
    // Inserted at position 0 with stretch 1, the note takes the band's free width to the left of
    // the OK and Cancel buttons.
    bl->insertWidget(0, lbFieldNote_, 1);

    const OkCancel buttons = addOkCancel(this, bl);
    daOk = buttons.ok;
    daCancel = buttons.cancel;
    // Ctrl+Enter saves from any field. The event filter repeats this for fields that take Enter
    // themselves.
    daOk->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // Esc reaches the dialog as a key (QDialog cancels on it) only when no
    // field takes it first: an open drop-down list closes on it and the
    // dialog stays. A shortcut would close both at once.
    daCancel->setShortcut(QKeySequence());
    // OK and Cancel follow the last field in tab order; Enter or Space presses them.
    for (const char* name : {"bt_daOk", "bt_daCancel"}) {
        if (auto* b = findChild<QToolButton*>(QLatin1String(name))) {
            // Tab focus lets the keyboard reach these buttons. The filter makes Enter trigger
            // their default action, because a tool button by itself ignores Enter.
            b->setFocusPolicy(Qt::TabFocus);
            b->installEventFilter(this);
        }
    }
    daHelp = new QAction(QStringLiteral("Справка"), this);
    daHelp->setObjectName(QStringLiteral("daHelp"));
    daHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // Added to the dialog so F1 works from whichever field has focus.
    addAction(daHelp);
    connect(daOk, &QAction::triggered, this, &TfDialog::accept);
    connect(daCancel, &QAction::triggered, this, &TfDialog::reject);
    connect(daHelp, &QAction::triggered, this, [this] {
        // Without a host window the help key does nothing.
        if (ChildHost* host = childHost())
            host->showHelpTopic(this, helpTopic_);
    });
}

void TfDialog::setHeader(const QString& text)
{
    header_->setText(text);
}

QString TfDialog::header() const
{
    return header_->text();
}

bool TfDialog::isNewRecord() const
{
    // Relies on the title that ShowNew sets; any other title, including the one ShowEdit sets,
    // counts as editing an existing row.
    return windowTitle() == QStringLiteral("Новая запись");
}

bool TfDialog::isMainDatabase() const
{
    TDM* dm = TDM::instance();
    // False when no data module exists or it is disconnected, not only when connected to a
    // database that is not the main one.
    return dm && dm->isConnected() && dm->IsMain();
}

void TfDialog::addRow(const QString& label, QWidget* control, const QString& objectName, const QString& hint,
                      const QString& field)
{
    control->setObjectName(objectName);
    control->setToolTip(hint);
    control->setStatusTip(hint);
    auto* l = new QLabel(label);
    l->setBuddy(control);
    form_->addRow(l, control);
    // rows_ links label, control and field for the required marks and notes about empty fields. A
    // row without a field is never required.
    rows_.push_back({l, control, field});
    // The filter reports leaving the field (FocusOut). For a ButtonEdit the inner line edit holds
    // the focus, so it is filtered too.
    control->installEventFilter(this);
    if (auto* be = qobject_cast<ButtonEdit*>(control))
        be->lineEdit()->installEventFilter(this);
    // The note about an empty field goes as soon as the field is filled,
    // not only when it is left.
    auto filled = [this, control] { dropNoteOnceFilled(control); };
    // The ButtonEdit is checked first because it is a plain QWidget; its text lives in the inner
    // line edit.
    if (auto* be = qobject_cast<ButtonEdit*>(control))
        connect(be->lineEdit(), &QLineEdit::textChanged, this, filled);
    else if (auto* le = qobject_cast<QLineEdit*>(control))
        connect(le, &QLineEdit::textChanged, this, filled);
    else if (auto* box = qobject_cast<QComboBox*>(control))
        connect(box, &QComboBox::currentIndexChanged, this, filled);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        connect(text, &QPlainTextEdit::textChanged, this, filled);
}

ButtonEdit* TfDialog::addLookup(const QString& label, const QString& objectName, const QString& hint,
                                RegisterId registerNumber, const QString& table, const QString& textColumn,
                                const QString& idField)
{
    auto* e = new ButtonEdit;
    addRow(label, e, objectName, hint, idField);
    e->lineEdit()->setToolTip(hint);
    // The row is bound to idField, so the required check reads the chosen ID from the dataset.
    lookups_.push_back({e, registerNumber, table, textColumn, idField});
    connect(e, &ButtonEdit::buttonClicked, this, [this, e] {
        for (const Lookup& l : lookups_) {
            // Finds the record of this very edit to learn its register and table.
            if (l.edit != e)
                continue;
            QString text;
            bool chosen = false;
            framework::guarded(this, [&] { chosen = GetValueFromSP(l.registerNumber, l.table, l.textColumn, l.idField, text); });
            // The text is set even when nothing was chosen, because GetValueFromSP then returns
            // the text of the current ID.
            e->setText(text);
            // Only a real choice moves on to the next field; cancelling the picker leaves the
            // focus where it was.
            if (chosen)
                moveOnFrom(e);
        }
    });
    return e;
}

ButtonEdit* TfDialog::addDetail(const QString& label, const QString& objectName, const QString& hint,
                                RegisterId registerNumber)
{
    auto* e = new ButtonEdit;
    // A detail row gets no field, so it is never required or noted as empty.
    addRow(label, e, objectName, hint);
    e->lineEdit()->setToolTip(hint);
    details_.push_back({e, registerNumber});
    connect(e, &ButtonEdit::buttonClicked, this, [this, e, registerNumber] {
        // The detail list is shown for the row's ID; 0 when there is no dataset.
        const int id = dsEditDlg ? dsEditDlg->fieldValue(QStringLiteral("ID")).toInt() : 0;
        QString text;
        framework::guarded(this, [&] { GetValueByMaster(registerNumber, id, text); });
        e->setText(text);
    });
    return e;
}

void TfDialog::declare(const RegisterDef& def)
{
    const DialogSpec& d = def.dialog;
    setObjectName(d.objectName);
    setHeader(d.header);
    setHelpTopic(d.help.isEmpty() ? def.help : d.help);
    const size_t n = d.editors.size();
    for (size_t i = 0; i < n; ++i) {
        const EditorSpec& e = d.editors[i];
        // An editor without its own label takes the register's label for the field.
        const QString label = e.label.isEmpty() ? def.label(e.field) : e.label;
        QWidget* w = nullptr;
        switch (e.kind) {
        case EditorSpec::Kind::Text: {
            auto* t = addEditor(label, new DbEdit, e.field, e.objectName, e.hint);
            if (e.maxLength > 0)
                t->setMaxLength(e.maxLength);
            w = t;
            break;
        }
        case EditorSpec::Kind::Mask:
            w = addEditor(label, new DbMaskEdit(e.mask), e.field, e.objectName, e.hint);
            break;
        case EditorSpec::Kind::Date:
            w = addEditor(label, new DbDateEdit, e.field, e.objectName, e.hint);
            break;
        case EditorSpec::Kind::Integer:
            w = addEditor(label, new DbIntEdit, e.field, e.objectName, e.hint);
            break;
        case EditorSpec::Kind::Check:
            // A check box carries its label itself, so its form row has an empty label.
            w = addEditor(QString(), new DbCheckBox(label), e.field, e.objectName, e.hint);
            break;
        case EditorSpec::Kind::Lookup:
        case EditorSpec::Kind::Detail: {
            ButtonEdit* b = e.kind == EditorSpec::Kind::Lookup
                                ? addLookup(label, e.objectName, e.hint, e.reg, e.table, e.textColumn, e.field)
                                : addDetail(label, e.objectName, e.hint, e.reg);
            if (e.lookupOnF3)
                LookupOnF3(b);
            w = b;
            break;
        }
        }
        EnterKey enter = e.enter;
        if (enter == EnterKey::Default)
            enter = i + 1 == n ? EnterKey::Accept : EnterKey::Next;
        if (enter == EnterKey::Next)
            FocusNextOnEnter(w);
        else if (enter == EnterKey::Accept)
            AcceptOnEnter(w);
    }
    // The declared size applies only when it is valid; otherwise the layout's own size stays.
    if (d.size.isValid())
        resize(d.size);
}

void TfDialog::FocusNextOnEnter(QWidget* control)
{
    focusNext_.push_back(control);
    control->installEventFilter(this);
    // Key events of a ButtonEdit arrive at its focused line edit, so that line edit is filtered
    // too; the filter maps it back to the ButtonEdit.
    if (auto* be = qobject_cast<ButtonEdit*>(control))
        be->lineEdit()->installEventFilter(this);
}

void TfDialog::AcceptOnEnter(QWidget* control)
{
    acceptOn_.push_back(control);
    control->installEventFilter(this);
    if (auto* be = qobject_cast<ButtonEdit*>(control))
        be->lineEdit()->installEventFilter(this);
}

void TfDialog::LookupOnF3(ButtonEdit* control)
{
    lookupOnF3_.push_back(control);
    control->installEventFilter(this);
    control->lineEdit()->installEventFilter(this);
}

std::vector<QWidget*> TfDialog::fields() const
{
    std::vector<QWidget*> result;
    // Walks the focus chain from body_ until it comes back to body_ or ends. The result lists the
    // body's tab-focusable, enabled fields visible within the dialog, in tab order.
    for (QWidget* w = body_->nextInFocusChain(); w && w != body_; w = w->nextInFocusChain()) {
        if (body_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this))
            result.push_back(w);
    }
    return result;
}

QWidget* TfDialog::nextField(QWidget* control, bool* found) const
{
    const std::vector<QWidget*> f = fields();
    // A ButtonEdit matches through its inner line edit, because only that line edit appears in the
    // chain.
    auto at = std::find_if(f.begin(), f.end(), [control](QWidget* w) { return w == control || control->isAncestorOf(w); });
    if (found)
        *found = at != f.end();
    if (at == f.end())
        return nullptr;
    // The next field is the first one past control that is not part of it. With fields [A, B's
    // line edit, C] and control B, the result is C.
    auto next = std::find_if(at, f.end(), [control](QWidget* w) { return w != control && !control->isAncestorOf(w); });
    return next == f.end() ? nullptr : *next;
}

void TfDialog::moveOnFrom(QWidget* control)
{
    if (QWidget* next = nextField(control))
        next->setFocus(Qt::TabFocusReason);
}

const TfDialog::Row* TfDialog::rowOf(QObject* o) const
{
    for (const Row& r : rows_)
        if (r.control == o)
            return &r;
    return nullptr;
}

bool TfDialog::isRequiredEmpty(const Row& r) const
{
    // Not required when there is no dataset, the row has no field, the control is disabled, the
    // dataset lacks the field, or the field is not marked required.
    if (!dsEditDlg || r.field.isEmpty() || !r.control->isEnabled())
        return false;
    const int i = dsEditDlg->fieldIndex(r.field);
    if (i < 0 || !dsEditDlg->field(i).required)
        return false;
    if (qobject_cast<DbMaskEdit*>(r.control) || qobject_cast<DbDateEdit*>(r.control)) {
        // A masked field keeps its separators ("..") when empty. One copy of
        // the text: begin and end of two calls of text() would walk from one
        // temporary string into another.
        const QString typed = static_cast<QLineEdit*>(r.control)->text();
        // A masked or date field counts as empty when it holds no letter or digit, for example
        // ".." or "  -   ".
        return std::none_of(typed.begin(), typed.end(), [](QChar c) { return c.isLetterOrNumber(); });
    }
    if (qobject_cast<DbEdit*>(r.control) || qobject_cast<DbIntEdit*>(r.control))
        return static_cast<QLineEdit*>(r.control)->text().trimmed().isEmpty();
    if (auto* c = qobject_cast<QComboBox*>(r.control))
        return c->currentIndex() < 0;
    // A check box always has a value, so it is never empty.
    if (qobject_cast<QAbstractButton*>(r.control))
        return false;
    const QVariant v = dsEditDlg->fieldValue(r.field);
    // Other controls, such as lookups, are judged by the stored value: null, blank, or 0 in a
    // field whose name ends in "_ID", which is what an unchosen reference holds.
    return v.isNull() || v.toString().trimmed().isEmpty() || (r.field.endsWith(QLatin1String("_ID"), Qt::CaseInsensitive) && v.toInt() == 0);
}

void TfDialog::markRequired()
{
    for (const Row& r : rows_) {
        if (!r.label || r.field.isEmpty() || !dsEditDlg)
            continue;
        const int i = dsEditDlg->fieldIndex(r.field);
        const bool required = i >= 0 && dsEditDlg->field(i).required;
        // Normal weight is set explicitly so that a label does not stay bold from an earlier
        // dataset.
        r.label->setStyleSheet(required ? QStringLiteral("font-weight: bold;") : QStringLiteral("font-weight: normal;"));
    }
}

QString TfDialog::emptyNote(const Row& r) const
{
    // Check box rows have an empty label, so their note names the field's display label from the
    // dataset.
    QString name = r.label ? r.label->text() : QString();
    if (name.isEmpty() && dsEditDlg && dsEditDlg->fieldIndex(r.field) >= 0)
        name = dsEditDlg->field(dsEditDlg->fieldIndex(r.field)).displayLabel();
    return QStringLiteral("Не заполнено обязательное поле «%1»").arg(name);
}

void TfDialog::noteLeftField(const Row& r)
{
    const QString note = emptyNote(r);
    if (isRequiredEmpty(r))
        lbFieldNote_->setText(note);
    else if (lbFieldNote_->text() == note)
        lbFieldNote_->clear();
}

void TfDialog::dropNoteOnceFilled(QWidget* control)
{
    const Row* r = rowOf(control);
    // Only clears: filling a field never raises a note, it only drops this field's own note once
    // the field has a value.
    if (r && !lbFieldNote_->text().isEmpty() && lbFieldNote_->text() == emptyNote(*r) && !isRequiredEmpty(*r))
        lbFieldNote_->clear();
}

QString TfDialog::fieldNote() const
{
    return lbFieldNote_->text();
}

QStringList TfDialog::inputState() const
{
    QStringList state;
    // Collects every editor's visible value, including the line edits inside ButtonEdits. The list
    // order follows findChildren, so comparing two snapshots of the same dialog is meaningful.
    for (QWidget* w : body_->findChildren<QWidget*>()) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            state << e->text();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            state << p->toPlainText();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            state << t->toPlainText();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            state << QString::number(c->currentIndex());
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
            state << QString::number(int(b->isChecked()));
        else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
            state << s->text();
    }
    return state;
}

bool TfDialog::isChanged() const
{
    // Compares with the snapshot that showEvent takes, so retyping the original value counts as
    // unchanged.
    return inputState() != shownState_;
}

bool TfDialog::checkValues(QString*, QWidget**)
{
    // The base version accepts every row. accept calls it after all editors have written their
    // fields, and a returned widget gets the focus.
    return true;
}

bool TfDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        QObject* o = watched;
        if (auto* w = qobject_cast<QWidget*>(watched); w && qobject_cast<ButtonEdit*>(w->parentWidget()))
            o = w->parentWidget();
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Notes are made only while the dialog runs, and not when focus leaves because another
        // window was activated or a popup, such as a drop-down list, opened.
        if (const Row* r = rowOf(o); r && running_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            noteLeftField(*r);
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    // Enter on the focused OK or Cancel button triggers that button's action.
    if (auto* b = qobject_cast<QToolButton*>(watched); b && enter && b->defaultAction()) {
        b->defaultAction()->trigger();
        return true;
    }
    QObject* control = watched;
    if (auto* w = qobject_cast<QWidget*>(watched); w && qobject_cast<ButtonEdit*>(w->parentWidget()))
        control = w->parentWidget();
    // Tested before the Enter handling per field, so Ctrl+Enter saves even from a field that moves
    // on with plain Enter.
    if (enter && ke->modifiers() & Qt::ControlModifier) {
        daOk->trigger(); // as its shortcut does where no field takes the key first
        return true;
    }
    if (enter && contains(focusNext_, control)) {
        // An incomplete mask keeps the focus in its field; leaving it would only defer the same
        // error to OK.
        if (auto* m = qobject_cast<DbMaskEdit*>(control); m && !m->isComplete()) {
            framework::showError(this, QStringLiteral("Значение «%1» не заполняет маску поля").arg(m->text()));
            return true;
        }
        // The next enabled field; after the last one Enter saves.
        auto* self = static_cast<QWidget*>(control);
        bool found = false;
        if (QWidget* next = nextField(self, &found))
            next->setFocus(Qt::TabFocusReason);
        else if (found)
            accept();
        else
            focusNextChild();
        return true;
    }
    if (enter && contains(acceptOn_, control)) {
        accept();
        return true;
    }
    if (ke->key() == Qt::Key_F3) {
        // F3 opens the picker only for lookups registered through LookupOnF3.
        for (ButtonEdit* b : lookupOnF3_)
            if (b == control) {
                b->click();
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfDialog::GetValueFromSP(RegisterId registerNumber, const QString& table, const QString& textColumn,
                              const QString& idField, QString& text)
{
    // The field's current ID is passed so the picker can start at it; 0 when there is no dataset.
    const int current = dsEditDlg ? dsEditDlg->fieldValue(idField).toInt() : 0;
    const int chosen = registers::SelectFromRegister(registerNumber, current);
    TDM* dm = TDM::instance();
    // -1 means the picker was left without a choice: the field stays and the text of the current
    // ID is returned.
    if (chosen == -1) {
        text = dm ? dm->ValueById(table, textColumn, current) : QString();
        return false;
    }
    // A choice of 0 clears the reference to null; any other ID is stored as the field value.
    dsEditDlg->setFieldValue(idField, chosen == 0 ? QVariant() : QVariant(chosen));
    text = dm ? dm->ValueById(table, textColumn, chosen) : QString();
    return true;
}

void TfDialog::GetValueByMaster(RegisterId registerNumber, int masterId, QString& text)
{
    text = registers::ShowDetailRegister(registerNumber, masterId);
}

void TfDialog::fillLookups()
{
    TDM* dm = TDM::instance();
    for (const Lookup& l : lookups_) {
        const int id = dsEditDlg ? dsEditDlg->fieldValue(l.idField).toInt() : 0;
        // An ID of 0 shows an empty text without querying the database.
        l.edit->setText(dm && id != 0 ? dm->ValueById(l.table, l.textColumn, id) : QString());
    }
    for (const Detail& d : details_) {
        const int id = dsEditDlg ? dsEditDlg->fieldValue(QStringLiteral("ID")).toInt() : 0;
        // A new row has no ID yet, so its details show nothing.
        d.edit->setText(id != 0 ? registers::SummaryText(d.registerNumber, id) : QString());
    }
}

bool TfDialog::ShowNew()
{
    if (!work_)
        work_.emplace();
    setWindowTitle(QStringLiteral("Новая запись"));
    // A row a caller has already inserted, perhaps with prefilled values, is not inserted again.
    if (dsEditDlg->state() != data::Dataset::State::Insert)
        dsEditDlg->insert();
    return run();
}

bool TfDialog::ShowEdit()
{
    if (!work_)
        work_.emplace();
    setWindowTitle(QStringLiteral("Редактирование"));
    dsEditDlg->edit();
    return run();
}

bool TfDialog::run()
{
    PrepareShow();
    // OK goes through framework::enableForChange, which may leave it disabled; accept and the Save
    // question both check whether OK is enabled.
    framework::enableForChange(daOk, true);
    // running_ restricts accept, reject and the empty-field notes to the time between exec's start
    // and its return.
    running_ = true;
    // A new showing starts without the lost-connection state of an earlier one.
    connectionLost_ = false;
    const int result = exec();
    running_ = false;
    // Closed from inside its own question ("Сохранить изменения?" → Нет),
    // the dialog goes before the window manager has moved the keyboard back
    // to it, and the manager then gives it to no window at all: the owner
    // takes it back, so the clerk's next key reaches the list.
    if (QWidget* owner = parentWidget(); owner && owner->isVisible())
        owner->activateWindow();
    work_.reset(); // rolls back what a failed commit left
    return result == QDialog::Accepted;
}

bool TfDialog::write(const std::function<void()>& fn)
{
    // The context is built before fn runs so that an error message can name the dataset's fields.
    const data::ErrorContext context{dsEditDlg};
    try {
        fn();
        return true;
    } catch (const fb::ServerError& e) {
        // With the server gone nothing can be saved: Cancel then asks nothing.
        connectionLost_ = data::isConnectionLost(e);
        framework::showError(this, e, context);
        if (work_)
            work_->rollbackQuietly();
    } catch (const std::exception& e) {
        framework::showError(this, e, context);
    }
    // Returns true only if fn completed without throwing.
    return false;
}

void TfDialog::commitSoFar()
{
    if (work_)
        work_->commitSoFar();
}

void TfDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Editors are read on every show, so a dialog shown again reflects the current row.
    for (DataAware* e : editors_)
        e->readField();
    // The first control in tab order takes the focus.
    QWidget* first = nullptr;
    for (QWidget* w = body_->nextInFocusChain(); w && w != body_; w = w->nextInFocusChain()) {
        // Uses !isHidden rather than isVisibleTo, because during the show event the widgets may
        // not count as visible yet.
        if (body_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden()) {
            first = w;
            break;
        }
    }
    if (first)
        first->setFocus(Qt::TabFocusReason);
    framework::guarded(this, [&] { fillLookups(); });
    afterShow();
    markRequired();
    lbFieldNote_->clear();
    // Taken last, so values filled by fillLookups and afterShow count as the starting point, not
    // as changes the user made.
    shownState_ = inputState();
}

namespace {

// A saved change of a row another database created stays in this one: said
// once it is saved. A failure to tell leaves the save as it is.
void noteLocalOnlyEdit(QWidget* parent, data::Dataset* ds)
{
    TDM* dm = TDM::instance();
    if (!dm || !dm->isConnected() || !ds || !ds->attachment() || !ds->transaction())
        return;
    QString note;
    try {
        // The dataset's key field, or "ID" when it declares none; a dataset without that field
        // gets no note.
        const QString key = ds->keyField().isEmpty() ? QStringLiteral("ID") : ds->keyField();
        if (ds->fieldIndex(key) < 0)
            return;
        const qint64 id = ds->fieldValue(key).toLongLong();
        // A separate short transaction reads the note, so the edit's own unit of work is not
        // involved.
        fb::Transaction tr(*ds->attachment());
        note = data::localOnlyEditNote(*ds->attachment(), tr, data::updatedTable(*ds), id, dm->DbNumber(), dm->IsMain());
        tr.commit();
    } catch (const std::exception&) {
        return;
    }
    if (!note.isEmpty())
        framework::showWarning(parent, note);
}

} // namespace

void TfDialog::accept()
{
    // Ignores Enter or Ctrl+Enter arriving outside exec, or when OK is disabled.
    if (!running_ || !daOk->isEnabled())
        return;
    // Editors write in the order they were added. The first refusal stops the save and focuses
    // that editor, but values written by earlier editors remain in the row.
    for (DataAware* e : editors_) {
        QString error;
        bool ok = false;
        try {
            ok = e->writeField(&error);
        } catch (const std::exception& ex) {
            error = framework::errorText(ex);
        }
        if (!ok) {
            framework::showError(this, error);
            e->editor()->setFocus();
            return;
        }
    }
    {
        QString error;
        QWidget* where = nullptr;
        if (!checkValues(&error, &where)) {
            framework::showError(this, error);
            if (where)
                where->setFocus();
            return;
        }
    }
    // Read before posting, while the window title still tells a new row from an edit.
    const bool wasNew = isNewRecord();
    bool changedMeanwhile = false;
    const bool posted = write([&] {
        try {
            dsEditDlg->post();
        } catch (const data::RowChanged&) {
            changedMeanwhile = true; // nothing written
        }
    });
    // A failed post has already shown its error, and write has rolled back what it could.
    if (!posted)
        return; // the row stays in insert or edit state
    if (changedMeanwhile) {
        // Nothing was written, so the unit of work is rolled back before the user decides what to
        // do.
        if (work_)
            work_->rollbackQuietly();
        resolveChangedMeanwhile();
        return;
    }
    bool committed = false;
    try {
        if (work_)
            work_->commit();
        committed = true;
    } catch (const fb::ServerError& e) {
        framework::showError(this, e, data::ErrorContext{dsEditDlg}); // rolled back on closing
    }
    // The note about a row kept only in this database applies only to edits of existing rows.
    if (committed && !wasNew)
        noteLocalOnlyEdit(this, dsEditDlg);
    // A failed commit was rolled back: the row is no longer in the database,
    // and the register re-reads its list.
    done(committed ? QDialog::Accepted : QDialog::Rejected);
}

void TfDialog::showRecordAgain()
{
    // Reads the rebased row back into the editors after resolveChangedMeanwhile.
    for (DataAware* e : editors_)
        e->readField();
    framework::guarded(this, [&] { fillLookups(); });
    afterShow();
}

// The value the database holds now (the old value after rebaseEdit), as text.
QString TfDialog::currentText(int field) const
{
    const QString name = dsEditDlg->field(field).name;
    const QVariant v = dsEditDlg->oldValue(name);
    // An empty value shows as "(пусто)", so the user can see that the other user cleared the
    // field.
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return QStringLiteral("(пусто)");
    // A reference field shows the referenced row's text rather than its bare ID.
    for (const Lookup& l : lookups_) {
        if (l.idField.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        TDM* dm = TDM::instance();
        return dm ? dm->ValueById(l.table, l.textColumn, v.toInt()).trimmed() : v.toString();
    }
    return dsEditDlg->displayText(dsEditDlg->recNo(), field);
}

// The row was changed or deleted by another user after this dialog read it.
// What the user typed stays in the dialog; for a changed row the values now
// in the database are shown with the user's changes put on top of them, and
// the user saves that, drops the change, or goes back to the dialog.
void TfDialog::resolveChangedMeanwhile()
{
    QStringList theirs;
    bool present = false;
    // If the rebase fails, the dialog stays as it is and no question is asked.
    if (!framework::guarded(this, [&] { present = dsEditDlg->rebaseEdit(&theirs); }))
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Внимание!"), QString(), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("ChangedMeanwhileMessage"));
    QAbstractButton* apply = nullptr;
    // present tells whether the row still exists. Only then can the user's changes be saved on top
    // of the values now in the database.
    if (present) {
        showRecordAgain();
        QStringList lines;
        // theirs lists the fields the other user changed; names the dataset does not know are
        // skipped.
        for (const QString& name : theirs) {
            const int f = dsEditDlg->fieldIndex(name);
            if (f < 0)
                continue;
            const QString label = dsEditDlg->field(f).displayLabel();
            lines << QStringLiteral("%1: %2").arg(label, currentText(f));
        }
        box.setText(QStringLiteral("Запись изменил другой пользователь, пока она была открыта у Вас."));
        box.setInformativeText(
            (lines.isEmpty() ? QString() : QStringLiteral("Теперь в базе данных:\n") + lines.join(QLatin1Char('\n')) + u'\n')
            + QStringLiteral("\nВ окне показаны текущие значения записи и Ваши исправления поверх них. "
                             "Сохранить Ваши исправления?"));
        apply = box.addButton(QStringLiteral("Сохранить мои исправления"), QMessageBox::AcceptRole);
        apply->setObjectName(QStringLiteral("btApplyMine"));
    } else {
        box.setText(QStringLiteral("Запись удалил другой пользователь, пока она была открыта у Вас."));
        box.setInformativeText(QStringLiteral("Сохранить исправления некуда. В окне остается то, что Вы ввели."));
    }
    QAbstractButton* drop = box.addButton(QStringLiteral("Отказаться от моих исправлений"), QMessageBox::DestructiveRole);
    drop->setObjectName(QStringLiteral("btDropMine"));
    QAbstractButton* back = box.addButton(QStringLiteral("Вернуться к записи"), QMessageBox::RejectRole);
    back->setObjectName(QStringLiteral("btBackToRecord"));
    // The default answer goes back to the record, so a hasty Enter neither saves nor discards.
    box.setDefaultButton(qobject_cast<QPushButton*>(back));
    box.exec();
    if (apply && box.clickedButton() == apply) {
        // Saving goes through accept again, which re-posts the rebased row and may raise this
        // question again if the row changed once more.
        accept();
    } else if (box.clickedButton() == drop) {
        // The user has just chosen to drop the edit: no second question.
        discard();
        if (!present) // the list no longer shows a row that is gone
            framework::guarded(this, [&] { dsEditDlg->refreshCurrent(); });
    }
}

void TfDialog::discard()
{
    // dropping_ lets reject skip its Save question only for this one call.
    dropping_ = true;
    reject();
    dropping_ = false;
}

void TfDialog::reject()
{
    // The question is asked only while the dialog is running with OK enabled, the input differs
    // from the shown snapshot, the connection is not lost, and discard did not start the call.
    if (!dropping_ && !connectionLost_ && running_ && daOk->isEnabled() && isChanged()) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Внимание!"), QStringLiteral("Сохранить изменения?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        // Underlined letters: Д, Н or О answers without reaching for Tab.
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Да"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&Нет"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Отмена"));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        const int answer = box.exec();
        if (answer == QMessageBox::Yes) {
            accept();
            return;
        }
        // Cancel or Esc keeps the dialog open with the row still in edit.
        if (answer != QMessageBox::No)
            return;
    }
    // Cancelling the dataset first takes the row out of insert or edit state before the
    // transaction is rolled back.
    if (dsEditDlg)
        dsEditDlg->cancel();
    if (work_) {
        try {
            work_->rollback();
        } catch (const std::exception& e) {
            // With the connection gone the server has dropped the transaction
            // already: there is nothing left to undo.
            if (!data::isConnectionLost(e))
                framework::showError(this, e);
        }
        work_->keepOpen(); // rolled back already: nothing left for the closing
    }
    // Closes the dialog; run's exec then returns Rejected.
    QDialog::reject();
}
