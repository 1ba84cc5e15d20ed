/*
 * Builds the MDI main window. Actions made once by makeAction and stored by object name are placed
 * into the menu bar, the toolbar and its reports drop-down, and are later looked up by name to
 * enable, relabel or trigger. Other parts connect through set...Handler callbacks, and each setter
 * enables its actions only when a callback is present. An attached data module feeds status-bar
 * text and, on connection, refreshes transfer and register hints. Window-dependent state (window
 * commands, export, the merged child menu) is recomputed by updateWindowActions, which
 * scheduleUpdate requests as one queued call.
 */
#include "shell/mainwindow.h"

#include "address/registers.h"
#include "connection/dm.h"
#include "connection/login.h"
#include "connection/loginui.h"
#include "framework/access.h"
#include "framework/catalogue.h"
#include "framework/child.h"
#include "framework/childgrid.h"
#include "land/registers.h"
#include "reports/periodforms.h"
#include "shell/about.h"
#include "shell/help.h"
#include "subjects/registers.h"

#include <QAction>
#include <algorithm>
#include <QActionGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QLayout>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// These titles are also each action's "category" property, tying an action to its menu.
const QString kWork = QStringLiteral("Работа");
const QString kRefs = QStringLiteral("Справочники");
const QString kReports = QStringLiteral("Отчеты");
const QString kRepl = QStringLiteral("Репликация");
const QString kWindow = QStringLiteral("Окно");
const QString kHelp = QStringLiteral("Помощь");

// The child window shown in a subwindow, if it is one of the framework's.
TfChild* childOf(QMdiSubWindow* window)
{
    // Null for a null subwindow and for a subwindow whose widget is not a TfChild.
    return window ? qobject_cast<TfChild*>(window->widget()) : nullptr;
}

} // namespace

TfMain::TfMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Геолира 1.0"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    mdi_->setBackground(palette().brush(QPalette::Dark));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    // Filtering the viewport lets eventFilter see subwindows being added and removed.
    mdi_->viewport()->installEventFilter(this);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &TfMain::subWindowActivated);

    // Menus and the toolbar look actions up by name, so buildActions must run first; the two
    // refresh calls then set the initial enabled states.
    buildActions();
    buildMenus();
    buildToolBar();
    buildStatusBar();
    refreshRegisterActions();
    updateWindowActions();
    resize(1024, 720);

    // The destructor clears this host only if it still points at this window.
    setChildHost(this);
    // Login dialogs opened later send their help requests to help windows; the destructor resets
    // this handler.
    TfLogin::setHelpHandler([](QWidget* owner, const QString& topic) { help::ShowHelpTopic(owner, topic); });
}

TfMain::~TfMain()
{
    // Children still report activation while the base class takes them down.
    disconnect(mdi_, nullptr, this, nullptr);
    mdi_->viewport()->removeEventFilter(this);
    if (childHost() == this)
        setChildHost(nullptr);
    TfLogin::setHelpHandler({});
}

// A negative icon leaves the action without one, and an empty key adds no shortcut; name is the
// key under which the action is kept.
QAction* TfMain::makeAction(const QString& name, const QString& category, const QString& caption,
                            const QString& hint, int icon, const QKeySequence& key)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setProperty("category", category);
    if (!hint.isEmpty()) {
        // "short|long": the short part is the tool tip, the long one the status-bar text.
        const int bar = hint.indexOf(QLatin1Char('|'));
        a->setToolTip(bar < 0 ? hint : hint.left(bar));
        a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    }
    if (icon >= 0)
        a->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    if (!key.isEmpty())
        a->setShortcut(key);
    actions_.insert(name, a);
    return a;
}

