#include "support/kill_trials.h"

#include <QRandomGenerator>

#include <cstdio>

namespace kavren::test {

int runKillTrials(int trials, quint32 seed, int windowMs,
                  const std::function<bool(int killAfterMs, QString& outcome)>& trial)
{
    QRandomGenerator random(seed);
    int passed = 0;
    for (int number = 1; number <= trials; ++number) {
        const int killAfterMs = static_cast<int>(random.bounded(windowMs));
        QString outcome;
        const bool ok = trial(killAfterMs, outcome);
        passed += ok ? 1 : 0;
        std::printf("trial %d: killed after %d ms: %s: %s\n", number, killAfterMs, ok ? "passed" : "FAILED",
                    qPrintable(outcome));
        std::fflush(stdout);
    }
    std::printf("trials: %d\npassed: %d\n", trials, passed);
    return passed == trials ? 0 : 1;
}

} // namespace kavren::test
