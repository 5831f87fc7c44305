// The new text of a file, written beside it, that no crash leaves behind.
#pragma once

#include <string>

class Temporary {
public:
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary();  // an uncommitted file goes

    // Creates it in the folder dir for the file leaf, open for writing, with the mode a new
    // file gets: an unnamed file (O_TMPFILE) where the file system has them, else a hidden
    // one named after leaf, locked while it lives. Either way the named ones that a crash
    // left beside leaf go first. unnamed false takes the named way at once. False with
    // errno set.
    bool Create(int dir, const std::string& leaf, bool unnamed = true);
    int fd() const { return fd_; }
    // Puts it in leaf's place: an unnamed file is linked in under leaf when leaf is missing,
    // else (and for a named one) renamed over leaf. swap exchanges the two instead and then
    // removes the old file, which spares ext4 writing the new one out at once. False with
    // errno set; leaf is then as it was.
    bool Commit(const std::string& leaf, bool replacing, bool swap);

private:
    bool CreateNamed(const std::string& leaf);
    bool Link(const std::string& name) const;
    void Discard();

    int fd_ = -1;
    int dir_ = -1;      // not ours to close
    std::string name_;  // empty while unnamed
};

// The hidden name of a temporary of leaf, without its random end.
std::string TemporaryPrefix(const std::string& leaf);
