#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QToolButton;

namespace kavren {

struct Photo;

// One entry of the failed-photos list: the file name in bold, the error under it, and "Retry" at the
// right. The card reuses its rows for whichever photos fail now.
class FailedPhotoRow : public QWidget {
    Q_OBJECT
public:
    FailedPhotoRow(std::function<void(qint64 id)> onRetry, QWidget* parent = nullptr);

    void showPhoto(const Photo& photo, bool firstRow);
    QLabel* fileName() const { return name_; }
    QLabel* message() const { return message_; }
    QToolButton* retryButton() const { return retry_; }

private:
    QFrame* divider_;
    QLabel* name_;
    QLabel* message_;
    QToolButton* retry_;
    std::optional<qint64> id_;
};

} // namespace kavren
