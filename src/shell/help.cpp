/*
 * Shows help pages. HelpWindow is a top-level window with back, forward and contents buttons over
 * a QTextBrowser; the help namespace finds pages and picks the window for a topic. Open windows
 * are tracked in a static list of guarded pointers, so windows that delete themselves on close
 * turn into null entries. ShowHelpTopic reuses the window whose parent is the owner's top-level
 * window, and closeAll closes them all. The folder is the one given to setFolder, or the assets'
 * "help" folder when that is empty.
 */
#include "shell/help.h"

#include "assets/assets.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString& folderOverride()
{
    static QString path;
    return path;
}

QList<QPointer<HelpWindow>>& openWindows()
{
    static QList<QPointer<HelpWindow>> list;
    return list;
}

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Deleted on close, which is why openWindows holds QPointer entries that become null rather
    // than dangling.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Справка"));
    resize(760, 560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("HelpToolBar"));
    layout->addWidget(bar);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenExternalLinks(true);
    layout->addWidget(browser_);

    QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Назад"));
    back->setObjectName(QStringLiteral("haBack"));
    back->setShortcut(QKeySequence::Back);
    back->setEnabled(false);
    QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Вперед"));
    forward->setObjectName(QStringLiteral("haForward"));
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    QAction* contents = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Содержание"));
    contents->setObjectName(QStringLiteral("haContents"));
    // The Escape action belongs to the window itself, not the toolbar, so it works anywhere in the
    // window without showing a button.
    auto* close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(close);

    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
    // Back and forward follow the browser's history; they start disabled because a new browser has
    // none.
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(contents, &QAction::triggered, this, [this] { showPage(help::topicUrl(QStringLiteral("Main_window.htm"))); });
    connect(close, &QAction::triggered, this, &QWidget::close);
    // The title is refreshed on every page change; a page without a title gives plain "Справка".
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Справка") : QStringLiteral("Справка: ") + title);
    });
}

void HelpWindow::showPage(const QUrl& url)
{
    browser_->setSource(url);
}

namespace help {

QString folder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return assets::folder(QStringLiteral("help"));
}

void setFolder(const QString& path)
{
    folderOverride() = path;
}

bool available()
{
    return QFileInfo(QDir(folder()).filePath(QStringLiteral("Main_window.htm"))).isFile();
}

QUrl topicUrl(const QString& topic)
{
    // Only the first '#' splits: "Main_window.htm#pic2" gives the file Main_window.htm in the help
    // folder with fragment "pic2"; without '#' the whole topic is the file name.
    const int hash = topic.indexOf(QLatin1Char('#'));
    const QString page = hash < 0 ? topic : topic.left(hash);
    QUrl url = QUrl::fromLocalFile(QDir(folder()).filePath(page));
    if (hash >= 0)
        url.setFragment(topic.mid(hash + 1));
    return url;
}

void ShowHelpTopic(QWidget* owner, const QString& topic)
{
    if (!available()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Геолира"),
                        QStringLiteral("Справка не поддерживается"), QMessageBox::Ok, owner);
        box.setObjectName(QStringLiteral("HelpMessage"));
        box.exec();
        return;
    }
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    // One help window per owning window, reused for later topics.
    HelpWindow* target = nullptr;
    // A null owner matches windows without a parent; if several entries match, the last one in the
    // list is used.
    for (const auto& w : openWindows())
        if (w && w->parentWidget() == ownerWindow)
            target = w;
    if (!target) {
        target = new HelpWindow(ownerWindow);
        openWindows().append(target);
        // Over its owner, but wholly on the owner's screen: help asked for
        // from a dialog low on the screen must not run off its bottom.
        QScreen* screen = ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // Example: a 1920x1080 available area becomes 1920x1040; a 760x560 window centred on
            // an owner at y 1000 would have its top at 720, so the clamp moves it to 1039-560+1 =
            // 480.
            const QRect avail = screen->availableGeometry().adjusted(0, 0, 0, -40); // room for the frame's title
            // A window larger than the area is also shrunk to fit it.
            QRect g(QPoint(), target->size().boundedTo(avail.size()));
            g.moveCenter(ownerWindow ? ownerWindow->frameGeometry().center() : avail.center());
            g.moveLeft(std::clamp(g.left(), avail.left(), avail.right() - g.width() + 1));
            g.moveTop(std::clamp(g.top(), avail.top(), avail.bottom() - g.height() + 1));
            target->setGeometry(g);
        }
    }
    target->showPage(topicUrl(topic));
    target->show();
    target->raise();
    target->activateWindow();
}

void closeAll()
{
    for (const auto& w : openWindows())
        if (w)
            w->close();
    // Closing deletes the windows only later, so the list is emptied here instead of waiting for
    // its pointers to turn null.
    openWindows().clear();
}

QList<HelpWindow*> windows()
{
    QList<HelpWindow*> result;
    for (const auto& w : openWindows())
        if (w)
            result.append(w);
    return result;
}

} // namespace help
