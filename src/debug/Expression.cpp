#include "debug/Expression.h"

#include "cpu/CPU_Disasm.h"
#include "debug/Symbols.h"

#include <array>
#include <cctype>

namespace tessel {

enum class TExpression::Op : uint8_t {
    Constant,
    Register, // value: 0 a, 1 x, 2 y, 3 s, 4 p, 5 pc
    Mpr,      // value: the page
    Byte,
    Word,
    Negate,
    Not,
    Complement,
    Multiply,
    Divide,
    Remainder,
    Add,
    Subtract,
    ShiftLeft,
    ShiftRight,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
    And,
    Xor,
    Or,
    LogicalAnd,
    LogicalOr,
};

namespace {

using Op = TExpression::Op;
constexpr int DepthMax = 64; // nesting while parsing, and values held while evaluating

struct TBinary {
    std::string_view text;
    Op op;
};
// From the loosest binding to the tightest; each level's operators, longest first.
const std::vector<std::vector<TBinary>> Levels = {
    {{"||", Op::LogicalOr}},
    {{"&&", Op::LogicalAnd}},
    {{"|", Op::Or}},
    {{"^", Op::Xor}},
    {{"&", Op::And}},
    {{"==", Op::Equal}, {"!=", Op::NotEqual}},
    {{"<=", Op::LessEqual}, {">=", Op::GreaterEqual}, {"<", Op::Less}, {">", Op::Greater}},
    {{"<<", Op::ShiftLeft}, {">>", Op::ShiftRight}},
    {{"+", Op::Add}, {"-", Op::Subtract}},
    {{"*", Op::Multiply}, {"/", Op::Divide}, {"%", Op::Remainder}},
};

bool NameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@';
}

bool NameChar(char c) {
    return NameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == ':';
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

class TParser {
  public:
    TParser(std::string_view text, const TSymbolTable* symbols, std::vector<TExpression::TStep>& out)
        : text_(text), symbols_(symbols), out_(out) {}

    bool Parse(std::string& error) {
        if (text_.size() > ExpressionMaxBytes) return Fail(0, "longer than 1024 characters", error);
        Blank();
        if (at_ == text_.size()) return Fail(0, "empty", error);
        bool whole = Binary(0);
        Blank();
        if (whole && at_ < text_.size()) whole = Fail(at_, "unexpected text");
        if (!whole) error = error_;
        return whole;
    }

  private:
    bool Fail(size_t at, const std::string& what, std::string& into) {
        into = what + " at column " + std::to_string(at + 1);
        return false;
    }
    bool Fail(size_t at, const std::string& what) { return Fail(at, what, error_); }

    void Blank() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }

    bool Take(std::string_view token) {
        Blank();
        if (text_.substr(at_, token.size()) != token) return false;
        // "&" is not the first half of "&&", nor "<" of "<<" or "<=", and so on.
        char after = at_ + token.size() < text_.size() ? text_[at_ + token.size()] : 0;
        bool doubles = token == "&" || token == "|" || token == "<" || token == ">";
        if (doubles && (after == token[0] || (after == '=' && token[0] != '&' && token[0] != '|')))
            return false;
        at_ += token.size();
        return true;
    }

    void Emit(Op op, int64_t value = 0) { out_.push_back({op, value}); }

    bool Binary(size_t level) {
        if (level == Levels.size()) return Unary();
        if (!Binary(level + 1)) return false;
        while (true) {
            const TBinary* found = nullptr;
            for (const TBinary& candidate : Levels[level])
                if (Take(candidate.text)) {
                    found = &candidate;
                    break;
                }
            if (!found) return true;
            if (!Binary(level + 1)) return false;
            Emit(found->op);
        }
    }

    bool Unary() {
        if (++depth_ > DepthMax) return Fail(at_, "nested deeper than 64");
        bool ok = UnaryInner();
        --depth_;
        return ok;
    }

    bool UnaryInner() {
        Blank();
        for (auto [token, op] : {std::pair{'-', Op::Negate}, {'!', Op::Not}, {'~', Op::Complement}})
            if (at_ < text_.size() && text_[at_] == token &&
                !(token == '!' && text_.substr(at_, 2) == "!=")) {
                ++at_;
                if (!Unary()) return false;
                Emit(op);
                return true;
            }
        return Primary();
    }

    bool Primary() {
        Blank();
        if (at_ >= text_.size()) return Fail(at_, "a value is missing");
        char c = text_[at_];
        if (c == '(') {
            ++at_;
            if (!Binary(0)) return false;
            return Take(")") || Fail(at_, "\")\" is missing");
        }
        if (c == '[') {
            ++at_;
            if (!Binary(0)) return false;
            if (!Take("]")) return Fail(at_, "\"]\" is missing");
            bool word = text_.substr(at_, 2) == ".w" || text_.substr(at_, 2) == ".W";
            bool byte = text_.substr(at_, 2) == ".b" || text_.substr(at_, 2) == ".B";
            if (word || byte) at_ += 2;
            Emit(word ? Op::Word : Op::Byte);
            return true;
        }
        if (c == '$' || c == '%' || std::isdigit(static_cast<unsigned char>(c))) return Number();
        if (NameStart(c)) return Name();
        return Fail(at_, std::string("unexpected \"") + c + "\"");
    }

    bool Number() {
        size_t start = at_;
        int base = 10;
        if (text_[at_] == '$') {
            base = 16;
            ++at_;
        } else if (text_[at_] == '%') {
            base = 2;
            ++at_;
        } else if (text_.substr(at_, 2) == "0x" || text_.substr(at_, 2) == "0X") {
            base = 16;
            at_ += 2;
        }
        uint64_t value = 0;
        size_t digits = 0;
        for (; at_ < text_.size(); ++at_, ++digits) {
            int digit = std::isdigit(static_cast<unsigned char>(text_[at_])) ? text_[at_] - '0'
                        : std::isxdigit(static_cast<unsigned char>(text_[at_]))
                            ? std::tolower(static_cast<unsigned char>(text_[at_])) - 'a' + 10
                            : 99;
            if (digit >= base) break;
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
            if (value > 0xFFFFFFFFu) return Fail(start, "a number above $FFFFFFFF");
        }
        if (digits == 0 || (at_ < text_.size() && NameChar(text_[at_]))) return Fail(start, "not a number");
        Emit(Op::Constant, static_cast<int64_t>(value));
        return true;
    }

    bool Name() {
        size_t start = at_;
        while (at_ < text_.size() && NameChar(text_[at_]))
            ++at_;
        std::string_view name = text_.substr(start, at_ - start);
        std::string lower = Lower(name);
        static const char* const registers[] = {"a", "x", "y", "s", "p", "pc"};
        for (int i = 0; i < 6; ++i)
            if (lower == registers[i]) {
                Emit(Op::Register, i);
                return true;
            }
        if (lower.size() == 4 && lower.starts_with("mpr") && lower[3] >= '0' && lower[3] <= '7') {
            Emit(Op::Mpr, lower[3] - '0');
            return true;
        }
        const TSymbol* symbol = symbols_ ? symbols_->Find(name) : nullptr;
        if (!symbol) return Fail(start, "no register or label \"" + std::string(name) + "\"");
        Emit(Op::Constant, symbol->address);
        return true;
    }

    std::string_view text_;
    const TSymbolTable* symbols_;
    std::vector<TExpression::TStep>& out_;
    std::string error_;
    size_t at_ = 0;
    int depth_ = 0;
};

// How many values the program holds at most while it runs.
int StackDepth(const std::vector<TExpression::TStep>& program) {
    int depth = 0, most = 0;
    for (const auto& step : program) {
        if (step.op <= Op::Mpr)
            ++depth;
        else if (step.op > Op::Complement)
            --depth;
        most = std::max(most, depth);
    }
    return most;
}

int64_t RegisterValue(const TCpuRegisters& r, int64_t which) {
    switch (which) {
    case 0: return r.a;
    case 1: return r.x;
    case 2: return r.y;
    case 3: return r.s;
    case 4: return r.p;
    default: return r.pc;
    }
}

// Wrapping arithmetic without undefined behaviour; division by zero gives 0.
int64_t Apply(Op op, int64_t a, int64_t b) {
    auto ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
    switch (op) {
    case Op::Multiply: return static_cast<int64_t>(ua * ub);
    case Op::Divide: return b == 0 || (b == -1 && a == INT64_MIN) ? 0 : a / b;
    case Op::Remainder: return b == 0 || b == -1 ? 0 : a % b;
    case Op::Add: return static_cast<int64_t>(ua + ub);
    case Op::Subtract: return static_cast<int64_t>(ua - ub);
    case Op::ShiftLeft: return b < 0 || b > 63 ? 0 : static_cast<int64_t>(ua << b);
    case Op::ShiftRight: return b < 0 || b > 63 ? 0 : static_cast<int64_t>(ua >> b);
    case Op::Less: return a < b;
    case Op::LessEqual: return a <= b;
    case Op::Greater: return a > b;
    case Op::GreaterEqual: return a >= b;
    case Op::Equal: return a == b;
    case Op::NotEqual: return a != b;
    case Op::And: return a & b;
    case Op::Xor: return a ^ b;
    case Op::Or: return a | b;
    case Op::LogicalAnd: return a != 0 && b != 0;
    default: return a != 0 || b != 0; // LogicalOr
    }
}

} // namespace

