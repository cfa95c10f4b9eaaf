#include "presentation/widgets/photo_grid_model.h"

#include "presentation/widgets/image_loader.h"

#include <QSet>

#include <algorithm>

namespace kavren {

PhotoGridModel::PhotoGridModel(ImageLoader& loader, QObject* parent) : QAbstractListModel(parent), loader_(loader)
{
    connect(&loader_, &ImageLoader::loaded, this,
            [this](const ImageRequest& request, const QImage& image) { settle(request, ThumbnailState::ready, image); });
    connect(&loader_, &ImageLoader::failed, this,
            [this](const ImageRequest& request) { settle(request, ThumbnailState::broken, {}); });
}

PhotoGridModel::~PhotoGridModel()
{
    for (Tile& tile : tiles_)
        withdrawRequest(tile);
}

void PhotoGridModel::setPhotos(const std::vector<Photo>& photos)
{
    // Another page shares no photo with the shown one: swapped in whole, one reset paints it sooner
    // than removing and inserting every row.
    if (std::none_of(photos.begin(), photos.end(), [this](const Photo& photo) { return rowOf(photo) >= 0; })) {
        replaceAll(photos);
        return;
    }
    removeTilesMissingFrom(photos);
    // What is left is in the page's order, so every other photo goes in where the page has it.
    const auto isNew = [this](const Photo& photo) { return rowOf(photo) < 0; };
    const int count = static_cast<int>(photos.size());
    for (int row = 0; row < count;) {
        if (!isNew(photos[row])) {
            keepTile(row, photos[row]);
            ++row;
            continue;
        }
        int end = row + 1;
        while (end < count && isNew(photos[end]))
            ++end;
        beginInsertRows({}, row, end - 1);
        for (int i = row; i < end; ++i)
            tiles_.insert(tiles_.begin() + i, tileFor(photos[i]));
        endInsertRows();
        row = end;
    }
}

void PhotoGridModel::replaceAll(const std::vector<Photo>& photos)
{
    for (Tile& tile : tiles_)
        withdrawRequest(tile);
    beginResetModel();
    tiles_.clear();
    for (const Photo& photo : photos)
        tiles_.push_back(tileFor(photo));
    endResetModel();
}

PhotoGridModel::Tile PhotoGridModel::tileFor(const Photo& photo) const
{
    Tile tile;
    tile.id = photo.id.value_or(0);
    tile.fileName = photo.fileName;
    tile.filePath = photo.filePath;
    tile.thumbnailPath = photo.thumbnailPath.value_or(QString());
    if (tile.thumbnailPath.isEmpty()) {
        tile.state = ThumbnailState::broken;
    } else {
        tile.image = loader_.cached(requestOf(tile));
        if (!tile.image.isNull())
            tile.state = ThumbnailState::ready;
    }
    return tile;
}

void PhotoGridModel::removeTilesMissingFrom(const std::vector<Photo>& photos)
{
    QSet<qint64> kept;
    for (const Photo& photo : photos)
        kept.insert(photo.id.value_or(0));
    // From the bottom up, a run of neighbouring rows at a time.
    for (int last = static_cast<int>(tiles_.size()) - 1; last >= 0;) {
        if (kept.contains(tiles_[last].id)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !kept.contains(tiles_[first - 1].id))
            --first;
        beginRemoveRows({}, first, last);
        for (int row = first; row <= last; ++row)
            withdrawRequest(tiles_[row]);
        tiles_.erase(tiles_.begin() + first, tiles_.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }
}

void PhotoGridModel::keepTile(int row, const Photo& photo)
{
    const int found = rowOf(photo);
    if (found != row) {
        // Only a page in another order than the shown one moves rows; a page's order is its ids'.
        beginMoveRows({}, found, found, {}, row);
        Tile moved = std::move(tiles_[found]);
        tiles_.erase(tiles_.begin() + found);
        tiles_.insert(tiles_.begin() + row, std::move(moved));
        endMoveRows();
    }
    Tile& tile = tiles_[row];
    const QString thumbnailPath = photo.thumbnailPath.value_or(QString());
    if (tile.fileName == photo.fileName && tile.filePath == photo.filePath && tile.thumbnailPath == thumbnailPath)
        return;
    if (tile.thumbnailPath != thumbnailPath) {
        withdrawRequest(tile);
        tile = tileFor(photo);
    } else {
        tile.fileName = photo.fileName;
        tile.filePath = photo.filePath;
    }
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

int PhotoGridModel::rowOf(const Photo& photo) const
{
    const qint64 id = photo.id.value_or(0);
    const auto found = std::find_if(tiles_.begin(), tiles_.end(), [id](const Tile& tile) { return tile.id == id; });
    return found == tiles_.end() ? -1 : static_cast<int>(found - tiles_.begin());
}

void PhotoGridModel::withdrawRequest(Tile& tile)
{
    if (!tile.requested || tile.state != ThumbnailState::waiting)
        return;
    tile.requested = false;
    loader_.cancel(requestOf(tile));
}

ImageRequest PhotoGridModel::requestOf(const Tile& tile)
{
    // Tiles fill cells of one size, so every thumbnail is decoded at exactly the same width.
    return ImageRequest{tile.thumbnailPath, kDecodeWidth, true};
}

void PhotoGridModel::requestThumbnails(int first, int last)
{
    for (int row = 0; row < static_cast<int>(tiles_.size()); ++row) {
        Tile& tile = tiles_[row];
        if (row < first || row > last) {
            withdrawRequest(tile);
            continue;
        }
        if (tile.state != ThumbnailState::waiting || tile.requested)
            continue;
        tile.requested = true;
        loader_.request(requestOf(tile));
    }
}

void PhotoGridModel::settle(const ImageRequest& request, ThumbnailState state, const QImage& image)
{
    for (int row = 0; row < static_cast<int>(tiles_.size()); ++row) {
        Tile& tile = tiles_[row];
        if (tile.state != ThumbnailState::waiting || requestOf(tile) != request)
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
