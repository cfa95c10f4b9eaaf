#pragma once

#include <QWidget>

#include <array>

class QGridLayout;

namespace kavren {

class StatCard;
struct IndexHealthReport;

// The four metric tiles of the storage screen (health, storage, watcher, last indexed), arranged in one
// column, two rows of two, or one row.
class HealthTiles : public QWidget {
    Q_OBJECT
public:
    enum class Arrangement { column, twoByTwo, row };

    explicit HealthTiles(QWidget* parent = nullptr);

    void showReport(const IndexHealthReport& report);
    void arrange(Arrangement arrangement);
    Arrangement arrangement() const { return arrangement_; }
    StatCard* tile(int index) const { return tiles_.at(index); }

private:
    void place();

    std::array<StatCard*, 4> tiles_;
    QGridLayout* grid_;
    Arrangement arrangement_ = Arrangement::row;
};

} // namespace kavren
