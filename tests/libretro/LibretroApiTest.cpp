// The core's API driven as a frontend drives it, through the library itself.
#include "hosts/libretro/LibretroApi.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// What the fake frontend was told and what it answers.
struct Frontend {
    std::map<std::string, std::string> options; // the values it holds
    bool optionsChanged = false;
    std::vector<uint16_t> picture; // the last frame handed over, packed
    unsigned width = 0, height = 0;
    int frames = 0, dupes = 0;
    size_t audioFrames = 0;
    uint16_t buttons[5] = {}; // RetroPad bits per port
    std::vector<std::string> errors, warnings, messages;
    retro_memory_map map{};
    std::vector<retro_memory_descriptor> descriptors;
    bool v2Options = false;
    int audioVideo = -1; // what GET_AUDIO_VIDEO_ENABLE answers; -1: the command is unknown
    retro_game_geometry geometry{};
};
Frontend Front;

void Log(retro_log_level level, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (level == RETRO_LOG_ERROR) Front.errors.push_back(text);
    if (level == RETRO_LOG_WARN) Front.warnings.push_back(text);
}

bool Environment(unsigned command, void* data) {
    switch (command) {
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE: static_cast<retro_log_callback*>(data)->log = Log; return true;
    case RETRO_ENVIRONMENT_GET_CAN_DUPE: *static_cast<bool*>(data) = true; return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        return *static_cast<retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_RGB565;
    case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION: *static_cast<unsigned*>(data) = 2; return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2: Front.v2Options = true; return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
        auto* variable = static_cast<retro_variable*>(data);
        auto found = Front.options.find(variable->key);
        variable->value = found == Front.options.end() ? nullptr : found->second.c_str();
        return found != Front.options.end();
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        *static_cast<bool*>(data) = Front.optionsChanged;
        Front.optionsChanged = false;
        return true;
    case RETRO_ENVIRONMENT_SET_MESSAGE_EXT:
        Front.messages.push_back(static_cast<retro_message_ext*>(data)->msg);
        return true;
    case RETRO_ENVIRONMENT_SET_MEMORY_MAPS: {
        const auto* map = static_cast<retro_memory_map*>(data);
        Front.descriptors.assign(map->descriptors, map->descriptors + map->num_descriptors);
        return true;
    }
    case RETRO_ENVIRONMENT_SET_GEOMETRY:
        Front.geometry = *static_cast<retro_game_geometry*>(data);
        return true;
    case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS: return true;
    case RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE:
        *static_cast<int*>(data) = Front.audioVideo;
        return Front.audioVideo >= 0;
    default: return false;
    }
}

void Video(const void* data, unsigned width, unsigned height, size_t pitch) {
    ++Front.frames;
    if (!data) {
        ++Front.dupes;
        return;
    }
    Front.width = width;
    Front.height = height;
    Front.picture.resize(size_t{width} * height);
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(&Front.picture[size_t{y} * width], static_cast<const uint8_t*>(data) + y * pitch,
                    width * sizeof(uint16_t));
}

size_t AudioBatch(const int16_t*, size_t frames) {
    Front.audioFrames += frames;
    return frames;
}

void Poll() {}

int16_t InputState(unsigned port, unsigned device, unsigned, unsigned id) {
    if (port >= 5 || device != RETRO_DEVICE_JOYPAD) return 0;
    if (id == RETRO_DEVICE_ID_JOYPAD_MASK) return static_cast<int16_t>(Front.buttons[port]);
    return (Front.buttons[port] >> id) & 1;
}

