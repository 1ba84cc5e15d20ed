// Start-up of the program and its general error display.
#pragma once

#include <QApplication>
#include <QStringList>

#include <exception>

class TfMain;

// The application object: an error that escapes a handler is shown to the
// user ("Ошибка") instead of ending the program.
class GeoliraApplication : public QApplication {
public:
    GeoliraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The program speaks Russian whatever the system's locale: the default
// locale and the one Qt takes for the system's (dates, months and file types
// in the file dialogs) become Russian, the C library's settings stay as they
// are. Called before the application object exists.
void useRussianLocale();

// Loads Qt's own Russian texts (standard buttons, file dialogs, key names)
// from the system's Qt translations; false when they are not installed.
bool installQtTranslations(QCoreApplication& app);

// Shows an error that reached the top of the program: a server refusal in
// the user's words with the server's own text in the details.
void showGeneralError(const QString& message, const QString& details = {});
void showGeneralError(const std::exception& e);

// Connects the main window to the registers, reports, query and replication
// windows that are part of this build.
void installProgramParts(TfMain& main);

// Opens the load window with the transport file `path` in its file box, as
// when the program is started on an .LTF or .GTF file; false when the user
// may not load or another exchange window is open.
bool openTransportFile(TfMain& main, const QString& path);

// The start-up sequence; returns the program's exit code.
int runGeolira(int argc, char** argv);
