#include "emulation/Rewind.h"

#include "emulation/PCE.h"
#include "emulation/StateFile.h"

#include <algorithm>
#include <cstring>

namespace tessel {

namespace {
constexpr size_t SegmentFrames = 60;

void PutCount(std::vector<uint8_t>& out, size_t count) {
    for (; count >= 0x80; count >>= 7)
        out.push_back(static_cast<uint8_t>(count | 0x80));
    out.push_back(static_cast<uint8_t>(count));
}

size_t GetCount(const uint8_t*& in) {
    size_t count = 0;
    for (int shift = 0;; shift += 7) {
        uint8_t byte = *in++;
        count |= static_cast<size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return count;
    }
}

// The end of the run of equal bytes from `at` on, looked at eight bytes at a time: from one
// frame to the next nearly all of a state is unchanged.
size_t SameUntil(std::span<const uint8_t> from, std::span<const uint8_t> to, size_t at) {
    const size_t size = to.size();
    for (uint64_t a, b; at + 8 <= size; at += 8) {
        std::memcpy(&a, from.data() + at, 8);
        std::memcpy(&b, to.data() + at, 8);
        if (a != b) break;
    }
    while (at < size && from[at] == to[at])
        ++at;
    return at;
}

// Pairs of (unchanged run, changed run, the changed bytes) turning `from` into `to`.
std::vector<uint8_t> Difference(std::span<const uint8_t> from, std::span<const uint8_t> to) {
    std::vector<uint8_t> out;
    size_t at = 0, size = to.size();
    while (at < size) {
        size_t same = SameUntil(from, to, at);
        size_t changed = same;
        while (changed < size && from[changed] != to[changed])
            ++changed;
        PutCount(out, same - at);
        PutCount(out, changed - same);
        out.insert(out.end(), to.begin() + static_cast<std::ptrdiff_t>(same),
                   to.begin() + static_cast<std::ptrdiff_t>(changed));
        at = changed;
    }
    return out;
}

void Apply(const std::vector<uint8_t>& delta, std::vector<uint8_t>& state) {
    const uint8_t* in = delta.data();
    const uint8_t* end = in + delta.size();
    size_t at = 0;
    while (in < end) {
        at += GetCount(in);
        size_t changed = GetCount(in);
        std::copy(in, in + changed, state.begin() + static_cast<std::ptrdiff_t>(at));
        in += changed;
        at += changed;
    }
}

TRewindBuffer* Capturing = nullptr;

void CaptureFrame(void*) {
    static std::vector<uint8_t> snapshot(StateFileSize); // the worker's alone, and made once
    StateBytesInto(snapshot);
    Capturing->Push(snapshot);
}
} // namespace

void TRewindBuffer::Push(std::span<const uint8_t> snapshot) {
    if (segments_.empty() || segments_.back().deltas.size() + 1 >= SegmentFrames ||
        newest_.size() != snapshot.size()) {
        segments_.push_back({{snapshot.begin(), snapshot.end()}, {}, snapshot.size()});
        bytes_ += snapshot.size();
        newest_.assign(snapshot.begin(), snapshot.end());
    } else {
        Segment& last = segments_.back();
        last.deltas.push_back(Difference(newest_, snapshot));
        last.bytes += last.deltas.back().size();
        bytes_ += last.deltas.back().size();
        Apply(last.deltas.back(), newest_); // only the few bytes that changed
    }
    ++frames_;
    Trim();
}

bool TRewindBuffer::Pop() {
    if (segments_.empty()) return false;
    Segment& last = segments_.back();
    if (last.deltas.empty()) {
        bytes_ -= last.bytes;
        segments_.pop_back();
    } else {
        bytes_ -= last.deltas.back().size();
        last.bytes -= last.deltas.back().size();
        last.deltas.pop_back();
    }
    --frames_;
    Rebuild();
    return true;
}

bool TRewindBuffer::Frame(size_t index, std::vector<uint8_t>& out) const {
    for (const Segment& segment : segments_) {
        if (index > segment.deltas.size()) {
            index -= segment.deltas.size() + 1;
            continue;
        }
        out = segment.key;
        for (size_t i = 0; i < index; ++i)
            Apply(segment.deltas[i], out);
        return true;
    }
    return false;
}

void TRewindBuffer::Rebuild() {
    newest_.clear();
    if (segments_.empty()) return;
    const Segment& last = segments_.back();
    newest_ = last.key;
    for (const std::vector<uint8_t>& delta : last.deltas)
        Apply(delta, newest_);
}

// The newest segment always stays, however small the cap.
void TRewindBuffer::Trim() {
    while (bytes_ > cap_ && segments_.size() > 1) {
        bytes_ -= segments_.front().bytes;
        frames_ -= segments_.front().deltas.size() + 1;
        segments_.pop_front();
    }
}

void TRewindBuffer::SetCap(size_t capBytes) {
    cap_ = capBytes;
    Trim();
}

void TRewindBuffer::Clear() {
    segments_.clear();
    newest_.clear();
    bytes_ = frames_ = 0;
}

void RewindCapture(TRewindBuffer* buffer) {
    PceRemoveFrameObserver(CaptureFrame, nullptr);
    Capturing = buffer;
    if (buffer) PceAddFrameObserver(CaptureFrame, nullptr);
}

bool RewindStep(TRewindBuffer& buffer) {
    if (buffer.Frames() < 3 || !PceIsPaused()) return false;
    buffer.Pop(); // the frame shown
    buffer.Pop(); // the one to show: run again from the one before
    if (!PceLoadStateBytes(buffer.Newest())) return false;
    TRewindBuffer* capturing = Capturing;
    RewindCapture(&buffer);
    PceRunHere(CyclesPerFrame);
    RewindCapture(capturing);
    return true;
}

} // namespace tessel
