#pragma once

#include <QWidget>

#include <exception>
#include <functional>

namespace kavren {

// Holds one view built by a function. An exception while building it, or later inside guard() (a
// screen's refresh), is logged with the toolkit error's log line and the view is replaced by an
// ErrorPanel with the message; the rest of the window keeps working. Exceptions must never reach
// Qt's event dispatch, so screens run the work of their slots through guard().
class ErrorBoundary : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* parent)>;

    // Builds at once. A builder that returns null leaves the boundary empty (nothing to show yet).
    explicit ErrorBoundary(const Builder& build, QWidget* parent = nullptr);

    // The view, or null after a failure.
    QWidget* content() const { return content_; }
    bool hasFailed() const { return failed_; }

    // Runs `work` on behalf of `inside`; an exception goes to the nearest boundary around `inside`
    // (or only to the log when there is none). Yields false when the work raised.
    static bool guard(QWidget* inside, const std::function<void()>& work);

private:
    void fail(const std::exception_ptr& error);

    QWidget* content_ = nullptr;
    bool failed_ = false;
};

} // namespace kavren
