#include "progress_display.h"

#include "infrastructure/platform/terminal.h"

#include <QString>

namespace kavren::cli {

namespace {
constexpr int kBarWidth = 30;
constexpr qint64 kPlainLineIntervalMs = 5000;
} // namespace

ProgressDisplay::ProgressDisplay(std::FILE* stream) : stream_(stream), terminal_(isTerminal(stream)) {}

ProgressDisplay::~ProgressDisplay()
{
    if (barDrawn_)
        std::fputc('\n', stream_);
}

void ProgressDisplay::show(const IndexingProgress& progress)
{
    const double share = progress.percent();
    const int done = progress.indexed + progress.failed;
    if (terminal_) {
        const int filled = static_cast<int>(share * kBarWidth);
        const QString bar = QString(filled, QLatin1Char('#')) + QString(kBarWidth - filled, QLatin1Char('.'));
        const QString name = progress.currentFileName.value_or(QString()).left(40);
        std::fprintf(stream_, "\r[%s] %3d%% %d/%d %s%s\033[K", qPrintable(bar), static_cast<int>(share * 100), done,
                     progress.total, progress.isPaused ? "(paused) " : "", qPrintable(name));
        std::fflush(stream_);
        barDrawn_ = true;
        return;
    }
    if (sinceLine_.isValid() && sinceLine_.elapsed() < kPlainLineIntervalMs)
        return;
    sinceLine_.start();
    std::fprintf(stream_, "progress %d%% indexed %d failed %d queued %d total %d\n", static_cast<int>(share * 100),
                 progress.indexed, progress.failed, progress.queued + progress.discovered, progress.total);
    std::fflush(stream_);
}

} // namespace kavren::cli