void TfMain::buildActions()
{
    struct RegisterAction {
        const char* name;
        const char* caption;
        const char* hint;
        RegisterId number;
        QStyle::StandardPixmap icon;
    };
    const RegisterAction registerActions[] = {
        {"ZemUch", "Земельные участки", "Ввод и редактирование земельных участков", Reg::ZU, QStyle::SP_FileDialogContentsView},
        {"AdrSystem", "Адресная система", "Ввод и редактирование адресов", Reg::AdrSys, QStyle::SP_DriveNetIcon},
        {"Subjects", "Субъекты", "Ввод и редактирование субъектов", Reg::Subject, QStyle::SP_DirHomeIcon},
        {"DocUst", "Правоустанавливающие документы", "Ввод и редактирование правоуcтанавливающих документов", Reg::PrUstDoc,
         QStyle::SP_FileIcon},
        {"DocUd", "Правоудостоверяющие документы", "Ввод и редактирование правоудостоверяющих документов", Reg::PrUdDoc,
         QStyle::SP_FileLinkIcon},
        {"CelNazn", "Целевые назначения", "Ввод и редактирование целевых назначений", Reg::CN, QStyle::SP_FileDialogListView},
        {"Obrem", "Обременения / Ограничения", "Ввод и редактирование обременений", Reg::Obrem, QStyle::SP_MessageBoxWarning},
        {"Raions", "Районы", "Ввод и редактирование районов", Reg::CadRaion, QStyle::SP_DirIcon},
        {"CadKV", "Кадастровые кварталы", "Ввод и редактирование кадастровых кварталов", Reg::CadKV,
         QStyle::SP_FileDialogDetailedView},
    };
    for (const auto& r : registerActions) {
        QAction* a = makeAction(QLatin1String(r.name), kRefs, QString::fromUtf8(r.caption), QString::fromUtf8(r.hint),
                                r.icon);
        // Each register action is mapped to its register id, which later decides whether it is
        // enabled and how its hints read.
        registerOf_.insert(a, r.number);
        const RegisterId number = r.number;
        // The id is copied into the lambda, so each action opens its own register.
        connect(a, &QAction::triggered, this, [number] { registers::OpenRegister(number); });
    }
    // "Земельные участки" belongs to the "Работа" menu but keeps its category.

    QAction* query = makeAction(QStringLiteral("Query"), kWork, QStringLiteral("Запрос"),
                                QStringLiteral("Запрос на языке SQL"), QStyle::SP_FileDialogInfoView);
    connect(query, &QAction::triggered, this, [this] {
        if (query_)
            query_(this);
    });
    QAction* save = makeAction(QStringLiteral("SaveChild"), QString(), QStringLiteral("Экспорт..."),
                               QStringLiteral("Экспорт текущего списка"), QStyle::SP_DialogSaveButton);
    connect(save, &QAction::triggered, this, &TfMain::saveChild);
    QAction* changeUser = makeAction(QStringLiteral("ChangeUser"), kWork, QStringLiteral("Сменить пользователя..."),
                                     QString(), QStyle::SP_BrowserReload);
    connect(changeUser, &QAction::triggered, this, &TfMain::changeUser);
    QAction* exit = makeAction(QStringLiteral("FileExit"), kWork, QStringLiteral("Выход"),
                               QStringLiteral("Выход|Закрыть приложение"), QStyle::SP_DialogCloseButton);
    connect(exit, &QAction::triggered, this, &QWidget::close);

    for (const reports::PeriodForm& f : reports::periodForms()) {
        const QString caption = f.name();
        QAction* a = makeAction(f.actionName(), kReports, caption,
                                QStringLiteral("Формирование отчета \"") + caption + QLatin1Char('"'));
        const int k = f.kind;
        // The callback is read when the action fires, so actions made here reach a handler set
        // later by setPeriodReportHandler.
        connect(a, &QAction::triggered, this, [this, k] {
            if (periodReport_)
                periodReport_(k);
        });
    }
    QAction* form22 = makeAction(QStringLiteral("Form22"), kReports, QStringLiteral("Форма 22"), QString());
    connect(form22, &QAction::triggered, this, [this] {
        if (form22_)
            form22_();
    });

    QAction* upload = makeAction(QStringLiteral("UploadData"), kRepl, QStringLiteral("Выгрузка"),
                                 QStringLiteral("Выгрузить данные из БД"), QStyle::SP_ArrowUp);
    // upload_ and load_ are read when the action fires, so factories set after construction are
    // the ones used.
    connect(upload, &QAction::triggered, this, [this] { openTransferWindow(upload_); });
    QAction* load = makeAction(QStringLiteral("LoadData"), kRepl, QStringLiteral("Загрузка"),
                               QStringLiteral("Загрузить данные в БД"), QStyle::SP_ArrowDown);
    connect(load, &QAction::triggered, this, [this] { openTransferWindow(load_); });
    makeAction(QStringLiteral("ImportText"), kRepl, QStringLiteral("Импорт"), QStringLiteral("Импорт данных"));

    connect(makeAction(QStringLiteral("WindowArrange"), kWindow, QStringLiteral("Выстроить"),
                       QStringLiteral("Выстроить значки")),
            &QAction::triggered, this, &TfMain::arrangeIcons);
    connect(makeAction(QStringLiteral("WindowCascade"), kWindow, QStringLiteral("Каскадом"),
                       QStringLiteral("Выстроить окна каскадом"), QStyle::SP_TitleBarNormalButton),
            &QAction::triggered, this, &TfMain::cascade);
    connect(makeAction(QStringLiteral("WindowClose"), kWindow, QStringLiteral("Закрыть"),
                       QStringLiteral("Закрыть текущее окно"), QStyle::SP_TitleBarCloseButton,
                       QKeySequence(Qt::CTRL | Qt::Key_F4)),
            &QAction::triggered, mdi_, &QMdiArea::closeActiveSubWindow);
    connect(makeAction(QStringLiteral("WindowMinimizeAll"), kWindow, QStringLiteral("Свернуть все"),
                       QStringLiteral("Свернуть все окна"), QStyle::SP_TitleBarMinButton),
            &QAction::triggered, this, [this] {
                for (QMdiSubWindow* w : mdi_->subWindowList())
                    w->showMinimized();
            });
    // The captions follow the visible layout: "По горизонтали" stacks windows one above another
    // (Qt::Vertical), "По вертикали" puts them side by side.
    connect(makeAction(QStringLiteral("WindowTileHorizontal"), kWindow, QStringLiteral("По горизонтали"),
                       QStringLiteral("Выстроить окна по горизонтали"), QStyle::SP_ToolBarVerticalExtensionButton),
            &QAction::triggered, this, [this] { tile(Qt::Vertical); });
    connect(makeAction(QStringLiteral("WindowTileVertical"), kWindow, QStringLiteral("По вертикали"),
                       QStringLiteral("Выстроить окна по вертикали"), QStyle::SP_ToolBarHorizontalExtensionButton),
            &QAction::triggered, this, [this] { tile(Qt::Horizontal); });

    // F1 is answered in keyPressEvent, so that a child window's own F1 wins
    // while the focus is inside it; the shortcut here only labels the item.
    QAction* helpAction = makeAction(QStringLiteral("Help"), kHelp, QStringLiteral("Справка"),
                                     QStringLiteral("Вызов справки"), QStyle::SP_DialogHelpButton);
    helpAction->setIcon(helpIcon());
    helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    helpAction->setShortcutContext(Qt::WidgetShortcut);
    connect(helpAction, &QAction::triggered, this,
            [this] { showHelpTopic(this, QString::fromLatin1(help::MainTopic)); });
    connect(makeAction(QStringLiteral("About"), kHelp, QStringLiteral("О программе..."),
                       QStringLiteral("Сведения о программе"), QStyle::SP_MessageBoxInformation),
            &QAction::triggered, this, &TfMain::showAbout);

    // Provided later by the report, query and replication windows.
    for (const char* name : {"Query", "Form26", "Form27", "Form28", "Form68", "Form69", "Form70", "Form71", "Form72",
                             "Form22", "UploadData", "LoadData", "ImportText"})
        actions_.value(QLatin1String(name))->setEnabled(false);
    save->setEnabled(false);
}

