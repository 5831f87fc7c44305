// The window's words for a program that has no place on a Spectrum.
#pragma once

#include <QString>

namespace spectrum {
struct PlacementFault;
}

// The reason, in Russian, without the line it lies on.
QString PlacementFaultText(const spectrum::PlacementFault& fault);
