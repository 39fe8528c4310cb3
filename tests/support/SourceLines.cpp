#include "support/SourceLines.h"

#include "support/Machine.h"

#include <fstream>

namespace tessel::test {

uint32_t LineHolding(const std::string& path, const std::string& text) {
    std::ifstream file(path);
    uint32_t number = 0;
    for (std::string line; std::getline(file, line);)
        if (++number && line.find(text) != std::string::npos) return number;
    ADD_FAILURE() << text << " not in " << path;
    return 0;
}

testing::AssertionResult LoadProgramDebugInfo(TDebugInfo& info, const std::string& name) {
    std::string error;
    if (info.Load(std::string(TESSEL_ROM_DIR) + "/" + name + ".dbg", RomPath(name), error))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << error;
}

} // namespace tessel::test
