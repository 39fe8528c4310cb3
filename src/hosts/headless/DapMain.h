// tessel-headless --dap: a Debug Adapter Protocol session over standard input and output, the
// form in which editors start an adapter. Standard output carries the protocol alone; anything
// else goes to standard error (or to the editor as output events).
#pragma once
#include <functional>
#include <string>

namespace tessel {

// Runs the session until the editor disconnects or closes the stream: 0, or 1 after a message
// that breaks the protocol (said on standard error).
int RunDap(const std::function<bool(const std::string& path)>& loadRom);

} // namespace tessel