void TfMain::buildMenus()
{
    // "-" adds a separator and any other string is an action name. The menu's own action is named
    // after the menu with "Item" appended, and "group" is 0 for Работа and 3 for the others.
    auto addMenu = [this](const QString& title, const char* name, int group, const QStringList& items) {
        QMenu* menu = menuBar()->addMenu(title);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Item"));
        menu->setProperty("group", group);
        for (const QString& item : items) {
            if (item == QLatin1String("-"))
                menu->addSeparator();
            else
                menu->addAction(actions_.value(item));
        }
        return menu;
    };
    addMenu(kWork, "mnWork", 0,
            {"ZemUch", "Query", "SaveChild", "-", "ChangeUser", "FileExit"});
    QMenu* refs = addMenu(kRefs, "mnRefs", 3,
                          {"AdrSystem", "-", "Subjects", "-", "DocUst", "DocUd", "-", "CelNazn", "Obrem", "-",
                           "Raions", "CadKV"});
    // Kept so mergeChildMenu can insert a child's menu just before "Справочники".
    refsMenuAction_ = refs->menuAction();
    addMenu(kReports, "mnReports", 3,
            {"Form26", "Form27", "Form28", "-", "Form68", "Form69", "Form70", "Form71", "Form72", "-", "Form22"});
    addMenu(kRepl, "mnReplication", 3, {"UploadData", "LoadData", "-", "ImportText"});
    menuWindow_ = addMenu(kWindow, "mnWindow", 3,
                          {"WindowArrange", "WindowCascade", "WindowClose", "WindowMinimizeAll",
                           "WindowTileHorizontal", "WindowTileVertical"});
    // Marks where fillWindowMenu appends the window list; it is hidden when no window is open.
    windowListSeparator_ = menuWindow_->addSeparator();
    // The list is rebuilt each time the menu opens, so it matches the windows open at that moment.
    connect(menuWindow_, &QMenu::aboutToShow, this, &TfMain::fillWindowMenu);
    addMenu(kHelp, "mnHelp", 3, {"Help", "-", "About"});
    setMnemonics();
}

