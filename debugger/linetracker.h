// The lines of a compiled text followed through later edits: where a compiled line is now, and back.
#pragma once

#include <QList>
#include <QObject>

class QTextDocument;

// While a program keeps running with its old code, its lines are told by the numbers they
// had when it was compiled; this turns them into the lines the editor shows now.
class LineTracker : public QObject {
    Q_OBJECT

public:
    explicit LineTracker(QTextDocument* document, QObject* parent = nullptr);

    // From now on the document's lines are the compiled ones.
    void reset();
    bool isEdited() const { return !edits.isEmpty(); }

    // The line a compiled line is on now.
    int toCurrent(int compiledLine) const;
    // The compiled line a line now shown was; -1 for a line typed since.
    int toCompiled(int currentLine) const;

private:
    // One change of the line count: lines after `block` moved by `delta`. With `textMoved`
    // the edit began at the start of `block`: lines typed there pushed its old text down to
    // `movedTo`, or lines removed from there left `block` holding the old line -delta below.
    struct Edit {
        int block;
        int delta;
        bool textMoved;
        int movedTo;
    };
    void onChange(int position, int removed, int added);

    QTextDocument* document;
    int blocks = 0;
    QList<Edit> edits;
};
