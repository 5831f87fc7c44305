// The main window's fonts.
#include "editorfonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QWidget>

bool HasEqualAdvances(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal narrow = metrics.horizontalAdvance(QLatin1Char('i'));
    return narrow > 0 && qFuzzyCompare(narrow, metrics.horizontalAdvance(QLatin1Char('W')))
           && qFuzzyCompare(narrow, metrics.horizontalAdvance(QLatin1Char(' ')));
}

// Whether a font is monospace is read from its widths, not its fixed-pitch flag: Nimbus Mono
// PS, which stands in for Courier New wherever the URW fonts are installed, has equal widths
// but not the flag.
QFont EditorFont()
{
    QFont font(QStringLiteral("Courier New"), 8, QFont::Bold);
    font.setStyleHint(QFont::TypeWriter);
    if (HasEqualAdvances(font))
        return font;
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(8);
    font.setBold(true);
    if (HasEqualAdvances(font))
        return font;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        QFont candidate(family, 8, QFont::Bold);
        if (HasEqualAdvances(candidate))
            return candidate;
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
