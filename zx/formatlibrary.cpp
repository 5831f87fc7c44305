// libspectrum through dlopen; its error function keeps the text for the caller to report.
#include "formatlibrary.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace spectrum {

namespace {

// The name Debian's libspectrum8 installs; the development link as a fallback.
constexpr const char* kLibraryNames[] = {"libspectrum.so.8", "libspectrum.so"};

// Messages are kept per thread, so one thread's failure never shows up in the report of another.
thread_local std::string lastError;

// Appends instead of replacing, because one operation can report several messages: "a" then "b" is
// kept as "a; b". Text beyond 511 characters is cut, and the error code goes back unchanged.
libspectrum_error KeepError(libspectrum_error error, const char* format, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, ap);
    if (!lastError.empty()) lastError += "; ";
    lastError += text;
    return error;
}

// These three are written only inside Load, which call_once runs a single time, so later calls
// read them without a lock.
Libspectrum api;
std::string loadError;
SpectrumFault::Kind loadFault = SpectrumFault::Kind::NoFault;

// A failure here is final, since Load is not run again. The handle is not closed, because the
// pointers in api lead into the library.
void Load() {
    void* handle = nullptr;
    for (const char* name : kLibraryNames)
        if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    if (!handle) {
        loadError = "libspectrum cannot be loaded (install the Debian package libspectrum8): ";
        loadError += dlerror();
        loadFault = SpectrumFault::Kind::LibraryMissing;
        return;
    }
    bool complete = true;
#define KOVRASK_LIBSPECTRUM_RESOLVE(name)                                                         \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(handle, "libspectrum_" #name));        \
    complete = complete && api.name != nullptr;
    KOVRASK_LIBSPECTRUM_FUNCTIONS(KOVRASK_LIBSPECTRUM_RESOLVE)
#undef KOVRASK_LIBSPECTRUM_RESOLVE
    auto* errorFunction =
        reinterpret_cast<libspectrum_error_function_t*>(dlsym(handle, "libspectrum_error_function"));
    const auto* majorLoss = static_cast<const int*>(dlsym(handle, "LIBSPECTRUM_FLAG_SNAPSHOT_MAJOR_INFO_LOSS"));
    if (!complete || !errorFunction || !majorLoss) {
        loadError = "the libspectrum found lacks functions this program needs";
        loadFault = SpectrumFault::Kind::LibraryIncomplete;
        return;
    }
    *errorFunction = &KeepError;
    api.snapshotMajorInfoLoss = *majorLoss;
    // KeepError is already installed at this point, so what init reports can go into loadError.
    if (api.init() != LIBSPECTRUM_ERROR_NONE) {
        loadError = "libspectrum failed to start: " + TakeLibspectrumError();
        loadFault = SpectrumFault::Kind::LibraryNotStarted;
    }
}

}  // namespace

const Libspectrum* LoadLibspectrum(std::string& error, SpectrumFault* fault) {
    static std::once_flag once;
    std::call_once(once, Load);
    // Clearing comes after Load, so that messages left from starting the library are not blamed on
    // the caller's next operation.
    lastError.clear();
    if (!loadError.empty()) {
        error = loadError;
        Failed(fault, loadFault);
        return nullptr;
    }
    return &api;
}

std::string TakeLibspectrumError() {
    std::string text;
    // The swap empties lastError, so a second call in a row returns "unknown error".
    text.swap(lastError);
    return text.empty() ? "unknown error" : text;
}

}  // namespace spectrum
