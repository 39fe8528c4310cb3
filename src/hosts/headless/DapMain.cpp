#include "hosts/headless/DapMain.h"

#include "debug/DapSession.h"
#include "emulation/PCE.h"
#include "hosts/headless/HeadlessHost.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace tessel {

namespace {

// What the reader thread hands over: a message, the end of the stream, or a stream that broke
// the protocol. The reader blocks on standard input, so the machine runs on meanwhile.
struct TArrival {
    enum Kind { Message, End, Malformed } kind;
    TJson message;
    std::string error;
};

class TInbox {
  public:
    void Put(TArrival arrival) {
        std::lock_guard lock(mutex_);
        arrivals_.push_back(std::move(arrival));
        ready_.notify_one();
    }
    TArrival Take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !arrivals_.empty(); });
        return Front();
    }
    bool TryTake(TArrival& arrival) {
        std::lock_guard lock(mutex_);
        if (arrivals_.empty()) return false;
        arrival = Front();
        return true;
    }

  private:
    TArrival Front() {
        TArrival arrival = std::move(arrivals_.front());
        arrivals_.pop_front();
        return arrival;
    }
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<TArrival> arrivals_;
};

bool WellFormed(const TJson& message, std::string& error) {
    if (!message.IsObject() || message["type"].String() != "request" || !message["command"].IsString() ||
        !message["seq"].IsNumber()) {
        error = "a message that is not a request (an object with seq, type \"request\" and command)";
        return false;
    }
    return true;
}

// Ends with the stream; stops at the first message that breaks the protocol.
void Read(std::shared_ptr<TInbox> inbox) {
    std::string buffer;
    while (true) {
        TJson message;
        std::string error;
        size_t wanted = 0;
        DapRead read = DapTakeMessage(buffer, message, error, &wanted);
        if (read == DapRead::Message && !WellFormed(message, error)) read = DapRead::Malformed;
        if (read == DapRead::Malformed) return inbox->Put({TArrival::Malformed, {}, error});
        if (read == DapRead::Message) {
            inbox->Put({TArrival::Message, std::move(message), {}});
            continue;
        }
        // The header a byte at a time (a read must not wait for more than the editor sent), then
        // the body whole.
        size_t have = buffer.size();
        buffer.resize(wanted > have ? wanted : have + 1);
        size_t got = std::fread(buffer.data() + have, 1, buffer.size() - have, stdin);
        buffer.resize(have + got);
        if (got == 0) return inbox->Put({TArrival::End, {}, {}});
    }
}

void Send(const TJson& message) {
    std::string framed = DapFrame(message);
    std::fwrite(framed.data(), 1, framed.size(), stdout);
    std::fflush(stdout);
}

} // namespace

int RunDap(const std::function<bool(const std::string& path)>& loadRom) {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    HeadlessHost host(nullptr);
    PceInit();
    int status = 0;
    {
        auto inbox = std::make_shared<TInbox>();
        // Left to end with the process: it may be blocked reading a stream nobody closes.
        std::thread(Read, inbox).detach();
        TDapSession session(Send, loadRom);
        while (!session.Ended()) {
            TArrival arrival;
            if (session.Running()) {
                if (!inbox->TryTake(arrival)) {
                    session.Run();
                    continue;
                }
            } else {
                arrival = inbox->Take();
            }
            if (arrival.kind == TArrival::End) break;
            if (arrival.kind == TArrival::Malformed) {
                std::fprintf(stderr, "tessel-headless: the debug session ends: %s\n", arrival.error.c_str());
                status = 1;
                break;
            }
            session.Handle(arrival.message);
        }
    }
    PceShutdown();
    return status;
}

} // namespace tessel