std::string Rom(const char* name) {
    return std::string(TESSEL_ROM_DIR) + "/" + name + ".pce";
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A card image as TurboGrafx-16 dumps often store it: every byte's bits in the other order.
std::vector<uint8_t> BitReversed(std::vector<uint8_t> image) {
    for (uint8_t& byte : image) {
        uint8_t reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            reversed |= static_cast<uint8_t>(((byte >> bit) & 1) << (7 - bit));
        byte = reversed;
    }
    return image;
}

// The headless runner's frame hash: FNV-1a over the pixels, low byte first.
std::string PictureHash(const std::vector<uint16_t>& pixels) {
    uint64_t hash = 1469598103934665603ull;
    for (uint16_t pixel : pixels)
        for (int shift : {0, 8}) {
            hash ^= (pixel >> shift) & 0xFF;
            hash *= 1099511628211ull;
        }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// What `tessel-headless ROM ARGS --hash` prints as the hash; empty when it failed.
std::string HeadlessHash(const std::string& rom, const std::string& arguments) {
    std::string command = std::string(TESSEL_HEADLESS) + " " + rom + " " + arguments + " --hash";
    FILE* output = popen(command.c_str(), "r");
    if (!output) return {};
    std::string hash;
    char line[256];
    while (std::fgets(line, sizeof line, output))
        if (std::strncmp(line, "hash: ", 6) == 0) hash.assign(line + 6, 16);
    return pclose(output) == 0 ? hash : std::string();
}

class LibretroApi : public ::testing::Test {
  protected:
    void SetUp() override {
        Front = Frontend{};
        retro_set_environment(Environment);
        retro_set_video_refresh(Video);
        retro_set_audio_sample_batch(AudioBatch);
        retro_set_input_poll(Poll);
        retro_set_input_state(InputState);
        retro_init();
    }
    void TearDown() override {
        retro_unload_game();
        retro_deinit();
    }
    static bool Load(const std::string& path) {
        retro_game_info game{path.c_str(), nullptr, 0, nullptr};
        return retro_load_game(&game);
    }
    static void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            retro_run();
    }
    static std::vector<uint8_t> Serialize() {
        std::vector<uint8_t> state(retro_serialize_size());
        EXPECT_TRUE(retro_serialize(state.data(), state.size()));
        return state;
    }
};

TEST_F(LibretroApi, DescribesItselfAndItsTiming) {
    retro_system_info info{};
    retro_get_system_info(&info);
    EXPECT_STREQ(info.library_name, "Tessel");
    EXPECT_STREQ(info.valid_extensions, "pce");
    EXPECT_FALSE(info.need_fullpath);
    EXPECT_EQ(retro_api_version(), RETRO_API_VERSION);
    EXPECT_TRUE(Front.v2Options);

    ASSERT_TRUE(Load(Rom("video_sprites")));
    retro_system_av_info av{};
    retro_get_system_av_info(&av);
    EXPECT_EQ(av.geometry.base_height, 240u);
    EXPECT_EQ(av.geometry.max_width, 512u);
    EXPECT_EQ(av.geometry.max_height, 240u);
    // A 256-dot picture is 8/7 as wide per dot as high.
    EXPECT_NEAR(av.geometry.aspect_ratio, 256.0 * 8 / 7 / 240, 0.01);
    EXPECT_GT(av.timing.fps, 59.5);
    EXPECT_LT(av.timing.fps, 60.5);
    // Every frame is handed over, whole, and a frame's worth of sound at the declared rate.
    Run(120);
    EXPECT_EQ(Front.frames, 120);
    EXPECT_EQ(Front.dupes, 0);
    EXPECT_EQ(Front.width, av.geometry.base_width);
    EXPECT_EQ(Front.height, 240u);
    EXPECT_NEAR(static_cast<double>(Front.audioFrames), 120 * av.timing.sample_rate / av.timing.fps,
                av.timing.sample_rate / av.timing.fps * 2);
}

// A frontend that plays no sound gets none; when it plays again the sound keeps its rate.
TEST_F(LibretroApi, NoSoundIsMadeForAFrontendThatPlaysNone) {
    ASSERT_TRUE(Load(Rom("sound_tone")));
    retro_system_av_info av{};
    retro_get_system_av_info(&av);
    const double perFrame = av.timing.sample_rate / av.timing.fps;
    Front.audioVideo = 1; // video only
    Run(60);
    EXPECT_EQ(Front.audioFrames, 0u);
    EXPECT_EQ(Front.frames, 60);
    Front.audioVideo = 3;
    Run(60);
    EXPECT_NEAR(static_cast<double>(Front.audioFrames), 60 * perFrame, 2 * perFrame);
}

TEST_F(LibretroApi, AnnouncesTheWidePictureAndItsShape) {
    ASSERT_TRUE(Load(Rom("video_wide")));
    Run(30);
    ASSERT_GT(Front.width, 256u);
    EXPECT_EQ(Front.geometry.base_width, Front.width);
    // The television shows every dot clock's line in the same width.
    EXPECT_NEAR(Front.geometry.aspect_ratio, 256.0 * 8 / 7 / 240, 0.02);
}

// Bit-reversed too: the loader turns such an image round.
TEST_F(LibretroApi, AnImageInMemoryRunsAsTheFile) {
    ASSERT_TRUE(Load(Rom("video_scroll")));
    Run(100);
    std::vector<uint16_t> fromFile = Front.picture;
    retro_unload_game();
    std::vector<uint8_t> image = ReadFile(Rom("video_scroll"));
    for (const std::vector<uint8_t>& bytes : {image, BitReversed(image)}) {
        retro_game_info game{nullptr, bytes.data(), bytes.size(), nullptr};
        ASSERT_TRUE(retro_load_game(&game));
        Run(100);
        EXPECT_EQ(Front.picture, fromFile);
        retro_unload_game();
    }
}

TEST_F(LibretroApi, AStateGoesOnExactlyAndKeepsItsSize) {
    ASSERT_TRUE(Load(Rom("video_scroll")));
    size_t size = retro_serialize_size();
    Run(50);
    std::vector<uint8_t> state = Serialize();
    Run(40);
    std::vector<uint16_t> later = Front.picture;
    std::vector<uint8_t> laterState = Serialize();
    EXPECT_EQ(retro_serialize_size(), size);
    ASSERT_TRUE(retro_unserialize(state.data(), state.size()));
    Run(40);
    EXPECT_EQ(Front.picture, later);
    EXPECT_EQ(Serialize(), laterState);
    std::vector<uint8_t> tooSmall(size - 1);
    EXPECT_FALSE(retro_serialize(tooSmall.data(), tooSmall.size()));
}

// A state that is short, cut or damaged is refused with a log line, and the game goes on as if
// nothing had been offered.
TEST_F(LibretroApi, ARefusedStateKeepsTheGame) {
    ASSERT_TRUE(Load(Rom("video_scroll")));
    Run(30);
    std::vector<uint8_t> good = Serialize();
    std::vector<uint8_t> damaged = good;
    for (size_t i = 0; i < 16; ++i)
        damaged[i] ^= 0x5A;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"empty", {}},
                          {"short", {good.begin(), good.end() - 1}},
                          {"long",
                           [&] {
                               std::vector<uint8_t> longer = good;
                               longer.push_back(0);
                               return longer;
                           }()},
                          {"damaged", damaged}};
    Run(10);
    std::vector<uint8_t> before = Serialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t errors = Front.errors.size();
        EXPECT_FALSE(retro_unserialize(c.bytes.data(), c.bytes.size()));
        EXPECT_GT(Front.errors.size(), errors);
        EXPECT_EQ(Serialize(), before);
    }
    EXPECT_FALSE(retro_unserialize(nullptr, good.size()));
}

