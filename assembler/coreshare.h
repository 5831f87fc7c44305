// How many cores a compilation may take now without slowing the other programs down.
#pragma once

// The idle cores (those this process may use, less the tasks of the machine running or
// waiting to run now) shared evenly with the running tasks, since any of them (another
// compilation of a parallel build) may want them too; at least 1. A few microseconds.
int CoreShare();
