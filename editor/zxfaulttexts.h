// The window's words for a tape, a snapshot or a program's start that could not be made.
#pragma once

#include <QString>

namespace spectrum {
struct SpectrumFault;
}

// The reason, in Russian; a file it names is named in full.
QString SpectrumFaultText(const spectrum::SpectrumFault& fault);
