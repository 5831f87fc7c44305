// Signals that end the editor, turned into an orderly end of the event loop by a self-pipe.
#include "quitsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// Carries a signal's number from the handler through a pipe to the event loop, which then exits.
// The handler only calls write(), which is allowed in a signal handler, while Qt's functions are
// not. QuitOnSignals() needs the QCoreApplication to exist, as it owns the notifier.
int gSignalPipe[2] = {-1, -1};

void OnQuitSignal(int signal)
{
    const unsigned char number = static_cast<unsigned char>(signal);
    const ssize_t written = write(gSignalPipe[1], &number, 1);
    (void)written;
}

}  // namespace

void QuitOnSignals()
{
    // A pipe already open means the handlers are set, so a second call does nothing.
    if (gSignalPipe[0] >= 0 || pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        unsigned char number = 0;
        // SIGTERM is 15, so exec() returns 143.
        if (read(gSignalPipe[0], &number, 1) == 1)
            QCoreApplication::exit(128 + number);
    });
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
