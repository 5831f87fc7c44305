// Colouring of the source as the assembler reads it: labels, mnemonics, directives, registers,
// conditions, numbers, strings, comments.
#pragma once

#include <QList>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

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
    const QTextCharFormat& format(SourcePart part) const { return formats[int(part)]; }
    static bool IsDark(const QColor& base);

protected:
    void highlightBlock(const QString& text) override;

private:
    std::array<QTextCharFormat, int(SourcePart::Count)> formats;
};
