// The libretro entry points: one machine per loaded library, run one frame per retro_run on the
// frontend's thread (the controller's worker stays parked), its picture, sound and input through
// the frontend's callbacks, its states as the save-state file's bytes.
#include "cpu/CPU.h"
#include "emulation/Cheats.h"
#include "emulation/FramePresenter.h"
#include "emulation/PCE.h"
#include "emulation/StateFile.h"
#include "hosts/libretro/LibretroApi.h"
#include "hosts/libretro/LibretroHost.h"
#include "hosts/libretro/LibretroMemory.h"
#include "hosts/libretro/LibretroOptions.h"
#include "io/Clock.h"
#include "video/IO_Palette.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace tessel;

namespace {
struct Frontend {
    retro_environment_t environment = nullptr;
    retro_video_refresh_t video = nullptr;
    retro_input_poll_t poll = nullptr;
    retro_log_printf_t log = nullptr;
    bool canDupe = false;
};
Frontend Front;
RetroDisplay Screen;
RetroSound Sound;
RetroInput Pads;
bool Stopped = false;                           // the processor broke: the last picture stays until a reset
VideoFrame Announced{};                         // the geometry the frontend was last told of
std::map<unsigned, std::vector<TCheat>> Cheats; // by the frontend's index
constexpr unsigned Lines = MaxFrameHeight;

// The television's shape for the whole picture, border included.
float Aspect(const VideoFrame& frame) {
    return static_cast<float>(frame.width * TelevisionDotAspect(frame.dotClock) / Lines);
}

retro_game_geometry Geometry(const VideoFrame& frame) {
    return {static_cast<unsigned>(frame.width), Lines, MaxFrameWidth, MaxFrameHeight, Aspect(frame)};
}

VideoFrame ShownFrame() {
    const VideoFrame& frame = Screen.Frame();
    return frame.pixels ? frame : VideoFrame{nullptr, 256, static_cast<int32_t>(Lines), 0, DotClock5Mhz};
}

void Say(retro_log_level level, const std::string& text) {
    if (Front.log)
        Front.log(level, "%s\n", text.c_str());
    else
        std::fprintf(stderr, "tessel: %s\n", text.c_str());
}

// The log's message boxes (a ROM that cannot be loaded, ...) go to the frontend's log.
void LogBox(const std::string&, const std::string& text) {
    Say(RETRO_LOG_ERROR, text);
}

void Notify(const std::string& text) {
    Say(RETRO_LOG_WARN, text);
    retro_message_ext message{text.c_str(),
                              10000,
                              3,
                              RETRO_LOG_WARN,
                              RETRO_MESSAGE_TARGET_ALL,
                              RETRO_MESSAGE_TYPE_NOTIFICATION,
                              -1};
    if (Front.environment(RETRO_ENVIRONMENT_SET_MESSAGE_EXT, &message)) return;
    retro_message plain{text.c_str(), 600};
    Front.environment(RETRO_ENVIRONMENT_SET_MESSAGE, &plain);
}

// A frontend that says it plays no sound (null audio, frames it runs ahead) gets none made.
bool AudioWanted() {
    int enabled = 0;
    return !Front.environment(RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE, &enabled) || (enabled & 2);
}

void ApplyOptions() {
    RetroOptions options = ReadOptions(Front.environment);
    CpuSetStopOnUndefined(options.stopOnUndefined);
    PceSetRegion(options.region);
    for (int player = 0; player < RetroInput::PlayerCount; ++player)
        for (int button = 0; button < 2; ++button)
            Pads.SetTurbo(player, button, options.turbo[player][button]);
}

void DeclareInput() {
    static const char* const Names[] = {"D-Pad Up", "D-Pad Down", "D-Pad Left", "D-Pad Right",
                                        "I",        "II",         "Select",     "Run"};
    static constexpr unsigned Ids[] = {RETRO_DEVICE_ID_JOYPAD_UP,     RETRO_DEVICE_ID_JOYPAD_DOWN,
                                       RETRO_DEVICE_ID_JOYPAD_LEFT,   RETRO_DEVICE_ID_JOYPAD_RIGHT,
                                       RETRO_DEVICE_ID_JOYPAD_A,      RETRO_DEVICE_ID_JOYPAD_B,
                                       RETRO_DEVICE_ID_JOYPAD_SELECT, RETRO_DEVICE_ID_JOYPAD_START};
    static std::vector<retro_input_descriptor> descriptors;
    if (descriptors.empty()) {
        for (unsigned port = 0; port < RetroInput::PlayerCount; ++port)
            for (size_t i = 0; i < std::size(Ids); ++i)
                descriptors.push_back({port, RETRO_DEVICE_JOYPAD, 0, Ids[i], Names[i]});
        descriptors.push_back({});
    }
    Front.environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors.data());

