// Russian texts for the system's error numbers a file meets, and for the file library's own cases.
#include "filefaulttexts.h"

#include <cerrno>

// Turns a fault's kind and error number into a short Russian phrase. FileFaultReason is the entry
// for faults of the file library: it words the library's own cases itself and hands a system
// fault's number to SystemErrorText, which can also be called directly with an errno value.
// Neither keeps state or reads errno, so the caller must have saved the number. The phrases start
// in lower case and have no full stop, so a new one should keep that form to fit after other
// words.
QString SystemErrorText(int code)
{
    switch (code) {
    case ENOSPC:
        return QStringLiteral("на диске не осталось места");
    case EDQUOT:
        return QStringLiteral("превышена дисковая квота");
    case EACCES:
        return QStringLiteral("нет прав доступа");
    case EPERM:
        return QStringLiteral("операция не разрешена");
    case EROFS:
        return QStringLiteral("файловая система доступна только для чтения");
    case ENOENT:
        return QStringLiteral("нет такого файла или папки");
    case ENOTDIR:
        return QStringLiteral("часть пути — не папка");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case ELOOP:
        return QStringLiteral("слишком много символических ссылок подряд (возможно, они ведут по кругу)");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EEXIST:
        return QStringLiteral("файл уже существует");
    case EBUSY:
        return QStringLiteral("файл или устройство занято");
    case ETXTBSY:
        return QStringLiteral("файл занят: это работающая сейчас программа");
    case EFBIG:
    case EOVERFLOW:
        return QStringLiteral("файл слишком велик");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода на диске или устройстве");
    case EPIPE:
        return QStringLiteral("читающая программа закрыла канал");
    case ENXIO:
        return QStringLiteral("устройство недоступно");
    case ENODEV:
        return QStringLiteral("нет такого устройства");
    case EMFILE:
        return QStringLiteral("программа открыла слишком много файлов");
    case ENFILE:
        return QStringLiteral("в системе открыто слишком много файлов");
    case ENOMEM:
        return QStringLiteral("не хватает памяти");
    // On Linux EWOULDBLOCK is the same number, so this case answers for it too; a label of its own
    // would be a duplicate and not compile.
    case EAGAIN:
        return QStringLiteral("ресурс временно недоступен, попробуйте ещё раз");
    case EINTR:
        return QStringLiteral("операция прервана");
    case EINVAL:
        return QStringLiteral("файл не допускает такой операции");
    case EXDEV:
        return QStringLiteral("файлы на разных файловых системах");
    case ENOTEMPTY:
        return QStringLiteral("папка не пуста");
    case EMLINK:
        return QStringLiteral("у файла слишком много имён");
    case ESTALE:
        return QStringLiteral("файл на сетевом диске больше недоступен");
    case ETIMEDOUT:
        return QStringLiteral("время ожидания истекло");
    case EOPNOTSUPP:
    case ENOSYS:
        return QStringLiteral("файловая система не поддерживает эту операцию");
    case ENOLCK:
        return QStringLiteral("в системе не осталось блокировок файлов");
    case ENOEXEC:
        return QStringLiteral("файл не является программой");
    case E2BIG:
        return QStringLiteral("слишком длинная командная строка");
    default:
        break;
    }
    // Reached by every number without a case, zero included: 5000 gives "системная ошибка № 5000",
    // so the result is never empty.
    return QStringLiteral("системная ошибка № %1").arg(code);
}

QString FileFaultReason(const FileFault& fault)
{
    // There is no default, so a compiler can warn of a Kind left out here; such a kind would be
    // worded by its code alone.
    switch (fault.kind) {
    // An empty string means there is nothing to report.
    case FileFault::Kind::NoFault:
        return QString();
    case FileFault::Kind::System:
        break;
    // Opening a FIFO for writing without waiting fails with ENXIO when nobody reads it, and
    // SystemErrorText would call that an unavailable device.
    case FileFault::Kind::NoReader:
        return QStringLiteral("из этого именованного канала никто не читает");
    case FileFault::Kind::Locked:
        return QStringLiteral("файл заблокирован: его сейчас переписывает другая программа");
    // The reasons in brackets mirror the cases in which WriteFileAtomically rewrites in place, so
    // the two must change together.
    case FileFault::Kind::NoRoomReserved:
        return QStringLiteral("файл переписывается на месте (у него есть другие имена, либо папка или "
                              "владелец не позволяют создать новый файл), а его файловая система не умеет "
                              "заранее выделить место под текст длиннее прежнего");
    case FileFault::Kind::ForeignLink:
        return QStringLiteral("символическая ссылка лежит в общей папке и принадлежит другому "
                              "пользователю: по чужой ссылке запись не ведётся");
    }
    // Kind::System arrives here by its break: with code ENOSPC the answer is "на диске не осталось
    // места".
    return SystemErrorText(fault.code);
}
