#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace kavren {

// Appends lines to the log file from a background thread, so logging never waits for the disk.
class FileLogWriter {
public:
    explicit FileLogWriter(QString filePath);
    ~FileLogWriter();
    FileLogWriter(const FileLogWriter&) = delete;
    FileLogWriter& operator=(const FileLogWriter&) = delete;

    // Opens the file for appending, creating its folder; on failure lines are dropped.
    QCoro::Task<> init();
    void writeLine(const QString& text);
    // Blocks until every line handed over so far is in the file.
    void flush();

    const QString& filePath() const { return filePath_; }

private:
    void run(std::stop_token stop);

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    QString filePath_;
    std::unique_ptr<std::FILE, FileCloser> sink_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<QByteArray> pending_;
    bool writing_ = false;
    std::jthread thread_;
};

} // namespace kavren
