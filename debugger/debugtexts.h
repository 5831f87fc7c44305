// How the debugger writes addresses: hex digits, and an address told by its line and label.
#pragma once

#include <QString>

#include <cstdint>

namespace spectrum {
class ProgramMap;
}

// Upper-case hex digits, zero-padded: Hex(0x38, 4) is "0038".
QString Hex(int value, int digits);

// For the panels: "8003h, line 5, START+3"; "8010h, TABLE+2" for data; "0038h, ROM".
QString DescribeAddress(const spectrum::ProgramMap& map, uint16_t address);

// For the status bar, in Russian: "строка 5 (START+3, 8003h)"; "8010h (TABLE+2), вне команд
// программы"; "0038h (ПЗУ)".
QString DescribeAddressForStatus(const spectrum::ProgramMap& map, uint16_t address);
