// How many cores a compilation may take now without slowing the other programs down.
#pragma once

// The cores this process may run on, less the threads of other programs running or waiting
// to run on the machine at this moment; at least 1. A few microseconds (/proc/loadavg).
int IdleCores();
