#include "shell/termination.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int sig)
{
    const int saved = errno;
    const char byte = char(sig);
    if (g_pipe[1] >= 0)
        (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void setHandler(int sig, void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
}

// Cancels one modal window as its own cancel would.
void cancelModal(QWidget* w)
{
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        if (QAbstractButton* esc = box->escapeButton()) {
            esc->click();
            return;
        }
    }
    // An edit dialog would ask whether to save: ending the program drops
    // the edit without a question, as a lost session would.
    if (w->metaObject()->indexOfMethod("discard()") >= 0)
        QMetaObject::invokeMethod(w, "discard");
    else if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    else
        w->close();
}

} // namespace

Termination::Termination(std::function<bool()> exitCommand, QObject* parent)
    : QObject(parent), exit_(std::move(exitCommand))
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        ssize_t n;
        while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0)
            received_ = bytes[n - 1];
        begin();
    });
    setHandler(SIGTERM, onTerminationSignal);
    setHandler(SIGINT, onTerminationSignal);
}

Termination::~Termination()
{
    setHandler(SIGTERM, SIG_DFL);
    setHandler(SIGINT, SIG_DFL);
}

void Termination::begin()
{
    if (running_)
        return;
    running_ = true;
    // Not from inside the notifier: the modal loops must be able to return.
    QTimer::singleShot(0, this, &Termination::step);
}

void Termination::step()
{
    // Innermost modal window first; its caller's own cancel path runs (an edit
    // dialog rolls its edits back) before the next one is cancelled.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        cancelModal(modal);
        QTimer::singleShot(20, this, &Termination::step);
        return;
    }
    if (!exit_ || exit_()) {
        QCoreApplication::quit();
        emit finished();
        return;
    }
    // A window refused to close (an upload still running): try again shortly.
    QTimer::singleShot(200, this, &Termination::step);
}
