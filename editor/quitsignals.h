// The editor ends on SIGTERM, SIGINT and SIGHUP as a program does, but with its windows
// closed in order, so that what they hold (Run's folder, its emulator) goes with them.
#pragma once

// From then on each of those signals ends QApplication::exec() with 128 + the signal.
void QuitOnSignals();
