// How many cores a compilation may take now without slowing the other programs down.
#pragma once

// The cores a compilation may take now: those this process may run on, less the other
// tasks running or waiting to run on the machine at this moment, shared with the tasks
// that have just come up (builds started with this one); at least 1. A few microseconds
// (/proc/loadavg).
int CoreShare();