void TfMain::setMnemonics()
{
    // Alt+letter opens a menu of the bar, a letter then chooses an item;
    // each letter is used once within its menu (the window list takes digits).
    const std::pair<const char*, const char*> menus[] = {
        {"mnWork", "&Работа"},    {"mnRefs", "&Справочники"}, {"mnReports", "&Отчеты"},
        {"mnReplication", "Р&епликация"}, {"mnWindow", "О&кно"}, {"mnHelp", "&Помощь"},
    };
    for (const auto& [name, title] : menus)
        if (auto* m = findChild<QMenu*>(QLatin1String(name)))
            m->setTitle(QString::fromUtf8(title));
    const std::pair<const char*, const char*> items[] = {
        {"ZemUch", "&Земельные участки"},
        {"Query", "За&прос"},
        {"SaveChild", "&Экспорт..."},
        {"ChangeUser", "&Сменить пользователя..."},
        {"FileExit", "&Выход"},
        {"AdrSystem", "&Адресная система"},
        {"Subjects", "&Субъекты"},
        {"DocUst", "&Правоустанавливающие документы"},
        {"DocUd", "Правоу&достоверяющие документы"},
        {"CelNazn", "&Целевые назначения"},
        {"Obrem", "&Обременения / Ограничения"},
        {"Raions", "&Районы"},
        {"CadKV", "&Кадастровые кварталы"},
        {"Form26", "Форма 2&6"},
        {"Form27", "Форма 2&7"},
        {"Form28", "Форма 2&8"},
        {"Form68", "&Форма 68"},
        {"Form69", "Форма 6&9"},
        {"Form70", "Форма 7&0"},
        {"Form71", "Форма 7&1"},
        {"Form72", "Форма 7&2"},
        {"Form22", "Ф&орма 22"},
        {"UploadData", "&Выгрузка"},
        {"LoadData", "&Загрузка"},
        {"ImportText", "&Импорт"},
        {"WindowArrange", "&Выстроить"},
        {"WindowCascade", "&Каскадом"},
        {"WindowClose", "&Закрыть"},
        {"WindowMinimizeAll", "&Свернуть все"},
        {"WindowTileHorizontal", "По &горизонтали"},
        {"WindowTileVertical", "По ве&ртикали"},
        {"Help", "&Справка"},
        {"About", "&О программе..."},
    };
    for (const auto& [name, caption] : items) {
        QAction* a = actions_.value(QLatin1String(name));
        // Only where the caption is still the plain one: a renamed item keeps its own text.
        if (a && a->text() == QString::fromUtf8(caption).remove(QLatin1Char('&')))
            a->setText(QString::fromUtf8(caption));
    }
}

