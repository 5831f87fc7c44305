// The editor's extra selections in layers: the current line, the matches of a search, the marks of the check.
#pragma once

#include <QList>
#include <QObject>
#include <QTextEdit>

#include <array>

class QPlainTextEdit;

// Each owner sets its own layer; the editor shows them all, later layers over earlier ones.
class SelectionLayers : public QObject {
    Q_OBJECT

public:
    enum Layer { CurrentLine, Debugging, Matches, Marks, LayerCount };

    explicit SelectionLayers(QPlainTextEdit* editor);

    void setLayer(Layer layer, const QList<QTextEdit::ExtraSelection>& selections);
    const QList<QTextEdit::ExtraSelection>& layer(Layer layer) const { return layers[layer]; }

    // Whether the current line is lightly highlighted (it is from the start).
    void setCurrentLineShown(bool shown);

    // The background of the current line: the base colour a little toward the highlight.
    static QColor CurrentLineColor(const QPalette& palette);

private:
    void showCurrentLine();

    QPlainTextEdit* editor;
    std::array<QList<QTextEdit::ExtraSelection>, LayerCount> layers;
    bool currentLineShown = true;
};
