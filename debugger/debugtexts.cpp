// Addresses told by their lines and labels, for the panels and the status bar.
#include "debugtexts.h"

#include "machine.h"
#include "programmap.h"

// Builds address texts from hex digits and two lookups in the program map: the line at an address
// and the label before it. Hex pads to a minimum width and cuts nothing off, so Hex(0x1234, 2) is
// "1234". The h is added after the upper-casing and stays small.
QString Hex(int value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString DescribeAddress(const spectrum::ProgramMap& map, uint16_t address)
{
    QString text = Hex(address, 4) + QLatin1Char('h');
    const int line = map.LineAt(address);
    const QString label = QString::fromStdString(map.LabelBefore(address));
    // Map lines count from 0, hence the + 1. A data line's number is left out.
    if (line >= 0 && !map.IsDataLine(line))
        text += QStringLiteral(", line %1").arg(line + 1);
    if (!label.isEmpty())
        text += QStringLiteral(", ") + label;
    if (address < spectrum::kRamStart)
        text += QStringLiteral(", ROM");
    return text;
}

QString DescribeAddressForStatus(const spectrum::ProgramMap& map, uint16_t address)
{
    const QString hex = Hex(address, 4) + QLatin1Char('h');
    const int line = map.LineAt(address);
    const QString label = QString::fromStdString(map.LabelBefore(address));
    // Tested first, so a ROM address gets neither line nor label here, unlike in DescribeAddress.
    if (address < spectrum::kRamStart)
        return hex + QStringLiteral(" (ПЗУ)");
    if (line >= 0 && !map.IsDataLine(line))
        return QStringLiteral("строка %1 (%2)").arg(line + 1).arg(label.isEmpty() ? hex : label + QStringLiteral(", ") + hex);
    if (!label.isEmpty())
        return QStringLiteral("%1 (%2), вне команд программы").arg(hex, label);
    return hex + QStringLiteral(", вне программы");
}
