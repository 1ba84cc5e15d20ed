// Start-up of the program and its general error display.
#pragma once

#include <QApplication>
#include <QStringList>

class TfMain;

// The application object: an error that escapes a handler is shown to the
// user ("Ошибка") instead of ending the program.
class GeoliraApplication : public QApplication {
public:
    GeoliraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Loads Qt's own Russian texts (standard buttons, file dialogs, key names)
// from the system's Qt translations; false when they are not installed.
bool installQtTranslations(QCoreApplication& app);

// Shows an error that reached the top of the program.
void showGeneralError(const QString& message);

// Connects the main window to the registers, reports, query and replication
// windows that are part of this build.
void installProgramParts(TfMain& main);

// The start-up sequence; returns the program's exit code.
int runGeolira(int argc, char** argv);
