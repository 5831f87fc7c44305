// The editor's texts on either side of edits that removed most of a large text, for Undo and Redo between them.
#pragma once

#include "debugcontroller.h"
#include "livecheck.h"

#include <QObject>

#include <memory>
#include <vector>

class AsmHighlighter;
class QTextDocument;

// One text: the editor's document with its colouring, the gutter's, and what the pieces
// bound to the editor keep of it while it is put aside.
struct HistoryText {
    QTextDocument* text = nullptr;
    QTextDocument* numbers = nullptr;
    int numbered = 0;  // the numbers in numbers
    AsmHighlighter* colours = nullptr;
    // What the check and the debugger knew of it when it was put aside.
    bool aside = false;
    LiveCheck::Aside check;
    std::shared_ptr<DebugController::Aside> debugging;
    // How it came from the text before it: the characters from position on, removed.
    int position = 0;
    int removed = 0;
};

// Qt's text removes or puts back a hundred thousand lines in one step that cannot be cut
// (a fifth of a second, twice over with the gutter), so such an edit puts a new document in
// the editor instead of changing the one shown, and Undo and Redo go from one document to
// the other once the steps of the one shown run out. The documents not shown are children of
// this; the ones shown, of their editors.
class EditHistory : public QObject {
public:
    using Text = HistoryText;

    explicit EditHistory(QObject* parent) : QObject(parent) {}

    bool isEmpty() const { return texts.empty(); }
    // The first text, shown: the editors' own documents.
    void start(const Text& shown);
    Text& current() { return texts[size_t(at)]; }
    bool hasPrevious() const { return at > 0; }
    bool hasNext() const { return at + 1 < int(texts.size()); }
    Text& previous() { return texts[size_t(at - 1)]; }
    Text& next() { return texts[size_t(at + 1)]; }
    // A text made from the current one, which comes after it: those that came after it
    // before can no longer be redone.
    void push(const Text& made);
    void stepBack() { --at; }
    void stepForward() { ++at; }
    // The text shown was edited: the texts after it can no longer be redone.
    void dropNext();
    // A text read or started anew: only the one shown stays.
    void keepCurrentOnly();

private:
    void drop(size_t from, size_t to);

    std::vector<Text> texts;
    int at = -1;
};
