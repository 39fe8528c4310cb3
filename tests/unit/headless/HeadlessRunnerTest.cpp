// tessel-headless end to end: the command line users and scripts rely on.
#include "debug/Symbols.h"
#include "emulation/CardImage.h"
#include "emulation/PCE.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tessel::test {
namespace {

struct Result {
    int status = -1;
    std::string output;
};

// `before`: shell commands run first, in the same shell (a resource limit).
Result RunHeadless(const std::string& arguments, const std::string& before = "") {
    Result result;
    std::string command = before + std::string(TESSEL_HEADLESS) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 256> chunk{};
    while (fgets(chunk.data(), chunk.size(), pipe))
        result.output += chunk.data();
    int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

std::string Line(const std::string& output, const std::string& key) {
    auto at = output.find(key + ": ");
    if (at == std::string::npos) return {};
    auto end = output.find('\n', at);
    return output.substr(at + key.size() + 2, end - at - key.size() - 2);
}

TEST(HeadlessRunner, StopsOnAnUndefinedOpcodeOnlyWhenAsked) {
    std::string rom = RomPath("cpu_undefined");
    Result plain = RunHeadless(rom + " --frames 2");
    EXPECT_EQ(plain.status, 0) << plain.output;
    Result stopping = RunHeadless(rom + " --frames 2 --stop-on-undefined");
    EXPECT_EQ(stopping.status, 1) << stopping.output;
    EXPECT_NE(stopping.output.find("CPU Broken. Paused"), std::string::npos) << stopping.output;
}

TEST(HeadlessRunner, SameRomAndFramesGiveTheSameHashAndPicture) {
    TempDir dir;
    std::string rom = RomPath("state_busy");
    Result first = RunHeadless(rom + " --frames 30 --hash --screenshot " + dir.Path("a.png"));
    Result second = RunHeadless(rom + " --frames 30 --hash --screenshot " + dir.Path("b.png"));
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    // The run ends at the first instruction boundary at or past the last frame's end (a block
    // transfer's at a byte).
    std::string ran = Line(first.output, "cycles");
    long cycles = ran.empty() ? 0 : std::stol(ran);
    EXPECT_GE(cycles, 30 * CyclesPerFrame);
    EXPECT_LT(cycles, 30 * CyclesPerFrame + 12);
    EXPECT_FALSE(Line(first.output, "hash").empty());
    EXPECT_EQ(Line(first.output, "hash"), Line(second.output, "hash"));
    auto png = ReadFile(dir.Path("a.png"));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png, ReadFile(dir.Path("b.png")));
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

// The run-loop call's size changes nothing: the run ends at the same cycle with the same
// picture, sound and state (the test CallSize does the same for every program in one process).
TEST(HeadlessRunner, CallSizeChangesNothing) {
    TempDir dir;
    std::string rom = RomPath("sound_dda") + " --frames 40 --hash";
    Result whole = RunHeadless(rom + " --wav " + dir.Path("a.wav") + " --save-state " + dir.Path("a"));
    Result small =
        RunHeadless(rom + " --call-cycles 113 --wav " + dir.Path("b.wav") + " --save-state " + dir.Path("b"));
    ASSERT_EQ(whole.status, 0) << whole.output;
    ASSERT_EQ(small.status, 0) << small.output;
    EXPECT_EQ(Line(small.output, "cycles"), Line(whole.output, "cycles"));
    EXPECT_EQ(Line(small.output, "hash"), Line(whole.output, "hash"));
    EXPECT_TRUE(ReadFile(dir.Path("a.wav")) == ReadFile(dir.Path("b.wav")));
    EXPECT_TRUE(ReadFile(dir.Path("a")) == ReadFile(dir.Path("b")));
}

TEST(HeadlessRunner, SavedStateContinuesWhereTheRunStopped) {
    TempDir dir;
    std::string rom = RomPath("state_busy");
    std::string state = dir.Path("busy.sav");
    Result straight = RunHeadless(rom + " --frames 50 --hash");
    Result saved = RunHeadless(rom + " --frames 20 --save-state " + state);
    Result resumed = RunHeadless(rom + " --load-state " + state + " --frames 30 --hash");
    ASSERT_EQ(saved.status, 0) << saved.output;
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_EQ(ReadFile(state).size(), size_t(StateFileSize));
    EXPECT_EQ(Line(resumed.output, "hash"), Line(straight.output, "hash"));
}

TEST(HeadlessRunner, BadArgumentsAndFilesAreRefused) {
    TempDir dir;
    std::string rom = RomPath("state_busy");
    const struct {
        std::string arguments;
        int status;
    } cases[] = {
        {"", 2},
        {rom + " --frames -1", 2},
        {rom + " --frames", 2},
        {rom + " --sound-format 12", 2},
        {rom + " --bogus", 2},
        {dir.Path("missing.pce"), 1},
        {rom + " --load-state " + dir.Path("missing.sav"), 1},
        {rom + " --input " + dir.Path("missing.txt"), 2},
        {rom + " --run-ahead 5", 2},
        {rom + " --run-ahead -1", 2},
        {rom + " --run-ahead two", 2},
        {rom + " --run-ahead", 2},
        {rom + " --region jp", 2},
        {rom + " --region", 2},
        {rom + " --cheat 1FE000:00", 2},
        {rom + " --cheat 1F0020:100", 2},
        {rom + " --cheat", 2},
        {rom + " --call-cycles 0", 2},
        {rom + " --call-cycles 7160001", 2},
        {rom + " --call-cycles", 2},
        {rom + " --frames 1 --call-cycles 1", 0},
        {rom + " --frames 1 --run-ahead 4 --region tg16 --cheat 1F0020:01 --cheat 1F0021:02:03", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunHeadless(c.arguments).status, c.status) << c.arguments;
}

TEST(HeadlessRunner, UnthrottledRunReportsTheFrameRate) {
    Result result = RunHeadless(RomPath("state_busy") + " --frames 120 --unthrottled");
    ASSERT_EQ(result.status, 0) << result.output;
    std::string fps = Line(result.output, "fps");
    ASSERT_FALSE(fps.empty()) << result.output;
    EXPECT_GT(std::stod(fps), 0.0);
    EXPECT_NE(fps.find("x real time"), std::string::npos);
}

TEST(HeadlessRunner, DumpsHoldWorkRamAndVramAtTheEndOfTheRun) {
    TempDir dir;
    Result result = RunHeadless(RomPath("debug_report") + " --frames 5 --dump-ram " + dir.Path("ram.bin") +
                                " --dump-vram " + dir.Path("vram.bin"));
    ASSERT_EQ(result.status, 0) << result.output;
    auto ram = ReadFile(dir.Path("ram.bin"));
    auto vram = ReadFile(dir.Path("vram.bin"));
    ASSERT_EQ(ram.size(), 8192u);
    ASSERT_EQ(vram.size(), 65536u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(ram[0x200 + i], i ^ 0x5A) << i;
        EXPECT_EQ(vram[2 * i], i ^ 0xC3) << i; // little-endian words
        EXPECT_EQ(vram[2 * i + 1], i ^ 0xA5) << i;
    }
    EXPECT_EQ(ram[0x1FFF], 0); // the program's own checks passed
    EXPECT_EQ(ram[0x300], 0);  // untouched RAM is cleared at power-on
}

TEST(HeadlessRunner, SymbolsBesideTheRomOrNamedAreLoadedAndBadOnesReported) {
    TempDir dir;
    Result beside = RunHeadless(RomPath("debug_report") + " --frames 1");
    ASSERT_EQ(beside.status, 0) << beside.output;
    EXPECT_EQ(Line(beside.output, "symbols"), "15 (" + std::string(TESSEL_ROM_DIR) + "/debug_report.lbl)");

    std::ofstream(dir.Path("bad.sym")) << "Bank Addr Label\n  00 e000 main\n  00 zzzz broken\n";
    Result named = RunHeadless(RomPath("debug_report") + " --frames 1 --symbols " + dir.Path("bad.sym"));
    EXPECT_EQ(named.status, 1);
    EXPECT_NE(named.output.find(dir.Path("bad.sym") + ":3: "), std::string::npos) << named.output;

    // A bad file found beside the ROM is reported, and the run goes on without names.
    auto image = ReadFile(RomPath("debug_report"));
    std::string rom = dir.Write("game.pce", image);
    std::ofstream(dir.Path("game.lbl")) << "al 00E000 .reset\nnonsense\n";
    Result found = RunHeadless(rom + " --frames 1");
    EXPECT_EQ(found.status, 0) << found.output;
    EXPECT_NE(found.output.find(dir.Path("game.lbl") + ":2: "), std::string::npos) << found.output;
    EXPECT_EQ(Line(found.output, "symbols"), "");
}

// The test program reports 0 through its store to $3FFF when its own checks pass, and the number
// of the failing check otherwise; a copy with its expected sum changed fails check 2.
TEST(HeadlessRunner, ExitOnWriteEndsTheRunWithTheValueTheProgramWrote) {
    Result pass = RunHeadless(RomPath("debug_report") + " --frames 10 --exit-on-write 0x3FFF");
    EXPECT_EQ(pass.status, 0) << pass.output;
    EXPECT_NE(pass.output.find("exit-on-write: $3FFF = 0 at $"), std::string::npos) << pass.output;
    EXPECT_EQ(Line(pass.output, "cycles"), ""); // it ended before the frames ran out

    TSymbolTable symbols;
    std::string error;
    ASSERT_TRUE(symbols.Load(std::string(TESSEL_ROM_DIR) + "/debug_report.lbl", error)) << error;
    const TSymbol* expected = symbols.Find("expected_sum");
    ASSERT_NE(expected, nullptr);
    auto image = ReadFile(RomPath("debug_report"));
    image.at(expected->address - 0xE000u) ^= 0x01; // image bank 0 runs at $E000
    TempDir dir;
    Result failed = RunHeadless(dir.Write("broken.pce", image) + " --frames 10 --exit-on-write '$3FFF'");
    EXPECT_EQ(failed.status, 2) << failed.output;

    // A write that is not a plain store: the byte is read back after the instruction ran.
    Result increment = RunHeadless(RomPath("debug_steps") + " --frames 10 --exit-on-write 2000");
    EXPECT_EQ(increment.status, 1) << increment.output;
    EXPECT_NE(increment.output.find("exit-on-write: $2000 = 1 at $"), std::string::npos) << increment.output;

    Result never = RunHeadless(RomPath("debug_report") + " --frames 3 --exit-on-write 0x3FFE");
    EXPECT_EQ(never.status, 1);
    EXPECT_NE(never.output.find("did not write"), std::string::npos) << never.output;
    EXPECT_EQ(RunHeadless(RomPath("debug_report") + " --exit-on-write 10000").status, 2);
    EXPECT_EQ(RunHeadless(RomPath("debug_report") + " --exit-on-write zz").status, 2);
}

// One line per instruction run: the program counter first, the bytes, the disassembly with the
// program's labels, the registers before it.
TEST(HeadlessRunner, TraceWritesEveryInstructionWithItsLabelsAndRegisters) {
    TempDir dir;
    Result result = RunHeadless(RomPath("debug_steps") + " --frames 1 --trace " + dir.Path("trace.txt"));
    ASSERT_EQ(result.status, 0) << result.output;
    auto bytes = ReadFile(dir.Path("trace.txt"));
    std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    ASSERT_GT(lines.size(), 1000u);
    const std::regex form("[0-9A-F]{4}  ([0-9A-F]{2}( [0-9A-F]{2}){0,6}) +  [A-Z0-9]{3,4}( [^ ].*)? +  "
                          "A:[0-9A-F]{2} X:[0-9A-F]{2} Y:[0-9A-F]{2} S:[0-9A-F]{2} P:[0-9A-F]{2}");
    for (const std::string& line : lines)
        ASSERT_TRUE(std::regex_match(line, form)) << line;
    EXPECT_EQ(lines[0].substr(0, 8), "E000  78");
    EXPECT_NE(lines[0].find("SEI"), std::string::npos);

    TSymbolTable symbols;
    std::string error;
    ASSERT_TRUE(symbols.Load(std::string(TESSEL_ROM_DIR) + "/debug_steps.lbl", error)) << error;
    auto pcOf = [](const std::string& line) { return std::stoi(line.substr(0, 4), nullptr, 16); };
    size_t call = 0;
    while (call < lines.size() && lines[call].find("JSR outer") == std::string::npos)
        ++call;
    ASSERT_LT(call + 2, lines.size());
    EXPECT_EQ(lines[call - 1].find("LDA #$12"), 28u) << lines[call - 1];
    EXPECT_NE(lines[call].find("A:12 X:FF Y:00 S:FF"), std::string::npos) << lines[call];
    EXPECT_EQ(pcOf(lines[call + 1]), symbols.Find("outer")->address);
    EXPECT_NE(lines[call + 1].find("S:FD"), std::string::npos)
        << lines[call + 1]; // the return address pushed
    bool interrupted = false;
    for (const std::string& line : lines)
        interrupted = interrupted || pcOf(line) == symbols.Find("timer_irq")->address;
    EXPECT_TRUE(interrupted);
}

} // namespace
// Two runs of the same program and frames write the same sound file, byte for byte.
TEST(HeadlessRunner, SameProgramAndFramesGiveTheSameSoundFile) {
    TempDir dir;
    std::string rom = RomPath("sound_lfo");
    for (const char* name : {"a.wav", "b.wav"})
        ASSERT_EQ(RunHeadless("--frames 120 --sound-format 11 --wav " + dir.Path(name) + " " + rom).status,
                  0);
    std::vector<uint8_t> a = ReadFile(dir.Path("a.wav"));
    EXPECT_GT(a.size(), 44u + 120 * 735 * 4 - 4 * 64);
    EXPECT_EQ(a, ReadFile(dir.Path("b.wav")));
}

uint32_t Little32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

// 400,000 frames at 44100 x 16 x 2 are 1.18 GB of sound: the recording streams to its file,
// so the run completes in a 1-GB address space with a file whose sizes add up.
TEST(HeadlessRunner, LongRecordingStreamsInBoundedMemory) {
#ifdef TESSEL_SANITIZED
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than the limit";
#endif
    TempDir dir;
    std::string wav = dir.Path("long.wav");
    Result run = RunHeadless("--frames 400000 --sound-format 11 --wav " + wav + " " + RomPath("sound_levels"),
                             "ulimit -v 1000000; ");
    ASSERT_EQ(run.status, 0) << run.output;
    FILE* file = std::fopen(wav.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> header(44);
    ASSERT_EQ(std::fread(header.data(), 1, 44, file), 44u);
    std::fclose(file);
    uint64_t size = std::filesystem::file_size(wav);
    double seconds = 400000 / FramesPerSecond;
    EXPECT_NEAR(double(size), seconds * 44100 * 4, 4 * 100);
    EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "RIFF");
    EXPECT_EQ(Little32(header, 4), size - 8);
    EXPECT_EQ(std::string(header.begin() + 36, header.begin() + 40), "data");
    EXPECT_EQ(Little32(header, 40), size - 44);
    EXPECT_FALSE(std::filesystem::exists(wav + ".tmp"));
    std::filesystem::remove(wav);
}

// A WAV file's sizes are 32-bit: a recording that would pass 4 GiB is refused before the run.
TEST(HeadlessRunner, RecordingPastFourGibibytesIsRefused) {
    TempDir dir;
    std::string wav = dir.Path("huge.wav");
    Result run = RunHeadless("--frames 2000000 --sound-format 11 --wav " + wav + " " + RomPath("halt"));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("more than a WAV file can hold"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Dir()));
    // A recording that fits is made.
    EXPECT_EQ(RunHeadless("--frames 1 --sound-format 11 --wav " + wav + " " + RomPath("halt")).status, 0);
}

// The demo shows a direction pressed at frame 100 three frames later: run two frames ahead, the
// picture changes two frames sooner, and the machine ends as it would have without.
TEST(HeadlessRunner, RunAheadShowsTheInputSoonerAndEndsInTheSameState) {
    TempDir dir;
    std::ofstream(dir.Path("right.txt")) << "100 right\n";
    std::ofstream(dir.Path("none.txt")) << "# nothing pressed\n";
    // The first --frames whose picture differs from the same run without the input.
    auto firstChanged = [&](int runAhead) {
        for (int frames = 98; frames <= 108; ++frames) {
            std::string common = RomPath("demo") + " --hash --frames " + std::to_string(frames) +
                                 " --run-ahead " + std::to_string(runAhead) + " --input ";
            Result pressed = RunHeadless(common + dir.Path("right.txt"));
            Result idle = RunHeadless(common + dir.Path("none.txt"));
            EXPECT_EQ(pressed.status, 0) << pressed.output;
            if (Line(pressed.output, "hash") != Line(idle.output, "hash")) return frames;
        }
        return -1;
    };
    const int plain = firstChanged(0);
    EXPECT_EQ(plain, 103);
    EXPECT_EQ(firstChanged(2), plain - 2);

    for (int runAhead : {0, 2}) {
        std::string state = dir.Path("ahead" + std::to_string(runAhead) + ".sav");
        Result run = RunHeadless(RomPath("demo") + " --frames 200 --input " + dir.Path("right.txt") +
                                 " --run-ahead " + std::to_string(runAhead) + " --save-state " + state);
        ASSERT_EQ(run.status, 0) << run.output;
    }
    EXPECT_EQ(ReadFile(dir.Path("ahead2.sav")), ReadFile(dir.Path("ahead0.sav")));
}

// cheat_shade shows work RAM byte $20 as the picture's colour and counts it on every frame.
TEST(HeadlessRunner, ACheatHoldsWhatThePictureShows) {
    TempDir dir;
    auto run = [&](int frames, const std::string& more) {
        Result result = RunHeadless(RomPath("cheat_shade") + " --hash --frames " + std::to_string(frames) +
                                    " --dump-ram " + dir.Path("ram") + more);
        EXPECT_EQ(result.status, 0) << result.output;
        return Line(result.output, "hash");
    };
    const std::string held = run(10, " --cheat 1F0020:34");
    EXPECT_EQ(ReadFile(dir.Path("ram"))[0x20], 0x35) << "written $34 at the frame's start, counted once";
    EXPECT_EQ(run(11, " --cheat 1F0020:34"), held);
    EXPECT_NE(run(10, " --cheat 1F0020:35"), held);
    EXPECT_NE(run(10, ""), run(11, "")) << "without the cheat the colour moves on";
    std::ofstream(dir.Path("recorded.txt")) << "# cheat 1F0020:34\n0\n";
    EXPECT_EQ(run(10, " --input " + dir.Path("recorded.txt")), held) << "a script's cheats are set";
}

TEST(HeadlessRunner, RegionIsChosenOrTakenFromTheImage) {
    TempDir dir;
    auto port = [&](const std::string& arguments) {
        Result result = RunHeadless(arguments + " --frames 3 --dump-ram " + dir.Path("ram"));
        EXPECT_EQ(result.status, 0) << result.output;
        return ReadFile(dir.Path("ram"))[0] & 0xF0;
    };
    std::vector<uint8_t> image = ReadFile(RomPath("region_show"));
    CardReverseBits(image);
    const std::string plain = RomPath("region_show"), stored = dir.Write("reversed.pce", image);
    EXPECT_EQ(port(plain), 0xF0) << "a plain image: PC Engine";
    EXPECT_EQ(port(plain + " --region auto"), 0xF0);
    EXPECT_EQ(port(plain + " --region tg16"), 0xB0);
    EXPECT_EQ(port(stored), 0xB0) << "a bit-reversed image: TurboGrafx-16";
    EXPECT_EQ(port(stored + " --region pce"), 0xF0);
}

} // namespace tessel::test
