// Run's emulator: a locked folder for its snapshot, the folders of killed editors swept, and
// its process watched for an early failure, ended when it is replaced or the window goes.
#include "emulatorrun.h"

#include "filefaulttexts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

constexpr qsizetype kMostOutput = 4000;  // more than a message box can show
// A folder younger than this may be one another editor is still making, not yet locked.
constexpr time_t kStaleSeconds = 60;
constexpr int kEndMilliseconds = 1000;

// Removes the run folders of editors that are gone: nobody holds them locked.
void SweepFolders(const QString& tempPath)
{
    const QFileInfoList found = QDir(tempPath).entryInfoList({QStringLiteral("kovrask-run-*")},
                                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& info : found) {
        const QByteArray path = QFile::encodeName(info.absoluteFilePath());
        const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && std::time(nullptr) - st.st_mtime > kStaleSeconds
            && flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(info.absoluteFilePath()).removeRecursively();
        close(fd);
    }
}

}  // namespace

QString ProgramStartFailure(const QString& program)
{
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return SystemErrorText(ENOENT);
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (stat(name.constData(), &st) != 0 || access(name.constData(), X_OK) != 0)
        return SystemErrorText(errno);
    if (!S_ISREG(st.st_mode))
        return SystemErrorText(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
    // The file may run, yet did not: no format the system runs, or no room for a process.
    return QStringLiteral("система не смогла запустить этот файл");
}

EmulatorRun::EmulatorRun(QObject* parent)
    : QObject(parent)
{
}

EmulatorRun::~EmulatorRun()
{
    End();
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
    if (folderLock >= 0)
        close(folderLock);
}

bool EmulatorRun::MakeFolder(const QString& tempPath, QString& error)
{
    if (!folder.isEmpty())
        return true;
    SweepFolders(tempPath);
    // mkdtemp rather than QTemporaryDir, whose reason is English only.
    QByteArray made = QFile::encodeName(tempPath + QStringLiteral("/kovrask-run-XXXXXX"));
    if (mkdtemp(made.data()) == nullptr) {
        error = SystemErrorText(errno);
        return false;
    }
    folderLock = open(made.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderLock >= 0)
        flock(folderLock, LOCK_EX | LOCK_NB);
    folder = QFile::decodeName(made);
    return true;
}

QString EmulatorRun::FilePath(const QString& name) const
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

bool EmulatorRun::Start(const QString& program, const QStringList& arguments, QString& error)
{
    End();
    process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // An editor killed outright takes its emulator with it.
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    output.clear();
    watching = true;
    QProcess* started = process;
    // Read all it prints, so that it never waits on a full pipe; kept only while watched.
    connect(started, &QProcess::readyRead, this, [this, started] {
        const QByteArray bytes = started->readAll();
        if (watching)
            output = (output + bytes).right(kMostOutput);
    });
    connect(started, &QProcess::finished, this, [this, started](int code, QProcess::ExitStatus status) {
        if (!watching)
            return;
        watching = false;
        output = (output + started->readAll()).right(kMostOutput);
        if (status == QProcess::CrashExit || code != 0)
            emit failedAtStart(started->program(), status == QProcess::CrashExit ? -1 : code,
                               QString::fromLocal8Bit(output).trimmed());
    });
    process->start();
    if (!process->waitForStarted()) {
        error = ProgramStartFailure(program);
        watching = false;
        delete process;
        process = nullptr;
        return false;
    }
    QTimer::singleShot(kWatchMilliseconds, started, [this] {
        watching = false;
        output.clear();
    });
    return true;
}

void EmulatorRun::End()
{
    if (!process)
        return;
    watching = false;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(kEndMilliseconds)) {
            process->kill();
            process->waitForFinished(kEndMilliseconds);
        }
    }
    delete process;
    process = nullptr;
}
