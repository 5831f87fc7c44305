// The main window's module state for the whole run: the one assembler and the open document.
#pragma once

#include "zxcompiler.h"

#include <QString>

#include <cstdint>

extern ZXCompiler compiler;
extern QString fileName;      // full path of the document's file; "" while it has none
extern QString captionBase;   // first part of the window caption
extern bool modified;         // the text changed since it was last opened, saved or started anew
extern bool ctrlSDown;        // the last key down in the editor was S with Ctrl held
extern int32_t gutterLineCount;  // numbers in the gutter; always its real line count
