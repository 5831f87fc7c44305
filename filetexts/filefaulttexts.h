// The windows' words, in Russian, for a file that could not be read or written.
#pragma once

#include <QString>

#include "filefault.h"

// The system's reason for the error number code; a number without words of its own is named
// by its number.
QString SystemErrorText(int code);

// The reason of a fault of the file library: the system's, or the library's own case.
QString FileFaultReason(const FileFault& fault);
