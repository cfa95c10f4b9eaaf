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
    draw(share,
         QStringLiteral("%1/%2 %3%4")
             .arg(done)
             .arg(progress.total)
             .arg(progress.isPaused ? QStringLiteral("(paused) ") : QString(),
                  progress.currentFileName.value_or(QString()).left(40)),
         QStringLiteral("progress %1% indexed %2 failed %3 queued %4 total %5")
             .arg(static_cast<int>(share * 100))
             .arg(progress.indexed)
             .arg(progress.failed)
             .arg(progress.queued + progress.discovered)
             .arg(progress.total));
}

void ProgressDisplay::show(const ModelDownloadProgress& progress)
{
    const double share = progress.total > 0 ? qMin(1.0, double(progress.received) / double(progress.total)) : 0.0;
    const QString figures = QStringLiteral("%1 of %2 MB %3 MB/s")
                                .arg(double(progress.received) / 1e6, 0, 'f', 1)
                                .arg(double(progress.total) / 1e6, 0, 'f', 1)
                                .arg(progress.bytesPerSecond / 1e6, 0, 'f', 1);
    const bool checking = progress.stage == ModelDownloadProgress::Stage::checking;
    draw(share, checking ? QStringLiteral("checking the model") : figures,
         QStringLiteral("download %1% %2").arg(static_cast<int>(share * 100)).arg(checking ? QStringLiteral("checking") : figures));
}

void ProgressDisplay::draw(double share, const QString& line, const QString& plain)
{
    if (terminal_) {
        const int filled = static_cast<int>(share * kBarWidth);
        const QString bar = QString(filled, QLatin1Char('#')) + QString(kBarWidth - filled, QLatin1Char('.'));
        std::fprintf(stream_, "\r[%s] %3d%% %s\033[K", qPrintable(bar), static_cast<int>(share * 100), qPrintable(line));
        std::fflush(stream_);
        barDrawn_ = true;
        return;
    }
    if (sinceLine_.isValid() && sinceLine_.elapsed() < kPlainLineIntervalMs)
        return;
    sinceLine_.start();
    std::fprintf(stream_, "%s\n", qPrintable(plain));
    std::fflush(stream_);
}

} // namespace kavren::cli
