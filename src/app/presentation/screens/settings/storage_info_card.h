#pragma once

#include <QFrame>

#include <optional>
#include <vector>

namespace kavren {

class DiagnosticRow;

// The card "App & Storage Information": name, version, maker, where the database lives and the
// privacy promise.
class StorageInfoCard : public QFrame {
    Q_OBJECT
public:
    // `databasePath` absent: an in-memory database.
    explicit StorageInfoCard(const std::optional<QString>& databasePath, QWidget* parent = nullptr);

    void setCompact(bool compact);
    const std::vector<DiagnosticRow*>& rows() const { return rows_; }

private:
    std::vector<DiagnosticRow*> rows_;
};

} // namespace kavren
