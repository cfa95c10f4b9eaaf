#pragma once

#include <QString>

namespace kavren {

// The disk operations that let a file written beside its target replace it so that a crash or a
// power cut leaves either the old or the new file whole: forcing data onto the disk, an atomic
// rename over the target, and forcing the folder's entries onto the disk. It holds no state, so
// workers may call it; the operations are virtual so that a test can stop a save after any of them.
class DurableFileOperations {
public:
    virtual ~DurableFileOperations() = default;

    // Forces the file's written data onto the disk; empty on success, else why it failed.
    virtual QString syncFile(const QString& path);
    // Replaces target with source in one step; false when the file system refuses.
    virtual bool renameOver(const QString& source, const QString& target);
    // Forces the folder's entries (a rename inside it) onto the disk; empty on success, else why.
    virtual QString syncFolder(const QString& folder);
};

} // namespace kavren
