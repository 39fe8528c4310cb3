// The test programs' source lines and debug files, as the debugger's tests find places in them.
#pragma once
#include "debug/DebugInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tessel::test {

// The number of the first line of a file that holds `text` (a failure when none does).
uint32_t LineHolding(const std::string& path, const std::string& text);
// The debug file the build wrote beside test program `name`, read for that program's ROM.
testing::AssertionResult LoadProgramDebugInfo(TDebugInfo& info, const std::string& name);

} // namespace tessel::test
