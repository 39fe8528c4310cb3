#include "emulation/BinaryFile.h"

#include "platform/System.h"

#include <algorithm>
#include <cstdio>

namespace tessel {

TBinaryFile::~TBinaryFile() {
    if (handle_ != NoFile) FileClose(handle_);
}

void TBinaryFile::OpenWrite(const std::string& name, bool overwrite) {
    if (handle_ != NoFile) Close();
    handle_ = FileCreate(name, overwrite ? FileCreation::Overwrite : FileCreation::New);
    if (handle_ == NoFile) throw EBinaryFile("Cannot Create File: " + name, FileLastError());
}

void TBinaryFile::OpenRead(const std::string& name) {
    if (handle_ != NoFile) Close();
    handle_ = FileOpenRead(name);
    if (handle_ == NoFile) throw EBinaryFile("Cannot Open File for Reading: " + name, FileLastError());
    // A directory, a device or a pipe opens (at once: it is never waited on) but is no file.
    FileStatus status;
    if (!FileGetStatus(handle_, status) || !status.regular) {
        FileClose(handle_);
        handle_ = NoFile;
        throw EBinaryFile("Cannot Open File for Reading: " + name, "not a regular file");
    }
}

void TBinaryFile::Close() {
    if (handle_ == NoFile) return;
    if (!FileClose(handle_)) throw EBinaryFile("Cannot Close File");
    handle_ = NoFile;
}

void TBinaryFile::Write(const void* buffer, int32_t count) {
    auto p = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        int64_t n = FileWrite(handle_, p, static_cast<size_t>(count));
        if (n <= 0)
            throw EBinaryFile("Cannot Write to File", n < 0 ? FileLastError() : "nothing was written");
        p += n;
        count -= static_cast<int32_t>(n);
    }
}

// Reads until `count` bytes or the end of the file: a pipe or a signal may hand over less per call.
int32_t TBinaryFile::Read(void* buffer, int32_t count) {
    auto p = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        int64_t n = FileRead(handle_, p + done, static_cast<size_t>(count - done));
        if (n < 0) throw EBinaryFile("Cannot Read from File");
        if (n == 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

void TBinaryFile::ReadExact(void* buffer, int32_t count) {
    int32_t n = Read(buffer, count);
    if (n < count) {
        char message[96];
        std::snprintf(message, sizeof message, "Can Read Only %d Out Of %d Bytes", n, count);
        throw EBinaryFile(message);
    }
}

uint64_t TBinaryFile::Size() {
    FileStatus status;
    if (handle_ == NoFile || !FileGetStatus(handle_, status)) throw EBinaryFile("Cannot Get File Size");
    return status.size;
}

void TBinaryFile::Seek(int32_t position) {
    if (handle_ == NoFile || !FileSeek(handle_, position)) throw EBinaryFile("Cannot Set File Position");
}

void TBinaryFile::Flush() {
    if (handle_ == NoFile || !FileFlush(handle_))
        throw EBinaryFile("Cannot Flush File Buffers", FileLastError());
}

bool WriteFileReplacing(const std::string& name, const void* bytes, int32_t count, std::string& reason) {
    std::string temporary = name + ".tmp";
    try {
        TBinaryFile file;
        file.OpenWrite(temporary, true);
        file.Write(bytes, count);
        file.Flush();
        file.Close();
    } catch (const EBinaryFile& error) {
        reason = error.what();
        FileRemove(temporary);
        return false;
    }
    if (!FileReplace(temporary, name)) {
        reason = "Cannot Rename File: " + temporary;
        FileRemove(temporary);
        return false;
    }
    FileSyncDirectory(name); // the new name on disk too; the data already are, whatever this says
    return true;
}

bool ReadFileUpTo(const std::string& name, size_t maxBytes, std::string& text, std::string& error) {
    text.clear();
    TBinaryFile file;
    try {
        file.OpenRead(name);
    } catch (const EBinaryFile& failure) {
        error = name + ": cannot be opened: " + failure.Reason();
        return false;
    }
    try {
        uint64_t size = std::min<uint64_t>(file.Size(), maxBytes + 1);
        text.resize(static_cast<size_t>(size));
        text.resize(static_cast<size_t>(file.Read(text.data(), static_cast<int32_t>(size))));
        return true;
    } catch (const EBinaryFile& failure) {
        text.clear();
        error = name + ": cannot be read";
        return false;
    }
}

} // namespace tessel
