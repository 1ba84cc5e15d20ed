/*
 * Builds the login dialog of user name, password and role picker, and maps between the picker's
 * captions and the server role names. The buttons only mirror QActions: a click triggers its
 * action, and each action's enabled state is copied back to its button, so updateOk, by enabling
 * the OK action, governs both the OK button and Enter in the fields. The user name is turned to
 * upper case as it is typed, and OK stays disabled until both user and password are non-empty.
 * Help goes through one handler shared by every dialog.
 */
#include "connection/login.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One handler for the whole program, empty until setHelpHandler is called; while it is empty, F1
// and the help button do nothing.
TfLogin::HelpHandler& helpHandler()
{
    static TfLogin::HelpHandler handler;
    return handler;
}

// The order must match roleNames, because the picker's index i stands for roleNames()[i] in both
// SetRoleName and GetRoleName.
const QStringList& roleCaptions()
{
    static const QStringList captions{QStringLiteral("Администратор"), QStringLiteral("Ввод данных"),
                                      QStringLiteral("Репликация"), QStringLiteral("Только просмотр")};
    return captions;
}

void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

} // namespace

const QStringList& TfLogin::roleNames()
{
    static const QStringList names{QStringLiteral("DB_MANAGER"), QStringLiteral("DB_EDITOR"),
                                   QStringLiteral("DB_REPLICATOR"), QStringLiteral("DB_VIEWER")};
    return names;
}

// Replaces the shared handler for every dialog, open or created later, since showHelp reads it
// again on each call.
void TfLogin::setHelpHandler(HelpHandler handler)
{
    helpHandler() = std::move(handler);
}

TfLogin::TfLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fLogin"));
    setWindowTitle(QStringLiteral("Авторизация"));
    setProperty("helpTopic", helpTopic());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);

    auto* header = new QLabel(QStringLiteral("Подключение к базе данных"), this);
    header->setObjectName(QStringLiteral("pnHeader"));
    header->setAutoFillBackground(true);
    header->setStyleSheet(QStringLiteral("background: white; color: navy; padding: 12px;"));
    QFont hf = header->font();
    hf.setBold(true);
    hf.setPixelSize(14);
    header->setFont(hf);
    layout->addWidget(header);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(12, 4, 12, 4);
    layout->addLayout(fields);

    auto addField = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        fields->addWidget(label);
        fields->addWidget(field);
    };

    edUser_ = new QLineEdit(this);
    edUser_->setObjectName(QStringLiteral("edUser"));
    setHint(edUser_, QStringLiteral("Имя пользователя (логин)"));
    addField(QStringLiteral("Пользователь"), edUser_);

    edPsw_ = new QLineEdit(this);
    edPsw_->setObjectName(QStringLiteral("edPsw"));
    edPsw_->setEchoMode(QLineEdit::Password);
    edPsw_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    setHint(edPsw_, QStringLiteral("Пароль (регистр учитывается)"));
    addField(QStringLiteral("Пароль"), edPsw_);

    edRole_ = new QComboBox(this);
    edRole_->setObjectName(QStringLiteral("edRole"));
    edRole_->addItems(roleCaptions());
    // No item is chosen at first, which GetRoleName reads as DB_VIEWER until SetRoleName picks a
    // stored role.
    edRole_->setCurrentIndex(-1);
    setHint(edRole_, QStringLiteral("Роль пользователя (у Вас должны быть права на нее)"));
    addField(QStringLiteral("Роль"), edRole_);

    actOk_ = new QAction(QStringLiteral("ОК"), this);
    actOk_->setObjectName(QStringLiteral("actOk"));
    actOk_->setToolTip(QStringLiteral("Подключиться"));
    auto* actCancel = new QAction(QStringLiteral("Отмена"), this);
    actCancel->setObjectName(QStringLiteral("actCancel"));
    actCancel->setToolTip(QStringLiteral("Выйти из программы"));
    actCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    auto* actHelp = new QAction(QStringLiteral("Помощь"), this);
    actHelp->setObjectName(QStringLiteral("actHelp"));
    actHelp->setShortcut(QKeySequence(Qt::Key_F1));
    actHelp->setShortcutContext(Qt::WindowShortcut);
    // Only the help action is added to the dialog, so its F1 shortcut works anywhere in this
    // window.
    addAction(actHelp);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 4, 12, 0);
    // The first setEnabled copies the action's state now, because changed fires only on later
    // changes.
    auto makeButton = [&](QAction* a, const char* name, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(a->text(), this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(a->toolTip());
        b->setIcon(style()->standardIcon(icon));
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        b->setEnabled(a->isEnabled());
        return b;
    };
    auto* btnHelp = makeButton(actHelp, "btnHelp", QStyle::SP_DialogHelpButton);
    btnHelp->setIcon(helpIcon());
    btnOk_ = makeButton(actOk_, "btnOk", QStyle::SP_DialogOkButton);
    auto* btnCancel = makeButton(actCancel, "btnCancel", QStyle::SP_DialogCancelButton);
    // The help and cancel buttons are not auto-default, so Enter goes to OK even while one of them
    // has focus.
    btnOk_->setDefault(true);
    btnOk_->setAutoDefault(true);
    btnHelp->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(actOk_, &QAction::triggered, this, &QDialog::accept);
    connect(actCancel, &QAction::triggered, this, &QDialog::reject);
    connect(actHelp, &QAction::triggered, this, &TfLogin::showHelp);
    // textEdited fires only for the user's own typing, not for setText, so neither setUserName nor
    // the upper-casing itself runs upperCaseUser again.
    connect(edUser_, &QLineEdit::textEdited, this, &TfLogin::upperCaseUser);
    connect(edUser_, &QLineEdit::textChanged, this, &TfLogin::updateOk);
    connect(edPsw_, &QLineEdit::textChanged, this, &TfLogin::updateOk);
    // Enter in any field accepts, but only while OK is enabled.
    for (QLineEdit* e : {edUser_, edPsw_})
        connect(e, &QLineEdit::returnPressed, this, [this] {
            if (actOk_->isEnabled())
                actOk_->trigger();
        });
    // Fields start empty, so OK starts disabled; setUserName before exec re-evaluates it through
    // textChanged.
    updateOk();
    resize(300, sizeHint().height());
}

