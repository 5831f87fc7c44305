// Where a new line's instruction starts when Enter indents it: under the instruction of the lines above.
#pragma once

#include <QString>

class QTextBlock;

// The blanks and tabs that bring a new line after block to the instruction column: that of
// the nearest line at or above it that has an instruction (a line starting in column 1 is
// a label), written with tabs where that line uses them; eight blanks when none has one.
QString InstructionIndent(const QTextBlock& block);
