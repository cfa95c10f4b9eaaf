#include "presentation/widgets/photo_grid_model.h"

#include "presentation/widgets/thumbnail_loader.h"

#include <algorithm>

namespace kavren {

PhotoGridModel::PhotoGridModel(ThumbnailLoader& loader, QObject* parent) : QAbstractListModel(parent), loader_(loader)
{
    connect(&loader_, &ThumbnailLoader::loaded, this,
            [this](const QString& path, const QImage& image) { settle(path, ThumbnailState::ready, image); });
    connect(&loader_, &ThumbnailLoader::failed, this,
            [this](const QString& path) { settle(path, ThumbnailState::broken, {}); });
}

void PhotoGridModel::setPhotos(const std::vector<Photo>& photos)
{
    const auto samePhoto = [](const Tile& tile, const Photo& photo) {
        return tile.id == photo.id.value_or(0) && tile.filePath == photo.filePath &&
               tile.thumbnailPath == photo.thumbnailPath.value_or(QString());
    };
    if (std::equal(tiles_.begin(), tiles_.end(), photos.begin(), photos.end(), samePhoto))
        return;
    beginResetModel();
    // The page left behind needs none of its queued decodes.
    loader_.dropQueued();
    tiles_.clear();
    tiles_.reserve(photos.size());
    for (const Photo& photo : photos) {
        Tile tile;
        tile.id = photo.id.value_or(0);
        tile.fileName = photo.fileName;
        tile.filePath = photo.filePath;
        tile.thumbnailPath = photo.thumbnailPath.value_or(QString());
        if (tile.thumbnailPath.isEmpty()) {
            tile.state = ThumbnailState::broken;
        } else {
            tile.image = loader_.cached(tile.thumbnailPath, kDecodeWidth);
            if (!tile.image.isNull())
                tile.state = ThumbnailState::ready;
        }
        tiles_.push_back(std::move(tile));
    }
    endResetModel();
}

void PhotoGridModel::requestThumbnails(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(tiles_.size()) - 1);
    for (int row = first; row <= last; ++row) {
        Tile& tile = tiles_[row];
        if (tile.state != ThumbnailState::waiting || tile.requested)
            continue;
        tile.requested = true;
        loader_.request(tile.thumbnailPath, kDecodeWidth);
    }
}

void PhotoGridModel::settle(const QString& thumbnailPath, ThumbnailState state, const QImage& image)
{
    for (int row = 0; row < static_cast<int>(tiles_.size()); ++row) {
        Tile& tile = tiles_[row];
        if (tile.thumbnailPath != thumbnailPath || tile.state != ThumbnailState::waiting)
            continue;
        tile.state = state;
        tile.image = image;
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed, {ThumbnailRole, ThumbnailStateRole});
    }
}

PhotoGridModel::ThumbnailState PhotoGridModel::thumbnailState(int row) const
{
    return tiles_.at(row).state;
}

int PhotoGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(tiles_.size());
}

QVariant PhotoGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(tiles_.size()))
        return {};
    const Tile& tile = tiles_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return tile.fileName;
    case FilePathRole:
        return tile.filePath;
    case ThumbnailRole:
        return tile.image;
    case ThumbnailStateRole:
        return static_cast<int>(tile.state);
    default:
        return {};
    }
}

} // namespace kavren