void TfLogin::updateOk()
{
    actOk_->setEnabled(!edUser_->text().isEmpty() && !edPsw_->text().isEmpty());
}

void TfLogin::upperCaseUser(const QString& text)
{
    const QString upper = text.toUpper();
    // Returning when nothing changes leaves the cursor and the undo history alone for digits and
    // text already in upper case.
    if (upper == text)
        return;
    // setText moves the cursor to the end, so its position is saved and restored; typing in the
    // middle of a name keeps the cursor there.
    const int pos = edUser_->cursorPosition();
    edUser_->setText(upper);
    edUser_->setCursorPosition(pos);
}

void TfLogin::showHelp()
{
    if (helpHandler())
        helpHandler()(this, helpTopic());
}

void TfLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first empty field: the user name on a first run, else the password.
    (edUser_->text().isEmpty() ? static_cast<QWidget*>(edUser_) : edPsw_)->setFocus(Qt::OtherFocusReason);
}

void TfLogin::SetRoleName(const QString& name)
{
    edRole_->setCurrentIndex(roleNames().indexOf(name)); // -1: none
}

QString TfLogin::GetRoleName() const
{
    const QString text = edRole_->currentText();
    // Only the first three captions are compared, case-insensitively; any other text, including
    // the empty text when nothing is chosen, falls through to the fourth role.
    for (int i = 0; i < 3; ++i)
        if (text.compare(roleCaptions().at(i), Qt::CaseInsensitive) == 0)
            return roleNames().at(i);
    return roleNames().at(3);
}

QString TfLogin::userName() const
{
    return edUser_->text();
}

QString TfLogin::password() const
{
    return edPsw_->text();
}

void TfLogin::setUserName(const QString& user)
{
    edUser_->setText(user);
}

// Paints the icon at five sizes so QIcon picks the nearest pixmap for each use instead of scaling
// one.
QIcon helpIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(0.5, 0.5, size - 1.0, size - 1.0);
        // The outline thickens with size but never goes below one pixel: 16 gives 1.0, 48 gives
        // 3.0.
        p.setPen(QPen(QColor(0x1f, 0x4e, 0x9a), std::max(1.0, size / 16.0)));
        p.setBrush(QColor(0x3c, 0x7c, 0xd8));
        p.drawEllipse(circle);
        QFont f;
        f.setBold(true);
        // Integer arithmetic: a 22-pixel icon gets a 16-pixel question mark.
        f.setPixelSize(size * 3 / 4);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
        // Painting ends before the pixmap is added, as a pixmap should not be used while a painter
        // is still active on it.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
