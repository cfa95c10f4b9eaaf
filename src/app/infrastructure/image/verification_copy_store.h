#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace kavren {

// The verification copies in the data folder, one per photo file, named after its path. Each
// carries the size and modification time of the file it was made from, so a copy of a file
// changed since is never used. A plain value: every operation works on the files alone and is
// safe on any thread.
class VerificationCopyStore {
public:
    // The file as a copy was made from it.
    struct Stamp {
        qint64 size = 0;
        qint64 modifiedMs = 0;

        static std::optional<Stamp> of(const QString& photoPath);
        bool operator==(const Stamp&) const = default;
    };

    explicit VerificationCopyStore(QString folder);

    const QString& folder() const { return folder_; }
    QString copyPath(const QString& photoPath) const;

    // Written aside and renamed into place. Throws GeneralException when it cannot be written.
    void write(const QString& photoPath, const Stamp& stamp, const QImage& copy) const;
    // The copy of the file as it is now; nothing when there is none, it was made from the file
    // before a change, or it does not decode.
    std::optional<QImage> read(const QString& photoPath) const;
    // Whether a copy exists that was made from the file as it is now (its pixels are not read).
    bool isCurrent(const QString& photoPath) const;
    void remove(const QString& photoPath) const;
    // The copy follows its photo to another path (a move keeps the file's size and time).
    void move(const QString& fromPath, const QString& toPath) const;

private:
    QString folder_;
};

} // namespace kavren
