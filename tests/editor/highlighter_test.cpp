// The colouring as the user sees it: which part of a line gets which colour, on a table of lines.
#include "editortesting.h"

#include "asmhighlighter.h"

#include <QTextLayout>

namespace {

// The parts of a line written out: "Label:START Mnemonic:LD Register:A Number:2".
QString Described(const QString& line, const QList<PartSpan>& parts)
{
    // Indexed by the value of span.part, so the names must stand in the order of the SourcePart
    // enumerators; a value past Comment would read beyond the array.
    static const char* const names[] = {"Label", "Mnemonic", "Directive", "Register", "Condition",
                                        "Number", "String", "Comment"};
    QStringList words;
    // The words keep the order of the spans, so comparing the strings checks order too, and a
    // wrong start or length shows up as wrong text.
    for (const PartSpan& span : parts)
        words.append(QLatin1String(names[int(span.part)]) + QLatin1Char(':')
                     + line.mid(span.start, span.length));
    return words.join(QLatin1Char(' '));
}

// Contrast of two colours as the WCAG measures it: 4.5 is readable text.
double Contrast(const QColor& a, const QColor& b)
{
    // Each channel is made linear before weighting. The weights add up to 1, so black gives 0 and
    // white 1.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21, equal colours give 1.
    return (qMax(x, y) + 0.05) / (qMin(x, y) + 0.05);
}

}  // namespace

