// The recent files list and its place in the settings.
#include "recentfiles.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// Keeps a short list of paths in memory and writes it to the settings after each change, so there
// is no separate save step.
const QString kKey = QStringLiteral("recentFiles");

}  // namespace

RecentFiles::RecentFiles()
{
    paths = QSettings().value(kKey).toStringList().mid(0, kMaxFiles);
}

void RecentFiles::add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Taken out before it is put in front, so a reopened file moves up instead of standing twice.
    paths.removeAll(absolute);
    paths.prepend(absolute);
    while (paths.size() > kMaxFiles)
        paths.removeLast();
    store();
}

void RecentFiles::remove(const QString& path)
{
    // Compares the path as given, so it must be the absolute form that add() stored.
    if (paths.removeAll(path) > 0)
        store();
}

void RecentFiles::clear()
{
    paths.clear();
    store();
}

QStringList RecentFiles::dropMissing()
{
    QStringList missing;
    // Collected first and removed afterwards, since removing would upset the loop over the same
    // list.
    for (const QString& path : std::as_const(paths))
        if (!QFileInfo(path).isFile())
            missing.append(path);
    for (const QString& path : std::as_const(missing))
        paths.removeAll(path);
    if (!missing.isEmpty())
        store();
    return missing;
}

void RecentFiles::store() const
{
    QSettings().setValue(kKey, paths);
}
