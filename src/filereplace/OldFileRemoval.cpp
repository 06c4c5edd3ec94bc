#include "OldFileRemoval.h"

#include "PlatformFiles.h"
#include "TemporaryRegistry.h"

#include <condition_variable>
#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace FileReplaceDetail {
namespace {

// Removing a file mostly waits on the disk (freeing its blocks, where the file system
// discards them at once), not on the processor, so several removals in flight go several
// times faster than one after another. The workers start on first use; the destructor (at
// the process's exit) lets them finish the queue and joins them.
constexpr std::size_t removalWorkers = 8;

class Remover {
public:
    ~Remover() {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    void add(std::vector<KeptOldFile> files) {
        {
            const std::lock_guard lock(mutex_);
            for (KeptOldFile& file : files) queue_.push_back(std::move(file));
            while (workers_.size() < std::min(removalWorkers, queue_.size())) workers_.emplace_back([this] { work(); });
        }
        wake_.notify_all();
    }

    void wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            if (queue_.empty()) return;  // ending, and nothing left
            const KeptOldFile file = std::move(queue_.front());
            queue_.pop_front();
            ++busy_;
            lock.unlock();
            removeFile(file.path);
            releaseTemporary(file.slot);
            lock.lock();
            --busy_;
            if (queue_.empty() && busy_ == 0) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<KeptOldFile> queue_;
    int busy_ = 0;
    bool ending_ = false;
    std::vector<std::thread> workers_;
};

Remover& remover() {
    static Remover instance;
    return instance;
}

}  // namespace

void removeInBackground(std::vector<KeptOldFile> files) {
    if (!files.empty()) remover().add(std::move(files));
}

void waitForBackgroundRemoval() { remover().wait(); }

}  // namespace FileReplaceDetail
