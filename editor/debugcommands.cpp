// Debug in the main window: the debugger set up beside the described commands, and a session started.
#include "tform1.h"

#include "breakpointmargin.h"
#include "checkview.h"
#include "debugcontroller.h"
#include "programimage.h"
#include "programmap.h"
#include "unit1.h"

void TForm1::SetupDebugger()
{
    debugger = new DebugController(this);
    debugger->setStarter([this](bool stopAtEntry) { return StartDebugging(stopAtEntry); });
    debugger->setQuestion([this](const QString& text) { return dialogs->askYesNo(this, text); });
    connect(debugger, &DebugController::gutterRoomChanged, this, [this] { FitGutterWidth(); });
    debugger->margin()->setLineNote([this](int line) { return line >= 0 ? checkView->toolTipFor(line) : QString(); });
}

// Compiles, starts the program in the Run here window and hands it to the debugger, with
// the places of its lines from this very compilation.
bool TForm1::StartDebugging(bool stopAtEntry)
{
    const QString failure = QStringLiteral("Не удалось начать отладку: ");
    spectrum::ProgramImage image;
    if (!CompileProgram(image, failure))
        return false;
    const spectrum::ProgramMap map(compiler, image);
    if (!StartInRunHere(image, failure))
        return false;
    debugger->begin(runHereWindow_, map, stopAtEntry);
    return true;
}
