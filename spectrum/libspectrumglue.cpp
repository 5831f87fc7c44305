// libspectrum start-up; its error function keeps the text for the caller to report.
#include "libspectrumglue.h"

#include <libspectrum.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace spectrum {

namespace {

thread_local std::string lastError;

libspectrum_error KeepError(libspectrum_error error, const char* format, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, ap);
    if (!lastError.empty()) lastError += "; ";
    lastError += text;
    return error;
}

}  // namespace

void InitLibspectrum() {
    static std::once_flag once;
    std::call_once(once, [] {
        libspectrum_error_function = &KeepError;
        libspectrum_init();
    });
    lastError.clear();
}

std::string TakeLibspectrumError() {
    std::string text;
    text.swap(lastError);
    return text.empty() ? "unknown error" : text;
}

}  // namespace spectrum
