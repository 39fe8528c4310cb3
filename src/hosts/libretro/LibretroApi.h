// The libretro API as far as this core uses it: the C ABI a frontend calls (the retro_*
// functions), the callbacks it hands over, and the constants and structures they exchange,
// declared here from the API's published documentation.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {

constexpr unsigned RETRO_API_VERSION = 1;

// Input devices and the RetroPad's buttons.
constexpr unsigned RETRO_DEVICE_NONE = 0;
constexpr unsigned RETRO_DEVICE_JOYPAD = 1;
constexpr unsigned RETRO_DEVICE_ID_JOYPAD_B = 0;
constexpr unsigned RETRO_DEVICE_ID_JOYPAD_Y = 1;
constexpr unsigned RETRO_DEVICE_ID_JOYPAD_SELECT = 2;
constexpr unsigned RETRO_DEVICE_ID_JOYPAD_START = 3;
constexpr unsigned RETRO_DEVICE_ID_JOYPAD_UP = 4;
constexpr unsigned RETRO_DEVICE_ID_JOYPAD_DOWN = 5;
constexpr unsigned RETRO_DEVICE_ID_JOYPAD_LEFT = 6;
constexpr unsigned RETRO_DEVICE_ID_JOYPAD_RIGHT = 7;
constexpr unsigned RETRO_DEVICE_ID_JOYPAD_A = 8;
constexpr unsigned RETRO_DEVICE_ID_JOYPAD_X = 9;
constexpr unsigned RETRO_DEVICE_ID_JOYPAD_MASK = 256; // every button at once, one bit each

constexpr unsigned RETRO_REGION_NTSC = 0;

// retro_get_memory_data and retro_get_memory_size.
constexpr unsigned RETRO_MEMORY_SAVE_RAM = 0;
constexpr unsigned RETRO_MEMORY_SYSTEM_RAM = 2;
constexpr unsigned RETRO_MEMORY_VIDEO_RAM = 3;

// Environment commands. Those marked experimental carry the experimental bit.
constexpr unsigned RETRO_ENVIRONMENT_EXPERIMENTAL = 0x10000;
constexpr unsigned RETRO_ENVIRONMENT_GET_CAN_DUPE = 3;
constexpr unsigned RETRO_ENVIRONMENT_SET_MESSAGE = 6;
constexpr unsigned RETRO_ENVIRONMENT_SET_PERFORMANCE_LEVEL = 8;
constexpr unsigned RETRO_ENVIRONMENT_SET_PIXEL_FORMAT = 10;
constexpr unsigned RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS = 11;
constexpr unsigned RETRO_ENVIRONMENT_GET_VARIABLE = 15;
constexpr unsigned RETRO_ENVIRONMENT_SET_VARIABLES = 16;
constexpr unsigned RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE = 17;
constexpr unsigned RETRO_ENVIRONMENT_GET_LOG_INTERFACE = 27;
constexpr unsigned RETRO_ENVIRONMENT_SET_CONTROLLER_INFO = 35;
constexpr unsigned RETRO_ENVIRONMENT_SET_MEMORY_MAPS = 36 | RETRO_ENVIRONMENT_EXPERIMENTAL;
constexpr unsigned RETRO_ENVIRONMENT_SET_GEOMETRY = 37;
constexpr unsigned RETRO_ENVIRONMENT_SET_SUPPORT_ACHIEVEMENTS = 42 | RETRO_ENVIRONMENT_EXPERIMENTAL;
constexpr unsigned RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS = 44;
constexpr unsigned RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE =
    47 | RETRO_ENVIRONMENT_EXPERIMENTAL; // bit 1: audio
constexpr unsigned RETRO_ENVIRONMENT_GET_INPUT_BITMASKS = 51 | RETRO_ENVIRONMENT_EXPERIMENTAL;
constexpr unsigned RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION = 52;
constexpr unsigned RETRO_ENVIRONMENT_GET_MESSAGE_INTERFACE_VERSION = 59;
constexpr unsigned RETRO_ENVIRONMENT_SET_MESSAGE_EXT = 60;
constexpr unsigned RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2 = 67;

enum retro_pixel_format {
    RETRO_PIXEL_FORMAT_0RGB1555 = 0,
    RETRO_PIXEL_FORMAT_XRGB8888 = 1,
    RETRO_PIXEL_FORMAT_RGB565 = 2
};

enum retro_log_level { RETRO_LOG_DEBUG = 0, RETRO_LOG_INFO, RETRO_LOG_WARN, RETRO_LOG_ERROR };
typedef void (*retro_log_printf_t)(enum retro_log_level level, const char* format, ...);
struct retro_log_callback {
    retro_log_printf_t log;
};

struct retro_message {
    const char* msg;
    unsigned frames; // how long it is shown
};
enum retro_message_target {
    RETRO_MESSAGE_TARGET_ALL = 0,
    RETRO_MESSAGE_TARGET_OSD,
    RETRO_MESSAGE_TARGET_LOG
};
enum retro_message_type {
    RETRO_MESSAGE_TYPE_NOTIFICATION = 0,
    RETRO_MESSAGE_TYPE_NOTIFICATION_ALT,
    RETRO_MESSAGE_TYPE_STATUS,
    RETRO_MESSAGE_TYPE_PROGRESS
};
struct retro_message_ext {
    const char* msg;
    unsigned duration; // milliseconds
    unsigned priority;
    enum retro_log_level level;
    enum retro_message_target target;
    enum retro_message_type type;
    int8_t progress; // -1: none
};

