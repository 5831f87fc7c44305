// The layer of hand-set pixels: strokes, lines without gaps, undo and redo.
#include "pixeledits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The plane as rows of '#' (set) and '.' (clear).
std::string picture(const PixelPlane& plane)
{
    // Text makes a failed comparison show the whole plane instead of one differing pixel.
    std::string text;
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x)
            text += plane.at(x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}

std::string shown(const PixelEdits& edits, const PixelPlane& under)
{
    // Works on a copy, so the same plane can be shown again after an undo without traces of
    // earlier edits.
    PixelPlane plane = under;
    edits.apply(plane);
    return picture(plane);
}

// A layer of 4 by 3 over a plane with one pixel set at (3, 0), so tests can tell a pixel cleared
// by hand from one never touched.
class Edits : public testing::Test {
protected:
    void SetUp() override
    {
        // The layer must have the plane's size, or apply leaves the plane unchanged.
        edits.reset(4, 3);
        under = PixelPlane(4, 3);
        under.set(3, 0, true);
    }
    PixelEdits edits;
    PixelPlane under;
};

TEST_F(Edits, StrokesSetAndClearOverTheConversion)
{
    EXPECT_TRUE(edits.isEmpty());
    edits.beginStroke(true);
    EXPECT_TRUE(edits.paint(0, 0));
    EXPECT_TRUE(edits.paint(1, 1));
    EXPECT_FALSE(edits.paint(1, 1));  // already set by this stroke
    EXPECT_FALSE(edits.paint(4, 0));  // outside
    EXPECT_FALSE(edits.paint(-1, 2));
    edits.endStroke();
    edits.beginStroke(false);
    // This pixel is set in the plane below, so clearing it has to be stored as an edit of its own.
    edits.paint(3, 0);
    edits.endStroke();
    EXPECT_EQ(shown(edits, under), "#...\n.#..\n....\n");
    // The two set pixels and the cleared one; the repeated and outside points add nothing.
    EXPECT_EQ(edits.count(), 3);
    EXPECT_FALSE(edits.isEmpty());
}

TEST_F(Edits, EachStrokeIsOneUndoStep)
{
    edits.beginStroke(true);
    edits.paintLine(0, 0, 3, 0);
    edits.endStroke();
    edits.beginStroke(true);
    edits.paintLine(0, 2, 3, 2);
    edits.endStroke();
    const std::string both = "####\n....\n####\n";
    EXPECT_EQ(shown(edits, under), both);
    edits.undo();
    EXPECT_EQ(shown(edits, under), "####\n....\n....\n");
    edits.undo();
    // Undo removes the edit rather than clearing the pixel, so (3, 0) shows the plane's own set
    // pixel again.
    EXPECT_EQ(shown(edits, under), "...#\n....\n....\n");
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_FALSE(edits.canUndo());
    edits.undo();  // nothing left: no change
    // Two redos restore both strokes, so the undo that had nothing to take back did not disturb
    // the redo history.
    edits.redo();
    edits.redo();
    EXPECT_EQ(shown(edits, under), both);
    EXPECT_FALSE(edits.canRedo());
    // A new stroke after an undo drops what could have been redone.
    edits.undo();
    edits.beginStroke(false);
    edits.paint(0, 0);
    edits.endStroke();
    EXPECT_FALSE(edits.canRedo());
    edits.undo();
    // The second line stays gone: undoing the new stroke brings back (0, 0) but not the redo step
    // it replaced.
    EXPECT_EQ(shown(edits, under), "####\n....\n....\n");
}

TEST_F(Edits, UndoRestoresEarlierEditsOfThePixel)
{
    edits.beginStroke(true);
    edits.paint(2, 1);
    edits.endStroke();
    edits.beginStroke(false);
    edits.paint(2, 1);
    edits.endStroke();
    EXPECT_EQ(shown(edits, under), "...#\n....\n....\n");
    edits.undo();
    // The pixel returns to its earlier edit, set, and not to the clear pixel of the plane below,
    // so a step has to remember the previous state of what it changed.
    EXPECT_EQ(shown(edits, under), "...#\n..#.\n....\n");
}

TEST_F(Edits, AStrokeThatChangesNothingLeavesNoStep)
{
    edits.beginStroke(true);
    // Outside the 4 by 3 layer, so the stroke ends without a change and is not recorded.
    edits.paint(9, 9);
    edits.endStroke();
    EXPECT_FALSE(edits.canUndo());
    // Undo in the middle of a stroke ends it first.
    edits.beginStroke(true);
    edits.paint(0, 0);
    // The stroke is ended and taken back by this one call, so (0, 0) is gone without an endStroke.
    edits.undo();
    EXPECT_FALSE(edits.inStroke());
    EXPECT_TRUE(edits.isEmpty());
}

TEST(PixelEditsLine, DragsLeaveNoGaps)
{
    struct Row {
        int x0, y0, x1, y1;
        std::string plane;
    };
    // Each row gives the end points and the full plane expected, so extra pixels fail as well as
    // gaps. The first two are one line drawn in both directions and must match: over x from 0 to
    // 5, y rises by 2 and gives rows 0, 0, 1, 1, 2, 2. Equal end points paint one pixel.
    const Row rows[] = {
        {0, 0, 5, 2, "##....\n..##..\n....##\n"},
        {5, 2, 0, 0, "##....\n..##..\n....##\n"},
        {1, 0, 1, 2, ".#....\n.#....\n.#....\n"},
        {0, 2, 2, 0, "..#...\n.#....\n#.....\n"},
        {3, 1, 3, 1, "......\n...#..\n......\n"},
        {-3, 1, 8, 1, "......\n######\n......\n"},  // off both ends: the part inside
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.plane);
        PixelEdits edits;
        edits.reset(6, 3);
        edits.beginStroke(true);
        edits.paintLine(row.x0, row.y0, row.x1, row.y1);
        edits.endStroke();
        EXPECT_EQ(shown(edits, PixelPlane(6, 3)), row.plane);
    }
}

TEST(PixelEditsReset, DropsTheLayerAndTheHistory)
{
    PixelEdits edits;
    edits.reset(2, 2);
    edits.beginStroke(true);
    edits.paint(0, 0);
    edits.endStroke();
    // The new size differs from the first, so this covers the change of dimensions as well as the
    // dropped edits and history.
    edits.reset(3, 1);
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_FALSE(edits.canUndo());
    EXPECT_EQ(edits.width(), 3);
    // A plane of another size is not touched.
    PixelPlane other(2, 2);
    edits.beginStroke(true);
    // (0, 0) lies inside both the 3 by 1 layer and the 2 by 2 plane, so it is the difference in
    // size alone that keeps the edit from showing.
    edits.paint(0, 0);
    edits.endStroke();
    edits.apply(other);
    EXPECT_EQ(picture(other), "..\n..\n");
}

} // namespace
