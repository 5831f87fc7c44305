// Russian texts for the faults of placing a program, one per kind.
#include "placementtexts.h"

#include "programimage.h"

// Chooses a Russian sentence by the fault's kind and fills in its numbers. Which of value, size
// and other carry meaning depends on the kind. NoFault gives an empty string.
QString PlacementFaultText(const spectrum::PlacementFault& fault)
{
    using Kind = spectrum::PlacementFault::Kind;
    const QString value = QString::number(fault.value);
    const QString size = QString::number(fault.size);
    switch (fault.kind) {
    case Kind::NoFault:
        break;
    case Kind::SourceChanged:
        return QStringLiteral("текст изменился после компиляции; скомпилируйте его снова");
    case Kind::NoCode:
        return QStringLiteral("в программе нет кода: ни одна строка не даёт байтов");
    case Kind::OutsideMemory:
        return QStringLiteral("код начинается с адреса %1, за пределами 64 КБ, которые адресует Z80")
            .arg(value);
    // The size goes in first: 1000 bytes at 65000 read "код (1000 байт с адреса 65000)".
    case Kind::PastMemoryEnd:
        return QStringLiteral("код (%1 байт с адреса %2) выходит за конец памяти, адрес 65535")
            .arg(size, value);
    case Kind::InRom:
        return QStringLiteral("код начинается с адреса %1, в ПЗУ; Spectrum загружает код с адреса "
                              "16384 и выше (задайте ORG)")
            .arg(value);
    case Kind::OverBasic:
        // The first arg() fills %1 and %2 together from strings; the limit is a number and needs a
        // call of its own, which then finds %3 as the lowest marker left.
        return QStringLiteral("код (%1 байт с адреса %2) заходит на системные переменные и Бейсик; "
                              "начните его с адреса %3 или выше либо уместите ниже 23552 (задайте ORG)")
            .arg(size, value)
            .arg(spectrum::kLowestAddressAboveBasic);
    case Kind::SecondEntry:
        // Lines are counted from 0 in the fault and from 1 for the reader: other 4 is shown as 5.
        return QStringLiteral("второй ENT (первый в строке %1); точка входа должна быть одна")
            .arg(fault.other + 1);
    case Kind::EntryMissing:
        return QStringLiteral("у ENT нет адреса, с которого начинается программа");
    case Kind::EntryNotComputed:
        return QStringLiteral("операнд ENT нельзя вычислить (нужны число или известные метки)");
    case Kind::EntryOutOfRange:
        return QStringLiteral("ENT даёт %1, а не адрес от 0 до 65535").arg(value);
    case Kind::Other:
        return QStringLiteral("неверная точка входа (ENT)");
    }
    // Reached by NoFault through its break.
    return QString();
}
