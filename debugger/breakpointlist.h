// Breakpoints on the lines of a document: they follow their lines while the text is edited.
#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTextCursor>

#include <functional>

class QTextDocument;

class BreakpointList : public QObject {
    Q_OBJECT

public:
    // Whether a line (0-based) makes bytes, so that a breakpoint may stand on it.
    using LineTest = std::function<bool(int line)>;
    // Whether the whole text is being replaced by another document's (a file opened).
    using ReplacingTest = std::function<bool()>;

    explicit BreakpointList(QTextDocument* document, QObject* parent = nullptr);

    void setLineTest(LineTest test) { makesBytes = std::move(test); }
    void setReplacingTest(ReplacingTest test) { replacing = std::move(test); }

    // Sets or clears the breakpoint of a line; on a line that makes no bytes, that of the
    // first line below that does. The line acted on; -1 when no line from there on makes bytes.
    int toggle(int line);
    void remove(int line);
    void clear();
    // A breakpoint moved to another line (where a compilation found bytes); one already
    // there takes it in.
    void move(int from, int to);
    void setEnabled(int line, bool enabled);

    bool has(int line) const { return indexOf(line) >= 0; }
    bool isEnabled(int line) const;
    // The lines that hold breakpoints, in order.
    QList<int> lines() const;
    int count() const { return static_cast<int>(entries.size()); }

    // The document now stands for the file at path ("" for none): breakpoints kept for the
    // file it held before stay with that file for the session, and those kept for this one
    // come back once its text has been read in.
    void bindDocument(const QString& path);

private:
    struct Entry {
        QTextCursor place;  // at the start of the line: it follows the line's text
        int line;
        bool enabled;
    };

public:
    // The breakpoints of a document the editor has put aside.
    class Aside {
        friend class BreakpointList;
        QList<Entry> entries;
    };
    // The editor shows another document in place of this one. back holds its breakpoints
    // when it was put aside (taken from there); a new document is this one after an edit
    // (at position, charsRemoved gave way to charsAdded), and the breakpoints move as that
    // edit would have moved them. Returns the breakpoints of the one put aside. Emits
    // nothing: the caller shows the breakpoints anew once the editor shows the new one.
    Aside switchDocument(QTextDocument* to, Aside* back, int position, int charsRemoved, int charsAdded);

signals:
    void changed();

private:
    struct Kept {
        int line;
        bool enabled;
    };

    int indexOf(int line) const;
    void insert(int line, bool enabled);
    void onContentsChange(int position, int removed, int added);
    // Reads the lines from the places again; lines joined by an edit keep one breakpoint.
    bool refreshLines();

    QTextDocument* document;
    QMetaObject::Connection following;
    QList<Entry> entries;  // in line order
    LineTest makesBytes;
    ReplacingTest replacing;
    QString boundPath;
    bool replaced = false;  // the text is another document's, not yet bound to its file
    QHash<QString, QList<Kept>> kept;
};
