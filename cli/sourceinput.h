// kovrask-asm's source: mapped or read from one descriptor, and watched until the outputs are written.
#pragma once

#include <string>

#include "changewatch.h"
#include "readfile.h"
#include "source.h"

class SourceInput {
public:
    SourceInput() = default;
    SourceInput(const SourceInput&) = delete;
    SourceInput& operator=(const SourceInput&) = delete;
    ~SourceInput();

    // Opens path and takes its bytes: a regular file is mapped (and a cut in it ends the
    // run with an error, not a crash), anything else (a pipe, a device) is read. False with
    // the reason in error.
    bool Open(const std::string& path, std::string& error);
    const SourceBuffer& Buffer() const { return buffer_; }
    int Descriptor() const { return fd_; }
    // Empty while the file is as it was opened, else the reason to write nothing: the
    // passes and the outputs may have been given different bytes.
    std::string Changed() const;

private:
    int fd_ = -1;
    MappedFile mapped_;
    SourceBuffer buffer_;
    ChangeWatch watch_;
};

// What kovrask-asm says, after the source's name, when the source changed while it was read.
extern const char* const kSourceChanged;
