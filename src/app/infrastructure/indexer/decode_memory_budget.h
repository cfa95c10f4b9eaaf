#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <coroutine>
#include <utility>
#include <vector>

namespace kavren {

// Caps the memory held by the photos being decoded at once, whatever the number of cores: a photo
// waits before its decode until the ones already decoding leave room for its own. One photo always
// goes ahead, however large, so a picture bigger than the whole budget is still indexed. Lives on
// the event loop.
class DecodeMemoryBudget : public QObject {
    Q_OBJECT

public:
    // Bytes taken from the budget, given back when it goes.
    class Lease {
    public:
        Lease(DecodeMemoryBudget& budget, qint64 bytes) : budget_(&budget), bytes_(bytes) {}
        Lease(Lease&& other) noexcept : budget_(std::exchange(other.budget_, nullptr)), bytes_(other.bytes_) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease();

    private:
        DecodeMemoryBudget* budget_;
        qint64 bytes_;
    };

    explicit DecodeMemoryBudget(qint64 bytes = defaultBytes());

    // A quarter of the machine's memory: room for several camera photos per core on a usual
    // desktop, while the rest of the system keeps most of it. 1 GB where the system does not say.
    static qint64 defaultBytes();

    void setBytes(qint64 bytes);
    qint64 bytes() const { return bytes_; }
    qint64 inUse() const { return inUse_; }

    // Waits until `bytes` fit beside those in use (or nothing is in use), then takes them.
    QCoro::Task<Lease> acquire(qint64 bytes);

private:
    // Suspends the awaiting photo until the next release or change of budget.
    struct Room {
        DecodeMemoryBudget& budget;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { budget.waiting_.push_back(waiting); }
        void await_resume() const noexcept {}
    };

    void giveBack(qint64 bytes);
    // Each waiting photo is resumed once, from the event loop, and looks again; awaiting a signal
    // instead let two quick releases resume one photo twice.
    void wakeWaiting();

    qint64 bytes_;
    qint64 inUse_ = 0;
    std::vector<std::coroutine_handle<>> waiting_;
};

} // namespace kavren
