// The pictures of the main window's tool bar, drawn in code.
#pragma once

#include <QIcon>
#include <QList>

// 16 × 16 images in this order: 0 New, 1 Save, 2 Open, 3 Compile, 4 Save code, 5 Sprite editor,
// 6 Save tape, 7 Run.
QList<QIcon> ToolBarImages();
