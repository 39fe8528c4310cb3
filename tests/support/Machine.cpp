#include "support/Machine.h"

#include "emulation/PCE.h"
#include "hosts/headless/Screenshot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tessel::test {

std::string RomPath(const std::string& name) {
    return std::string(TESSEL_ROM_DIR) + "/" + name + ".pce";
}
std::string SourcePath(const std::string& relative) {
    return std::string(TESSEL_SOURCE_DIR) + "/" + relative;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessel-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string path = Path(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TestMachine::TestMachine(SoundDevice* sound) : HeadlessHost(sound) {
    PceInit();
}

TestMachine::~TestMachine() {
    PceShutdown();
}

bool TestMachine::LoadFile(const std::string& path) {
    return PceLoadRom(path);
}

int64_t TestMachine::RunFrames(int frames) {
    return PceRunHere(int64_t{frames} * CyclesPerFrame);
}
int64_t TestMachine::RunCycles(int64_t cycles) {
    return PceRunHere(cycles);
}

std::string TestMachine::FrameHash() const {
    return HashText(SurfaceHash(surface.Presented(), surface.Width(), surface.Height()));
}

bool TestMachine::Screenshot(const std::string& path) const {
    return WritePng(path, surface.Presented(), surface.Width(), surface.Height());
}

testing::AssertionResult TestMachine::PictureFollows(const DisplayWindow& window, const PixelRule& rule,
                                                     uint16_t border) const {
    if (surface.Width() != window.pictureWidth || surface.Height() != 240)
        return testing::AssertionFailure() << "the picture is " << surface.Width() << " x "
                                           << surface.Height() << ", not " << window.pictureWidth << " x 240";
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x) {
            const int px = x - window.left, d = y - window.top;
            const bool inside = px >= 0 && px < window.width && d >= 0 && d < window.lines;
            const uint16_t expected = inside ? rule(px, d) : border, actual = surface.At(x, y);
            if (actual != expected)
                return testing::AssertionFailure()
                       << "picture pixel " << x << "," << y << " (display " << px << "," << d << ") is "
                       << std::hex << actual << ", not " << expected;
        }
    return testing::AssertionSuccess();
}

} // namespace tessel::test
