#pragma once

#include <QCoro/QCoroTask>

namespace kavren {

// Starts a task that nobody awaits. It still runs to its end; an error escaping it is logged as
// an uncaught error instead of vanishing with the task.
void startDetached(QCoro::Task<> task);

} // namespace kavren
