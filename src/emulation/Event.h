// An automatic-reset event: one Wait consumes one Set.
#pragma once
#include <condition_variable>
#include <mutex>

namespace tessel {

class TEvent {
  public:
    void SetEvent() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            signalled_ = true;
        }
        cv_.notify_one();
    }
    void WaitFor() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return signalled_; });
        signalled_ = false;
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

} // namespace tessel