void TfMain::fillWindowMenu()
{
    for (QAction* a : windowListActions_) {
        menuWindow_->removeAction(a);
        a->deleteLater();
    }
    windowListActions_.clear();
    const auto windows = mdi_->subWindowList();
    windowListSeparator_->setVisible(!windows.isEmpty());
    int n = 1;
    for (QMdiSubWindow* w : windows) {
        QString title = w->windowTitle();
        // A literal '&' in a title is doubled so it shows as written instead of marking a
        // mnemonic.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Only the first nine windows get a digit mnemonic, "&1 " to "&9 "; the tenth and later
        // show the bare title.
        auto* a = menuWindow_->addAction((n <= 9 ? QStringLiteral("&%1 ").arg(n) : QString()) + title);
        ++n;
        a->setCheckable(true);
        a->setChecked(w == mdi_->activeSubWindow());
        // The window may close while its menu entry still exists; triggering the entry then does
        // nothing.
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                mdi_->setActiveSubWindow(target);
        });
        windowListActions_.append(a);
    }
}

void TfMain::buildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Панель инструментов"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto add = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            bar->addAction(actions_.value(QLatin1String(n)));
    };
    add({"SaveChild"});
    bar->addSeparator();
    add({"Raions", "CadKV"});
    bar->addSeparator();
    add({"ZemUch"});
    bar->addSeparator();
    add({"Subjects", "AdrSystem"});
    bar->addSeparator();
    add({"CelNazn", "Obrem"});
    bar->addSeparator();
    add({"DocUst", "DocUd"});
    bar->addSeparator();

    auto* reports = new QMenu(bar);
    reports->setObjectName(QStringLiteral("pmReports"));
    for (const reports::PeriodForm& f : reports::periodForms()) {
        // A form whose row starts a menu group gets a separator before it.
        if (f.row->menuGroup)
            reports->addSeparator();
        reports->addAction(actions_.value(f.actionName()));
    }
    reports->addSeparator();
    reports->addAction(actions_.value(QStringLiteral("Form22")));
    reportsButton_ = new QToolButton(bar);
    reportsButton_->setObjectName(QStringLiteral("tbReports"));
    reportsButton_->setText(kReports);
    reportsButton_->setToolTip(kReports);
    reportsButton_->setStatusTip(kReports);
    reportsButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    reportsButton_->setMenu(reports);
    // A click on the button itself opens the menu, not only one on its arrow.
    reportsButton_->setPopupMode(QToolButton::InstantPopup);
    reportsButton_->setAutoRaise(true);
    bar->addWidget(reportsButton_);
    bar->addSeparator();
    add({"WindowCascade", "WindowTileHorizontal", "WindowTileVertical"});
    bar->addSeparator();
    add({"Help"});
}

void TfMain::buildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(bar);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(true);
    struct Spec {
        int width;
        Qt::Alignment align;
    };
    // Five panels; these widths are the "baseWidth" that setPanel never shrinks below. Panel 0
    // takes hints and messages.
    const Spec specs[] = {{500, Qt::AlignLeft}, {50, Qt::AlignHCenter}, {70, Qt::AlignHCenter},
                          {105, Qt::AlignHCenter}, {50, Qt::AlignLeft}};
    for (const Spec& s : specs) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("panel%1").arg(panels_.size()));
        label->setFixedWidth(s.width);
        label->setProperty("baseWidth", s.width);
        label->setAlignment(s.align | Qt::AlignVCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setFont(font);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(pal);
        bar->addWidget(label);
        panels_.append(label);
    }
}

// --- status bar

QLabel* TfMain::panel(int index) const
{
    return panels_.value(index);
}

