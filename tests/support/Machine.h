// A whole machine on the headless platform, for tests: virtual clock, memory surface, no sound
// unless one is given, scripted input. Only one exists at a time (the machine is global).
#pragma once
#include "hosts/headless/HeadlessHost.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessel::test {

// Path of a test program built from tests/roms/NAME.s.
std::string RomPath(const std::string& name);
// Path of a file in the source tree.
std::string SourcePath(const std::string& relative);

// A file in a fresh scratch directory, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    const std::string& Dir() const { return dir_; }

  private:
    std::string dir_;
};

std::vector<uint8_t> ReadFile(const std::string& path);

class TestMachine : public HeadlessHost {
  public:
    explicit TestMachine(SoundDevice* sound = nullptr);
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    bool Load(const std::string& romName) { return LoadFile(RomPath(romName)); }
    bool LoadFile(const std::string& path);
    // Run on the test's thread with the worker parked; -1 when the processor broke.
    int64_t RunFrames(int frames);
    int64_t RunCycles(int64_t cycles);
    std::string FrameHash() const;
    bool Screenshot(const std::string& path) const;

    // What a picture rule says display pixel x of display line d shows.
    using PixelRule = std::function<uint16_t(int x, int d)>;
    // Where a program's display window lies in the 240-line picture.
    struct DisplayWindow {
        int pictureWidth; // 256, 341 or 512 by the dot clock
        int left, top;    // picture column and line of display pixel 0 of display line 0
        int width, lines; // of the display window
    };
    // Every pixel of the presented picture: `rule` inside the display window, `border` outside
    // it. The first differing pixel is named in the failure.
    testing::AssertionResult PictureFollows(const DisplayWindow& window, const PixelRule& rule,
                                            uint16_t border) const;
};

} // namespace tessel::test
