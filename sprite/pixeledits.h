// Pixels set or cleared by hand: a layer over the conversion, with undo and redo of strokes.
#pragma once

#include "pixelplane.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PixelEdits {
public:
    // An empty layer of width × height pixels and no history.
    void reset(int width, int height);
    int width() const { return layerWidth; }
    int height() const { return layerHeight; }
    // No pixel of the layer is set or cleared (the history may still hold undone strokes).
    bool isEmpty() const { return editedCount == 0; }
    int count() const { return editedCount; }

    // A stroke is what one press and drag of the mouse does; it is undone as a whole.
    void beginStroke(bool value);
    // Sets the pixel at x, y to the stroke's value; false outside the layer or with no stroke.
    bool paint(int x, int y);
    // Every pixel on the straight line from x0, y0 to x1, y1, so a fast drag leaves no gaps.
    void paintLine(int x0, int y0, int x1, int y1);
    void endStroke();
    bool inStroke() const { return stroking; }

    bool canUndo() const { return !undoStack.empty(); }
    bool canRedo() const { return !redoStack.empty(); }
    void undo();
    void redo();

    // The plane with the layer's pixels put over it; a plane of another size is left alone.
    void apply(PixelPlane& plane) const;

private:
    // One pixel's layer entry before and after a stroke: -1 untouched, 0 cleared, 1 set.
    struct Change {
        size_t index;
        int8_t before;
        int8_t after;
    };
    using Stroke = std::vector<Change>;

    void put(size_t index, int8_t value);

    int layerWidth = 0;
    int layerHeight = 0;
    std::vector<int8_t> layer;
    int editedCount = 0;
    std::vector<Stroke> undoStack;
    std::vector<Stroke> redoStack;
    Stroke current;
    bool stroking = false;
    int8_t strokeValue = 1;
};
