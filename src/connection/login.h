// The login dialog: user, password and server role.
#pragma once

#include <QDialog>
#include <QIcon>

#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;

class TfLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfLogin(QWidget* parent = nullptr);

    // Selects the item whose role name equals name exactly; any other name
    // leaves the picker without a chosen item.
    void SetRoleName(const QString& name);
    // The chosen role; no choice or an unknown text gives DB_VIEWER.
    QString GetRoleName() const;

    QString userName() const;
    QString password() const;
    void setUserName(const QString& user);

    QString helpTopic() const { return QStringLiteral("Main_window.htm"); }

    // How help topics are shown (the program's help window); set by the shell.
    using HelpHandler = std::function<void(QWidget* owner, const QString& topic)>;
    static void setHelpHandler(HelpHandler handler);

    // Role names passed to the server, in the order of the picker's items.
    static const QStringList& roleNames();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateOk();
    void upperCaseUser(const QString& text);
    void showHelp();

    QLineEdit* edUser_;
    QLineEdit* edPsw_;
    QComboBox* edRole_;
    QAction* actOk_;
    QPushButton* btnOk_;
};

// The help icon of the program's buttons: a question mark in a blue circle
// (the style's own help icon reads as "close" in some themes).
QIcon helpIcon();
