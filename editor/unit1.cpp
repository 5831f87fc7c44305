// Definitions of the module state, in the order static initialisation builds it.
#include "unit1.h"

ZXCompiler compiler;
QString fileName;
QString captionBase = QStringLiteral("Kovrask");
bool modified = false;
bool ctrlSDown = false;
int32_t gutterLineCount = 0;
