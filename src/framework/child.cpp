/*
 * TfChild is a window with a white title band, a client area for its content and a sunken bottom
 * band holding Select and Cancel, plus record actions shared by its context menu and a hidden
 * child menu. It runs in one of two ways: showInHost places it as a sub-window of the host's MDI
 * area, sized, restored from saved layout and moved off other windows, while SetSelectMode turns
 * it into a hidden dialog that execModal shows and blocks on in a local event loop until
 * closeModal, a close or destruction quits it. selectMode_ and selectEnabled_ decide which of
 * Select and Cancel are enabled. Frame sizes, column widths and last folders are read and written
 * only while setRememberLayout is on. Tab stays inside the client area, and Esc, Enter and F3
 * reach the window's actions.
 */
#include "framework/child.h"

#include "framework/host.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <algorithm>

namespace {

// Each action is added to its owner so its keys work there; keys are limited to the owner and its
// children, so Enter and Esc of one child window never fire in another.
QAction* makeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint,
                    const QList<QKeySequence>& keys = {})
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    if (!keys.isEmpty()) {
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    owner->addAction(a);
    return a;
}

QToolButton* flatButton(QAction* a)
{
    auto* b = new QToolButton;
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Band buttons are at least 90 pixels wide and named "bt_" plus their action's name.
    b->setMinimumWidth(90);
    b->setObjectName(QStringLiteral("bt_") + a->objectName());
    return b;
}

} // namespace

TfChild::TfChild(QWidget* parent) : QWidget(parent)
{
    // A child in the host is deleted when closed; SetSelectMode turns this off for a picker, which
    // its creator deletes.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* band = new QFrame;
    band->setObjectName(QStringLiteral("pnTitle"));
    band->setFixedHeight(41);
    band->setAutoFillBackground(true);
    band->setStyleSheet(QStringLiteral("#pnTitle { background: white; }"));
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(8, 0, 8, 0);
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
    // The label title() and setTitle() read and write.
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("lbTitle"));
    title_->setStyleSheet(QStringLiteral("color: navy; font-weight: bold; font-size: 13px;"));
    bandLayout->addWidget(icon);
    bandLayout->addWidget(title_, 1);
    outer->addWidget(band);

    // The area subclasses fill; initialFocusWidget looks for the first field only inside it.
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("pnClient"));
    auto* clientLayout = new QVBoxLayout(client_);
    clientLayout->setContentsMargins(5, 5, 5, 5);
    outer->addWidget(client_, 1);

    auto* bottom = new QFrame;
    bottom->setObjectName(QStringLiteral("pnBottom"));
    bottom->setFixedHeight(41);
    bottom->setFrameShape(QFrame::Panel);
    bottom->setFrameShadow(QFrame::Sunken);
    bottomLayout_ = new QHBoxLayout(bottom);
    bottomLayout_->setContentsMargins(6, 2, 6, 2);
    // The stretch comes first, so Select and Cancel line up at the right end of the band.
    bottomLayout_->addStretch(1);
    outer->addWidget(bottom);

    chaAdd = makeAction(this, "chaAdd", QStringLiteral("Создать..."), QStringLiteral("Добавить новую запись"));
    chaEdit = makeAction(this, "chaEdit", QStringLiteral("Изменить..."), QStringLiteral("Изменить текущую запись"));
    chaDelete = makeAction(this, "chaDelete", QStringLiteral("Удалить"), QStringLiteral("Удалить текущую запись"));
    chaSelect = makeAction(this, "chaSelect", QStringLiteral("Выбрать"), QStringLiteral("Выбрать выделенный элемент"),
                           {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    chaCancel = makeAction(this, "chaCancel", QStringLiteral("Отмена"), QStringLiteral("Отмена"),
                           {QKeySequence(Qt::Key_Escape)});
    // Help has no button of its own; F1 or the frame's "?" button triggers it.
    chaHelp = makeAction(this, "chaHelp", QStringLiteral("Справка"), QString(), {QKeySequence(Qt::Key_F1)});
    chaSelect->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    chaCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    bottomLayout_->addWidget(flatButton(chaSelect));
    bottomLayout_->addWidget(flatButton(chaCancel));

    connect(chaSelect, &QAction::triggered, this, [this] { closeModal(true); });
    connect(chaCancel, &QAction::triggered, this, [this] { closeModal(false); });
    connect(chaHelp, &QAction::triggered, this, [this] { showHelp(); });

    childMenu_ = new QMenu(this);
    childMenu_->setObjectName(QStringLiteral("childMenu"));
    childMenu_->addAction(chaAdd);
    childMenu_->addAction(chaEdit);
    childMenu_->addAction(chaDelete);
    childMenu_->addSeparator();
    // The child menu is built with the record actions, but its menu action starts hidden.
    childMenu_->menuAction()->setVisible(false);

    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("contextMenu"));
    contextMenu_->addAction(chaSelect);
    contextMenu_->setDefaultAction(chaSelect);
    contextMenu_->addSeparator();
    contextMenu_->addAction(chaAdd);
    contextMenu_->addAction(chaEdit);
    contextMenu_->addAction(chaDelete);

    // Both start disabled; updateActions enables Select by selectEnabled_ and Cancel only in
    // select mode.
    chaSelect->setEnabled(false);
    chaCancel->setEnabled(false);
}

