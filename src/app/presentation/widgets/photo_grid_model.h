#pragma once

#include "domain/entities/photo.h"

#include <QAbstractListModel>
#include <QImage>

#include <vector>

namespace kavren {

class ImageLoader;
struct ImageRequest;

// The photos of one page for a grid: name, path and the thumbnail's state. Thumbnails come from the
// loader, asked only for the rows the view shows; a row whose photo has no thumbnail file, or whose
// file cannot be decoded, is broken.
class PhotoGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kDecodeWidth = 320;

    enum Role { FilePathRole = Qt::UserRole + 1, ThumbnailRole, ThumbnailStateRole };
    enum class ThumbnailState { waiting, ready, broken };

    explicit PhotoGridModel(ImageLoader& loader, QObject* parent = nullptr);
    // Takes back the requests it made; the loader outlives it.
    ~PhotoGridModel() override;

    // Shows a page by removing, inserting and updating rows matched by photo id, never by a reset, so a
    // view keeps its place and a row the user looks at stays where it is. The same photos again change
    // nothing.
    void setPhotos(const std::vector<Photo>& photos);
    // Asks the loader for the waiting thumbnails of the rows first to last, and takes back the requests
    // of rows no longer among them that no worker has started.
    void requestThumbnails(int first, int last);

    ThumbnailState thumbnailState(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Tile {
        qint64 id = 0;
        QString fileName;
        QString filePath;
        QString thumbnailPath;
        ThumbnailState state = ThumbnailState::waiting;
        QImage image;
        bool requested = false;
    };
    Tile tileFor(const Photo& photo) const;
    void replaceAll(const std::vector<Photo>& photos);
    void removeTilesMissingFrom(const std::vector<Photo>& photos);
    void keepTile(int row, const Photo& photo);
    int rowOf(const Photo& photo) const;
    static ImageRequest requestOf(const Tile& tile);
    void withdrawRequest(Tile& tile);
    void settle(const ImageRequest& request, ThumbnailState state, const QImage& image);

    ImageLoader& loader_;
    std::vector<Tile> tiles_;
};

} // namespace kavren
