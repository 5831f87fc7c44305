// The layer of hand-set pixels and its history of strokes.
#include "pixeledits.h"

#include <algorithm>
#include <cstdlib>

// Holds one entry per pixel, -1 while untouched, and records every real change of a stroke with
// its old and new value. Control runs from beginStroke through paint or paintLine to endStroke,
// which files the gathered changes as one undo step. undo and redo move whole strokes between two
// stacks and write the recorded values back. Painting, undo and redo all go through put, so the
// count of edited pixels follows the layer.
void PixelEdits::reset(int width, int height)
{
    layerWidth = std::max(width, 0);
    layerHeight = std::max(height, 0);
    layer.assign(size_t(layerWidth) * size_t(layerHeight), -1);
    editedCount = 0;
    undoStack.clear();
    redoStack.clear();
    current.clear();
    stroking = false;
}

void PixelEdits::beginStroke(bool value)
{
    // A stroke still open becomes an undo step of its own; the clear below would otherwise lose
    // its changes.
    if (stroking)
        endStroke();
    stroking = true;
    strokeValue = value ? 1 : 0;
    current.clear();
}

void PixelEdits::put(size_t index, int8_t value)
{
    // Each comparison is 1 or 0: -1 to 1 adds one, 0 back to -1 takes one off, 0 to 1 changes
    // nothing.
    editedCount += (value >= 0) - (layer[index] >= 0);
    layer[index] = value;
}

bool PixelEdits::paint(int x, int y)
{
    if (!stroking || x < 0 || y < 0 || x >= layerWidth || y >= layerHeight)
        return false;
    const size_t index = size_t(y) * size_t(layerWidth) + size_t(x);
    if (layer[index] == strokeValue)
        return false;
    // The stroke's value is fixed, so each pixel changes at most once in it.
    current.push_back({index, layer[index], strokeValue});
    // Must follow the push, which records the entry as it was.
    put(index, strokeValue);
    return true;
}

void PixelEdits::paintLine(int x0, int y0, int x1, int y1)
{
    // Bresenham's line, both ends included.
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        paint(x0, y0);
        if (x0 == x1 && y0 == y1)
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void PixelEdits::endStroke()
{
    if (!stroking)
        return;
    stroking = false;
    if (current.empty())
        return;
    undoStack.push_back(std::move(current));
    current.clear();
    // Undone strokes were recorded against a layer that has now changed, so they go; an empty
    // stroke returned earlier and keeps them.
    redoStack.clear();
}

void PixelEdits::undo()
{
    // Closing first makes an undo in mid-drag take back that very stroke; paint then refuses until
    // the next beginStroke.
    endStroke();
    if (undoStack.empty())
        return;
    Stroke stroke = std::move(undoStack.back());
    undoStack.pop_back();
    for (auto c = stroke.rbegin(); c != stroke.rend(); ++c)
        put(c->index, c->before);
    redoStack.push_back(std::move(stroke));
}

void PixelEdits::redo()
{
    endStroke();
    if (redoStack.empty())
        return;
    Stroke stroke = std::move(redoStack.back());
    redoStack.pop_back();
    for (const Change& c : stroke)
        put(c.index, c.after);
    undoStack.push_back(std::move(stroke));
}

void PixelEdits::apply(PixelPlane& plane) const
{
    if (plane.width != layerWidth || plane.height != layerHeight)
        return;
    for (size_t i = 0; i < layer.size(); ++i) {
        if (layer[i] >= 0)
            plane.on[i] = uint8_t(layer[i]);
    }
}
