/*
 * Serves one Debug Adapter Protocol client that debugs the emulated HuC6280 machine.
 * DapTakeMessage cuts messages out of a byte buffer, Handle picks a method by command, and replies
 * and events leave through one sender with a shared sequence count. Launch must succeed before
 * ConfigurationDone can hold or start the machine. Requests that resume forward only set a goal;
 * repeated calls of Run then move the emulator and end in Stopped. Breakpoints are kept here by
 * group and copied as a whole into the debugger core, whose breakpoint numbers are used as indexes
 * into this list.
 */
#include "debug/DapSession.h"

#include "cpu/CPU.h"
#include "cpu/CPU_Disasm.h"
#include "debug/Expression.h"
#include "debug/Trace.h"
#include "emulation/PCE.h"
#include "video/IO_Video.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tessel {

namespace {

constexpr int ThreadId = 1;
constexpr size_t MemoryMaxBytes = 65536; // one readMemory or writeMemory
constexpr int DisassembleMax = 4096;
constexpr int LineSearch = 8; // lines after one without code looked at for a breakpoint
// Bounds the steps one Run call may take for a line step, so a long stretch without a new source
// line gives control back to the caller. The goal stays set and the next Run goes on from there.
constexpr int LineStepsPerRun = 4096;
// These values go to the client as variablesReference and come back in Variables and
// DataBreakpointInfo. They start at 1 because 0 tells a DAP client that there is nothing to
// expand.
enum : int { RegistersScope = 1, FlagsScope, PagingScope, VideoScope, SymbolsScope };

// The digit count is a minimum width: Hex(0x1F, 4) gives "$001F", while a value that needs more
// digits is printed in full.
std::string Hex(unsigned value, int digits, const char* prefix = "$") {
    char text[16];
    std::snprintf(text, sizeof text, "%s%0*X", prefix, digits, value);
    return text;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into a 24-bit group and cuts it into four 6-bit digits. Bytes missing at the
// end count as zero and their digits become '='. A lone 0xFF makes the group 0xFF0000, digits 63
// and 48, thus "/w==".
std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t left = bytes.size() - i;
        uint32_t group = static_cast<uint32_t>(bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) |
                                               (left > 2 ? bytes[i + 2] : 0));
        out += Base64Digits[group >> 18 & 63];
        out += Base64Digits[group >> 12 & 63];
        out += left > 1 ? Base64Digits[group >> 6 & 63] : '=';
        out += left > 2 ? Base64Digits[group & 63] : '=';
    }
    return out;
}

// Collects 6 bits per digit and gives out a byte as soon as 8 are there; bits left over at the end
// are dropped. '=' may stand only at the end, at most twice, but text without it is taken too. On
// failure the output may hold the bytes decoded so far.
bool FromBase64(const std::string& text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    uint32_t group = 0;
    int bits = 0;
    size_t padding = 0;
    for (char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        // strchr also finds the terminating zero of the digit table, so a NUL in the text has to
        // be ruled out first or it would count as digit 64.
        const char* digit = c ? std::strchr(Base64Digits, c) : nullptr;
        if (!digit || padding) return false;
        group = group << 6 | static_cast<uint32_t>(digit - Base64Digits);
        bits += 6;
        if (bits >= 8) {
            // For "/w" the group is 0xFF0 with 12 bits; 4 remain, and 0xFF0 >> 4 gives the byte
            // 0xFF. Bits already given out stay in the group, and the cast to 8 bits cuts them
            // off.
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(group >> bits));
        }
    }
    return padding <= 2;
}

const char* const VdcRegisterNames[VdcRegisterCount] = {"MAWR", "MARR", "VWR",  "R3",   "R4",   "CR",  "RCR",
                                                        "BXR",  "BYR",  "MWR",  "HSR",  "HDR",  "VPR", "VDW",
                                                        "VCR",  "DCR",  "SOUR", "DESR", "LENR", "SATB"};

// The zero reference marks a value that cannot be expanded. An evaluateName is text the client can
// send back to Evaluate, so it is given only where a caller supplies one.
TJson Variable(const std::string& name, const std::string& value, const std::string& evaluateName = {}) {
    TJson v;
    v.Set("name", name).Set("value", value).Set("variablesReference", 0);
    if (!evaluateName.empty()) v.Set("evaluateName", evaluateName);
    return v;
}

// The nearest label at or below an address, as "label" or "label+3"; the address without one.
std::string PlaceName(uint16_t address) {
    const TSymbolTable* symbols = DebugSymbols();
    const TSymbol* best = nullptr;
    if (symbols)
        for (const TSymbol& s : symbols->All()) {
            // Stopping at the first higher address relies on the table being sorted by address. It
            // also makes the last match the nearest one, so later matches simply replace earlier
            // ones.
            if (s.address > address) break;
            // A label 0x800 or more bytes below is too far off to name the place. A label tied to
            // a bank counts only while that bank is mapped at the label's own page.
            if (address - s.address < 0x800 &&
                (s.bank == SymbolAnyBank || s.bank == CpuGetMpr(s.address >> 13)))
                best = &s;
        }
    if (!best) return Hex(address, 4);
    return address == best->address ? best->name : best->name + "+" + std::to_string(address - best->address);
}

} // namespace