    static const retro_controller_description Types[] = {{"PC Engine pad", RETRO_DEVICE_JOYPAD},
                                                         {"None", RETRO_DEVICE_NONE}};
    static retro_controller_info Ports[RetroInput::PlayerCount + 1] = {};
    for (int port = 0; port < RetroInput::PlayerCount; ++port)
        Ports[port] = {Types, 2};
    Front.environment(RETRO_ENVIRONMENT_SET_CONTROLLER_INFO, Ports);
}

// Cycles from now to where the frame in progress ends: frames end at whole multiples of a frame's
// cycles from power-on, so a run of N frames ends where the headless runner's N frames end.
int64_t CyclesToFrameEnd() {
    return CyclesPerFrame - ClockNow() % CyclesPerFrame;
}

void ShowFrame() {
    if (!Screen.TakeFresh()) {
        const VideoFrame& last = ShownFrame();
        // A frontend that cannot repeat a frame by itself gets the same pixels again.
        Front.video(Front.canDupe ? nullptr : last.pixels, static_cast<unsigned>(last.width), Lines,
                    static_cast<size_t>(last.pitch) * sizeof(uint16_t));
        return;
    }
    const VideoFrame& frame = Screen.Frame();
    if (frame.width != Announced.width || frame.dotClock != Announced.dotClock) {
        retro_game_geometry geometry = Geometry(frame);
        Front.environment(RETRO_ENVIRONMENT_SET_GEOMETRY, &geometry);
        Announced = frame;
    }
    Front.video(frame.pixels, static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height),
                static_cast<size_t>(frame.pitch) * sizeof(uint16_t));
}

bool LoadImage(const retro_game_info& game) {
    std::string name = game.path && *game.path ? game.path : "game.pce";
    if (!game.data) return PceLoadRom(name);
    const auto* bytes = static_cast<const uint8_t*>(game.data);
    return PceLoadRomImage(std::vector<uint8_t>(bytes, bytes + game.size), name);
}
} // namespace