// The tests go from the inside out: SourceParts on bare strings, then the formats the editor's
// layout carries, then the highlighter's schemes by themselves, and last a palette change reaching
// a whole window.
class HighlighterTest : public QObject {
    Q_OBJECT

private slots:
    // Text in no part is missing from the expected string, so a row also states what stays
    // uncoloured, such as commas, brackets and labels used as operands.
    void partsOfALine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("parts");
        QTest::newRow("label, mnemonic, register, number")
            << "START   LD A,2" << "Label:START Mnemonic:LD Register:A Number:2";
        QTest::newRow("comment after the operands")
            << "        OUT (254),A ; border" << "Mnemonic:OUT Number:254 Register:A Comment:; border";
        QTest::newRow("hexadecimal and binary")
            << "        LD HL,#5C00+%101" << "Mnemonic:LD Register:HL Number:#5C00 Number:%101";
        QTest::newRow("lower-case hex is no number") << "        LD A,#ff" << "Mnemonic:LD Register:A";
        // The register in lower case is passed over as well; only the 1 is left.
        QTest::newRow("lower-case mnemonic is no mnemonic") << "        ld a,1" << "Number:1";
        QTest::newRow("directive and string")
            << "TEXT    DEFM \"Hi, there\"" << "Label:TEXT Directive:DEFM String:\"Hi, there\"";
        QTest::newRow("character") << "        CP \"A\"" << "Mnemonic:CP String:\"A\"";
        // The string is cut down to its opening quote, and the closing quote falls into the
        // comment.
        QTest::newRow("a semicolon in quotes starts the comment")
            << "        DEFB \";\"" << "Directive:DEFB String:\" Comment:;\"";
        QTest::newRow("condition, then a register C")
            << "        JR C,LOOP" << "Mnemonic:JR Condition:C";
        // The same letter as in the JR row above: the mnemonic before it decides between condition
        // and register.
        QTest::newRow("C of OUT is a register") << "        OUT (C),A" << "Mnemonic:OUT Register:C Register:A";
        QTest::newRow("RET with a condition") << "        RET NZ" << "Mnemonic:RET Condition:NZ";
        QTest::newRow("mnemonic in column 1 is a label") << "RET" << "Label:RET";
        QTest::newRow("index register and displacement")
            << "        LD (IX+5),B" << "Mnemonic:LD Register:IX Number:5 Register:B";
        // The apostrophe belongs to the register's name and opens no string.
        QTest::newRow("alternate pair") << "        EX AF,AF'" << "Mnemonic:EX Register:AF Register:AF'";
        QTest::newRow("label with a digit, EQU") << "L2      EQU 10" << "Label:L2 Directive:EQU Number:10";
        QTest::newRow("Cyrillic label referenced")
            << "МЕТКА   JP МЕТКА" << "Label:МЕТКА Mnemonic:JP";
        QTest::newRow("comment only") << "; hello, LD A" << "Comment:; hello, LD A";
        QTest::newRow("tab as the blank") << "LOOP\tDJNZ LOOP" << "Label:LOOP Mnemonic:DJNZ";
        QTest::newRow("label alone") << "END" << "Label:END";
        QTest::newRow("empty") << "" << "";
    }
    void partsOfALine()
    {
        QFETCH(QString, line);
        QFETCH(QString, parts);
        QCOMPARE(Described(line, SourceParts(line)), parts);
    }

    // The editor shows those parts in their colours, and a change colours the line anew.
    void editorLinesAreColoured()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("START   LD A,2 ; two"));
        // Looks the block up at each call, so it sees the line as it is after an edit. The colours
        // are read from the layout's formats; a position in no range gives an invalid QColor.
        auto colourAt = [&](int position) {
            const QTextBlock block = w->Memo2->document()->firstBlock();
            for (const QTextLayout::FormatRange& range : block.layout()->formats())
                if (position >= range.start && position < range.start + range.length)
                    return range.format.foreground().color();
            return QColor();
        };
        // In this line START begins at 0, LD at 8, A at 11 and the semicolon at 15.
        QCOMPARE(colourAt(0), w->highlighter->format(SourcePart::Label).foreground().color());
        QCOMPARE(colourAt(8), w->highlighter->format(SourcePart::Mnemonic).foreground().color());
        QCOMPARE(colourAt(11), w->highlighter->format(SourcePart::Register).foreground().color());
        QCOMPARE(colourAt(15), w->highlighter->format(SourcePart::Comment).foreground().color());
        w->Memo2->moveCursor(QTextCursor::Start);
        // START moves out of column 1: now the assembler reads it as the mnemonic (there is
        // none such) and LD as an operand.
        QTest::keyClicks(w->Memo2, "        ");
        // The eight blanks shift everything by eight: START is now at 8, LD at 16 and A at 19, the
        // one of them still coloured.
        QCOMPARE(colourAt(0), QColor());
        QCOMPARE(colourAt(8), QColor());
        QCOMPARE(colourAt(16), QColor());
        QCOMPARE(colourAt(19), w->highlighter->format(SourcePart::Register).foreground().color());
    }

    // Every colour reads well on its background, on a light and on a dark one.
    void schemesAreReadable_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::newRow("light") << QColor(Qt::white);
        QTest::newRow("dark") << QColor(0x1E1E1E);
    }
    void schemesAreReadable()
    {
        QFETCH(QColor, base);
        QTextDocument document;
        AsmHighlighter highlighter(&document);
        highlighter.setScheme(base);
        // Running up to Count takes in a part added later without a change here.
        for (int part = 0; part < int(SourcePart::Count); ++part) {
            const QColor colour = highlighter.format(SourcePart(part)).foreground().color();
            QVERIFY2(Contrast(colour, base) >= 4.5, qPrintable(QString::number(part)));
        }
    }

    // A dark palette of the system gives the window the dark colours.
    void darkPaletteGivesTheDarkScheme()
    {
        WindowUnderTest w;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("dark.txt"));
        QVERIFY(WriteBytes(file, "START   LD A,2\r\n        RET\r\n"));
        // The path the open dialog is to answer with; opening a file gives an unmodified text and
        // a caption to compare with later.
        w.dialogs.files.append(file);
        w->OpenDocument();
        const QString caption = w->windowTitle();
        const QColor light = w->highlighter->format(SourcePart::Mnemonic).foreground().color();
        QPalette dark = w->palette();
        dark.setColor(QPalette::Base, QColor(0x1E1E1E));
        dark.setColor(QPalette::Text, QColor(0xDDDDDD));
        w->setPalette(dark);
        // Read with no turn of the event loop in between, so the new scheme has to be in place
        // when setPalette returns.
        const QColor shown = w->highlighter->format(SourcePart::Mnemonic).foreground().color();
        QVERIFY(shown != light);
        QVERIFY(Contrast(shown, QColor(0x1E1E1E)) >= 4.5);
        // New colours are no edit of the text.
        QVERIFY(!modified);
        QCOMPARE(w->windowTitle(), caption);
        // Recolouring must leave no step on the undo stack, or Ctrl+Z would first take back a
        // change the user never made.
        QVERIFY(!w->Memo2->document()->isUndoAvailable());
    }
};

QTEST_MAIN(HighlighterTest)
#include "highlighter_test.moc"