TfChild::~TfChild()
{
    // loop_ points to the event loop on execModal's stack; quitting it lets a waiting execModal
    // return when the picker is destroyed under it.
    if (loop_)
        loop_->quit();
}

QString TfChild::title() const
{
    return title_->text();
}

void TfChild::setTitle(const QString& text)
{
    title_->setText(text);
}

void TfChild::setSelectEnabled(bool on)
{
    selectEnabled_ = on;
    updateActions();
}

void TfChild::updateActions()
{
    chaSelect->setEnabled(selectEnabled_);
    chaCancel->setEnabled(selectMode_);
}

void TfChild::SetSelectMode(bool on)
{
    selectMode_ = on;
    if (on) {
        // A picker must outlive its close so the caller can read the chosen row, so it is not
        // deleted on close.
        setAttribute(Qt::WA_DeleteOnClose, false);
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner)
            owner = QApplication::activeWindow();
        // The window never becomes its own parent when it is itself the active window.
        if (owner == this)
            owner = nullptr;
        // As a dialog the window becomes a top-level window over its owner; it stays hidden until
        // execModal shows it.
        setParent(owner, Qt::Dialog);
        hide();
    }
    updateActions();
}

namespace {

bool rememberLayout = false;

QSettings layoutSettings()
{
    // Every layout value and remembered folder lives under one fixed settings scope.
    return QSettings(QStringLiteral("ORVEN"), QStringLiteral("Data"));
}

QString layoutKey(const QWidget* w, const char* what)
{
    // Keys are made per window name, e.g. a window named fmX keeps "Layout/fmX/size" and
    // "Layout/fmX/columns".
    return QStringLiteral("Layout/%1/%2").arg(w->objectName(), QLatin1String(what));
}

// The list of a grid window (the framework's grids are all "dxDBGrid1").
QTableView* mainGrid(QWidget* w)
{
    return w->findChild<QTableView*>(QStringLiteral("dxDBGrid1"));
}

} // namespace

namespace framework {

void setRememberLayout(bool on)
{
    rememberLayout = on;
}

bool remembersLayout()
{
    return rememberLayout;
}

QString lastFolder(const QString& key)
{
    if (!rememberLayout)
        return {};
    const QString folder = layoutSettings().value(QStringLiteral("Folders/") + key).toString();
    // A remembered folder that no longer exists gives an empty string, as does a folder never
    // saved.
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void setLastFolder(const QString& key, const QString& folder)
{
    // Nothing is written while layout memory is off or for an empty folder.
    if (rememberLayout && !folder.isEmpty())
        layoutSettings().setValue(QStringLiteral("Folders/") + key, folder);
}

} // namespace framework

namespace {

// The "?" button of a child's frame opens the help topic of the window whose
// frame was clicked (the frame is active by then) instead of the
// "What's this" pointer.
class FrameHelpButton : public QObject {
public:
    static void install()
    {
        // One filter serves the whole application; it is installed on the first showInHost with a
        // frame.
        static FrameHelpButton* filter = nullptr;
        if (!filter && qApp) {
            filter = new FrameHelpButton(qApp);
            qApp->installEventFilter(filter);
        }
    }

protected:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // pending_ folds the repeated event into one deferred action until that action has run.
        if (e->type() != QEvent::EnterWhatsThisMode || pending_)
            return false;
        pending_ = true; // the event comes once for each top-level window
        // Deferred to the next pass of the event loop, when the clicked frame is already active;
        // it leaves "What's this" mode and triggers the help of the active child.
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            QWhatsThis::leaveWhatsThisMode();
            ChildHost* host = childHost();
            QMdiSubWindow* sub = host && host->mdiArea() ? host->mdiArea()->activeSubWindow() : nullptr;
            if (auto* child = sub ? qobject_cast<TfChild*>(sub->widget()) : nullptr)
                child->chaHelp->trigger();
        });
        return false;
    }