void TfMain::setPanel(int index, const QString& text)
{
    QLabel* label = panel(index);
    if (!label)
        return;
    // "fullText" keeps the whole text even when panel 0 shows it shortened.
    label->setProperty("fullText", text);
    if (index == 0) {
        // A longer message (a report's path) widens the panel into the room
        // the other panels leave; what still does not fit loses its middle,
        // not its end, so the file's name stays in sight; the whole text is
        // the hint.
        const int frame = label->width() - label->contentsRect().width() + 8;
        int room = label->property("baseWidth").toInt();
        if (QStatusBar* bar = statusBar(); bar && bar->isVisible()) {
            int others = 0;
            for (int i = 1; i < panels_.size(); ++i)
                others += panels_[i]->width() + (bar->layout() ? bar->layout()->spacing() : 0) + 4;
            // Example: a bar 1200 wide with other panels of 50, 70, 105 and 50 and spacing 6 gives
            // others = 60+80+115+60 = 315, so room = max(500, 1200-315-24) = 861.
            room = std::max(room, bar->width() - others - 24);
        }
        const int wanted = label->fontMetrics().horizontalAdvance(text) + frame;
        // room is never below baseWidth, so the clamp's bounds stay ordered; a text needing 1000
        // pixels in the example above gets 861 and is elided in the middle.
        label->setFixedWidth(std::clamp(wanted, label->property("baseWidth").toInt(), room));
        const int inside = label->width() - frame;
        // The comparison is with the width actually set, so text is shortened only when the clamp
        // held it back.
        const bool cut = wanted > label->width();
        label->setText(cut ? label->fontMetrics().elidedText(text, Qt::ElideMiddle, inside) : text);
        label->setToolTip(cut ? text : QString());
        label->repaint();
        return;
    }
    label->setText(text);
    if (index > 0) {
        // Panels 1 to 4 grow to show their whole text (a long user or role name).
        const int margin = label->width() - label->contentsRect().width() + 8;
        // These panels never shrink below their base width but grow as far as their text needs.
        label->setFixedWidth(std::max(label->property("baseWidth").toInt(),
                                      label->fontMetrics().horizontalAdvance(text) + margin));
    }
    // The tooltip holds the text only when it is wider than the label's inside.
    label->setToolTip(label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width() ? text : QString());
    label->repaint(); // the disconnect text must show before the connection closes
}

