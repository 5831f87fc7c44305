// The lines of a compiled text followed through later edits: where a compiled line is now, and back.
#pragma once

#include <QList>
#include <QMetaObject>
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

public:
    // What the tracker knew of a document the editor has put aside.
    class Aside {
        friend class LineTracker;
        int generation = -1;
        int blocks = 0;
        QList<Edit> edits;
    };
    // The editor shows another document in place of this one, which stands for this one after
    // an edit (at position, charsRemoved gave way to charsAdded). back is what was known of
    // it when it was put aside (taken from there): it holds while the lines compiled are
    // still those of then; else the edit is followed as any other. Returns what is known of
    // the one put aside.
    Aside switchDocument(QTextDocument* to, Aside* back, int position, int charsRemoved, int charsAdded);

private:
    void onChange(int position, int removed, int added);

    QTextDocument* document;
    QMetaObject::Connection following;
    int blocks = 0;
    QList<Edit> edits;
    int generation = 0;  // counts the resets: an Aside of another is of other compiled lines
};
