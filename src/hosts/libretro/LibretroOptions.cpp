#include "hosts/libretro/LibretroOptions.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace tessel {

namespace {
constexpr const char* StopKey = "tessel_stop_on_undefined";
constexpr const char* RegionKey = "tessel_region";
constexpr const char* RegionValues[3] = {"auto", "pce", "tg16"}; // in the order of Region
constexpr const char* TurboNames[2] = {"i", "ii"};
constexpr const char* TurboValues[3] = {"off", "slow", "fast"};

retro_core_option_v2_category Categories[] = {
    {"system", "System", "How the console behaves."},
    {"input", "Input", "The pads' turbo switches."},
    {nullptr, nullptr, nullptr},
};

std::string TurboKey(int player, int button) {
    return "tessel_turbo_p" + std::to_string(player + 1) + "_" + TurboNames[button];
}

// The texts the definitions point to live as long as the library.
struct Definitions {
    std::deque<std::string> texts; // never moved: the definitions keep pointers into them
    std::vector<retro_core_option_v2_definition> list;

    Definitions() {
        list.push_back({StopKey,
                        "Stop on undefined opcodes",
                        nullptr,
                        "Stops the processor at an undefined opcode (a help when writing programs) instead "
                        "of running it as the console does; reset to go on.",
                        nullptr,
                        "system",
                        {{"disabled", nullptr}, {"enabled", nullptr}},
                        "disabled"});
        list.push_back({RegionKey,
                        "Console",
                        nullptr,
                        "The console the game plays in: a TurboGrafx-16 for a card image stored "
                        "bit-reversed and a PC Engine for any other, or always the one chosen.",
                        nullptr,
                        "system",
                        {{RegionValues[0], "Automatic"},
                         {RegionValues[1], "PC Engine"},
                         {RegionValues[2], "TurboGrafx-16"}},
                        RegionValues[0]});
        for (int player = 0; player < RetroInput::PlayerCount; ++player)
            for (int button = 0; button < 2; ++button)
                AddTurbo(player, button);
        list.push_back({});
    }

    const char* Keep(std::string text) {
        texts.push_back(std::move(text));
        return texts.back().c_str();
    }

    void AddTurbo(int player, int button) {
        std::string name = "Player " + std::to_string(player + 1) + " turbo " + (button ? "II" : "I");
        std::string categorized =
            "Turbo " + std::string(button ? "II" : "I") + ", player " + std::to_string(player + 1);
        retro_core_option_v2_definition definition{};
        definition.key = Keep(TurboKey(player, button));
        definition.desc = Keep(name);
        definition.desc_categorized = Keep(categorized);
        definition.info = "While the button is held it is pressed and let go by itself: slow 15, fast 30 "
                          "times a second.";
        definition.category_key = "input";
        for (int v = 0; v < 3; ++v)
            definition.values[v] = {TurboValues[v], nullptr};
        definition.default_value = TurboValues[0];
        list.push_back(definition);
    }
};

Definitions& TheDefinitions() {
    static Definitions definitions;
    return definitions;
}

// "Description; default|other|..." for each option, for a frontend without the version 2 list.
void DeclareVariables(retro_environment_t environment) {
    static std::vector<std::string> texts;
    static std::vector<retro_variable> variables;
    if (variables.empty()) {
        for (const retro_core_option_v2_definition& d : TheDefinitions().list) {
            if (!d.key) break;
            std::string text = std::string(d.desc) + "; " + d.default_value;
            for (const retro_core_option_value& v : d.values) {
                if (!v.value) break;
                if (std::strcmp(v.value, d.default_value) != 0) text += std::string("|") + v.value;
            }
            texts.push_back(std::move(text));
        }
        for (size_t i = 0; i < texts.size(); ++i)
            variables.push_back({TheDefinitions().list[i].key, texts[i].c_str()});
        variables.push_back({nullptr, nullptr});
    }
    environment(RETRO_ENVIRONMENT_SET_VARIABLES, variables.data());
}

const char* Value(retro_environment_t environment, const char* key) {
    retro_variable variable{key, nullptr};
    return environment(RETRO_ENVIRONMENT_GET_VARIABLE, &variable) ? variable.value : nullptr;
}

// The value's place in `values`; 0 (the default) for a value it does not hold.
int IndexOf(const char* value, const char* const (&values)[3]) {
    for (int v = 1; v < 3; ++v)
        if (value && std::strcmp(value, values[v]) == 0) return v;
    return 0;
}
} // namespace

void DeclareOptions(retro_environment_t environment) {
    unsigned version = 0;
    if (!environment(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version)) version = 0;
    retro_core_options_v2 options{Categories, TheDefinitions().list.data()};
    if (version >= 2 && environment(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &options)) return;
    DeclareVariables(environment);
}

RetroOptions ReadOptions(retro_environment_t environment) {
    RetroOptions options;
    const char* stop = Value(environment, StopKey);
    options.stopOnUndefined = stop && std::strcmp(stop, "enabled") == 0;
    options.region = static_cast<Region>(IndexOf(Value(environment, RegionKey), RegionValues));
    for (int player = 0; player < RetroInput::PlayerCount; ++player)
        for (int button = 0; button < 2; ++button)
            options.turbo[player][button] = static_cast<PadTurbo>(
                IndexOf(Value(environment, TurboKey(player, button).c_str()), TurboValues));
    return options;
}

} // namespace tessel