// Takes one message off the front of the buffer. NeedMore leaves the buffer untouched, so the
// caller appends bytes and calls again. `wanted` is the total size the buffer must reach, or 0
// while the header's end has not been seen.
DapRead DapTakeMessage(std::string& buffer, TJson& message, std::string& error, size_t* wanted) {
    if (wanted) *wanted = 0;
    size_t end = buffer.find("\r\n\r\n");
    if (end == std::string::npos) {
        // Without this limit, a stream that never sends the blank line would make the buffer grow
        // without end.
        if (buffer.size() <= DapHeaderMaxBytes) return DapRead::NeedMore;
        error = "a message header longer than 1024 bytes";
        return DapRead::Malformed;
    }
    // The same limit again, for an overlong header whose end is already in the buffer.
    if (end > DapHeaderMaxBytes) {
        error = "a message header longer than 1024 bytes";
        return DapRead::Malformed;
    }
    long long length = -1;
    for (size_t at = 0; at < end;) {
        // The last field's line break is the start of the blank-line mark at `end`, so this search
        // cannot fail while `at` is below `end`.
        size_t lineEnd = buffer.find("\r\n", at);
        std::string line = buffer.substr(at, lineEnd - at);
        at = lineEnd + 2;
        const std::string field = "Content-Length:";
        if (line.compare(0, field.size(), field) != 0) continue; // other fields say nothing used here
        std::string digits = line.substr(field.size());
        // If only spaces follow the colon, the search gives npos and the whole text is erased,
        // which the empty test below turns into an error.
        digits.erase(0, digits.find_first_not_of(' '));
        // Eight digits at most keep stoll within its range, so it cannot throw here. Signs and
        // trailing spaces fail the digit test.
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            error = "a Content-Length that is not a number";
            return DapRead::Malformed;
        }
        length = std::stoll(digits);
    }
    // The size is checked before waiting for the body, so an oversized message is refused at once
    // instead of being buffered first. A length still at -1 means no field gave one.
    if (length < 0 || static_cast<size_t>(length) > JsonMaxBytes) {
        error = length < 0 ? "a message without Content-Length" : "a message longer than 1 MiB";
        return DapRead::Malformed;
    }
    // With the header "Content-Length: 20", `end` is 18, the body starts at 22 and `wanted`
    // becomes 42.
    size_t bodyStart = end + 4;
    if (buffer.size() < bodyStart + static_cast<size_t>(length)) {
        if (wanted) *wanted = bodyStart + static_cast<size_t>(length);
        return DapRead::NeedMore;
    }
    std::string body = buffer.substr(bodyStart, static_cast<size_t>(length));
    // The message leaves the buffer before it is parsed, so a body that is not JSON is consumed
    // too. Bytes of a following message stay for the next call.
    buffer.erase(0, bodyStart + static_cast<size_t>(length));
    if (!ParseJson(body, message, error)) {
        error = "a message that is not JSON: " + error;
        return DapRead::Malformed;
    }
    return DapRead::Message;
}