TEST_F(LibretroApi, ARefusedImageIsLoggedClearly) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"empty", {}}, {"short", std::vector<uint8_t>(100, 0xEA)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        retro_game_info game{"broken.pce", c.bytes.data(), c.bytes.size(), nullptr};
        Front.errors.clear();
        EXPECT_FALSE(retro_load_game(&game));
        ASSERT_FALSE(Front.errors.empty());
        EXPECT_NE(Front.errors.back().find("broken.pce"), std::string::npos) << Front.errors.back();
    }
    Front.errors.clear();
    EXPECT_FALSE(Load("/nonexistent/game.pce"));
    ASSERT_FALSE(Front.errors.empty());
    EXPECT_NE(Front.errors.back().find("game.pce"), std::string::npos);
    EXPECT_FALSE(retro_load_game(nullptr));
    EXPECT_FALSE(retro_serialize(nullptr, 0));
}

// The API's states are the state file's bytes: after the same frames from power-on they are the
// runner's file byte for byte, one serialized here goes on in the runner as it goes on here, and a
// file the runner saved goes on here as it does there.
TEST_F(LibretroApi, StatesAreTheStateFilesBytes) {
    const std::string rom = Rom("state_busy");
    const std::string dir = ::testing::TempDir();
    ASSERT_TRUE(Load(rom));
    Run(100);
    std::vector<uint8_t> state = Serialize();
    WriteFile(dir + "core.state", state);
    ASSERT_FALSE(HeadlessHash(rom, "--frames 100 --save-state " + dir + "runner.state").empty());
    EXPECT_EQ(ReadFile(dir + "runner.state"), state);
    Run(60);
    EXPECT_EQ(HeadlessHash(rom, "--load-state " + dir + "core.state --frames 60"),
              PictureHash(Front.picture));

    ASSERT_FALSE(HeadlessHash(rom, "--frames 90 --save-state " + dir + "runner.state").empty());
    std::vector<uint8_t> saved = ReadFile(dir + "runner.state");
    ASSERT_EQ(saved.size(), retro_serialize_size());
    ASSERT_TRUE(retro_unserialize(saved.data(), saved.size()));
    Run(60);
    EXPECT_EQ(PictureHash(Front.picture), HeadlessHash(rom, "--frames 150"));
}

