#pragma once
// Writes a file so that the old one is never lost: the text goes to a
// temporary file created exclusively beside the target (a symbolic link is
// followed to the file it names, so the link stays a link; a link that names
// no file, in a loop or through a missing folder, is refused), which takes the
// target's permissions, is synced and then renamed over the target. A target
// that may not be written (write-protected, or not writable by this user)
// is refused and left alone. The temporary file is reached through its
// folder, wherever the folder goes: a save whose folder was renamed away
// meanwhile is refused, and its temporary file removed all the same. A
// file-size limit makes a write fail instead of ending the program.

#include <cstddef>
#include <memory>
#include <string>

// What a save does with a symbolic link at the name it writes.
enum class LinkAtName {
    WriteThrough,  // a name the user gave: the file the link names gets the text
    Replace        // a name of the program's own: the link itself is replaced
};

class SafeFileReplacement {
public:
    // Opens the temporary file; IsOpen() is false when the target is
    // refused or no file can be created beside it.
    explicit SafeFileReplacement(const std::string& path, LinkAtName atLink = LinkAtName::WriteThrough);
    ~SafeFileReplacement();  // removes the temporary file unless it was committed
    SafeFileReplacement(const SafeFileReplacement&) = delete;
    SafeFileReplacement& operator=(const SafeFileReplacement&) = delete;

    bool IsOpen() const { return fd_ >= 0 || parked_; }
    // The file that will be replaced (the path with its links followed).
    const std::string& Target() const { return target_; }

    bool Write(const char* bytes, std::size_t count);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }

    // Closes the temporary file until the next write, for a writer that
    // fills more files at once than it may keep open.
    void Park();

    // The slow half of Commit, which may still be given up: the complete
    // file takes the target's permissions and is synced and closed. A writer
    // of many files seals them all before it moves any, so that it can stop
    // with every old file as it was.
    bool Seal();
    // Moves the complete file over the target (sealing it first unless that
    // was done); false when any step failed.
    bool Commit();

private:
    struct Folder;
    bool Reopen();

    std::string target_;
    std::string folderPath_;
    std::string name_;       // the target's, in its folder
    std::string temporary_;  // the temporary file's, in the same folder
    std::shared_ptr<const Folder> folder_;

    int fd_ = -1;
    // Bytes written, and how far the disk has been asked to take them.
    unsigned long long written_ = 0;
    unsigned long long writebackStarted_ = 0;
    bool parked_ = false;
    bool sealed_ = false;
    bool created_ = false;
    bool committed_ = false;
};

// The text file is built completely, then moved over the target by the
// rules above. Returns false when it failed.
bool WriteWholeFile(const std::string& path, const std::string& text, LinkAtName atLink = LinkAtName::WriteThrough);

// Ignores the signal of a passed file-size limit, so a write past the limit
// fails with EFBIG and the writer can report it and clean up.
void IgnoreFileSizeSignal();
