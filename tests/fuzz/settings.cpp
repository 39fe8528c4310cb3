// The stored settings' values over any text, one "name=value" a line: whatever they say, the
// settings read from them are written back as values that read back to the same settings.
#include "hosts/qt/Settings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    StoredValues stored;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        size_t equals = line.find('=');
        if (equals != std::string::npos) stored[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
    }
    StoredValues written = FormatSettings(ParseSettings(stored));
    std::vector<std::string> problems;
    if (FormatSettings(ParseSettings(written, &problems)) != written || !problems.empty()) std::abort();
    return 0;
}