bool TfMain::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // Status tips of actions and menus go to panel 0 instead of Qt's own status message, and
        // the event counts as handled.
        setPanel(0, static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TfMain::attachDataModule(TDM* dm)
{
    dm_ = dm;
    // statusText's index and text go straight to setPanel.
    connect(dm, &TDM::statusText, this, &TfMain::setPanel);
    connect(dm, &TDM::connectionOpened, this, &TfMain::updateTransferActions);
    connect(dm, &TDM::connectionOpened, this, &TfMain::updateRegisterHints);
}

// --- actions and enabling

QAction* TfMain::action(const QString& name) const
{
    return actions_.value(name);
}

void TfMain::refreshRegisterActions()
{
    // An action is enabled only when registers::has reports its register, so this is called again
    // once the registers are known.
    for (auto it = registerOf_.cbegin(); it != registerOf_.cend(); ++it)
        it.key()->setEnabled(registers::has(it.value()));
}

void TfMain::setQueryHandler(WindowFactory create)
{
    query_ = std::move(create);
    // An empty callback disables the action.
    action(QStringLiteral("Query"))->setEnabled(bool(query_));
}

void TfMain::setUploadHandler(WindowFactory create)
{
    upload_ = std::move(create);
    updateTransferActions();
}

void TfMain::setLoadHandler(WindowFactory create)
{
    load_ = std::move(create);
    updateTransferActions();
}

void TfMain::setPeriodReportHandler(std::function<void(int kind)> run)
{
    periodReport_ = std::move(run);
    for (const reports::PeriodForm& f : reports::periodForms())
        action(f.actionName())->setEnabled(bool(periodReport_));
}

void TfMain::setForm22Handler(std::function<void()> run)
{
    form22_ = std::move(run);
    action(QStringLiteral("Form22"))->setEnabled(bool(form22_));
}

void TfMain::setLoginUiFactory(std::function<std::unique_ptr<LoginUi>()> factory)
{
    loginUiFactory_ = std::move(factory);
}

void TfMain::openTransferWindow(const WindowFactory& create)
{
    // Nothing happens without a factory or while a transfer window is open; a factory returning
    // null changes no state.
    if (!create || transferWindow_)
        return;
    QWidget* window = create(this);
    if (!window)
        return;
    transferWindow_ = window;
    updateTransferActions();
    // Destroying the window clears the guard and re-enables both transfer actions.
    connect(window, &QObject::destroyed, this, [this] {
        transferWindow_ = nullptr; // the guard may not be cleared yet while the window is destroyed
        updateTransferActions();
    });
}

void TfMain::updateTransferActions()
{
    // One transfer window at a time, and only for the roles that may write
    // the replication tables.
    const QString reason = framework::transferRefusalReason();
    // Each action needs its factory and no open transfer window; the refusal reason goes along
    // with that state.
    framework::enableWithReason(action(QStringLiteral("UploadData")), upload_ && !transferWindow_, reason);
    framework::enableWithReason(action(QStringLiteral("LoadData")), load_ && !transferWindow_, reason);
}

void TfMain::updateRegisterHints()
{
    // Where data is only read, the registers do not promise entering it.
    static const QString entering = QStringLiteral("Ввод и редактирование ");
    const bool readOnly = !framework::readOnlyReason().isEmpty();
    for (auto it = registerOf_.cbegin(); it != registerOf_.cend(); ++it) {
        QAction* a = it.key();
        // The first pass stores the original tooltip, so later passes always start from it and a
        // writable login gets the "Ввод и редактирование" wording back.
        if (!a->property("geoliraEnteringHint").isValid())
            a->setProperty("geoliraEnteringHint", a->toolTip());
        QString hint = a->property("geoliraEnteringHint").toString();
        if (readOnly && hint.startsWith(entering))
            hint = QStringLiteral("Просмотр ") + hint.mid(entering.size());
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
}

void TfMain::setExportEnabled(bool enabled)
{
    // Only the active grid browser may turn export on. Windows report their
    // (de)activation in no fixed order, so the state is settled again once
    // the activation is over.
    TfChild* active = childOf(mdi_->activeSubWindow());
    // Export turns on only when asked and the active subwindow holds a grid browser; the queued
    // update then settles it from the active window.
    action(QStringLiteral("SaveChild"))->setEnabled(enabled && qobject_cast<TfChildGrid*>(active) != nullptr);
    scheduleUpdate();
}

void TfMain::saveChild()
{
    if (auto* grid = qobject_cast<TfChildGrid*>(childOf(mdi_->activeSubWindow())))
        grid->exportList();
}

void TfMain::updateWindowActions()
{
    // The flag is cleared first so that any later request can queue a new call.
    updateQueued_ = false;
    const bool any = !mdi_->subWindowList().isEmpty();
    for (const char* n : {"WindowArrange", "WindowCascade", "WindowClose", "WindowMinimizeAll",
                          "WindowTileHorizontal", "WindowTileVertical"})
        action(QLatin1String(n))->setEnabled(any);
    QMdiSubWindow* active = mdi_->activeSubWindow();
    // Here export depends on the active window alone and overrides what setExportEnabled set.
    action(QStringLiteral("SaveChild"))->setEnabled(qobject_cast<TfChildGrid*>(childOf(active)) != nullptr);
    mergeChildMenu(active);
}

void TfMain::scheduleUpdate()
{
    if (updateQueued_)
        return;
    updateQueued_ = true;
    // Queued, so several requests made in one pass of the event loop run the update once, after
    // the windows have settled.
    QMetaObject::invokeMethod(this, &TfMain::updateWindowActions, Qt::QueuedConnection);
}

bool TfMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mdi_->viewport() &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)) {
        // A hint of a window that is gone must not stay in panel 0.
        if (event->type() == QEvent::ChildRemoved)
            setPanel(0, QString());
        scheduleUpdate();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfMain::subWindowActivated(QMdiSubWindow*)
{
    updateWindowActions();
}

void TfMain::mergeChildMenu(QMdiSubWindow* window)
{
    TfChild* child = childOf(window);
    QMenu* menu = child ? child->childMenu() : nullptr;
    // Nothing changes when the same menu is already merged, including when both are null.
    if (menu == mergedMenu_)
        return;
    if (mergedMenu_)
        menuBar()->removeAction(mergedMenu_->menuAction());
    mergedMenu_ = menu;
    // The child's menu (group 2) goes between "Работа" and "Справочники".
    if (menu)
        menuBar()->insertAction(refsMenuAction_, menu->menuAction());
}

void TfMain::arrangeIcons()
{
    // Minimised windows in a row along the bottom edge of the frame.
    int x = 0;
    // Example: in an 800-wide viewport with 160-wide minimised windows, x runs 0, 160, 320, 480,
    // 640; the sixth would end at 960, so it goes back to 0 over the first.
    const int bottom = mdi_->viewport()->height();
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        if (x > 0 && x + size.width() > mdi_->viewport()->width())
            x = 0;
        w->move(x, bottom - size.height());
        x += size.width();
    }
}