extern "C" {

void retro_set_environment(retro_environment_t environment) {
    Front.environment = environment;
    retro_log_callback log{};
    Front.log = environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
    DeclareOptions(environment);
    DeclareInput();
    bool achievements = true;
    environment(RETRO_ENVIRONMENT_SET_SUPPORT_ACHIEVEMENTS, &achievements);
}
void retro_set_video_refresh(retro_video_refresh_t video) {
    Front.video = video;
}
void retro_set_audio_sample(retro_audio_sample_t) {}
void retro_set_audio_sample_batch(retro_audio_sample_batch_t batch) {
    Sound.SetBatch(batch);
}
void retro_set_input_poll(retro_input_poll_t poll) {
    Front.poll = poll;
}
void retro_set_input_state(retro_input_state_t state) {
    Pads.SetState(state);
}

void retro_init(void) {
    Platform& host = Host();
    host.display = &Screen;
    host.sound = &Sound;
    host.input = &Pads;
    host.messages = nullptr;
    host.messageBox = LogBox;
    BuildColourTable(SurfaceRedMask, SurfaceGreenMask, SurfaceBlueMask);
    PresenterSetSpeed(0); // the frontend paces the frames
    bool yes = false;
    Front.canDupe = Front.environment(RETRO_ENVIRONMENT_GET_CAN_DUPE, &yes) && yes;
    Pads.SetBitmasks(Front.environment(RETRO_ENVIRONMENT_GET_INPUT_BITMASKS, nullptr));
    PceInit();
}

void retro_deinit(void) {
    PceShutdown();
    Host() = Platform{&SystemClock()};
}

unsigned retro_api_version(void) {
    return RETRO_API_VERSION;
}

void retro_get_system_info(retro_system_info* info) {
    *info = {"Tessel", TESSEL_VERSION, "pce", false, false};
}

void retro_get_system_av_info(retro_system_av_info* info) {
    info->geometry = Geometry(ShownFrame());
    info->timing = {FramesPerSecond, static_cast<double>(Sound.Format().rate)};
}

void retro_set_controller_port_device(unsigned port, unsigned device) {
    Pads.SetDevice(port, device);
}

void retro_reset(void) {
    PceResetHere();
    Stopped = false;
}

void retro_run(void) {
    bool updated = false;
    if (Front.environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated) ApplyOptions();
    Front.poll();
    bool audio = AudioWanted();
    Sound.SetMuted(!audio);
    if (Stopped) {
        ShowFrame();
        if (audio) Sound.Silence(static_cast<size_t>(Sound.Format().rate / FramesPerSecond));
        return;
    }
    if (PceRunHere(CyclesToFrameEnd()) < 0) {
        Stopped = true;
        char text[96];
        std::snprintf(text, sizeof text,
                      "The processor stopped at the undefined opcode $%02X: reset to go on.",
                      static_cast<unsigned>(LastBadOpcode & 0xFF));
        Notify(text);
    }
    ShowFrame();
    Sound.Flush();
}

size_t retro_serialize_size(void) {
    return StateFileSize;
}

bool retro_serialize(void* data, size_t size) {
    if (!PceIsRomLoaded() || !data || size < StateFileSize) return false;
    StateBytesInto(std::span<uint8_t>(static_cast<uint8_t*>(data), StateFileSize));
    return true;
}

bool retro_unserialize(const void* data, size_t size) {
    std::span<const uint8_t> bytes;
    if (data) bytes = {static_cast<const uint8_t*>(data), size};
    if (!PceLoadStateBytes(bytes)) {
        Say(RETRO_LOG_ERROR, "The state was not loaded: " + PceStateError());
        return false;
    }
    Stopped = false;
    return true;
}

void retro_cheat_reset(void) {
    Cheats.clear();
    PceSetCheats({});
}

// A code may hold several cheats joined by '+'; one that cannot be read is reported and left out.
void retro_cheat_set(unsigned index, bool enabled, const char* code) {
    std::vector<TCheat>& cheats = Cheats[index];
    cheats.clear();
    std::string_view rest = code && enabled ? code : "";
    while (!rest.empty()) {
        std::string_view part = rest.substr(0, rest.find('+'));
        rest.remove_prefix(std::min(rest.size(), part.size() + 1));
        std::string error;
        if (std::optional<TCheat> cheat = CheatParse(part, error))
            cheats.push_back(*cheat);
        else
            Say(RETRO_LOG_WARN, "Cheat " + std::to_string(index) + " left out: " + error);
    }
    std::vector<TCheat> all;
    for (const auto& [number, set] : Cheats)
        all.insert(all.end(), set.begin(), set.end());
    PceSetCheats(std::move(all));
}

bool retro_load_game(const retro_game_info* game) {
    if (!game) return false;
    retro_pixel_format format = RETRO_PIXEL_FORMAT_RGB565;
    if (!Front.environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
        Say(RETRO_LOG_ERROR, "The frontend does not take RGB565 pictures.");
        return false;
    }
    ApplyOptions();
    if (!LoadImage(*game)) return false;
    Cheats.clear(); // a game loaded starts without the last one's cheats
    Stopped = false;
    Announced = ShownFrame();
    DeclareMemoryMap(Front.environment);
    return true;
}

bool retro_load_game_special(unsigned, const retro_game_info*, size_t) {
    return false;
}

void retro_unload_game(void) {
    PceUnloadRom();
}

unsigned retro_get_region(void) {
    return RETRO_REGION_NTSC;
}

void* retro_get_memory_data(unsigned id) {
    return id == RETRO_MEMORY_SYSTEM_RAM ? WorkRam : nullptr;
}

size_t retro_get_memory_size(unsigned id) {
    return id == RETRO_MEMORY_SYSTEM_RAM ? sizeof WorkRam : 0;
}

} // extern "C"
