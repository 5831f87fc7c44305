// The editor's extra selections in layers.
#include "selectionlayers.h"

#include <QPlainTextEdit>
#include <QTextBlock>

// The signal comes only when the cursor moves, so the direct call gives the first line its
// highlight.
SelectionLayers::SelectionLayers(QPlainTextEdit* editor) : QObject(editor), editor(editor)
{
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &SelectionLayers::showCurrentLine);
    showCurrentLine();
}

// Replaces one layer and leaves the others. The editor's setExtraSelections drops its previous
// list, so the layers are joined anew in enum order, CurrentLine first and Marks last.
void SelectionLayers::setLayer(Layer layer, const QList<QTextEdit::ExtraSelection>& selections)
{
    layers[layer] = selections;
    QList<QTextEdit::ExtraSelection> all;
    for (const auto& each : layers)
        all += each;
    editor->setExtraSelections(all);
}

void SelectionLayers::setCurrentLineShown(bool shown)
{
    currentLineShown = shown;
    showCurrentLine();
}

QColor SelectionLayers::CurrentLineColor(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor toward = palette.color(QPalette::Highlight);
    const qreal share = 0.12;
    // Each channel goes 12% of the way: base 1.0 and highlight 0.0 give 0.88.
    return QColor::fromRgbF(base.redF() + (toward.redF() - base.redF()) * share,
                            base.greenF() + (toward.greenF() - base.greenF()) * share,
                            base.blueF() + (toward.blueF() - base.blueF()) * share);
}

void SelectionLayers::showCurrentLine()
{
    QList<QTextEdit::ExtraSelection> line;
    if (currentLineShown) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(CurrentLineColor(editor->palette()));
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = editor->textCursor();
        // textCursor() returns a copy, so the user's selection stays; full width needs a cursor
        // without one.
        selection.cursor.clearSelection();
        line.append(selection);
    }
    // When switched off, the empty list clears the layer.
    setLayer(CurrentLine, line);
}
