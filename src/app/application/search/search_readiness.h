#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace kavren {

class IEmbeddingService;
class IPhotoRepository;
class IVectorIndexService;

// Whether a search can run now and what it cannot reach: the image model is loaded, the library
// has indexed photos, and how many photos lie on a drive or folder that is not connected.
class SearchReadiness : public QObject {
    Q_OBJECT
public:
    SearchReadiness(IEmbeddingService& embeddingService, IVectorIndexService& vectorIndex,
                    IPhotoRepository& photoRepository, QObject* parent = nullptr);

    bool isModelLoaded() const;
    // Why a search cannot run now; none when it can.
    std::optional<QString> blocker() const;
    // The photos set aside on a disconnected drive or folder, as last counted.
    int unavailablePhotoCount() const { return unavailablePhotoCount_; }
    // What the screen warns of before a search while there are such photos; empty when none.
    QString unavailableWarning() const;

    // Counts the photos on disconnected drives again; notifies when the count changed.
    QCoro::Task<> refresh();

Q_SIGNALS:
    void changed();

private:
    IEmbeddingService& embeddingService_;
    IVectorIndexService& vectorIndex_;
    IPhotoRepository& photoRepository_;
    int unavailablePhotoCount_ = 0;
};

} // namespace kavren
