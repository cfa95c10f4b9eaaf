#include "core/logging/file_log_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace kavren {

FileLogWriter::FileLogWriter(QString filePath) : filePath_(std::move(filePath)) {}

FileLogWriter::~FileLogWriter()
{
    if (thread_.joinable()) {
        flush();
        thread_.request_stop();
        wake_.notify_all();
    }
}

QCoro::Task<> FileLogWriter::init()
{
    const QFileInfo info(filePath_);
    QString error;
    if (!QDir().mkpath(info.absolutePath())) {
        error = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
    } else {
        sink_.reset(std::fopen(QFile::encodeName(info.absoluteFilePath()).constData(), "ab"));
        if (!sink_)
            error = QStringLiteral("cannot open %1: %2").arg(filePath_, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!sink_) {
        std::cerr << "Failed to initialize FileLogWriter: " << error.toStdString() << std::endl;
        co_return;
    }
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    co_return;
}

void FileLogWriter::writeLine(const QString& text)
{
    if (!sink_)
        return;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(text.toUtf8() + '\n');
    }
    wake_.notify_one();
}

void FileLogWriter::flush()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !writing_; });
}

void FileLogWriter::run(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, stop, [this] { return !pending_.empty(); });
        if (pending_.empty())
            return; // stop requested with nothing left to write
        std::deque<QByteArray> batch;
        batch.swap(pending_);
        writing_ = true;
        lock.unlock();
        for (const QByteArray& line : batch)
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), sink_.get());
        // Hand the lines to the OS so a crash of the process does not lose them.
        std::fflush(sink_.get());
        lock.lock();
        writing_ = false;
        idle_.notify_all();
    }
}

} // namespace kavren