TEST_F(LibretroApi, WorkRamIsTheSystemRamAndTheMapsRam) {
    ASSERT_TRUE(Load(Rom("joypad_read")));
    auto* ram = static_cast<uint8_t*>(retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
    ASSERT_NE(ram, nullptr);
    EXPECT_EQ(retro_get_memory_size(RETRO_MEMORY_SYSTEM_RAM), 8192u);
    EXPECT_EQ(retro_get_memory_data(RETRO_MEMORY_SAVE_RAM), nullptr);
    EXPECT_EQ(retro_get_memory_size(RETRO_MEMORY_SAVE_RAM), 0u);
    ASSERT_FALSE(Front.descriptors.empty());
    const retro_memory_descriptor& work = Front.descriptors.front();
    EXPECT_EQ(work.ptr, ram);
    EXPECT_EQ(work.start, 0x1F0000u);
    EXPECT_EQ(work.len, 8192u);
    EXPECT_TRUE(work.flags & RETRO_MEMDESC_SYSTEM_RAM);
    bool romAtZero = false;
    for (const retro_memory_descriptor& d : Front.descriptors)
        romAtZero |= d.start == 0 && (d.flags & RETRO_MEMDESC_CONST) && d.len == 8192;
    EXPECT_TRUE(romAtZero);
    // A byte written there is the machine's: a state keeps it.
    Run(5);
    std::vector<uint8_t> state = Serialize();
    ram[0x1000] ^= 0xFF;
    std::vector<uint8_t> changed = Serialize();
    EXPECT_NE(changed, state);
    ASSERT_TRUE(retro_unserialize(state.data(), state.size()));
    EXPECT_EQ(Serialize(), state);
}

// The test program rebuilds each of the five pads in zero page every frame (active low).
TEST_F(LibretroApi, FivePlayersReachTheMultiTap) {
    ASSERT_TRUE(Load(Rom("joypad_read")));
    const auto* pads = static_cast<const uint8_t*>(retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
    struct Case {
        unsigned id;
        uint8_t bit; // in the pad byte
    };
    const Case cases[] = {{RETRO_DEVICE_ID_JOYPAD_A, 0x01},      {RETRO_DEVICE_ID_JOYPAD_B, 0x02},
                          {RETRO_DEVICE_ID_JOYPAD_SELECT, 0x04}, {RETRO_DEVICE_ID_JOYPAD_START, 0x08},
                          {RETRO_DEVICE_ID_JOYPAD_UP, 0x10},     {RETRO_DEVICE_ID_JOYPAD_RIGHT, 0x20},
                          {RETRO_DEVICE_ID_JOYPAD_DOWN, 0x40},   {RETRO_DEVICE_ID_JOYPAD_LEFT, 0x80}};
    for (unsigned port = 0; port < 5; ++port)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "port " << port << " button " << c.id);
            Front.buttons[port] = static_cast<uint16_t>(1u << c.id);
            Run(3);
            for (unsigned pad = 0; pad < 5; ++pad)
                EXPECT_EQ(pads[pad], pad == port ? 0xFF ^ c.bit : 0xFF) << "pad " << pad;
            Front.buttons[port] = 0;
        }
    // An unplugged pad is never pressed.
    retro_set_controller_port_device(2, RETRO_DEVICE_NONE);
    Front.buttons[2] = 1u << RETRO_DEVICE_ID_JOYPAD_A;
    Run(3);
    EXPECT_EQ(pads[2], 0xFF);
}

