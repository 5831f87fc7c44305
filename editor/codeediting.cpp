// The pieces that make the editor a code editor, wired to the window: colouring, the live
// check and its marks, the column of addresses, bytes and cycles.
#include "tform1.h"

#include "asmhighlighter.h"

#include <QEvent>
#include <QPlainTextEdit>

void TForm1::SetupCodeEditing()
{
    highlighter = new AsmHighlighter(Memo2->document());
    highlighter->setScheme(Memo2->palette().color(QPalette::Base));
}

// The editor's palette changed (the system's went dark, or back): the colours follow.
void TForm1::EditorPaletteChanged()
{
    if (highlighter)
        highlighter->setScheme(Memo2->palette().color(QPalette::Base));
}
