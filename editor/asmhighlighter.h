// Colouring of the source as the assembler reads it: labels, mnemonics, directives, registers,
// conditions, numbers, strings, comments.
#pragma once

#include <QList>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

#include <array>

// The parts of a line the colouring tells apart.
enum class SourcePart { Label, Mnemonic, Directive, Register, Condition, Number, String, Comment, Count };

struct PartSpan {
    SourcePart part;
    int start;
    int length;
    bool operator==(const PartSpan& other) const = default;
};

// The line cut as the assembler cuts it: the label from column 1 to the first blank or tab,
// then the mnemonic, then the operands, and a comment from the first ';' (even inside
// quotes). Only names the assembler accepts, written as it accepts them (capitals), are
// mnemonics, directives, registers and conditions.
QList<PartSpan> SourceParts(const QString& line);

class AsmHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    explicit AsmHighlighter(QTextDocument* document);

    // Colours for a light or a dark background; the dark ones where base is dark.
    void setScheme(const QColor& base);
    bool darkScheme() const { return dark; }
    const QTextCharFormat& format(SourcePart part) const { return formats[int(part)]; }
    static bool IsDark(const QColor& base);

    // Colouring a million lines as they go in would add a third to the time of putting them
    // in, and make a layout for each at once. While a large text goes in, its lines wait uncoloured (holdColouring); once it is in
    // (colourWaiting), edits colour their lines again, the lines that waited are coloured as
    // they are shown (colourShown, before each paint) and the rest a few milliseconds at a
    // time whenever the window is idle.
    void holdColouring();
    void colourWaiting();
    bool hasWaiting() const { return waiting; }
    // Colours the lines from first to last that may have waited.
    void colourShown(QTextBlock first, const QTextBlock& last);

protected:
    void highlightBlock(const QString& text) override;

private:
    void colourIfWaiting(const QTextBlock& block);
    void colourStep();

    std::array<QTextCharFormat, int(SourcePart::Count)> formats;
    bool dark = false;
    bool held = false;     // lines going in now are not coloured
    bool waiting = false;  // some lines may wait for their colours
    bool forced = false;   // a waiting line is coloured now, held or not
    QTextCursor walked;    // the idle colouring's next line; moved by edits as text is
    QTimer walk;
};