struct retro_system_info {
    const char* library_name;
    const char* library_version;
    const char* valid_extensions; // separated by '|'
    bool need_fullpath;           // false: the frontend may hand the image over in memory
    bool block_extract;
};
struct retro_game_geometry {
    unsigned base_width, base_height;
    unsigned max_width, max_height;
    float aspect_ratio;
};
struct retro_system_timing {
    double fps;
    double sample_rate;
};
struct retro_system_av_info {
    struct retro_game_geometry geometry;
    struct retro_system_timing timing;
};
struct retro_game_info {
    const char* path; // may be null when the image comes in memory
    const void* data;
    size_t size;
    const char* meta;
};

struct retro_variable {
    const char* key;
    const char* value;
};
constexpr int RETRO_NUM_CORE_OPTION_VALUES_MAX = 128;
struct retro_core_option_value {
    const char* value;
    const char* label;
};
struct retro_core_option_v2_category {
    const char* key;
    const char* desc;
    const char* info;
};
struct retro_core_option_v2_definition {
    const char* key;
    const char* desc;
    const char* desc_categorized;
    const char* info;
    const char* info_categorized;
    const char* category_key;
    struct retro_core_option_value values[RETRO_NUM_CORE_OPTION_VALUES_MAX];
    const char* default_value;
};
struct retro_core_options_v2 {
    struct retro_core_option_v2_category* categories;    // ended by an entry of nulls
    struct retro_core_option_v2_definition* definitions; // ended by an entry of nulls
};

struct retro_input_descriptor {
    unsigned port, device, index, id;
    const char* description; // ended by an entry whose description is null
};
struct retro_controller_description {
    const char* desc;
    unsigned id;
};
struct retro_controller_info {
    const struct retro_controller_description* types;
    unsigned num_types; // the array of ports ends with an entry of zeros
};

constexpr uint64_t RETRO_MEMDESC_CONST = 1 << 0;
constexpr uint64_t RETRO_MEMDESC_SYSTEM_RAM = 1 << 2;
constexpr uint64_t RETRO_MEMDESC_SAVE_RAM = 1 << 3;
struct retro_memory_descriptor {
    uint64_t flags;
    void* ptr;
    size_t offset;
    size_t start;      // where it begins in the emulated address space
    size_t select;     // the address bits that must equal start's; 0: len is a power of two
    size_t disconnect; // address bits not wired to the memory
    size_t len;
    const char* addrspace;
};
struct retro_memory_map {
    const struct retro_memory_descriptor* descriptors;
    unsigned num_descriptors;
};

typedef bool (*retro_environment_t)(unsigned cmd, void* data);
typedef void (*retro_video_refresh_t)(const void* data, unsigned width, unsigned height, size_t pitch);
typedef void (*retro_audio_sample_t)(int16_t left, int16_t right);
typedef size_t (*retro_audio_sample_batch_t)(const int16_t* data, size_t frames);
typedef void (*retro_input_poll_t)(void);
typedef int16_t (*retro_input_state_t)(unsigned port, unsigned device, unsigned index, unsigned id);

#ifdef _WIN32
#define RETRO_API __declspec(dllexport)
#else
#define RETRO_API __attribute__((visibility("default")))
#endif

RETRO_API void retro_set_environment(retro_environment_t);
RETRO_API void retro_set_video_refresh(retro_video_refresh_t);
RETRO_API void retro_set_audio_sample(retro_audio_sample_t);
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t);
RETRO_API void retro_set_input_poll(retro_input_poll_t);
RETRO_API void retro_set_input_state(retro_input_state_t);
RETRO_API void retro_init(void);
RETRO_API void retro_deinit(void);
RETRO_API unsigned retro_api_version(void);
RETRO_API void retro_get_system_info(struct retro_system_info* info);
RETRO_API void retro_get_system_av_info(struct retro_system_av_info* info);
RETRO_API void retro_set_controller_port_device(unsigned port, unsigned device);
RETRO_API void retro_reset(void);
RETRO_API void retro_run(void);
RETRO_API size_t retro_serialize_size(void);
RETRO_API bool retro_serialize(void* data, size_t size);
RETRO_API bool retro_unserialize(const void* data, size_t size);
RETRO_API void retro_cheat_reset(void);
RETRO_API void retro_cheat_set(unsigned index, bool enabled, const char* code);
RETRO_API bool retro_load_game(const struct retro_game_info* game);
RETRO_API bool retro_load_game_special(unsigned game_type, const struct retro_game_info* info,
                                       size_t num_info);
RETRO_API void retro_unload_game(void);
RETRO_API unsigned retro_get_region(void);
RETRO_API void* retro_get_memory_data(unsigned id);
RETRO_API size_t retro_get_memory_size(unsigned id);

} // extern "C"
