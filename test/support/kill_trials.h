#pragma once

#include <QString>

#include <functional>

namespace kavren::test {

// Runs trials that each kill a program at a random moment inside a window, with kill moments drawn
// from a seeded generator. Prints "trial N: killed after M ms: passed|FAILED: outcome" for each and
// then "trials: N" and "passed: M". Gives the exit status of a trial program: 0 when all passed.
// trial: kills after the given number of milliseconds, says what it found, and whether it passed.
int runKillTrials(int trials, quint32 seed, int windowMs,
                  const std::function<bool(int killAfterMs, QString& outcome)>& trial);

} // namespace kavren::test
