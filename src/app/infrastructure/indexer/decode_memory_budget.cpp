#include "infrastructure/indexer/decode_memory_budget.h"

#include "infrastructure/platform/physical_memory.h"

#include <QMetaObject>

#include <algorithm>

namespace kavren {

DecodeMemoryBudget::Lease::~Lease()
{
    if (budget_)
        budget_->giveBack(bytes_);
}

DecodeMemoryBudget::DecodeMemoryBudget(qint64 bytes) : bytes_(std::max<qint64>(0, bytes)) {}

qint64 DecodeMemoryBudget::defaultBytes()
{
    return PhysicalMemory::totalBytes().value_or(qint64(4) << 30) / 4;
}

void DecodeMemoryBudget::setBytes(qint64 bytes)
{
    bytes_ = std::max<qint64>(0, bytes);
    // A larger budget may let a waiting photo through.
    wakeWaiting();
}

QCoro::Task<DecodeMemoryBudget::Lease> DecodeMemoryBudget::acquire(qint64 bytes)
{
    bytes = std::max<qint64>(0, bytes);
    while (inUse_ > 0 && inUse_ + bytes > bytes_)
        co_await Room{*this};
    inUse_ += bytes;
    co_return Lease(*this, bytes);
}

void DecodeMemoryBudget::giveBack(qint64 bytes)
{
    inUse_ -= bytes;
    wakeWaiting();
}

void DecodeMemoryBudget::wakeWaiting()
{
    for (const std::coroutine_handle<> waiting : std::exchange(waiting_, {}))
        QMetaObject::invokeMethod(this, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
}

} // namespace kavren