private:
    bool pending_ = false;
};

} // namespace

void TfChild::showInHost()
{
    ChildHost* host = childHost();
    if (host && host->mdiArea()) {
        // The size a register asked for in its constructor; the frame would
        // otherwise shrink the window to its size hint.
        const bool sized = testAttribute(Qt::WA_Resized);
        const QSize wanted = size();
        QMdiSubWindow* sub = host->mdiArea()->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowFlag(Qt::WindowContextHelpButtonHint);
        FrameHelpButton::install();
        if (sized) {
            // The frame's own share is the difference of the two size hints, never negative:
            // wanted 600×400, sub-window hint 612×431 and own hint 600×400 give a frame of
            // 612×431.
            const QSize frame = (sub->sizeHint() - sizeHint()).expandedTo(QSize(0, 0));
            sub->resize(wanted + frame);
        }
        if (rememberLayout && !objectName().isEmpty()) {
            // As the clerk left it the last time: the frame's size, the list's columns.
            QSettings settings = layoutSettings();
            // A size saved last time wins over the size the register asked for.
            const QSize kept = settings.value(layoutKey(this, "size")).toSize();
            if (kept.isValid())
                sub->resize(kept);
            const QVariantList widths = settings.value(layoutKey(this, "columns")).toList();
            QTableView* grid = mainGrid(this);
            // Widths are applied only when their count matches the model's columns, so a register
            // whose columns changed keeps its defaults; zero widths are skipped.
            if (grid && grid->model() && widths.size() == grid->model()->columnCount())
                for (int c = 0; c < widths.size(); ++c)
                    if (widths[c].toInt() > 0)
                        grid->setColumnWidth(c, widths[c].toInt());
        }
        sub->setWindowIcon(windowIcon());
        // Centred in the frame's visible area (at the top left when larger);
        // a window already there pushes the new one down and right by a
        // title bar, so that no window hides another exactly.
        const QRect area = host->mdiArea()->viewport()->rect();
        // In a viewport of 1000×700 a 600×400 window goes to (200, 150); a window wider than the
        // area starts at x 0.
        QPoint at(std::max(0, (area.width() - sub->width()) / 2), std::max(0, (area.height() - sub->height()) / 2));
        // One step is a line of the frame's font plus 10 pixels.
        const int step = sub->fontMetrics().height() + 10;
        const auto others = host->mdiArea()->subWindowList();
        // A place is taken when another visible, not maximised window's corner lies within one
        // step of it. The new window moves a step down and right at most 64 times; when it would
        // cross the right or bottom edge it restarts on the top row, shifted right by (guard + 1)
        // steps modulo the free width: step 25 and free width 400 at guard 3 give x 100.
        for (int guard = 0; guard < 64; ++guard) {
            const bool taken = std::any_of(others.begin(), others.end(), [&](QMdiSubWindow* o) {
                return o != sub && o->isVisible() && !o->isMaximized() && (o->pos() - at).manhattanLength() < step;
            });
            if (!taken)
                break;
            at += QPoint(step, step);
            if (at.x() + sub->width() > area.width() || at.y() + sub->height() > area.height())
                at = QPoint((guard + 1) * step % std::max(step, area.width() - sub->width() + 1), 0);
        }
        sub->move(at);
        // activationChanged hears true only for this window's own sub-window, which then moves the
        // focus into the content.
        connect(host->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* w) {
            activationChanged(w == sub);
            if (w == sub) {
                focusContent();
                // The frame settles its own focus after the signal.
                QTimer::singleShot(0, this, [this, sub] {
                    if (ChildHost* h = childHost(); h && h->mdiArea() && h->mdiArea()->activeSubWindow() == sub)
                        focusContent();
                });
            }
        });
        // A window that closes itself takes its frame along.
        connect(this, &QObject::destroyed, sub, [sub] { sub->close(); }, Qt::QueuedConnection);
        sub->show();
        host->mdiArea()->setActiveSubWindow(sub);
        // The window counts as activated when its sub-window is either the active or the current
        // one.
        activationChanged(host->mdiArea()->activeSubWindow() == sub || host->mdiArea()->currentSubWindow() == sub);
    } else {
        // Without a host or MDI area the window shows as a window of its own.
        show();
    }
    updateActions();
    focusContent();
}

