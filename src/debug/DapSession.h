// A Debug Adapter Protocol session: the requests an editor sends (launch, breakpoints on source
// lines, labels, addresses and data, stepping forwards and back, the stack, variables,
// evaluate, memory, disassembly) answered against the one machine, and the events it sends back
// (initialized, stopped, output, exited, terminated). The messages come and go as JSON values;
// the transport around it (Content-Length framing over a stream) is the host's. Everything runs
// on the caller's thread: Handle one request at a time, and Run while a continue or a step is
// under way, handling the requests that come meanwhile (pause) between two Runs.
#pragma once
#include "debug/DebugInfo.h"
#include "debug/Json.h"
#include "debug/Symbols.h"
#include "debug/TimeTravel.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

// Content-Length framing: takes the first whole message off the front of `buffer`. NeedMore
// when it is not all there yet (with `wanted`, when given, the bytes the buffer must hold once
// the header is whole, 0 before); Malformed (with `error`) for a header or body that breaks the
// protocol or the limits, after which the stream cannot be trusted.
enum class DapRead : uint8_t { Message, NeedMore, Malformed };
constexpr size_t DapHeaderMaxBytes = 1024;
DapRead DapTakeMessage(std::string& buffer, TJson& message, std::string& error, size_t* wanted = nullptr);
// A message framed for the stream.
std::string DapFrame(const TJson& message);

class TDapSession {
  public:
    using Sender = std::function<void(const TJson& message)>;
    using RomLoader = std::function<bool(const std::string& path)>;
    TDapSession(Sender send, RomLoader loadRom);
    ~TDapSession();
    TDapSession(const TDapSession&) = delete;
    TDapSession& operator=(const TDapSession&) = delete;

    void Handle(const TJson& message);
    bool Running() const { return goal_ != Goal::None; }
    // Runs up to a frame towards the goal of the last continue or step; sends the stop when it
    // is reached.
    void Run();
    bool Ended() const { return ended_; }

  private:
    enum class Goal : uint8_t { None, Continue, Line, Instruction, Out };
    enum class Group : uint8_t { Source, Function, Instruction, Data, Exception };
    struct TDapBreakpoint {
        int id;
        Group group;
        std::string source; // Source: the path the editor gave
        TBreakpoint breakpoint;
        std::string condition;
        uint32_t hits = 0; // kept across a change of the others
    };

    void Respond(const TJson& request, TJson body = TJson(), bool success = true,
                 const std::string& message = {});
    void Event(const std::string& event, TJson body = TJson());
    void Output(const std::string& text, const char* category = "console");
    void Stopped(const std::string& reason, int breakpointId = -1, const std::string& text = {});

    void Initialize(const TJson& request);
    void Launch(const TJson& request);
    void ConfigurationDone(const TJson& request);
    void SetBreakpoints(const TJson& request);
    void SetFunctionBreakpoints(const TJson& request);
    void SetInstructionBreakpoints(const TJson& request);
    void DataBreakpointInfo(const TJson& request);
    void SetDataBreakpoints(const TJson& request);
    void SetExceptionBreakpoints(const TJson& request);
    void Step(const TJson& request, Goal goal);
    void StepOut(const TJson& request);
    void Pause(const TJson& request);
    void StepBack(const TJson& request);
    void ReverseContinue(const TJson& request);
    void StackTrace(const TJson& request);
    void Scopes(const TJson& request);
    void Variables(const TJson& request);
    void Evaluate(const TJson& request);
    void ReadMemory(const TJson& request);
    void WriteMemory(const TJson& request);
    void Disassemble(const TJson& request);
    void Disconnect(const TJson& request);

    // The breakpoints of one group replaced by `made`; the core's set rebuilt from all of them.
    template <class Make>
    void SetGroup(const TJson& request, Group group, const std::string& source, Make make);
    void Replace(Group group, const std::string& source, std::vector<TDapBreakpoint> made);
    void Apply();
    // A breakpoint as the editor asked: its condition and hit count checked; false with why.
    bool Conditioned(const TJson& asked, TDapBreakpoint& into, std::string& why) const;
    TJson Reported(const TDapBreakpoint& b, bool verified, const std::string& message, int line = 0) const;
    int NextId() { return ++lastId_; }

    bool Address(const TJson& text, int64_t offset, uint16_t& address, std::string& why) const;
    TJson SourceOf(uint16_t address, int& line) const;
    void StartGoal(Goal goal);
    void Finish(const TJson& request, bool moved, const char* why);
    bool UseLines(const TJson& request) const;

    Sender send_;
    RomLoader loadRom_;
    int sequence_ = 0, lastId_ = 0;
    bool launched_ = false, ended_ = false, stopOnEntry_ = false;
    std::vector<TDapBreakpoint> breakpoints_;
    std::vector<int> coreIds_; // the DAP id of each of the core's breakpoints, by index
    TDebugInfo info_;
    // The editor's own path of a source file, once it set breakpoints there: the debug file
    // names files as the assembler was given them, perhaps relative to where it ran.
    std::map<uint32_t, std::string> editorPaths_;
    TSymbolTable symbols_; // from a symbol file when there is no debug file
    TTimeTravel travel_;
    Goal goal_ = Goal::None;
    bool over_ = false;                   // next: calls run whole
    std::optional<TSourceLine> stepLine_; // the line a line step started on
    size_t stepDepth_ = 0;
};

} // namespace tessel