TEST_F(LibretroApi, CheatsWriteRamEveryFrameWhileEnabled) {
    ASSERT_TRUE(Load(Rom("joypad_read")));
    auto* ram = static_cast<uint8_t*>(retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
    retro_cheat_set(0, true, "1F1000:5A+1F1001:A5");
    retro_cheat_set(1, true, "1F1002:77:00");
    Run(1);
    EXPECT_EQ(ram[0x1000], 0x5A);
    EXPECT_EQ(ram[0x1001], 0xA5);
    EXPECT_EQ(ram[0x1002], 0x77);
    ram[0x1000] = 0;
    ram[0x1002] = 0x01; // the compare no longer holds
    Run(1);
    EXPECT_EQ(ram[0x1000], 0x5A);
    EXPECT_EQ(ram[0x1002], 0x01);
    // A code that is not RAM, or not a code, is reported and left out; the others stay.
    for (const char* bad : {"000000:12", "nonsense", "1F1003:100"}) {
        SCOPED_TRACE(bad);
        size_t warnings = Front.warnings.size();
        retro_cheat_set(2, true, bad);
        EXPECT_GT(Front.warnings.size(), warnings);
    }
    retro_cheat_set(0, false, "1F1000:5A+1F1001:A5");
    ram[0x1000] = 0;
    ram[0x1002] = 0x00;
    Run(1);
    EXPECT_EQ(ram[0x1000], 0);
    EXPECT_EQ(ram[0x1002], 0x77);
    retro_cheat_reset();
    ram[0x1002] = 0;
    Run(1);
    EXPECT_EQ(ram[0x1002], 0);
}

// The test program keeps the port's upper bits in zero page: bit 6 is set on a PC Engine only.
TEST_F(LibretroApi, TheConsoleOptionChoosesTheRegion) {
    struct Case {
        const char* value;
        uint8_t upper;
    };
    const Case cases[] = {{"auto", 0xF0}, {"tg16", 0xB0}, {"pce", 0xF0}, {"tg16", 0xB0}};
    ASSERT_TRUE(Load(Rom("port_upper")));
    const auto* ram = static_cast<const uint8_t*>(retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Front.options["tessel_region"] = c.value;
        Front.optionsChanged = true;
        Run(2);
        EXPECT_EQ(ram[0], c.upper);
    } // Automatic: a bit-reversed image is a TurboGrafx-16 card.
    retro_unload_game();
    Front.options["tessel_region"] = "auto";
    std::vector<uint8_t> reversed = BitReversed(ReadFile(Rom("port_upper")));
    retro_game_info game{"port_upper.pce", reversed.data(), reversed.size(), nullptr};
    ASSERT_TRUE(retro_load_game(&game));
    ram = static_cast<const uint8_t*>(retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
    Run(2);
    EXPECT_EQ(ram[0], 0xB0);
}

TEST_F(LibretroApi, TurboPressesAndLetsGoWhileHeld) {
    Front.options["tessel_turbo_p2_i"] = "fast";
    ASSERT_TRUE(Load(Rom("joypad_read")));
    const auto* pads = static_cast<const uint8_t*>(retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
    Front.buttons[1] = (1u << RETRO_DEVICE_ID_JOYPAD_A) | (1u << RETRO_DEVICE_ID_JOYPAD_B);
    int pressed = 0;
    for (int frame = 0; frame < 20; ++frame) {
        Run(1);
        EXPECT_EQ(pads[1] & 0x02, 0) << "II has no turbo";
        pressed += (pads[1] & 0x01) == 0;
    }
    EXPECT_GE(pressed, 8);
    EXPECT_LE(pressed, 12);
}

TEST_F(LibretroApi, AStopIsShownAndHeldUntilReset) {
    Front.options["tessel_stop_on_undefined"] = "enabled";
    ASSERT_TRUE(Load(Rom("cpu_undefined")));
    Run(5);
    ASSERT_EQ(Front.messages.size(), 1u);
    EXPECT_NE(Front.messages[0].find("undefined opcode"), std::string::npos) << Front.messages[0];
    int dupes = Front.dupes;
    size_t audio = Front.audioFrames;
    Run(10);
    EXPECT_EQ(Front.dupes, dupes + 10);  // the last picture stays
    EXPECT_GT(Front.audioFrames, audio); // silence keeps the frontend's clock going
    retro_reset();
    Run(1);
    EXPECT_EQ(Front.dupes, dupes + 10);
    // With the option off the program runs to its end.
    Front.options["tessel_stop_on_undefined"] = "disabled";
    Front.optionsChanged = true;
    retro_reset();
    Front.messages.clear();
    Run(30);
    EXPECT_TRUE(Front.messages.empty());
}

} // namespace
