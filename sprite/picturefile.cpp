// Pictures and Spectrum screens read from files, with their sizes checked before anything
// large is allocated.
#include "picturefile.h"

#include "zxscreen.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The system is asked first: Qt's readers tell a file that cannot be opened in English only,
// or as one not found, and a folder as no file at all. Without waiting, should it be a FIFO.
// empty tells a regular file of no bytes.
bool CanOpen(const QString& path, PictureFile& result, bool& empty)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int fault = errno;
    if (fd >= 0) {
        struct stat status;
        const bool known = fstat(fd, &status) == 0;
        fault = known && S_ISDIR(status.st_mode) ? EISDIR : 0;
        empty = known && S_ISREG(status.st_mode) && status.st_size == 0;
        close(fd);
        if (fault == 0)
            return true;
    }
    if (fault == ENOENT) {
        result.problem = PictureProblem::Missing;
        return false;
    }
    result.problem = PictureProblem::Unreadable;
    result.fileFault = FileFault::FromErrno(fault);
    result.reason = QString::fromStdString(FileFaultText(result.fileFault));
    return false;
}

PictureFile readScreen(const QString& path)
{
    PictureFile result;
    result.screen = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = PictureProblem::Unreadable;
        result.reason = file.errorString();
        result.readerError = QImageReader::DeviceError;
        return result;
    }
    // One byte more than a screen is enough to tell a wrong size; a huge file is not read.
    const QByteArray data = file.read(scrFileSize + 1);
    ZxScreen screen;
    if (!readScr(data, screen)) {
        result.problem = PictureProblem::WrongScreenSize;
        result.fileSize = file.size();
        return result;
    }
    result.image = screenImage(screen);
    result.size = result.image.size();
    return result;
}

// Qt tells a picture its allocation limit refuses only in a warning, and then as invalid data:
// the warning is watched for while a picture is read and passed on as it was. One reader at a
// time, on the thread of the program's pictures.
QtMessageHandler passedOn = nullptr;
bool refusedForMemory = false;

void watchForRefusal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("exceeds the current allocation limit")))
        refusedForMemory = true;
    if (passedOn)
        passedOn(type, context, message);
}

} // namespace

PictureFile readPicture(const QString& path, int allocationLimitMb)
{
    PictureFile result;
    bool empty = false;
    if (!CanOpen(path, result, empty))
        return result;
    const QFileInfo info(path);
    // An empty screen is told by its size, as any other of a wrong size.
    if (info.suffix().compare(QLatin1String("scr"), Qt::CaseInsensitive) == 0)
        return readScreen(path);
    if (empty) {
        result.problem = PictureProblem::Empty;
        return result;
    }

    QImageReader reader(path);
    // Our own limit comes first, with a clearer message; the reader's allocation limit, room
    // for the largest picture allowed at any depth, catches a header that does not give the size.
    QImageReader::setAllocationLimit(allocationLimitMb);
    result.size = reader.size();
    if (result.size.isValid()) {
        if (result.size.isEmpty()) {
            result.problem = PictureProblem::NoPixels;
            return result;
        }
        if (qint64(result.size.width()) * result.size.height() > maxPicturePixels) {
            result.problem = PictureProblem::TooLarge;
            return result;
        }
    }
    refusedForMemory = false;
    passedOn = qInstallMessageHandler(watchForRefusal);
    result.image = reader.read();
    qInstallMessageHandler(passedOn);
    passedOn = nullptr;
    if (result.image.isNull() && refusedForMemory) {
        result.problem = PictureProblem::TooMuchMemory;
        result.reason = QStringLiteral("more than %1 MB").arg(allocationLimitMb);
        return result;
    }
    if (result.image.isNull()) {
        result.problem = PictureProblem::Unreadable;
        result.reason = reader.errorString();
        result.readerError = reader.error();
        return result;
    }
    result.size = result.image.size();
    if (qint64(result.size.width()) * result.size.height() > maxPicturePixels) {
        result.image = QImage();
        result.problem = PictureProblem::TooLarge;
    }
    return result;
}
