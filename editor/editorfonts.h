// The fonts the main window opens with: the window's own and the one of editor, gutter and column.
#pragma once

#include <QFont>

// 8-point Courier New bold, or the system's fixed-pitch font where Courier New is missing.
QFont EditorFont();
// 8-point MS Sans Serif where installed, otherwise the toolkit's default face at 8 points.
QFont WindowFont();
