// One global log with two thresholds: a message box at or above one level, an upper-cased log
// file line at or above the other.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessel {

class ELog : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

extern int32_t LogBoxLevel;
extern int32_t LogFileLevel;

void Log(int32_t level, const std::string& message);
// The format is always a literal of this program; arguments are never parsed as formats.
void LogFmt(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogStart(int32_t fileLevel, int32_t boxLevel, const std::string& fileName);
bool LogFileOpen();

} // namespace tessel
