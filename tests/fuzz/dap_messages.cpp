// The debug adapter's stream from outside: any bytes are taken apart into messages (or refused
// as breaking the protocol), and every message is answered by a session without a ROM (a launch
// is refused), without reading or writing past any array.
#include "debug/DapSession.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    std::string stream(reinterpret_cast<const char*>(data), size);
    size_t sent = 0;
    TDapSession session([&](const TJson& message) { sent += message.Write().size(); },
                        [](const std::string&) { return false; });
    for (int messages = 0; messages < 64 && !session.Ended(); ++messages) {
        TJson message;
        std::string error;
        DapRead read = DapTakeMessage(stream, message, error);
        if (read == DapRead::Malformed && error.empty()) std::abort();
        if (read != DapRead::Message) break;
        if (message.IsObject() && message["command"].IsString()) session.Handle(message);
        if (session.Running()) session.Run();
    }
    return sent > 0 ? 0 : 0;
}
