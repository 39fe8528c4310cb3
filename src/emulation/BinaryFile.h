// The one file class: every ROM and save-state access goes through it, and every failure
// raises EBinaryFile with a message.
#pragma once
#include "platform/System.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace tessel {

// The message names the operation (and the file); the reason, when known, is the system's.
class EBinaryFile : public std::runtime_error {
  public:
    explicit EBinaryFile(const std::string& message, std::string reason = {})
        : std::runtime_error(message), reason_(std::move(reason)) {}
    const std::string& Reason() const { return reason_; }
    // The message and the reason in one line.
    std::string Describe() const { return reason_.empty() ? what() : what() + (": " + reason_); }

  private:
    std::string reason_;
};

class TBinaryFile {
  public:
    TBinaryFile() = default;
    ~TBinaryFile();
    TBinaryFile(const TBinaryFile&) = delete;
    TBinaryFile& operator=(const TBinaryFile&) = delete;

    void OpenWrite(const std::string& name, bool overwrite);
    void OpenRead(const std::string& name);
    void Close();
    void Write(const void* buffer, int32_t count);
    int32_t Read(void* buffer, int32_t count);
    void ReadExact(void* buffer, int32_t count);
    uint64_t Size();
    void Seek(int32_t position);
    void Flush();
    bool IsOpen() const { return handle_ != NoFile; }

  private:
    FileHandle handle_ = NoFile;
};

// Writes `bytes` to a temporary file beside `name` and puts it in name's place only when every
// byte reached the disk, so that a failed write never destroys the file that was there. False
// with the reason when it could not; the temporary is gone either way.
bool WriteFileReplacing(const std::string& name, const void* bytes, int32_t count, std::string& reason);

// A text file read whole through TBinaryFile (so a pipe or a device is refused, never waited
// on), at most `maxBytes` + 1 bytes of it: one byte more than the limit tells the caller the file
// is larger. False with "NAME: why" in `error` when it cannot be read.
bool ReadFileUpTo(const std::string& name, size_t maxBytes, std::string& text, std::string& error);

} // namespace tessel
