// tessel-headless --dap end to end, driven as an editor drives it: a client of our own speaks the
// protocol over the runner's standard input and output, on a test program assembled with its
// debug file, and checks what an editor shows (where it stopped, the stack, the registers,
// values) through breakpoints on a source line and on data, stepping and stepping back.
#include "debug/DapSession.h"
#include "debug/Json.h"
#include "support/Machine.h"
#include "support/SourceLines.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tessel::test {
namespace {

class TDapClient {
  public:
    TDapClient() {
        int in[2], out[2], err[2];
        if (pipe(in) || pipe(out) || pipe(err)) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                close(fd);
            execl(TESSEL_HEADLESS, TESSEL_HEADLESS, "--dap", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        to_ = in[1];
        from_ = out[0];
        errors_ = err[0];
    }
    ~TDapClient() {
        if (to_ >= 0) close(to_);
        if (pid_ > 0 && Wait() < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {from_, errors_})
            if (fd >= 0) close(fd);
    }

    void SendRaw(const std::string& bytes) {
        ASSERT_EQ(write(to_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    int Send(const std::string& command, TJson arguments = TJson()) {
        TJson request;
        request.Set("seq", ++seq_).Set("type", "request").Set("command", command);
        if (!arguments.IsNull()) request.Set("arguments", std::move(arguments));
        SendRaw(DapFrame(request));
        return seq_;
    }

    // The next message; a null value when none comes within ten seconds.
    TJson Next() {
        while (true) {
            TJson message;
            std::string error;
            DapRead taken = DapTakeMessage(buffer_, message, error);
            EXPECT_NE(taken, DapRead::Malformed) << error;
            if (taken != DapRead::NeedMore) return message;
            pollfd ready{from_, POLLIN, 0};
            if (poll(&ready, 1, 10000) <= 0) return TJson();
            char chunk[4096];
            ssize_t got = read(from_, chunk, sizeof chunk);
            if (got <= 0) return TJson();
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

    // The response to a request, the events before it kept for Event.
    TJson Response(int seq) {
        for (TJson message = Next(); !message.IsNull(); message = Next()) {
            if (message["type"].String() == "response" &&
                message["request_seq"].Integer(0, 1 << 30, -1) == seq)
                return message;
            events_.push_back(std::move(message));
        }
        ADD_FAILURE() << "no response to request " << seq;
        return TJson();
    }
    TJson Request(const std::string& command, TJson arguments = TJson()) {
        TJson response = Response(Send(command, std::move(arguments)));
        EXPECT_TRUE(response["success"].Bool()) << command << ": " << response.Write();
        return response;
    }
    TJson Event(const std::string& name) {
        for (size_t i = 0; i < events_.size(); ++i)
            if (events_[i]["event"].String() == name) {
                TJson event = events_[i];
                events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i));
                return event;
            }
        for (TJson message = Next(); !message.IsNull(); message = Next())
            if (message["event"].String() == name) return message;
        ADD_FAILURE() << "no " << name << " event";
        return TJson();
    }

    // The exit status, or -1 when the process has not ended within ten seconds.
    int Wait() {
        for (int tries = 0; tries < 1000; ++tries) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }
    void CloseInput() {
        close(to_);
        to_ = -1;
    }
    std::string Errors() {
        std::string text;
        char chunk[512];
        for (ssize_t got; (got = read(errors_, chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<size_t>(got));
        return text;
    }

  private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1, errors_ = -1, seq_ = 0;
    std::string buffer_;
    std::vector<TJson> events_;
};

TJson Args(std::initializer_list<std::pair<const char*, TJson>> members) {
    TJson object(TJson::Object{});
    for (const auto& [key, value] : members)
        object.Set(key, value);
    return object;
}

// The registers as the editor's Registers scope shows them.
std::string Registers(TDapClient& client) {
    TJson variables = client.Request("variables", Args({{"variablesReference", 1}}))["body"]["variables"];
    std::string text;
    for (const TJson& v : variables.Items())
        text += v["name"].String() + "=" + v["value"].String() + " ";
    return text;
}

TJson TopFrame(TDapClient& client) {
    return client.Request("stackTrace", Args({{"threadId", 1}}))["body"]["stackFrames"].Items().at(0);
}

std::string Evaluate(TDapClient& client, const std::string& expression) {
    return client.Request("evaluate", Args({{"expression", expression}}))["body"]["result"].String();
}

TEST(Dap, AnEditorStopsOnASourceLineStepsBackAndWatchesData) {
    // The editor's name for the file is not the debug file's: the stack shows the editor's.
    const std::string source = SourcePath("tests/roms/./debug_steps.s");
    const int storeLine = static_cast<int>(LineHolding(source, "sta $2300")),
              incLine = static_cast<int>(LineHolding(source, "inc counter"));
    TDapClient client;
    TJson capabilities = client.Request("initialize", Args({{"adapterID", "tessel"}}))["body"];
    EXPECT_TRUE(capabilities["supportsStepBack"].Bool());
    EXPECT_TRUE(capabilities["supportsDataBreakpoints"].Bool());
    // The debug file beside the ROM is taken up.
    client.Request("launch", Args({{"program", RomPath("debug_steps")}}));
    client.Event("initialized");
    TJson set = client.Request("setBreakpoints",
                               Args({{"source", Args({{"path", source}})},
                                     {"breakpoints", TJson(TJson::Array{Args({{"line", storeLine}})})}}));
    TJson breakpoint = set["body"]["breakpoints"].Items().at(0);
    EXPECT_TRUE(breakpoint["verified"].Bool());
    client.Request("configurationDone");

    // Stopped on the line, and the stack trace names it.
    TJson stopped = client.Event("stopped");
    EXPECT_EQ(stopped["body"]["reason"].String(), "breakpoint");
    EXPECT_EQ(stopped["body"]["hitBreakpointIds"].Items().at(0).Number(), breakpoint["id"].Number());
    TJson frame = TopFrame(client);
    EXPECT_EQ(frame["line"].Number(), storeLine);
    EXPECT_EQ(frame["source"]["path"].String(), source);
    EXPECT_EQ(frame["name"].String(), "after_call");
    const std::string atStore = Registers(client), counterFirst = Evaluate(client, "[counter]");

    // A step to the next line and one back: the registers are those it had.
    client.Request("next", Args({{"threadId", 1}}));
    EXPECT_EQ(client.Event("stopped")["body"]["reason"].String(), "step");
    EXPECT_EQ(TopFrame(client)["line"].Number(), storeLine + 1);
    EXPECT_NE(Registers(client), atStore);
    client.Request("stepBack", Args({{"threadId", 1}, {"granularity", "instruction"}}));
    EXPECT_EQ(client.Event("stopped")["body"]["reason"].String(), "step");
    EXPECT_EQ(Registers(client), atStore);
    EXPECT_EQ(TopFrame(client)["line"].Number(), storeLine);

    // Round the loop to the breakpoint again, then back to the hit before.
    client.Request("continue", Args({{"threadId", 1}}));
    EXPECT_EQ(client.Event("stopped")["body"]["reason"].String(), "breakpoint");
    EXPECT_NE(Evaluate(client, "[counter]"), counterFirst);
    client.Request("reverseContinue", Args({{"threadId", 1}}));
    EXPECT_EQ(client.Event("stopped")["body"]["reason"].String(), "breakpoint");
    EXPECT_EQ(TopFrame(client)["line"].Number(), storeLine);
    EXPECT_EQ(Registers(client), atStore);
    EXPECT_EQ(Evaluate(client, "[counter]"), counterFirst);

    // A data breakpoint on the label's byte stops at the instruction that writes it.
    client.Request("setBreakpoints",
                   Args({{"source", Args({{"path", source}})}, {"breakpoints", TJson(TJson::Array{})}}));
    TJson info = client.Request("dataBreakpointInfo", Args({{"name", "counter"}}))["body"];
    ASSERT_TRUE(info["dataId"].IsString()) << info.Write();
    client.Request(
        "setDataBreakpoints",
        Args({{"breakpoints",
               TJson(TJson::Array{Args({{"dataId", info["dataId"]}, {"accessType", "write"}})})}}));
    client.Request("continue", Args({{"threadId", 1}}));
    EXPECT_EQ(client.Event("stopped")["body"]["reason"].String(), "data breakpoint");
    EXPECT_EQ(TopFrame(client)["line"].Number(), incLine);
    // evaluate reads the label's byte, as readMemory does.
    EXPECT_EQ(Evaluate(client, "counter"), "$2000 (8192)");
    std::string value = Evaluate(client, "[counter]");
    int byte = std::stoi(value.substr(value.find('(') + 1));
    const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64 = {digits[byte >> 2], digits[(byte & 3) << 4], '=', '='};
    EXPECT_EQ(
        client.Request("readMemory", Args({{"memoryReference", "counter"}, {"count", 1}}))["body"]["data"]
            .String(),
        base64);

    // A breakpoint on a label, and the stack of the calls taken to it: inner, from outer, from
    // the main loop, each at its calling line.
    client.Request("setDataBreakpoints", Args({{"breakpoints", TJson(TJson::Array{})}}));
    client.Request("setFunctionBreakpoints",
                   Args({{"breakpoints", TJson(TJson::Array{Args({{"name", "inner"}})})}}));
    client.Request("continue", Args({{"threadId", 1}}));
    EXPECT_EQ(client.Event("stopped")["body"]["reason"].String(), "function breakpoint");
    TJson frames = client.Request("stackTrace", Args({{"threadId", 1}}))["body"]["stackFrames"];
    ASSERT_EQ(frames.Items().size(), 3u) << frames.Write();
    EXPECT_EQ(frames.Items()[0]["name"].String(), "inner");
    EXPECT_EQ(frames.Items()[1]["line"].Number(), LineHolding(source, "jsr inner"));
    EXPECT_EQ(frames.Items()[2]["line"].Number(), LineHolding(source, "jsr outer"));

    // A byte written from the editor is in no moment kept before: no step back past it.
    TJson wrote = client.Request("writeMemory", Args({{"memoryReference", "counter"}, {"data", "dw=="}}));
    EXPECT_EQ(wrote["body"]["bytesWritten"].Number(), 1);
    const std::string written = Registers(client);
    TJson back =
        client.Response(client.Send("stepBack", Args({{"threadId", 1}, {"granularity", "instruction"}})));
    EXPECT_FALSE(back["success"].Bool()) << back.Write();
    EXPECT_EQ(Registers(client), written);
    EXPECT_EQ(Evaluate(client, "[counter]"), "$77 (119)");

    TJson unknown = client.Response(client.Send("frobnicate"));
    EXPECT_FALSE(unknown["success"].Bool());
    EXPECT_EQ(unknown["message"].String(), "unknown request \"frobnicate\"");

    client.Request("disconnect");
    EXPECT_EQ(client.Wait(), 0);
}

TEST(Dap, AMalformedMessageEndsTheSessionWithAMessage) {
    const struct {
        std::string bytes;
        const char* said;
    } cases[] = {
        {"Content-Length: 5\r\n\r\n{\"a\":", "not JSON"},
        {"Content-Length: x\r\n\r\n{}", "Content-Length that is not a number"},
        {"Content-Length: 2\r\n\r\n[]", "not a request"},
        {"Content-Length: 99999999\r\n\r\n", "longer than 1 MiB"},
        {std::string(2000, 'x'), "header longer than 1024 bytes"},
    };
    for (const auto& c : cases) {
        TDapClient client;
        client.SendRaw(c.bytes);
        EXPECT_EQ(client.Wait(), 1) << c.said;
        EXPECT_NE(client.Errors().find(c.said), std::string::npos) << c.said;
    }
    // The stream closed by the editor ends the session quietly.
    TDapClient client;
    client.CloseInput();
    EXPECT_EQ(client.Wait(), 0);
}

} // namespace
} // namespace tessel::test
