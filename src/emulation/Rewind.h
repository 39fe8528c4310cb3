// The last moments of play, kept in memory so that the game can run backwards: one snapshot of
// the machine (the save-state bytes) per frame. A segment starts with a whole snapshot; each
// following frame is kept as its difference from the frame before (changed bytes only, runs of
// unchanged ones packed), which makes a frame cost a few hundred bytes where the whole state is
// 84 KB. The oldest segments give way when the bytes kept would pass the cap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace tessel {

class TRewindBuffer {
  public:
    explicit TRewindBuffer(size_t capBytes) : cap_(capBytes) {}

    // The newest frame's snapshot.
    void Push(std::span<const uint8_t> snapshot);
    // Forgets the newest frame; false when none is kept.
    bool Pop();
    // The newest frame's snapshot; empty when none is kept.
    const std::vector<uint8_t>& Newest() const { return newest_; }
    // The snapshot of frame `index` (0 the oldest kept) into `out`; false past the newest.
    bool Frame(size_t index, std::vector<uint8_t>& out) const;
    size_t Frames() const { return frames_; }
    size_t Bytes() const { return bytes_; }
    void SetCap(size_t capBytes);
    void Clear();

  private:
    struct Segment {
        std::vector<uint8_t> key;                 // the segment's first frame, whole
        std::vector<std::vector<uint8_t>> deltas; // each next frame against the one before
        size_t bytes = 0;
    };
    void Trim();
    void Rebuild(); // newest_ from the last segment

    std::deque<Segment> segments_;
    std::vector<uint8_t> newest_;
    size_t cap_;
    size_t bytes_ = 0;
    size_t frames_ = 0;
};

// Every frame the machine finishes goes into `buffer` (null: none); set while paused.
void RewindCapture(TRewindBuffer* buffer);
// One step back, the machine paused: the frame before the one shown is run again from the
// snapshot before it, so the window shows it as it was, and the game goes on from there when
// resumed. False when the buffer holds too little.
bool RewindStep(TRewindBuffer& buffer);

} // namespace tessel
