// The emulator that Run starts: the folder of its snapshot, and its process, watched as it starts.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

// Why program did not start, in Russian: QProcess tells it in English only, so the file
// itself is asked.
QString ProgramStartFailure(const QString& program);

class EmulatorRun : public QObject {
    Q_OBJECT

public:
    // How long a new emulator is watched: one that ends within it has failed to start.
    static constexpr int kWatchMilliseconds = 1500;

    explicit EmulatorRun(QObject* parent = nullptr);
    ~EmulatorRun() override;  // the emulator ends, the folder goes

    // Makes the folder of the snapshots in tempPath (kovrask-run-XXXXXX), first removing the
    // ones that editors killed before they could tidy up left there. False with the reason,
    // in Russian.
    bool MakeFolder(const QString& tempPath, QString& error);
    QString FilePath(const QString& name) const;

    // Starts program with the arguments (no shell) in place of the emulator started before,
    // which ends, and watches it. False with the reason, in Russian, when it does not start.
    bool Start(const QString& program, const QStringList& arguments, QString& error);

signals:
    // The emulator ended within its first moments, by an error: its exit code (-1 when a
    // signal ended it) and what it printed.
    void failedAtStart(const QString& program, int exitCode, const QString& output);

private:
    void End();

    QString folder;  // removed with all in it when the run goes
    int folderLock = -1;  // held while the folder is in use, so that no other editor sweeps it
    QProcess* process = nullptr;
    QByteArray output;  // what the emulator printed while it was watched
    bool watching = false;
};
