// Start-up of libspectrum, and its error messages caught instead of printed.
#pragma once

#include <string>

namespace spectrum {

// Initialises libspectrum once and routes its messages to TakeLibspectrumError; every call
// forgets the messages of earlier operations.
void InitLibspectrum();
// The messages libspectrum reported on this thread since InitLibspectrum ("unknown error"
// when it said nothing).
std::string TakeLibspectrumError();

}  // namespace spectrum
