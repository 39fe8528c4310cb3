// A write-only text file with a 32-KB buffer and CR LF line ends.
#pragma once
#include "emulation/BinaryFile.h"

#include <memory>
#include <string>

namespace tessel {

class TTextFileWrite {
  public:
    static constexpr int32_t BufferSize = 32768;
    TTextFileWrite();
    ~TTextFileWrite();
    TTextFileWrite(const TTextFileWrite&) = delete;
    TTextFileWrite& operator=(const TTextFileWrite&) = delete;

    void OpenWrite(const std::string& name);
    void Write(const void* bytes, int32_t count);
    void WriteLine(const std::string& line);
    void WriteBuffer();
    void Flush();
    int32_t Used() const { return used_; }

  private:
    TBinaryFile file_;
    std::unique_ptr<uint8_t[]> buffer_;
    int32_t used_ = 0;
};

} // namespace tessel
