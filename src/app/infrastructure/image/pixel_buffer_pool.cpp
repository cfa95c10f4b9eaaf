#include "infrastructure/image/pixel_buffer_pool.h"

#include "infrastructure/platform/large_page_memory.h"
#include "infrastructure/platform/process_memory.h"

#include <deque>
#include <memory>
#include <mutex>
#include <new>

namespace kavren {

namespace {

// One block of pixel memory, given its pages when it is made: one request to the system
// instead of a page fault for every 4 KB the decoder writes.
class Block {
public:
    explicit Block(std::size_t capacity)
        : data_(static_cast<uchar*>(LargePageMemory::allocate(capacity))), capacity_(capacity)
    {
        LargePageMemory::commit(data_, capacity_);
    }
    ~Block() { LargePageMemory::release(data_); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    uchar* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }

private:
    uchar* data_;
    std::size_t capacity_;
};

// The unused blocks, the most recently returned last.
struct Unused {
    std::mutex mutex;
    std::deque<std::unique_ptr<Block>> blocks;
};

Unused& unused()
{
    static Unused pool;
    return pool;
}

// The smallest unused block that holds bytes without wasting more than half of itself.
std::unique_ptr<Block> takeFitting(std::size_t bytes)
{
    Unused& pool = unused();
    const std::lock_guard lock(pool.mutex);
    auto best = pool.blocks.end();
    for (auto it = pool.blocks.begin(); it != pool.blocks.end(); ++it) {
        const std::size_t capacity = (*it)->capacity();
        if (capacity >= bytes && capacity / 2 <= bytes && (best == pool.blocks.end() || capacity < (*best)->capacity()))
            best = it;
    }
    if (best == pool.blocks.end())
        return nullptr;
    std::unique_ptr<Block> block = std::move(*best);
    pool.blocks.erase(best);
    return block;
}

// QImage's clean-up hook: the last copy of a pooled picture is gone.
void giveBack(void* info)
{
    std::unique_ptr<Block> block(static_cast<Block*>(info));
    std::unique_ptr<Block> evicted;
    Unused& pool = unused();
    const std::lock_guard lock(pool.mutex);
    pool.blocks.push_back(std::move(block));
    if (int(pool.blocks.size()) > PixelBufferPool::keptBuffers) {
        evicted = std::move(pool.blocks.front());
        pool.blocks.pop_front();
    }
}

} // namespace

QImage PixelBufferPool::image(QSize size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    // QImage's own row alignment, so a pooled picture is laid out as a fresh one would be.
    const qsizetype bytesPerLine = (qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const auto bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    if (bytes < std::size_t(minimumPooledBytes))
        return QImage(size, format);

    std::unique_ptr<Block> block = takeFitting(bytes);
    if (!block) {
        const std::size_t rounded = (bytes + LargePageMemory::alignment - 1) / LargePageMemory::alignment
                                    * LargePageMemory::alignment;
        try {
            block = std::make_unique<Block>(rounded);
        } catch (const std::bad_alloc&) {
            return {};
        }
    }
    QImage image(block->data(), size.width(), size.height(), bytesPerLine, format, giveBack, block.get());
    if (image.isNull())
        return {};
    block.release(); // the image's clean-up hook owns it now
    return image;
}

void PixelBufferPool::releaseUnused()
{
    std::deque<std::unique_ptr<Block>> blocks;
    {
        Unused& pool = unused();
        const std::lock_guard lock(pool.mutex);
        blocks.swap(pool.blocks);
    }
    blocks.clear();
    ProcessMemory::releaseFreeMemory();
}

} // namespace kavren
