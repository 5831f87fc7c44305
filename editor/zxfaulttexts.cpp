// Russian texts for the faults of making tapes, snapshots and program starts, one per kind.
#include "zxfaulttexts.h"

#include "filefaulttexts.h"
#include "placementtexts.h"
#include "zxfault.h"
#include "tape.h"

#include <QDir>
#include <QFile>

// Turns a SpectrumFault into a Russian phrase by switching on its kind. Most kinds have a fixed
// sentence, while the others draw on the fault's path, size, file or placement fields, so those
// must be filled in for the kinds that print them. Placement and file faults get their wording
// from PlacementFaultText and FileFaultReason. NoFault gives an empty string.
QString SpectrumFaultText(const spectrum::SpectrumFault& fault)
{
    using Kind = spectrum::SpectrumFault::Kind;
    // The path is held as the file system's bytes, so decodeName turns it into text before it is
    // shown. An empty path stays empty, which the RomSize case relies on.
    const QString path = QDir::toNativeSeparators(QFile::decodeName(fault.path.c_str()));
    switch (fault.kind) {
    case Kind::NoFault:
        break;
    case Kind::Placement:
        if (fault.placement.line >= 0)
            return QStringLiteral("строка %1: %2").arg(fault.placement.line + 1).arg(PlacementFaultText(fault.placement));
        return PlacementFaultText(fault.placement);
    case Kind::File:
        // Both values go in through one arg call, so a "%2" inside the file's name is printed as
        // it is and not taken for the reason's place.
        return QStringLiteral("не удалось записать файл «%1»: %2").arg(path, FileFaultReason(fault.file));
    case Kind::RomUnreadable:
        return QStringLiteral("не удалось прочитать ПЗУ «%1»: %2").arg(path, FileFaultReason(fault.file));
    case Kind::TapeNameEmpty:
        return QStringLiteral("имя на ленте пустое");
    case Kind::TapeNameNotPrintable:
        return QStringLiteral("в имени на ленте допустимы только латинские буквы, цифры и знаки от пробела до ~");
    case Kind::TapeNameTooLong:
        // The limit comes from the constant, so the message follows it if it changes.
        return QStringLiteral("имя на ленте длиннее %1 знаков").arg(spectrum::kTapeNameLength);
    case Kind::RomSize:
        // Without a path the name is left out, since the other wording would show empty quotes: a
        // size of 8192 gives "в ПЗУ 8192 байт, а не 16384…".
        if (path.isEmpty())
            return QStringLiteral("в ПЗУ %1 байт, а не 16384, как в ПЗУ Spectrum 48K").arg(fault.size);
        return QStringLiteral("в ПЗУ «%1» %2 байт, а не 16384, как в ПЗУ Spectrum 48K").arg(path).arg(fault.size);
    case Kind::RomNoBasic:
        return QStringLiteral("ПЗУ не дошло до Бейсика с включёнными прерываниями");
    case Kind::RomNotBasic48:
        return QStringLiteral("ПЗУ после запуска оставило машину не так, как Бейсик Spectrum 48K");
    case Kind::NoStackRoom:
        return QStringLiteral("код не оставляет Бейсику места для стека; начните его с адреса повыше");
    case Kind::NoMemory:
        return QStringLiteral("в состоянии машины нет 64 КБ памяти");
    case Kind::LibraryMissing:
        return QStringLiteral("не удалось загрузить библиотеку libspectrum: установите пакет Debian libspectrum8");
    case Kind::LibraryIncomplete:
        return QStringLiteral("в найденной библиотеке libspectrum нет нужных функций");
    case Kind::LibraryNotStarted:
        return QStringLiteral("библиотека libspectrum не запустилась");
    case Kind::TapeNotEncoded:
        return QStringLiteral("библиотека libspectrum не смогла составить ленту");
    case Kind::SnapshotNotEncoded:
        return QStringLiteral("библиотека libspectrum не смогла составить снимок");
    case Kind::SnapshotLosesState:
        return QStringLiteral("формат снимка не может сохранить это состояние машины");
    case Kind::NotZ80Snapshot:
        return QStringLiteral("снимок для эмулятора должен быть файлом .z80, а не «%1»").arg(path);
    case Kind::NoEmulator:
        return QStringLiteral("эмулятор ZX Spectrum не найден");
    case Kind::NoRom:
        return QStringLiteral("ПЗУ Spectrum 48K не найдено");
    }
    // Reached by NoFault, and by a kind that has no case above.
    return QString();
}
