// TfChild: the bare child window of the frame. A title band, a client area,
// a bottom band with "Выбрать" and "Отмена", the common actions with a child
// menu and a context menu, and the means to run modally instead of as a
// child of the frame (SelectMode).
#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QHBoxLayout;
class QVBoxLayout;
class QEventLoop;

class TfChild : public QWidget {
    Q_OBJECT
public:
    explicit TfChild(QWidget* parent = nullptr);
    ~TfChild() override;

    // The main window merges this menu (group 2) while the window is active.
    QMenu* childMenu() const { return childMenu_; }
    QString helpTopic() const { return helpTopic_; }
    void setHelpTopic(const QString& topic) { helpTopic_ = topic; }

    QString title() const;
    void setTitle(const QString& text);
    QWidget* clientArea() const { return client_; }
    QMenu* contextMenu() const { return contextMenu_; }

    bool selectMode() const { return selectMode_; }
    // On: the window becomes an ordinary top-level window, hidden, ready to
    // run modally.
    void SetSelectMode(bool on);
    // Shows the window as a child of the frame (childHost()->mdiArea()).
    void showInHost();
    // Runs the window modally; true when it was closed with "Выбрать".
    bool execModal();
    // Ends a modal run with OK or Cancel.
    void closeModal(bool ok);

    // "Выбрать" is enabled only explicitly (pickers and some registers).
    void setSelectEnabled(bool on);
    bool selectEnabled() const { return selectEnabled_; }

    QAction* chaAdd;
    QAction* chaEdit;
    QAction* chaDelete;
    QAction* chaSelect;
    QAction* chaCancel;
    QAction* chaHelp;

    // Continuous action enabling; called whenever the window's data moves.
    virtual void updateActions();

    // The control that takes the keyboard when the window is opened or
    // activated: the first control of the client area that takes Tab focus.
    virtual QWidget* initialFocusWidget() const;
    // Gives the keyboard to initialFocusWidget() unless a control of this
    // window already holds it.
    void focusContent();

    // Change of user. Before the connection closes: true when the window
    // stays open (it then gets reopenAfterLogin()); false closes it.
    virtual bool keepsAcrossLogin() const { return false; }
    // After the new login: reopen the window's data; false closes it.
    virtual bool reopenAfterLogin() { return true; }
    // Closes the window, and its frame when it is a child of the frame.
    void closeWindow();

signals:
    void modalFinished(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Tab and Shift+Tab walk the controls of this window only, never into
    // another window of the frame.
    bool focusNextPrevChild(bool next) override;
    QHBoxLayout* bottomLayout() const { return bottomLayout_; }
    QLabel* titleLabel() const { return title_; }
    void showHelp();
    // The frame made this window active (true) or another one (false).
    virtual void activationChanged(bool) {}

private:
    QLabel* title_;
    QWidget* client_;
    QHBoxLayout* bottomLayout_;
    QMenu* childMenu_;
    QMenu* contextMenu_;
    QString helpTopic_ = QStringLiteral("Common.htm");
    bool selectMode_ = false;
    bool selectEnabled_ = false;
    bool modalOk_ = false;
    QEventLoop* loop_ = nullptr;
};

namespace framework {
// Sizes of the frame's windows, widths of their list columns and the folders
// last used are kept between runs (in the user's settings, by the window's
// objectName) once the program turns this on; off, every window opens as
// built.
void setRememberLayout(bool on);
bool remembersLayout();
// The folder last used for `key` ("Export", "Upload", "Load"); empty when
// none is kept.
QString lastFolder(const QString& key);
void setLastFolder(const QString& key, const QString& folder);
} // namespace framework
