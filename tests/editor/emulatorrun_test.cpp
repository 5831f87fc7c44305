// Run's emulator as a real process: a failed start is shown, a second Run replaces the first,
// and the snapshot folder goes with the window, when a signal ends the editor too.
#include "editortesting.h"
#include "emulatorrun.h"
#include "quitsignals.h"

#include "emulator.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

const char* const kProgram =
    "        ORG 32768\n"
    "START   RET\n";

// Scripted message boxes, but the emulator started for real.
class StartingDialogs : public ScriptedDialogs {
public:
    bool startEmulator(EmulatorRun& run, const QString& program, const QStringList& arguments,
                       QString& error) override
    {
        started.append(QStringList{program} + arguments);
        return run.Start(program, arguments, error);
    }
};

// A fuse of our own on PATH, a temporary folder of our own, and the window.
class RunFixture {
public:
    explicit RunFixture(const QByteArray& script)
        : oldPath(qgetenv("PATH")), oldTemp(qgetenv("TMPDIR"))
    {
        QFile file(bin.filePath(QStringLiteral("fuse")));
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + script) <= 0)
            qFatal("cannot write the emulator");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        qputenv("KOVRASK_TEST_PIDS", QFile::encodeName(bin.filePath(QStringLiteral("pids"))));
        fileName.clear();
        compiler.Reset();
        window = std::make_unique<TForm1>();
        window->setDialogs(&dialogs);
        window->Memo2->setPlainText(QString::fromLatin1(kProgram));
    }
    ~RunFixture()
    {
        modified = false;
        window.reset();
        qputenv("PATH", oldPath);
        qputenv("TMPDIR", oldTemp);
    }
    // The emulators started so far, by the pids they wrote.
    QList<pid_t> Pids() const
    {
        QFile file(bin.filePath(QStringLiteral("pids")));
        QList<pid_t> pids;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    pids.append(static_cast<pid_t>(line.toInt()));
        return pids;
    }
    QStringList RunFolders() const
    {
        return QDir(temp.path()).entryList({QStringLiteral("kovrask-run-*")}, QDir::Dirs | QDir::Hidden);
    }

    QTemporaryDir bin, temp;
    StartingDialogs dialogs;
    std::unique_ptr<TForm1> window;

private:
    QByteArray oldPath, oldTemp;
};

bool Alive(pid_t pid)
{
    return kill(pid, 0) == 0;
}

// An emulator still running: it says who it is and waits.
const QByteArray kStaying = "echo $$ >> \"$KOVRASK_TEST_PIDS\"\nexec sleep 60\n";

}  // namespace

class EmulatorRunTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (spectrum::FindSpectrumRom().empty())
            QSKIP("no 48K ROM installed (Debian opense-basic)");
    }

    // An emulator that fails at once (no display, a bad option) is shown with what it printed.
    void anEmulatorThatFailsAtOnceIsShownWithWhatItPrinted()
    {
        RunFixture run("echo 'fuse: unable to open display' >&2\nexit 3\n");
        run.window->RunProgram();
        QTRY_COMPARE_WITH_TIMEOUT(run.dialogs.errors.size(), 1, EmulatorRun::kWatchMilliseconds + 2000);
        const QString error = run.dialogs.errors.at(0);
        QVERIFY2(error.startsWith(QStringLiteral("Эмулятор «%1» завершился с кодом 3 сразу после запуска.")
                                      .arg(run.bin.filePath(QStringLiteral("fuse")))),
                 qPrintable(error));
        QVERIFY2(error.endsWith(QStringLiteral("Его сообщения:\nfuse: unable to open display")), qPrintable(error));
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    // A program that does not start is told why in Russian, in the system's terms.
    void aProgramThatDoesNotStartIsToldWhyInRussian_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<QString>("reason");
        const int readWrite = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QTest::newRow("not executable") << QByteArray("#!/bin/sh\n") << readWrite
                                        << QStringLiteral("нет прав доступа");
        QTest::newRow("missing") << QByteArray() << 0 << QStringLiteral("нет такого файла или папки");
        QTest::newRow("no program") << QByteArray("\x01\x02 not a program\n")
                                    << int(readWrite | QFileDevice::ExeOwner)
                                    << QStringLiteral("система не смогла запустить этот файл");
    }
    void aProgramThatDoesNotStartIsToldWhyInRussian()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, permissions);
        QFETCH(QString, reason);
        QTemporaryDir bin;
        const QString program = bin.filePath(QStringLiteral("fuse"));
        if (!content.isEmpty()) {
            QVERIFY(WriteBytes(program, content));
            QVERIFY(QFile::setPermissions(program, QFileDevice::Permissions(permissions)));
        }
        EmulatorRun run;
        QString error;
        QVERIFY(!run.Start(program, {}, error));
        QCOMPARE(error, reason);
    }

    // One that runs on past its first moments says nothing, however it ends later.
    void anEmulatorThatRunsOnIsLeftAlone()
    {
        RunFixture run("sleep 2\nexit 1\n");
        run.window->RunProgram();
        QTest::qWait(2300);
        QVERIFY(run.dialogs.errors.isEmpty());
    }

    // Run again: the emulator Kovrask started goes, the new one stays; all go with the window.
    void aSecondRunReplacesTheEmulatorTheFirstStarted()
    {
        RunFixture run(kStaying);
        run.window->RunProgram();
        QTRY_COMPARE(run.Pids().size(), 1);
        run.window->Run1->trigger();
        QTRY_COMPARE(run.Pids().size(), 2);
        const QList<pid_t> pids = run.Pids();
        QVERIFY(!Alive(pids.at(0)));
        QVERIFY(Alive(pids.at(1)));
        QCOMPARE(run.dialogs.started.size(), 2);
        QCOMPARE(run.RunFolders().size(), 1);
        QVERIFY(run.dialogs.errors.isEmpty());
        run.window.reset();
        QVERIFY(!Alive(pids.at(1)));
        QVERIFY(run.RunFolders().isEmpty());
    }

    // Folders left by editors that were killed go at the next Run; another editor's, in use,
    // and one just being made stay.
    void foldersOfKilledEditorsGoAtTheNextRun()
    {
        RunFixture run(kStaying);
        const QString dead = run.temp.filePath(QStringLiteral("kovrask-run-dead01"));
        const QString held = run.temp.filePath(QStringLiteral("kovrask-run-held01"));
        const QString fresh = run.temp.filePath(QStringLiteral("kovrask-run-new001"));
        for (const QString& folder : {dead, held, fresh})
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
        const utimbuf old{time(nullptr) - 3600, time(nullptr) - 3600};
        for (const QString& folder : {dead, held})
            QCOMPARE(utime(QFile::encodeName(folder).constData(), &old), 0);
        const int lock = open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY);
        QCOMPARE(flock(lock, LOCK_EX), 0);
        run.window->RunProgram();
        close(lock);
        QStringList folders = run.RunFolders();
        QVERIFY2(!folders.contains(QStringLiteral("kovrask-run-dead01")), qPrintable(folders.join(' ')));
        QVERIFY(folders.contains(QStringLiteral("kovrask-run-held01")));
        QVERIFY(folders.contains(QStringLiteral("kovrask-run-new001")));
        QCOMPARE(folders.size(), 3);
    }

    // SIGTERM (a logout, kill) ends the editor in order: its folder and emulator go too.
    void aSignalEndsTheEditorWithItsFolderAndEmulator()
    {
        RunFixture run(kStaying);
        QuitOnSignals();
        run.window->RunProgram();
        QTRY_COMPARE(run.Pids().size(), 1);
        QCOMPARE(run.RunFolders().size(), 1);
        QTimer::singleShot(0, [] { raise(SIGTERM); });
        QCOMPARE(QCoreApplication::exec(), 128 + SIGTERM);
        run.window.reset();
        QVERIFY(run.RunFolders().isEmpty());
        QVERIFY(!Alive(run.Pids().at(0)));
    }
};

QTEST_MAIN(EmulatorRunTest)
#include "emulatorrun_test.moc"
