// What the connect-and-login loop needs from the screen: the login dialog,
// the one-line path box and message boxes. The program answers through real
// dialogs (DialogLoginUi); tests answer through their own implementation.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

struct LoginInput {
    QString user;
    QString password;
    QString role; // one of the four server roles
};

class LoginUi {
public:
    virtual ~LoginUi() = default;
    // The login dialog with the stored role and user preset. False: cancelled.
    virtual bool login(const QString& storedRole, const QString& storedUser, LoginInput& input) = 0;
    // A one-line input box; text holds the initial text and receives the answer.
    // False: cancelled.
    virtual bool inputText(const QString& caption, const QString& prompt, QString& text) = 0;
    // A message box; returns the button pressed.
    virtual QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString& caption,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons) = 0;
};

// The program's own dialogs: TfLogin, QInputDialog and QMessageBox.
class DialogLoginUi : public LoginUi {
public:
    explicit DialogLoginUi(QWidget* parent = nullptr) : parent_(parent) {}
    bool login(const QString& storedRole, const QString& storedUser, LoginInput& input) override;
    bool inputText(const QString& caption, const QString& prompt, QString& text) override;
    QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons) override;

private:
    QWidget* parent_;
};
