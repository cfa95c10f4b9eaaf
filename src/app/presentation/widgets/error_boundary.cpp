#include "presentation/widgets/error_boundary.h"

#include "core/errors/error.h"
#include "core/errors/user_message.h"
#include "core/logging/toolkit_error.h"
#include "presentation/widgets/error_panel.h"

#include <QVBoxLayout>

namespace kavren {

ErrorBoundary::ErrorBoundary(const Builder& build, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    try {
        content_ = build(this);
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    if (content_)
        layout->addWidget(content_);
}

bool ErrorBoundary::guard(QWidget* inside, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (...) {
        const auto error = std::current_exception();
        for (QWidget* widget = inside; widget; widget = widget->parentWidget()) {
            if (auto* boundary = qobject_cast<ErrorBoundary*>(widget)) {
                boundary->fail(error);
                return false;
            }
        }
        logToolkitError(errorText(error), error);
        return false;
    }
}

void ErrorBoundary::fail(const std::exception_ptr& error)
{
    logToolkitError(errorText(error), error);
    if (failed_)
        return;
    failed_ = true;
    content_ = nullptr;
    // Whatever was built goes; the failing view may still be on the call stack, so it is deleted once
    // control is back in the event loop.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        layout()->removeWidget(child);
        child->deleteLater();
    }
    layout()->addWidget(new ErrorPanel(QStringLiteral("This view could not be shown"), userMessage(error), {}, this));
}

} // namespace kavren
