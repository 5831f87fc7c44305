// Lines followed through edits: breakpoints on their text, and compiled lines told by where they are now.
#include "breakpointlist.h"
#include "linetracker.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <iterator>

namespace {

// A document as an editor holds it: only one with a layout tells of its changes.
struct Document : QTextDocument {
    explicit Document(const QString& text) : QTextDocument(text) { documentLayout(); }
};

// Ten lines "L0" to "L9".
QString TenLines()
{
    QStringList lines;
    for (int k = 0; k < 10; ++k)
        lines.append(QStringLiteral("L%1").arg(k));
    return lines.join(QLatin1Char('\n'));
}

// An edit as a user makes it: at the start or end of a line, or over a range of lines.
enum class At { LineStart, LineEnd };

void Insert(QTextDocument& document, int line, At at, const QString& text)
{
    QTextCursor cursor(document.findBlockByNumber(line));
    if (at == At::LineEnd)
        cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(text);
}

// Removes the lines from first to last, their line ends included.
void RemoveLines(QTextDocument& document, int first, int last)
{
    QTextCursor cursor(document.findBlockByNumber(first));
    cursor.setPosition(document.findBlockByNumber(last + 1).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// Backspace at the start of a line: it joins the one above.
void JoinWithAbove(QTextDocument& document, int line)
{
    QTextCursor cursor(document.findBlockByNumber(line));
    cursor.deletePreviousChar();
}

// Where the text "Lk" is now, or -1.
int LineOfText(const QTextDocument& document, int k)
{
    const QString wanted = QStringLiteral("L%1").arg(k);
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        if (b.text().endsWith(wanted))
            return b.blockNumber();
    return -1;
}

// Each kind of edit a user makes, and whether it changes the lines' count.
struct EditCase {
    const char* name;
    void (*make)(QTextDocument&);
    bool changesLines;
};

const EditCase kEdits[] = {
    {"Enter at the end of a line", [](QTextDocument& d) { Insert(d, 3, At::LineEnd, QStringLiteral("\nnew")); },
     true},
    {"Enter at the start of a line", [](QTextDocument& d) { Insert(d, 3, At::LineStart, QStringLiteral("new\n")); },
     true},
    {"two lines pasted at a line's start",
     [](QTextDocument& d) { Insert(d, 5, At::LineStart, QStringLiteral("a\nb\n")); }, true},
    {"lines removed", [](QTextDocument& d) { RemoveLines(d, 2, 4); }, true},
    {"a line joined to the one above", [](QTextDocument& d) { JoinWithAbove(d, 6); }, true},
    {"typing within a line", [](QTextDocument& d) { Insert(d, 4, At::LineStart, QStringLiteral("x ")); }, false},
    {"edits one after another",
     [](QTextDocument& d) {
         Insert(d, 8, At::LineStart, QStringLiteral("a\n"));
         RemoveLines(d, 1, 1);
         Insert(d, 0, At::LineEnd, QStringLiteral("\nb\nc"));
     },
     true},
};

}  // namespace

class LinesTest : public QObject {
    Q_OBJECT

private slots:
    // After each kind of edit every compiled line maps to where its text is now, and every
    // line now shown back to the compiled line it was (or to none, for one typed since).
    void theTrackerFollowsEveryKindOfEdit_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 0; kind < int(std::size(kEdits)); ++kind)
            QTest::newRow(kEdits[kind].name) << kind;
    }
    void theTrackerFollowsEveryKindOfEdit()
    {
        QFETCH(int, kind);
        Document document(TenLines());
        LineTracker tracker(&document);
        kEdits[kind].make(document);
        QCOMPARE(tracker.isEdited(), kEdits[kind].changesLines);
        for (int k = 0; k < 10; ++k) {
            const int now = LineOfText(document, k);
            if (now < 0)
                continue;  // removed: it joins the line of the edit
            QCOMPARE(tracker.toCurrent(k), now);
            // A line joined to the one above is that one, as far as its start goes.
            if (document.findBlockByNumber(now).text() == QStringLiteral("L%1").arg(k))
                QCOMPARE(tracker.toCompiled(now), k);
        }
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
            if (!b.text().contains(QLatin1Char('L')))
                QCOMPARE(tracker.toCompiled(b.blockNumber()), -1);
        tracker.reset();
        QVERIFY(!tracker.isEdited());
        QCOMPARE(tracker.toCurrent(7), 7);
    }

