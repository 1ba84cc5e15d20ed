// Ending the program on SIGTERM or SIGINT the way "Выход" ends it: open
// dialogs and pickers are cancelled (their edits rolled back), the main
// window closes its children, and the event loop ends, after which the data
// module disconnects. The signal handler only writes to a pipe; the work is
// done on the user-interface thread when the pipe becomes readable.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

class Termination : public QObject {
    Q_OBJECT
public:
    // exitCommand runs the program's own exit (the main window's "Выход")
    // and returns true when the main window has closed.
    explicit Termination(std::function<bool()> exitCommand, QObject* parent = nullptr);
    ~Termination() override; // restores the default handlers

    // The signal that arrived last (0: none yet).
    int received() const { return received_; }

    // What a signal starts; tests and the program may call it directly.
    void begin();

signals:
    void finished(); // the main window has closed and the event loop was told to end

private:
    void step();

    std::function<bool()> exit_;
    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
    bool running_ = false;
};
