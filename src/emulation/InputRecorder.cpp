#include "emulation/InputRecorder.h"

#include "emulation/BinaryFile.h"
#include "io/IO_Joystick.h"

#include <sstream>

namespace tessel {

namespace {
struct PadWord {
    uint8_t bit;
    const char* name;
};
constexpr PadWord PadWords[] = {{PadBitUp, "up"},       {PadBitDown, "down"},    {PadBitLeft, "left"},
                                {PadBitRight, "right"}, {PadBitI, "i"},          {PadBitII, "ii"},
                                {PadBitRun, "run"},     {PadBitSelect, "select"}};

// The pad byte's pressed bits (active low) as the script's states of one player.
void WritePad(std::ostringstream& out, int player, uint8_t pad) {
    for (const PadWord& word : PadWords)
        if (!(pad & word.bit)) out << ' ' << player << ':' << word.name;
}
} // namespace

TInputRecorder::~TInputRecorder() {
    Stop();
}

void TInputRecorder::Start(const std::string& header) {
    Stop();
    header_ = header;
    cheats_ = PceCheats();
    for (const TCheat& cheat : cheats_)
        header_.append("\n").append(CheatScriptWord).append(" ").append(CheatCode(cheat));
    changes_.clear();
    frames_ = 0;
    timeline_ = PceTimeline();
    outside_ = PceOutsideChanges();
    region_ = PceRegion();
    cut_ = nullptr;
    recording_ = true;
    JoypadObserve(Observe, this);
}

void TInputRecorder::Stop() {
    if (!recording_) return;
    JoypadObserve(nullptr, nullptr);
    recording_ = false;
}

void TInputRecorder::Observe(const uint8_t* pads, void* self) {
    auto& recorder = *static_cast<TInputRecorder*>(self);
    if (!recorder.cut_) recorder.cut_ = recorder.Replaced();
    if (recorder.cut_) return;
    const std::vector<Change>& changes = recorder.changes_;
    if (changes.empty() || changes.back().pads[0] != pads[0] || changes.back().pads[1] != pads[1])
        recorder.changes_.push_back({recorder.frames_, {pads[0], pads[1]}});
    ++recorder.frames_;
}

// A change of cheats or region counts among the changes from outside; only once one has come is
// it worth finding which (the cheats are not copied every frame).
const char* TInputRecorder::Replaced() const {
    if (timeline_ != PceTimeline()) return "the game was reset or replaced by a state";
    if (outside_ == PceOutsideChanges()) return nullptr;
    if (PceCheats() != cheats_) return "its cheats changed";
    if (region_ != PceRegion()) return "its region changed";
    return "its memory was written from outside the game (a debugger)";
}

std::string TInputRecorder::Script() const {
    std::ostringstream out;
    std::istringstream header(header_);
    for (std::string line; std::getline(header, line);)
        out << "# " << line << '\n';
    for (const Change& change : changes_) {
        out << change.frame;
        WritePad(out, 1, change.pads[0]);
        WritePad(out, 2, change.pads[1]);
        out << '\n';
    }
    out << "# " << frames_ << " frames recorded\n";
    if (cut_) out << "# then " << cut_ << ": the rest of the session is not here\n";
    return out.str();
}

bool TInputRecorder::Save(const std::string& path, std::string& error) const {
    std::string text = Script();
    std::string reason;
    if (WriteFileReplacing(path, text.data(), static_cast<int32_t>(text.size()), reason)) return true;
    error = path + ": " + reason;
    return false;
}

} // namespace tessel
