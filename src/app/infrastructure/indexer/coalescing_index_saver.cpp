#include "infrastructure/indexer/coalescing_index_saver.h"

#include "core/utils/detached_task.h"
#include "domain/services/i_vector_index_service.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace kavren {

CoalescingIndexSaver::CoalescingIndexSaver(IVectorIndexService& index, std::chrono::milliseconds quietPeriod,
                                           QObject* parent)
    : QObject(parent), index_(index)
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietPeriod);
    connect(&quiet_, &QTimer::timeout, this, &CoalescingIndexSaver::saveWaitingChanges);
    // On the way out the lifecycle hook saves whatever is unsaved; a save of its own would write twice.
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, &quiet_, &QTimer::stop);
}

void CoalescingIndexSaver::noteChange()
{
    if (++waiting_ >= changesPerSave)
        saveWaitingChanges();
    else
        quiet_.start();
}

void CoalescingIndexSaver::saveWaitingChanges()
{
    quiet_.stop();
    startDetached(save(std::exchange(waiting_, 0)));
}

QCoro::Task<> CoalescingIndexSaver::save(int changes)
{
    if (!index_.isInitialized() || !index_.hasUnsavedChanges())
        co_return;
    // The save may outlast this saver; it then leaves the changes to the next save of the index.
    const QPointer<CoalescingIndexSaver> self(this);
    try {
        co_await index_.save();
    } catch (...) {
        if (self)
            self->waiting_ += changes;
    }
}

} // namespace kavren
