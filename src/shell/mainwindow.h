// The main window: the multiple-document frame with its menus, toolbar,
// status bar and actions.
#pragma once

#include "framework/catalogue.h"
#include "framework/host.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;
class LoginUi;
class TDM;

class TfMain : public QMainWindow, public ChildHost {
    Q_OBJECT
public:
    explicit TfMain(QWidget* parent = nullptr);
    ~TfMain() override;

    // --- ChildHost
    QMdiArea* mdiArea() override { return mdi_; }
    void setExportEnabled(bool enabled) override;
    void showHelpTopic(QWidget* owner, const QString& topic) override;

    // An action by its name (ZemUch, SaveChild, ...); nullptr when unknown.
    QAction* action(const QString& name) const;
    QLabel* panel(int index) const;
    void setPanel(int index, const QString& text);

    // Follows the data module: its status texts go to the status bar.
    void attachDataModule(TDM* dm);

    // Register actions are enabled for registers present in the catalogue.
    void refreshRegisterActions();

    // Windows and commands provided by other parts of the program. Setting a
    // handler enables its actions; without one they stay disabled.
    using WindowFactory = std::function<QWidget*(QWidget* frame)>;
    void setQueryHandler(WindowFactory create);
    void setUploadHandler(WindowFactory create);
    void setLoadHandler(WindowFactory create);
    void setPeriodReportHandler(std::function<void(int kind)> run); // kinds 1..8
    void setForm22Handler(std::function<void()> run);

    // How "Сменить пользователя..." asks for the login (default: real dialogs).
    void setLoginUiFactory(std::function<std::unique_ptr<LoginUi>()> factory);

    // Enabling that follows the open child windows (also run after each change).
    void updateWindowActions();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* makeAction(const QString& name, const QString& category, const QString& caption, const QString& hint,
                        int icon = -1, const QKeySequence& key = {});
    void buildActions();
    void buildMenus();
    void setMnemonics();
    void buildToolBar();
    void buildStatusBar();
    void subWindowActivated(QMdiSubWindow* window);
    void mergeChildMenu(QMdiSubWindow* window);
    void fillWindowMenu();
    void openTransferWindow(const WindowFactory& create);
    void updateTransferActions();
    void updateRegisterHints();
    void changeUser();
    void saveChild();
    void showAbout();
    void arrangeIcons();
    void cascade();
    void tile(Qt::Orientation orientation);
    void scheduleUpdate();

    QMdiArea* mdi_;
    QHash<QString, QAction*> actions_;
    QHash<QAction*, RegisterId> registerOf_;
    QMenu* menuWindow_ = nullptr;
    QAction* windowListSeparator_ = nullptr;
    QList<QAction*> windowListActions_;
    QAction* refsMenuAction_ = nullptr;
    QPointer<QMenu> mergedMenu_;
    QList<QLabel*> panels_;
    QToolButton* reportsButton_ = nullptr;

    WindowFactory query_, upload_, load_;
    std::function<void(int)> periodReport_;
    std::function<void()> form22_;
    QPointer<QWidget> transferWindow_;
    std::function<std::unique_ptr<LoginUi>()> loginUiFactory_;
    QPointer<TDM> dm_;
    bool updateQueued_ = false;
};