// The length counts the bytes of the written body, not its characters, as the protocol demands.
std::string DapFrame(const TJson& message) {
    std::string body = message.Write();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TDapSession::TDapSession(Sender send, RomLoader loadRom)
    : send_(std::move(send)), loadRom_(std::move(loadRom)) {}

// The debugger core holds a pointer to a symbol table that is a member of this session, so it must
// be taken back before the members are destroyed. Breakpoints, a pending step and call tracking
// are global as well and would outlive the session.
TDapSession::~TDapSession() {
    travel_.Stop();
    DebugClearBreakpoints();
    DebugCancelStep();
    DebugTrackCalls(false);
    DebugSetSymbols(nullptr);
}

// Echoes the request's seq and command so the client can match the answer. A null body is left out
// altogether, and `message` carries the reason for a failure.
void TDapSession::Respond(const TJson& request, TJson body, bool success, const std::string& message) {
    TJson response;
    response.Set("seq", ++sequence_)
        .Set("type", "response")
        .Set("request_seq", request["seq"])
        .Set("success", success)
        .Set("command", request["command"]);
    if (!message.empty()) response.Set("message", message);
    if (!body.IsNull()) response.Set("body", std::move(body));
    send_(response);
}

void TDapSession::Event(const std::string& event, TJson body) {
    TJson message;
    message.Set("seq", ++sequence_).Set("type", "event").Set("event", event);
    if (!body.IsNull()) message.Set("body", std::move(body));
    send_(message);
}

void TDapSession::Output(const std::string& text, const char* category) {
    Event("output", TJson().Set("category", category).Set("output", text + "\n"));
}

// The common end of every run. Clearing the goal makes further Run calls do nothing, and
// cancelling the step keeps a pending one from cutting short a later continue. A negative
// breakpoint id means none was hit.
void TDapSession::Stopped(const std::string& reason, int breakpointId, const std::string& text) {
    goal_ = Goal::None;
    DebugCancelStep();
    TJson body;
    body.Set("reason", reason).Set("threadId", ThreadId).Set("allThreadsStopped", true);
    if (breakpointId >= 0) body.Set("hitBreakpointIds", TJson(TJson::Array{breakpointId}));
    if (!text.empty()) body.Set("description", text).Set("text", text);
    Event("stopped", std::move(body));
}

// Looks the command up in the table first, then tries those that need extra arguments or no method
// of their own. An unknown command still gets a failed response, since a client waits for an
// answer to each request.
void TDapSession::Handle(const TJson& message) {
    const std::string& command = message["command"].String();
    using Handler = void (TDapSession::*)(const TJson&);
    static const std::pair<const char*, Handler> handlers[] = {
        {"initialize", &TDapSession::Initialize},
        {"launch", &TDapSession::Launch},
        {"configurationDone", &TDapSession::ConfigurationDone},
        {"setBreakpoints", &TDapSession::SetBreakpoints},
        {"setFunctionBreakpoints", &TDapSession::SetFunctionBreakpoints},
        {"setInstructionBreakpoints", &TDapSession::SetInstructionBreakpoints},
        {"dataBreakpointInfo", &TDapSession::DataBreakpointInfo},
        {"setDataBreakpoints", &TDapSession::SetDataBreakpoints},
        {"setExceptionBreakpoints", &TDapSession::SetExceptionBreakpoints},
        {"stepOut", &TDapSession::StepOut},
        {"pause", &TDapSession::Pause},
        {"stepBack", &TDapSession::StepBack},
        {"reverseContinue", &TDapSession::ReverseContinue},
        {"stackTrace", &TDapSession::StackTrace},
        {"scopes", &TDapSession::Scopes},
        {"variables", &TDapSession::Variables},
        {"evaluate", &TDapSession::Evaluate},
        {"readMemory", &TDapSession::ReadMemory},
        {"writeMemory", &TDapSession::WriteMemory},
        {"disassemble", &TDapSession::Disassemble},
        {"disconnect", &TDapSession::Disconnect},
        {"terminate", &TDapSession::Disconnect},
    };
    for (const auto& [name, handler] : handlers)
        if (command == name) return (this->*handler)(message);
    if (command == "threads") {
        TJson thread;
        thread.Set("id", ThreadId).Set("name", "HuC6280");
        return Respond(message, TJson().Set("threads", TJson(TJson::Array{thread})));
    }
    if (command == "continue") {
        Respond(message, TJson().Set("allThreadsContinued", true));
        return StartGoal(Goal::Continue);
    }
    if (command == "next" || command == "stepIn") {
        // Set before Step, because StartGoal and later Run read it to choose between stepping over
        // and into calls.
        over_ = command == "next";
        return Step(message, UseLines(message) ? Goal::Line : Goal::Instruction);
    }
    Respond(message, TJson(), false, "unknown request \"" + command + "\"");
}

void TDapSession::Initialize(const TJson& request) {
    TJson body;
    for (const char* capability :
         {"supportsConfigurationDoneRequest", "supportsFunctionBreakpoints", "supportsConditionalBreakpoints",
          "supportsHitConditionalBreakpoints", "supportsEvaluateForHovers", "supportsStepBack",
          "supportsDataBreakpoints", "supportsInstructionBreakpoints", "supportsReadMemoryRequest",
          "supportsWriteMemoryRequest", "supportsDisassembleRequest", "supportsSteppingGranularity",
          "supportsTerminateRequest"})
        body.Set(capability, true);
    // SetExceptionBreakpoints accepts just these two filter names, so a new filter has to be added
    // in both places.
    TJson undefined, irq;
    undefined.Set("filter", "undefined").Set("label", "Undefined opcodes").Set("default", false);
    irq.Set("filter", "irq").Set("label", "Interrupt entry").Set("default", false);
    body.Set("exceptionBreakpointFilters", TJson(TJson::Array{undefined, irq}));
    Respond(request, std::move(body));
}

// Loads in order: ROM, saved state, debug info, symbols. A failure on the way answers the request
// and returns before launched_ is set. The core gets its symbols only after all files have loaded.
void TDapSession::Launch(const TJson& request) {
    const TJson& arguments = request["arguments"];
    const std::string& program = arguments["program"].String();
    if (program.empty()) return Respond(request, TJson(), false, "launch needs \"program\", the ROM");
    if (!loadRom_(program))
        return Respond(request, TJson(), false, "cannot load " + program + ": " + PceRomError());
    const std::string& state = arguments["loadState"].String();
    if (!state.empty() && !PceLoadState(state))
        return Respond(request, TJson(), false, "cannot load the state " + state + ": " + PceStateError());
    std::string named = arguments["debugInfo"].String(), error;
    // A debug file named by the client must load or the launch fails. One merely found beside the
    // ROM is optional, and its error only goes to the output.
    std::string debugFile = named.empty() ? DebugInfoFileBeside(program) : named;
    if (!debugFile.empty() && !info_.Load(debugFile, program, error)) {
        if (!named.empty()) return Respond(request, TJson(), false, error);
        Output(error, "stderr");
    }
    if (!info_.Empty())
        Output("debug info: " + std::to_string(info_.Files().size()) + " files (" + debugFile + ")");
    std::string symbolFile = arguments["symbols"].String();
    // A symbol file beside the ROM is looked for only when there is no debug info; one named by
    // the client is loaded either way.
    if (symbolFile.empty() && info_.Empty()) symbolFile = SymbolFileBeside(program);
    if (!symbolFile.empty()) {
        if (!symbols_.Load(symbolFile, error)) return Respond(request, TJson(), false, error);
        Output("symbols: " + std::to_string(symbols_.Size()) + " (" + symbolFile + ")");
    }
    // A loaded symbol file wins over the labels in the debug info. With neither, the core still
    // gets a table, though an empty one. Both tables are members, so the pointer holds as long as
    // the session does.
    DebugSetSymbols(symbols_.Size() || info_.Empty() ? &symbols_ : &info_.Symbols());
    DebugTrackCalls(true);
    DebugForgetStop();
    travel_.Start();
    launched_ = true;
    stopOnEntry_ = arguments["stopOnEntry"].Bool();
    Respond(request);
    // Sent last, because this event invites the client to send its breakpoints, and those need the
    // debug info and symbols to be in place.
    Event("initialized");
}

// The client sends this once its breakpoints are set, so the machine first runs from here and none
// is missed at the start. Without a successful launch there is nothing to run and only the answer
// is sent.
void TDapSession::ConfigurationDone(const TJson& request) {
    Respond(request);
    if (!launched_) return;
    if (stopOnEntry_)
        Stopped("entry");
    else
        StartGoal(Goal::Continue);
}

// Copies the condition and hit count into the breakpoint and checks both. On false, `why` holds a
// text fit to show to the user, and SetGroup does not go on to place the breakpoint.
bool TDapSession::Conditioned(const TJson& asked, TDapBreakpoint& into, std::string& why) const {
    into.condition = asked["condition"].String();
    std::string hits = asked["hitCondition"].String();
    hits.erase(0, hits.find_first_not_of(' '));
    hits.erase(hits.find_last_not_of(' ') + 1);
    if (!hits.empty() && !ParseHitCount(hits, into.breakpoint.hits, into.breakpoint.everyNth)) {
        why = "a hit count is N (from the Nth hit on) or %N (every Nth)";
        return false;
    }
    // Compiled only to find errors now; the result is thrown away and Apply hands the core the
    // condition as text.
    TExpression condition;
    if (!into.condition.empty() && !condition.Compile(into.condition, DebugSymbols(), why)) {
        why = "condition: " + why;
        return false;
    }
    return true;
}

TJson TDapSession::Reported(const TDapBreakpoint& b, bool verified, const std::string& message,
                            int line) const {
    TJson reported;
    reported.Set("id", b.id).Set("verified", verified);
    if (!message.empty()) reported.Set("message", message);
    if (line > 0) reported.Set("line", line);
    if (b.group == Group::Instruction || b.group == Group::Function)
        reported.Set("instructionReference", Hex(b.breakpoint.first, 4, "0x"));
    return reported;
}

// A DAP set request carries the complete list for its group, so the old entries of that group go
// and the new ones take their place. For source breakpoints this holds per file: those of other
// paths stay.
void TDapSession::Replace(Group group, const std::string& source, std::vector<TDapBreakpoint> made) {
    // The core has counted hits since the last Apply. They are fetched while both lists still have
    // the same order, so that breakpoints of other groups keep their counts when the core's list
    // is rebuilt.
    std::vector<uint32_t> counts = DebugHitCounts();
    for (size_t i = 0; i < counts.size() && i < breakpoints_.size(); ++i)
        breakpoints_[i].hits = counts[i];
    std::erase_if(breakpoints_, [&](const TDapBreakpoint& b) {
        return b.group == group && (group != Group::Source || b.source == source);
    });
    for (TDapBreakpoint& b : made)
        breakpoints_.push_back(std::move(b));
    Apply();
}

// Rebuilds the core's list in the order of breakpoints_. Run takes the core's breakpoint number as
// an index into this vector, so every change to it has to be followed by this call.
void TDapSession::Apply() {
    DebugClearBreakpoints();
    std::vector<uint32_t> counts;
    for (const TDapBreakpoint& b : breakpoints_) {
        DebugAddBreakpoint(b.breakpoint, b.condition);
        counts.push_back(b.hits);
    }
    DebugSetHitCounts(counts);
}

// Each breakpoint asked for gets an id, its condition and hit count checked, then `make` turns it
// into the core's breakpoints (several for a line made more than once, a read and a write) and
// says the line it landed on, or leaves `why` it cannot be set. Every one asked is reported.
template <class Make>
void TDapSession::SetGroup(const TJson& request, Group group, const std::string& source, Make make) {
    std::vector<TDapBreakpoint> made;
    TJson reported(TJson::Array{});
    for (const TJson& asked : request["arguments"]["breakpoints"].Items()) {
        // Each entry made from one request item is a copy with the same id, so whichever is hit,
        // the client sees the breakpoint it asked for.
        TDapBreakpoint b{NextId(), group, source, {}, {}};
        std::string why;
        // An empty `why` is what counts as success below, so `make` must fill it in whenever it
        // places nothing.
        int line = Conditioned(asked, b, why) ? make(asked, b, why, made) : 0;
        reported.Push(Reported(b, why.empty(), why, why.empty() ? line : 0));
    }
    Replace(group, source, std::move(made));
    Respond(request, TJson().Set("breakpoints", std::move(reported)));
}

void TDapSession::SetBreakpoints(const TJson& request) {
    const std::string& path = request["arguments"]["source"]["path"].String();
    int file = info_.FindFile(path);
    // Keeps the path as the client spells it. SourceOf sends the same spelling back, so the editor
    // recognises the file it already has open.
    if (file >= 0) editorPaths_[static_cast<uint32_t>(file)] = path;
    SetGroup(request, Group::Source, path,
             [&](const TJson& asked, TDapBreakpoint& b, std::string& why, auto& made) {
                 int line = static_cast<int>(asked["line"].Integer(1, 1 << 24, 0)), at = line;
                 std::vector<TSourceAddress> addresses;
                 // A line without code (a label, a comment) takes the next line that has some.
                 for (int tried = 0; file >= 0 && line > 0 && tried <= LineSearch && addresses.empty();
                      ++tried) {
                     at = line + tried;
                     addresses = info_.AddressesOf({static_cast<uint32_t>(file), static_cast<uint32_t>(at)});
                 }
                 if (file < 0)
                     why = "no debug info for this file";
                 else if (addresses.empty())
                     why = "no code on this line or the next " + std::to_string(LineSearch);
                 // One line may have produced code at several addresses, perhaps in different
                 // banks, and each address needs its own breakpoint.
                 for (const TSourceAddress& where : addresses) {
                     TDapBreakpoint each = b;
                     each.breakpoint.first = each.breakpoint.last = where.address;
                     each.breakpoint.bank = where.bank;
                     made.push_back(each);
                 }
                 return at;
             });
}

void TDapSession::SetFunctionBreakpoints(const TJson& request) {
    SetGroup(request, Group::Function, {},
             [&](const TJson& asked, TDapBreakpoint& b, std::string& why, auto& made) {
                 const TSymbol* symbol =
                     DebugSymbols() ? DebugSymbols()->Find(asked["name"].String()) : nullptr;
                 if (!symbol) {
                     why = "no label \"" + asked["name"].String() + "\"";
                     return 0;
                 }
                 // Written to `b` itself and not just to a copy, because Reported reads the
                 // address from it afterwards for instructionReference.
                 b.breakpoint.first = b.breakpoint.last = symbol->address;
                 b.breakpoint.bank = symbol->bank;
                 made.push_back(b);
                 return 0;
             });
}

void TDapSession::SetInstructionBreakpoints(const TJson& request) {
    SetGroup(request, Group::Instruction, {},
             [&](const TJson& asked, TDapBreakpoint& b, std::string& why, auto& made) {
                 uint16_t address = 0;
                 // Address fills in `why` when it fails, so no separate error branch is needed
                 // here.
                 if (Address(asked["instructionReference"], asked["offset"].Integer(-65536, 65536, 0),
                             address, why)) {
                     b.breakpoint.first = b.breakpoint.last = address;
                     made.push_back(b);
                 }
                 return 0;
             });
}

// Tells the client whether a variable or expression can be watched; a null dataId means no. The id
// is the address as four bare hex digits, which SetDataBreakpoints parses again.
void TDapSession::DataBreakpointInfo(const TJson& request) {
    const TJson& arguments = request["arguments"];
    TJson body;
    uint16_t address = 0;
    std::string why;
    // Registers and flags are turned away before Address can evaluate their names as expressions.
    // `why` is then still empty, which selects the fixed text below.
    if (arguments["variablesReference"].Integer(1, 5, 0) == RegistersScope ||
        arguments["variablesReference"].Integer(1, 5, 0) == FlagsScope ||
        !Address(arguments["name"], 0, address, why)) {
        body.Set("dataId", nullptr).Set("description", why.empty() ? "a register is no address" : why);
        return Respond(request, std::move(body));
    }
    TJson types(TJson::Array{"read", "write", "readWrite"});
    body.Set("dataId", Hex(address, 4, ""))
        .Set("description", arguments["name"].String() + " (" + Hex(address, 4) + ")")
        .Set("accessTypes", std::move(types))
        .Set("canPersist", true);
    Respond(request, std::move(body));
}

void TDapSession::SetDataBreakpoints(const TJson& request) {
    SetGroup(
        request, Group::Data, {}, [&](const TJson& asked, TDapBreakpoint& b, std::string& why, auto& made) {
            uint32_t address = 0;
            const std::string& type = asked["accessType"].String();
            if (!ParseHex(asked["dataId"].String(), 4, address)) {
                why = "not a data breakpoint's id";
                return 0;
            }
            auto logical = static_cast<uint16_t>(address);
            // The hardware page, where it is mapped, is met by any access to its ports.
            bool port = CpuGetMpr(logical >> 13) == 0xFF;
            b.breakpoint.space = MemorySpace::Logical;
            // A port is matched by its offset within the 8 KB page, so the three page bits are
            // masked off: $E403 becomes $0403. Whether the address is a port is decided by the
            // mapping at the time of this request.
            b.breakpoint.first = b.breakpoint.last = port ? logical & 0x1FFF : logical;
            for (BreakKind kind : {BreakKind::Read, BreakKind::Write}) {
                // "readWrite" makes two breakpoints and "read" one; any other type counts as a
                // write. A port takes only the write round of the loop, so it gets a single
                // breakpoint, whose kind is then set to Port.
                bool wanted = port ? kind == BreakKind::Write
                                   : type == "readWrite" || (type == "read") == (kind == BreakKind::Read);
                if (!wanted) continue;
                TDapBreakpoint each = b;
                each.breakpoint.kind = port ? BreakKind::Port : kind;
                made.push_back(each);
            }
            return 0;
        });
}

// Bypasses SetGroup because the filters are plain strings without condition or hit count. Unknown
// filters are skipped, and an empty list removes all exception breakpoints.
void TDapSession::SetExceptionBreakpoints(const TJson& request) {
    std::vector<TDapBreakpoint> made;
    for (const TJson& filter : request["arguments"]["filters"].Items()) {
        TDapBreakpoint b{NextId(), Group::Exception, {}, {}, {}};
        if (filter.String() != "undefined" && filter.String() != "irq") continue;
        b.breakpoint.kind = filter.String() == "irq" ? BreakKind::Interrupt : BreakKind::Undefined;
        made.push_back(b);
    }
    Replace(Group::Exception, {}, std::move(made));
    Respond(request);
}

// Without debug info there are no lines to step by, so stepping falls back to single instructions.
bool TDapSession::UseLines(const TJson& request) const {
    return !info_.Empty() && request["arguments"]["granularity"].String() != "instruction";
}

// Notes the line and call depth the run starts from, which Run compares against to decide when a
// line step is done. Nothing executes here; the core is only told how to stop.
void TDapSession::StartGoal(Goal goal) {
    goal_ = goal;
    stepLine_ = info_.SourceLineAt(CpuGetRegisters().pc);
    stepDepth_ = DebugCallDepth();
    switch (goal) {
    case Goal::Continue: DebugCancelStep(); break;
    case Goal::Out: DebugStepOut(); break;
    default: over_ ? DebugStepOver() : DebugStepInto(); break;
    }
}

// The answer goes out before the goal starts, so the client gets it ahead of the stopped event.
void TDapSession::Step(const TJson& request, Goal goal) {
    Respond(request);
    StartGoal(goal);
}

void TDapSession::StepOut(const TJson& request) {
    Respond(request);
    StartGoal(Goal::Out);
}

void TDapSession::Pause(const TJson& request) {
    Respond(request);
    // A machine that is already stopped gets no second stopped event.
    if (goal_ != Goal::None) Stopped("pause");
}

// Drives the machine towards the current goal and does nothing without one, so it can be called
// all the time. Each round runs up to a frame's worth of cycles; a line step may take many short
// rounds.
void TDapSession::Run() {
    for (int step = 0; step < LineStepsPerRun && goal_ != Goal::None; ++step) {
        if (PceRunHere(CyclesPerFrame) >= 0) return; // still on its way: the next Run goes on
        const TDebugStop& stop = DebugLastStop();
        // A negative breakpoint number turns into a huge size_t and fails this range check, as
        // does one beyond the list.
        if (stop.reason == StopReason::Breakpoint &&
            static_cast<size_t>(stop.breakpoint) < breakpoints_.size()) {
            size_t index = static_cast<size_t>(stop.breakpoint);
            const TDapBreakpoint& b = breakpoints_[index];
            // Indexed by the breakpoint's group, so the texts must stay in the order of the Group
            // values.
            static const char* const reasons[] = {"breakpoint", "function breakpoint",
                                                  "instruction breakpoint", "data breakpoint", "exception"};
            return Stopped(reasons[static_cast<int>(b.group)], b.id);
        }
        if (stop.reason != StopReason::Step) return Stopped("exception", -1, "CPU Broken. Paused");
        std::optional<TSourceLine> line = info_.SourceLineAt(CpuGetRegisters().pc);
        bool arrived = goal_ != Goal::Line || (line && line != stepLine_ && DebugCallDepth() <= stepDepth_) ||
                       (line && line != stepLine_ && !over_);
        if (arrived) return Stopped("step");
        // Not there yet, so the core is armed for one more step; the previous one was used up by
        // the stop.
        over_ ? DebugStepOver() : DebugStepInto();
    }
}

// Answers a backward step. Unlike forward steps, the move has already happened when this is
// called, so a failure can be reported in the response and no stopped event follows it.
void TDapSession::Finish(const TJson& request, bool moved, const char* why) {
    if (!moved) return Respond(request, TJson(), false, why);
    Respond(request);
    Stopped("step");
}

void TDapSession::StepBack(const TJson& request) {
    bool lines = UseLines(request);
    Finish(request, lines ? travel_.BackLine(info_) : travel_.BackInstruction(),
           "nothing kept from before this moment");
}

// Going back always ends in a stop: at a breakpoint met on the way, or otherwise at the oldest
// moment kept, which the text says.
void TDapSession::ReverseContinue(const TJson& request) {
    bool hit = travel_.BackToBreakpoint();
    Respond(request);
    if (hit)
        Stopped("breakpoint");
    else
        Stopped("step", -1, "the oldest moment kept");
}

TJson TDapSession::SourceOf(uint16_t address, int& line) const {
    std::optional<TSourceLine> at = info_.SourceLineAt(address);
    line = at ? static_cast<int>(at->line) : 0;
    if (!at) return TJson();
    auto editors = editorPaths_.find(at->file);
    const std::string& path = editors != editorPaths_.end() ? editors->second : info_.Files()[at->file];
    return TJson().Set("name", BaseName(path)).Set("path", path);
}

void TDapSession::StackTrace(const TJson& request) {
    std::vector<TCallFrame> calls = DebugCallStack();
    std::vector<uint16_t> places{CpuGetRegisters().pc};
    // The calls are listed from the last to the first because DAP wants the innermost frame on
    // top, right after the current PC.
    for (size_t i = calls.size(); i-- > 0;)
        places.push_back(calls[i].call);
    TJson frames(TJson::Array{});
    for (size_t i = 0; i < places.size(); ++i) {
        int line = 0;
        TJson source = SourceOf(places[i], line);
        // Undoes the reversal above: with three calls, places[1] came from calls[2]. Frame 0 is
        // the PC itself and has no call entry, hence the test for i > 0.
        bool interrupted = i > 0 && calls[calls.size() - i].interrupt;
        TJson frame;
        frame.Set("id", static_cast<int>(i))
            .Set("name", PlaceName(places[i]) + (interrupted ? " (interrupted)" : ""))
            .Set("line", line)
            .Set("column", line ? 1 : 0)
            .Set("instructionPointerReference", Hex(places[i], 4, "0x"));
        if (!source.IsNull()) frame.Set("source", std::move(source));
        frames.Push(std::move(frame));
    }
    Respond(
        request,
        TJson().Set("stackFrames", std::move(frames)).Set("totalFrames", static_cast<int>(places.size())));
}

// The scopes are the same for every stack frame, since registers and memory are shown as they are
// now; the frame the client names is not looked at.
void TDapSession::Scopes(const TJson& request) {
    TJson scopes(TJson::Array{});
    for (auto [name, reference] : {std::pair{"Registers", RegistersScope},
                                   {"Flags", FlagsScope},
                                   {"Paging registers", PagingScope},
                                   {"Video registers", VideoScope},
                                   {"Symbols", SymbolsScope}}) {
        TJson scope;
        scope.Set("name", name)
            .Set("variablesReference", reference)
            .Set("expensive", reference == SymbolsScope);
        if (reference == RegistersScope) scope.Set("presentationHint", "registers");
        scopes.Push(std::move(scope));
    }
    Respond(request, TJson().Set("scopes", std::move(scopes)));
}

void TDapSession::Variables(const TJson& request) {
    TCpuRegisters r = CpuGetRegisters();
    TJson list(TJson::Array{});
    switch (request["arguments"]["variablesReference"].Integer(0, 9, 0)) {
    case RegistersScope:
        for (auto [name, value] : {std::pair{"A", r.a}, {"X", r.x}, {"Y", r.y}, {"S", r.s}, {"P", r.p}})
            list.Push(Variable(name, Hex(value, 2), name));
        list.Push(Variable("PC", Hex(r.pc, 4), "PC"));
        break;
    case FlagsScope: {
        // Listed from bit 7 down to bit 0, matching the shift below: with P at $81, only N and C
        // show as 1.
        const char names[] = "NVTBDIZC";
        for (int bit = 0; bit < 8; ++bit)
            list.Push(Variable(std::string(1, names[bit]), r.p >> (7 - bit) & 1 ? "1" : "0"));
    } break;
    case PagingScope:
        for (int page = 0; page < 8; ++page)
            list.Push(Variable("MPR" + std::to_string(page), Hex(CpuGetMpr(page), 2),
                               "mpr" + std::to_string(page)));
        break;
    case VideoScope:
        for (int i = 0; i < VdcRegisterCount; ++i)
            list.Push(Variable(VdcRegisterNames[i], Hex(Vdc.Registers[i], 4)));
        list.Push(Variable("selected", std::to_string(Vdc.SelectedRegister)));
        list.Push(Variable("status", Hex(Vdc.Status, 2)));
        break;
    case SymbolsScope:
        if (const TSymbolTable* symbols = DebugSymbols())
            for (const TSymbol& s : symbols->All()) {
                // Caps the reply for large symbol tables; labels past the limit are not listed but
                // can still be evaluated by name.
                if (list.Items().size() >= 2000) break;
                list.Push(Variable(s.name, Hex(s.address, 4) + " [" + Hex(CpuReadStorage(s.address), 2) + "]",
                                   s.name));
            }
        break;
    default: return Respond(request, TJson(), false, "no such variables");
    }
    Respond(request, TJson().Set("variables", std::move(list)));
}

// Evaluates text as an expression and adds the offset. The range is checked only on the sum, so
// "0xE000" with offset -16 gives $DFF0. On failure `address` is left alone and `why` is set.
bool TDapSession::Address(const TJson& text, int64_t offset, uint16_t& address, std::string& why) const {
    int64_t value = 0;
    std::string expression = text.String();
    // References are sent to the client with "0x", as DAP clients expect, and are turned back into
    // the "$" form before evaluation. Only a prefix at the very start is changed.
    if (expression.size() > 2 && expression[0] == '0' && (expression[1] == 'x' || expression[1] == 'X'))
        expression = "$" + expression.substr(2);
    if (!EvaluateExpression(expression, DebugSymbols(), CpuGetRegisters(), value, why)) return false;
    value += offset;
    if (value < 0 || value > 0xFFFF) {
        why = "not a logical address ($0000-$FFFF)";
        return false;
    }
    address = static_cast<uint16_t>(value);
    return true;
}

void TDapSession::Evaluate(const TJson& request) {
    const std::string& text = request["arguments"]["expression"].String();
    int64_t value = 0;
    std::string why;
    if (!EvaluateExpression(text, DebugSymbols(), CpuGetRegisters(), value, why))
        return Respond(request, TJson(), false, why);
    TJson body;
    // Shows hex and decimal together: 5 gives "$05 (5)" and 300 gives "$012C (300)". A negative
    // value is written in decimal in both places.
    body.Set("result", (value >= 0 ? Hex(static_cast<unsigned>(value & 0xFFFFFFFF), value > 0xFF ? 4 : 2)
                                   : std::to_string(value)) +
                           " (" + std::to_string(value) + ")")
        .Set("variablesReference", 0);
    // Only a value that fits a 16-bit address is offered as a place to open in the memory view.
    if (value >= 0 && value <= 0xFFFF)
        body.Set("memoryReference", Hex(static_cast<unsigned>(value), 4, "0x"));
    Respond(request, std::move(body));
}

void TDapSession::ReadMemory(const TJson& request) {
    const TJson& arguments = request["arguments"];
    uint16_t address = 0;
    std::string why;
    if (!Address(arguments["memoryReference"], arguments["offset"].Integer(-65536, 65536, 0), address, why))
        return Respond(request, TJson(), false, why);
    auto count = static_cast<size_t>(arguments["count"].Integer(0, MemoryMaxBytes, 0));
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = CpuReadStorage(static_cast<uint16_t>(address + i));
    Respond(request, TJson().Set("address", Hex(address, 4, "0x")).Set("data", Base64(bytes)));
}

void TDapSession::WriteMemory(const TJson& request) {
    const TJson& arguments = request["arguments"];
    uint16_t address = 0;
    std::string why;
    std::vector<uint8_t> bytes;
    if (!Address(arguments["memoryReference"], arguments["offset"].Integer(-65536, 65536, 0), address, why))
        return Respond(request, TJson(), false, why);
    // All the data is decoded and its size checked before the first byte is stored, so a bad
    // request changes nothing.
    if (!FromBase64(arguments["data"].String(), bytes) || bytes.size() > MemoryMaxBytes)
        return Respond(request, TJson(), false, "data is not base64 of at most 65536 bytes");
    int written = 0;
    // Only RAM takes a byte: ROM stays as the image has it, and no device is written to.
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto at = static_cast<uint16_t>(address + i);
        // Looked up again for each byte, because a write may cross into the next 8 KB page, such
        // as from $1FFF to $2000, where another bank is mapped.
        const TBank& bank = BankTable[CpuGetMpr(at >> 13)];
        if (bank.kind != BankKind::Ram) continue;
        bank.storage[at & 0x1FFF] = bytes[i];
        // Counts only bytes that reached RAM, so bytesWritten can be less than what the client
        // sent.
        ++written;
    }
    if (written > 0) PceChangedFromOutside();
    travel_.KeepNow();
    Respond(request, TJson().Set("bytesWritten", written));
}

