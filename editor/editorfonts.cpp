// The main window's fonts.
#include "editorfonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>

QFont EditorFont()
{
    QFont font(QStringLiteral("Courier New"), 8, QFont::Bold);
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(8);
        font.setBold(true);
    }
    return font;
}

QFont WindowFont()
{
    QFont font = QWidget().font();
    if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif")))
        font.setFamily(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}