void TfMain::cascade()
{
    // Each window keeps its own size; they step down and right from the top
    // left corner and start again there when one would leave the frame.
    const QRect area = mdi_->viewport()->rect();
    QMdiSubWindow* active = mdi_->activeSubWindow();
    QList<QMdiSubWindow*> windows;
    // Creation order keeps the cascade stable from one use to the next.
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (!w->isMinimized() && w != active)
            windows.append(w);
    if (active && !active->isMinimized())
        windows.append(active); // the active window ends on top
    // Each step is a title bar plus 6 pixels, so every window's title stays visible below the
    // previous one.
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 6;
    QPoint at(0, 0);
    for (QMdiSubWindow* w : windows) {
        if (w->isMaximized())
            w->showNormal();
        // The first window goes to the origin even if it does not fit; a later one that would
        // cross the right or bottom edge starts again at the origin.
        if (at != QPoint(0, 0)
            && (at.x() + w->width() > area.width() || at.y() + w->height() > area.height()))
            at = QPoint(0, 0);
        w->move(at);
        w->raise();
        at += QPoint(step, step);
    }
}

void TfMain::tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (!w->isMinimized())
            windows.append(w);
    if (windows.isEmpty())
        return;
    const QRect area = mdi_->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows.at(i);
        if (w->isMaximized())
            w->showNormal();
        QRect r;
        if (orientation == Qt::Vertical) { // one above the other
            const int h = area.height() / n;
            // Example: a height of 700 over 3 windows gives h = 233 and tops 0, 233 and 466; the
            // last gets 700-466 = 234, so leftover pixels go to the last window.
            r = QRect(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else { // side by side
            const int wd = area.width() / n;
            r = QRect(i * wd, 0, i == n - 1 ? area.width() - i * wd : wd, area.height());
        }
        w->setGeometry(r);
    }
}

// --- commands

void TfMain::changeUser()
{
    // The attached module is preferred, then the module's instance; with neither there is nothing
    // to reconnect.
    TDM* dm = dm_ ? dm_.data() : TDM::instance();
    if (!dm)
        return;
    // Windows whose data cannot outlive the connection close first; the
    // rest reopen their data under the new login or close.
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        TfChild* child = childOf(w);
        // Subwindows that do not hold a TfChild are closed too.
        if (!child || !child->keepsAcrossLogin())
            w->close();
    }
    std::unique_ptr<LoginUi> ui = loginUiFactory_ ? loginUiFactory_() : std::make_unique<DialogLoginUi>(this);
    // A failed or cancelled login closes the main window.
    if (!dm->Connect(*ui)) {
        close();
        return;
    }
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        TfChild* child = childOf(w);
        // Each remaining child reloads its data under the new login; a child that reports failure
        // is closed.
        if (child && !child->reopenAfterLogin())
            w->close();
    }
    if (TfChild* child = childOf(mdi_->activeSubWindow()))
        child->focusContent();
    updateWindowActions();
    updateTransferActions();
}

void TfMain::showAbout()
{
    TfAbout about(this);
    // Centres the dialog over the main window before it is shown.
    about.move(geometry().center() - about.rect().center());
    about.exec();
}

void TfMain::showHelpTopic(QWidget* owner, const QString& topic)
{
    help::ShowHelpTopic(owner ? owner : this, topic);
}

void TfMain::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        // F1 that no child window took: the topic of the child holding the
        // focus, else the main topic.
        QWidget* focus = focusWidget();
        // Walks up from the focused widget to the nearest TfChild, stopping at the main window.
        for (QWidget* w = focus; w && w != this; w = w->parentWidget())
            if (auto* child = qobject_cast<TfChild*>(w)) {
                showHelpTopic(child, child->helpTopic());
                return;
            }
        // The Help action shows help::MainTopic.
        action(QStringLiteral("Help"))->trigger();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfMain::closeEvent(QCloseEvent* event)
{
    // Each child may refuse to close; a subwindow still visible afterwards stops the program from
    // closing.
    mdi_->closeAllSubWindows();
    const auto left = mdi_->subWindowList();
    if (std::any_of(left.cbegin(), left.cend(), [](QMdiSubWindow* w) { return w->isVisible(); })) {
        event->ignore(); // a child refused to close
        return;
    }
    // Help windows are closed only once the main window is sure to close.
    help::closeAll();
    QMainWindow::closeEvent(event);
}
