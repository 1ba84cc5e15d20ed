// The program's help: HTML pages in the folder "help" beside the executable,
// shown in the program's own help windows.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    void showPage(const QUrl& url);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

namespace help {

// The help folder: "help" beside the executable unless set otherwise.
QString folder();
void setFolder(const QString& path); // empty: back to the default
// True when the folder holds the main page.
bool available();
// The address of a topic such as "Raions.htm" or "Main_window.htm#pic2".
QUrl topicUrl(const QString& topic);
// Shows a topic in a help window belonging to the owner's window; without
// help pages shows "Справка не поддерживается".
void ShowHelpTopic(QWidget* owner, const QString& topic);
// Closes every help window the program opened.
void closeAll();
// Help windows open now.
QList<HelpWindow*> windows();

constexpr const char* MainTopic = "Main_window.htm#pic2";

} // namespace help