void TDapSession::Disassemble(const TJson& request) {
    const TJson& arguments = request["arguments"];
    uint16_t address = 0;
    std::string why;
    if (!Address(arguments["memoryReference"], arguments["offset"].Integer(-65536, 65536, 0), address, why))
        return Respond(request, TJson(), false, why);
    int64_t skip = arguments["instructionOffset"].Integer(-DisassembleMax, DisassembleMax, 0);
    int64_t count = arguments["instructionCount"].Integer(0, DisassembleMax, 0);
    // Before the address, instructions are taken as two bytes each: a guess the bytes cannot
    // settle, made good again from the address on.
    if (skip < 0) address = static_cast<uint16_t>(address + 2 * skip);
    auto labels = [](uint16_t at) -> const char* { return LabelAt(DebugSymbols(), at); };
    for (; skip > 0; --skip)
        address = static_cast<uint16_t>(address + CpuDisassemble(address).length);
    TJson instructions(TJson::Array{});
    for (int64_t i = 0; i < count; ++i) {
        TDisassembly line = CpuDisassemble(address, labels);
        std::string bytes;
        for (int b = 0; b < line.length; ++b) {
            if (b) bytes += ' ';
            bytes += Hex(line.bytes[b], 2, "");
        }
        TJson instruction;
        instruction.Set("address", Hex(address, 4, "0x"))
            .Set("instructionBytes", bytes)
            .Set("instruction", line.text);
        if (const char* name = LabelAt(DebugSymbols(), address)) instruction.Set("symbol", name);
        int sourceLine = 0;
        TJson source = SourceOf(address, sourceLine);
        if (!source.IsNull()) instruction.Set("location", std::move(source)).Set("line", sourceLine);
        instructions.Push(std::move(instruction));
        // Wraps past $FFFF to $0000, so the list always has as many entries as were asked for,
        // which DAP requires.
        address = static_cast<uint16_t>(address + line.length);
    }
    Respond(request, TJson().Set("instructions", std::move(instructions)));
}

// Serves both disconnect and terminate; only terminate also announces the end of the program with
// events. The core's breakpoints and symbols stay until the session is destroyed.
void TDapSession::Disconnect(const TJson& request) {
    goal_ = Goal::None;
    if (request["command"].String() == "terminate") {
        Event("exited", TJson().Set("exitCode", 0));
        Event("terminated");
    }
    Respond(request);
    ended_ = true;
}

} // namespace tessel
