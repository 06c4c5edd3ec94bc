#include "OldFileRemoval.h"

#include "PlatformFiles.h"
#include "TemporaryRegistry.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace FileReplaceDetail {
namespace {

// One worker, started on first use; its destructor (at the process's exit) lets it finish
// the queue and joins it.
class Remover {
public:
    ~Remover() {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    void add(std::vector<KeptOldFile> files) {
        {
            const std::lock_guard lock(mutex_);
            for (KeptOldFile& file : files) queue_.push_back(std::move(file));
            if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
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
    std::thread worker_;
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