bool TExpression::Compile(std::string_view text, const TSymbolTable* symbols, std::string& error) {
    program_.clear();
    std::vector<TStep> program;
    TParser parser(text, symbols, program);
    if (!parser.Parse(error)) return false;
    if (StackDepth(program) > DepthMax) {
        error = "more than 64 values held at once";
        return false;
    }
    program_ = std::move(program);
    error.clear();
    return true;
}

int64_t TExpression::Evaluate(const TCpuRegisters& registers) const {
    std::array<int64_t, DepthMax + 1> stack{};
    size_t top = 0; // values held
    for (const TStep& step : program_) {
        switch (step.op) {
        case Op::Constant: stack[top++] = step.value; break;
        case Op::Register: stack[top++] = RegisterValue(registers, step.value); break;
        case Op::Mpr: stack[top++] = CpuGetMpr(static_cast<int>(step.value)); break;
        case Op::Byte: stack[top - 1] = CpuReadStorage(static_cast<uint16_t>(stack[top - 1])); break;
        case Op::Word: {
            auto address = static_cast<uint16_t>(stack[top - 1]);
            stack[top - 1] = CpuReadStorage(address) | CpuReadStorage(static_cast<uint16_t>(address + 1))
                                                           << 8;
        } break;
        case Op::Negate:
            stack[top - 1] = static_cast<int64_t>(0 - static_cast<uint64_t>(stack[top - 1]));
            break;
        case Op::Not: stack[top - 1] = stack[top - 1] == 0; break;
        case Op::Complement: stack[top - 1] = ~stack[top - 1]; break;
        default:
            --top;
            stack[top - 1] = Apply(step.op, stack[top - 1], stack[top]);
            break;
        }
    }
    return top ? stack[top - 1] : 0;
}

bool EvaluateExpression(std::string_view text, const TSymbolTable* symbols, const TCpuRegisters& registers,
                        int64_t& value, std::string& error) {
    TExpression expression;
    if (!expression.Compile(text, symbols, error)) return false;
    value = expression.Evaluate(registers);
    return true;
}

} // namespace tessel
