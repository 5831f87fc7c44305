// The pieces that make the editor a code editor, wired to the window: colouring, the live
// check and its marks, the column of addresses, bytes and cycles, the sums of a selection.
#include "tform1.h"

#include "asmhighlighter.h"
#include "checkview.h"
#include "linechanges.h"
#include "listingcolumn.h"
#include "livecheck.h"
#include "statusline.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>

void TForm1::SetupCodeEditing()
{
    lineChanges = new LineChanges(Memo2->document(), Memo2);
    connect(lineChanges, &LineChanges::linesReplaced, this, [this](int, int removed, int added) {
        if (!settingText && qMax(removed, added) >= kHugeEditLines)
            hugeEditsMade = true;
    });
    highlighter = new AsmHighlighter(Memo2->document());
    EditorPaletteChanged();
    SetupLargeEdits();
    liveCheck = new LiveCheck(Memo2, lineChanges, [this] { return encoding; },
                              [this] { return EditorLineCount(); });
    checkView = new CheckView(liveCheck, Memo2, Memo3, selectionLayers,
                              statusLine->addButton(QStringLiteral("checkField")));
    listingColumn = new ListingColumn(liveCheck, Memo2);
    marginGrid->addWidget(listingColumn, 0, 1);
    connect(this, &TForm1::editorFontChanged, listingColumn, &ListingColumn::setColumnFont);

    Addresses1 = new QAction(QStringLiteral("Addresses and bytes"), N1);
    Addresses1->setObjectName(QStringLiteral("Addresses1"));
    Addresses1->setCheckable(true);
    N1->insertAction(IndentNewLines1, Addresses1);
    connect(Addresses1, &QAction::toggled, listingColumn, &QWidget::setVisible);

    selectionSums = statusLine->addField(QStringLiteral("sumsField"));
    connect(Memo2, &QPlainTextEdit::selectionChanged, this, &TForm1::ShowSelectionSums);
    connect(liveCheck, &LiveCheck::checked, this, &TForm1::ShowSelectionSums);
}

// The editor's palette changed (the system's went dark, or back): the colours follow.
void TForm1::EditorPaletteChanged()
{
    if (!highlighter)
        return;
    // New colours are no edit: the document tells no one (the caption would say modified,
    // a debug session would ask to stop), while its layout still repaints.
    const QSignalBlocker quiet(Memo2->document());
    highlighter->setScheme(Memo2->palette().color(QPalette::Base));
}

// Before each paint of the editor: the lines it shows that wait for their colours (a large
// text read) get them.
void TForm1::ColourShownLines()
{
    if (!highlighter || !highlighter->hasWaiting())
        return;
    const QWidget* view = Memo2->viewport();
    highlighter->colourShown(Memo2->cursorForPosition(QPoint(0, 0)).block(),
                             Memo2->cursorForPosition(QPoint(0, view->height())).block());
}

// What a Spectrum programmer counts by hand: the bytes and T-states of the selected lines,
// both figures where an instruction branches or repeats.
void TForm1::ShowSelectionSums()
{
    const QTextCursor cursor = Memo2->textCursor();
    const CheckOutcome* compiled = liveCheck->lastCompiled();
    if (!cursor.hasSelection() || !compiled) {
        selectionSums->clear();
        return;
    }
    QTextDocument* document = Memo2->document();
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    QTextBlock last = document->findBlock(cursor.selectionEnd());
    // A selection that ends at the start of a line does not take that line.
    if (last != first && cursor.selectionEnd() == last.position())
        last = last.previous();
    const std::vector<LineCode>& codes = liveCheck->lineCodes();
    int lines = 0;
    int64_t bytes = 0;
    int64_t most = 0;
    int64_t least = 0;
    // A block's number is counted anew at each call: once here, not once a line.
    const int lastLine = last.blockNumber();
    for (int line = first.blockNumber(); line <= lastLine; ++line) {
        ++lines;
        if (line >= int(codes.size()))
            continue;
        const LineCode& code = codes[size_t(line)];
        bytes += code.size;
        most += code.cycles.first;
        least += code.cycles.kind == TStates::Kind::Branch || code.cycles.kind == TStates::Kind::Repeat
                     ? code.cycles.second
                     : code.cycles.first;
    }
    QString cycles = QString::number(most);
    if (least != most)
        cycles += QLatin1Char('/') + QString::number(least);
    selectionSums->setText(QStringLiteral("Строк: %1, байтов: %2, тактов: %3")
                               .arg(lines)
                               .arg(bytes)
                               .arg(cycles));
}
