// The last documents opened or saved, newest first, kept between runs with QSettings.
#pragma once

#include <QStringList>

class RecentFiles {
public:
    static constexpr int kMaxFiles = 8;

    // Reads the list as the last run left it.
    RecentFiles();

    const QStringList& files() const { return paths; }
    // Puts path (made absolute) first, once; the oldest beyond kMaxFiles go.
    void add(const QString& path);
    void remove(const QString& path);
    void clear();
    // Drops the files that are no longer there; the ones dropped.
    QStringList dropMissing();

private:
    void store() const;

    QStringList paths;
};