QWidget* TfChild::initialFocusWidget() const
{
    // Walks the focus chain from client_ until it comes back round, taking the first descendant of
    // client_ that takes Tab, is enabled, visible within this window and has no focus proxy.
    for (QWidget* w = client_->nextInFocusChain(); w && w != client_; w = w->nextInFocusChain()) {
        if (!client_->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(const_cast<TfChild*>(this))
            && !w->focusProxy())
            return w;
    }
    return nullptr;
}

void TfChild::focusContent()
{
    QWidget* focus = QApplication::focusWidget();
    // Focus already on a visible widget of this window is kept, so activation does not pull the
    // clerk out of the field being edited.
    if (focus && isAncestorOf(focus) && focus->isVisible())
        return;
    if (QWidget* w = initialFocusWidget())
        w->setFocus(Qt::ActiveWindowFocusReason);
}

bool TfChild::focusNextPrevChild(bool next)
{
    QList<QWidget*> chain;
    // Tab is kept inside the window: the chain holds its enabled, visible, tabbable descendants
    // without focus proxy, in focus order.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()
            && !w->focusProxy())
            chain.append(w);
    if (chain.isEmpty())
        return true; // nothing to go to; the keyboard stays where it is
    QWidget* focus = QApplication::focusWidget();
    // A control with a focus proxy counts as its proxy.
    int at = -1;
    // The focused widget or its nearest ancestor found in the chain is the current place, so a
    // control inside a composite counts as the composite.
    for (QWidget* f = focus; f && at < 0 && f != this; f = f->parentWidget())
        at = int(chain.indexOf(f));
    const int n = int(chain.size());
    // Wraps around: with 3 widgets, forward from 2 goes to 0 and back from 0 goes to (0 + 2) % 3 =
    // 2; a focus outside the chain goes to the first or last.
    const int to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TfChild::closeWindow()
{
    // In the host the frame is closed, which closes and deletes this window with it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

bool TfChild::execModal()
{
    // Reset first, so any way out but Select returns false.
    modalOk_ = false;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    focusContent();
    QEventLoop loop;
    loop_ = &loop;
    // Blocks until closeModal, closeEvent or the destructor quits the loop; loop_ is cleared right
    // after because the loop lives only on this stack.
    loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
    // The picker is only hidden here; the caller that created it deletes it.
    hide();
    return modalOk_;
}

void TfChild::closeModal(bool ok)
{
    // Select and Cancel close only a picker; in a window of the host they do nothing here.
    if (!selectMode_)
        return;
    modalOk_ = ok;
    if (loop_)
        loop_->quit();
    // The signal is emitted even with no local loop running, so a caller may wait on it instead of
    // execModal.
    emit modalFinished(ok);
}

void TfChild::closeEvent(QCloseEvent* event)
{
    if (selectMode_ && loop_) {
        modalOk_ = false; // the close box of a picker is a cancel
        loop_->quit();
    }
    QWidget::closeEvent(event);
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The layout is saved only for an accepted close of a named sub-window while layout memory is
    // on; a maximised or minimised frame's size is not kept, so a restore gets a normal size.
    if (event->isAccepted() && sub && rememberLayout && !objectName().isEmpty()) {
        QSettings settings = layoutSettings();
        if (!sub->isMaximized() && !sub->isMinimized())
            settings.setValue(layoutKey(this, "size"), sub->size());
        if (QTableView* grid = mainGrid(this); grid && grid->model()) {
            QVariantList widths;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                widths << grid->columnWidth(c);
            settings.setValue(layoutKey(this, "columns"), widths);
        }
    }
}

void TfChild::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach the window itself (no control has the focus).
    if (event->key() == Qt::Key_Escape && chaCancel->isEnabled()) {
        chaCancel->trigger();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && chaSelect->isEnabled()) {
        chaSelect->trigger();
        return;
    }
    // F3 in a field with a button of its own (a folder or file chooser)
    // presses that button, as F3 opens a lookup everywhere else. The field
    // passes the key on to its window; a shortcut would also catch the F3
    // meant for a dialog opened over this window.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (edit && isAncestorOf(edit) && !edit->actions().isEmpty()) {
            // Only the field's first action is taken as its button, and only while enabled;
            // otherwise F3 goes on to the base handler.
            if (QAction* button = edit->actions().constFirst(); button->isEnabled()) {
                button->trigger();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void TfChild::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click anywhere in the window not handled by a child widget pops the shared menu at
    // the pointer.
    contextMenu_->popup(event->globalPos());
}

void TfChild::showHelp()
{
    // Without a host, help does nothing.
    if (ChildHost* host = childHost())
        host->showHelpTopic(this, helpTopic_);
}