    // Breakpoints stay with their text: lines typed above push them down, a line removed
    // under one leaves it on the next, two that meet become one.
    void breakpointsStayWithTheirText()
    {
        Document document(TenLines());
        BreakpointList breakpoints(&document);
        breakpoints.setLineTest([&](int line) { return line != 2; });  // line 2 makes no bytes
        QCOMPARE(breakpoints.toggle(2), 3);
        QCOMPARE(breakpoints.toggle(6), 6);
        breakpoints.setEnabled(6, false);
        QCOMPARE(breakpoints.toggle(9), 9);
        QCOMPARE(breakpoints.lines(), (QList<int>{3, 6, 9}));

        Insert(document, 0, At::LineStart, QStringLiteral("a\nb\n"));
        QCOMPARE(breakpoints.lines(), (QList<int>{5, 8, 11}));
        QVERIFY(!breakpoints.isEnabled(8));
        Insert(document, 8, At::LineStart, QStringLiteral("c\n"));  // Enter at its start
        QCOMPARE(breakpoints.lines(), (QList<int>{5, 9, 12}));
        QCOMPARE(document.findBlockByNumber(9).text(), QStringLiteral("L6"));
        // Typed in front of its text, then Enter there: it stays with its own text.
        Insert(document, 12, At::LineStart, QStringLiteral("new"));
        QTextCursor split(document.findBlockByNumber(12));
        split.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
        split.insertText(QStringLiteral("\n"));
        QCOMPARE(breakpoints.lines(), (QList<int>{5, 9, 13}));
        QCOMPARE(document.findBlockByNumber(13).text(), QStringLiteral("L9"));
        // L6 removed: its breakpoint goes to the line that takes its place, where L7 was.
        RemoveLines(document, 9, 9);
        QCOMPARE(breakpoints.lines(), (QList<int>{5, 9, 12}));
        // Joined lines keep one, on if either was.
        breakpoints.toggle(10);
        JoinWithAbove(document, 10);
        QCOMPARE(breakpoints.lines(), (QList<int>{5, 9, 11}));
        QVERIFY(breakpoints.isEnabled(9));
        // Toggling below the last line that makes bytes finds none.
        breakpoints.setLineTest([](int) { return false; });
        QCOMPARE(breakpoints.toggle(0), -1);
        QCOMPARE(breakpoints.count(), 3);
        QCOMPARE(breakpoints.toggle(99), -1);
    }

    // A document's breakpoints go with its file when another text replaces it, and come
    // back when the file is shown again; a save under a new name takes them along.
    void breakpointsAreKeptPerFile()
    {
        Document document(TenLines());
        BreakpointList breakpoints(&document);
        bool replacing = false;
        breakpoints.setReplacingTest([&] { return replacing; });
        auto replace = [&](const QString& text, const QString& path) {
            replacing = true;
            document.setPlainText(text);
            replacing = false;
            breakpoints.bindDocument(path);
        };
        breakpoints.bindDocument(QStringLiteral("/a.txt"));
        breakpoints.toggle(4);
        breakpoints.toggle(7);
        breakpoints.setEnabled(7, false);
        replace(QStringLiteral("x\ny"), QStringLiteral("/b.txt"));
        QCOMPARE(breakpoints.count(), 0);
        breakpoints.toggle(1);
        replace(TenLines(), QStringLiteral("/a.txt"));
        QCOMPARE(breakpoints.lines(), (QList<int>{4, 7}));
        QVERIFY(!breakpoints.isEnabled(7));
        breakpoints.bindDocument(QStringLiteral("/c.txt"));  // saved as
        replace(QStringLiteral("x\ny"), QStringLiteral("/b.txt"));
        QCOMPARE(breakpoints.lines(), QList<int>{1});
        replace(TenLines(), QStringLiteral("/c.txt"));
        QCOMPARE(breakpoints.lines(), (QList<int>{4, 7}));
        // An unnamed document keeps nothing; a kept line past the end of a shorter text goes.
        replace(QString(), QString());
        QCOMPARE(breakpoints.count(), 0);
        replace(QStringLiteral("1\n2\n3\n4\n5"), QStringLiteral("/c.txt"));
        QCOMPARE(breakpoints.lines(), QList<int>{4});
    }
};

QTEST_MAIN(LinesTest)
#include "lines_test.moc"
