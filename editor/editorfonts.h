// The fonts the main window opens with: the window's own and the one of editor, gutter and column.
#pragma once

#include <QFont>

// 8-point Courier New bold where it resolves to a font whose letters are all equally wide,
// otherwise the system's fixed font (or another monospace family) at 8 points, bold.
QFont EditorFont();
// Whether "i", "W" and the blank are equally wide in font: what keeps columns aligned.
bool HasEqualAdvances(const QFont& font);
// 8-point MS Sans Serif where installed, otherwise the toolkit's default face at 8 points.
QFont WindowFont();
