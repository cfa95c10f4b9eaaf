#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace kavren {

class IVectorIndexService;

// Saves the vector index after the changes that watched files make, without writing the whole
// file for each of them: at once when enough changes wait, otherwise once the changes have paused
// for a while. A save finds the index unchanged when another save already wrote the changes, and
// then writes nothing. Changes whose save fails wait for the next one.
class CoalescingIndexSaver : public QObject {
    Q_OBJECT

public:
    static constexpr int changesPerSave = 250;
    static constexpr std::chrono::milliseconds defaultQuietPeriod{2000};

    explicit CoalescingIndexSaver(IVectorIndexService& index, std::chrono::milliseconds quietPeriod = defaultQuietPeriod,
                                  QObject* parent = nullptr);

    // The index has one more change that needs saving.
    void noteChange();

private:
    void saveWaitingChanges();
    QCoro::Task<> save(int changes);

    IVectorIndexService& index_;
    // Runs while changes wait; every change starts it again.
    QTimer quiet_;
    int waiting_ = 0;
};

} // namespace kavren
