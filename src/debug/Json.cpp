#include "debug/Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tessel {

namespace {

const TJson NullValue;
const std::string EmptyString;
const TJson::Array EmptyArray;
const TJson::Object EmptyObject;

class TJsonParser {
  public:
    explicit TJsonParser(std::string_view text) : text_(text) {}

    bool Parse(TJson& value, std::string& error) {
        if (text_.size() > JsonMaxBytes) return Fail("longer than 1 MiB", error);
        bool ok = Value(value, 0) && (Blank(), at_ == text_.size() || Fail("text after the value"));
        if (!ok) error = error_ + " at byte " + std::to_string(at_);
        return ok;
    }

  private:
    bool Fail(const char* what) {
        if (error_.empty()) error_ = what;
        return false;
    }
    bool Fail(const char* what, std::string& error) {
        error = what;
        return false;
    }

    void Blank() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    bool Literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return Fail("not a JSON value");
        at_ += word.size();
        return true;
    }

    bool Value(TJson& value, int depth) {
        if (++elements_ > JsonMaxElements) return Fail("more than 65536 values");
        Blank();
        if (at_ >= text_.size()) return Fail("a value is missing");
        switch (text_[at_]) {
        case '{': return depth < JsonMaxDepth ? ObjectValue(value, depth) : Fail("nested deeper than 32");
        case '[': return depth < JsonMaxDepth ? ArrayValue(value, depth) : Fail("nested deeper than 32");
        case '"': {
            std::string text;
            if (!StringValue(text)) return false;
            value = TJson(std::move(text));
            return true;
        }
        case 't': value = TJson(true); return Literal("true");
        case 'f': value = TJson(false); return Literal("false");
        case 'n': value = TJson(); return Literal("null");
        default: return NumberValue(value);
        }
    }

    bool ObjectValue(TJson& value, int depth) {
        ++at_;
        value = TJson(TJson::Object{});
        Blank();
        if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
        while (true) {
            Blank();
            std::string key;
            if (at_ >= text_.size() || text_[at_] != '"' || !StringValue(key))
                return Fail("a member name is missing");
            Blank();
            if (at_ >= text_.size() || text_[at_++] != ':') return Fail("\":\" is missing");
            TJson member;
            if (!Value(member, depth + 1)) return false;
            value.Set(key, std::move(member));
            Blank();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
            return Fail("\",\" or \"}\" is missing");
        }
    }

    bool ArrayValue(TJson& value, int depth) {
        ++at_;
        value = TJson(TJson::Array{});
        Blank();
        if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
        while (true) {
            TJson item;
            if (!Value(item, depth + 1)) return false;
            value.Push(std::move(item));
            Blank();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
            return Fail("\",\" or \"]\" is missing");
        }
    }

    bool Hex4(uint32_t& code) {
        if (at_ + 4 > text_.size()) return Fail("a \\u escape is cut short");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[at_++];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) return Fail("not a \\u escape");
            code = code << 4 | static_cast<uint32_t>(digit);
        }
        return true;
    }

    static void PutUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Escape(std::string& out) {
        if (at_ >= text_.size()) return Fail("a string is not closed");
        char c = text_[at_++];
        switch (c) {
        case '"':
        case '\\':
        case '/': out += c; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': {
            uint32_t code = 0;
            if (!Hex4(code)) return false;
            if (code >= 0xD800 && code < 0xDC00) { // the first half of a surrogate pair
                uint32_t low = 0;
                if (text_.substr(at_, 2) != "\\u") return Fail("half a surrogate pair");
                at_ += 2;
                if (!Hex4(low)) return false;
                if (low < 0xDC00 || low >= 0xE000) return Fail("half a surrogate pair");
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else if (code >= 0xDC00 && code < 0xE000) {
                return Fail("half a surrogate pair");
            }
            PutUtf8(out, code);
            return true;
        }
        default: return Fail("not an escape");
        }
    }

    bool StringValue(std::string& out) {
        ++at_; // the opening quote
        while (true) {
            if (at_ >= text_.size()) return Fail("a string is not closed");
            char c = text_[at_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character in a string");
            if (c != '\\') {
                out += c;
            } else if (!Escape(out)) {
                return false;
            }
        }
    }

    bool NumberValue(TJson& value) {
        size_t start = at_;
        auto digits = [&] {
            size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                ++at_;
            return at_ > from;
        };
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        if (at_ < text_.size() && text_[at_] == '0')
            ++at_;
        else if (!digits())
            return Fail("not a JSON value");
        if (at_ < text_.size() && text_[at_] == '.' && (++at_, !digits())) return Fail("not a number");
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) return Fail("not a number");
        }
        std::string number(text_.substr(start, at_ - start));
        double parsed = std::strtod(number.c_str(), nullptr);
        if (!std::isfinite(parsed)) return Fail("a number out of range");
        value = TJson(parsed);
        return true;
    }

    std::string_view text_;
    size_t at_ = 0, elements_ = 0;
    std::string error_;
};

void WriteString(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

int64_t TJson::Integer(int64_t low, int64_t high, int64_t otherwise) const {
    if (kind_ != Kind::Number || number_ != std::floor(number_) || number_ < static_cast<double>(low) ||
        number_ > static_cast<double>(high))
        return otherwise;
    return static_cast<int64_t>(number_);
}

const std::string& TJson::String() const {
    return kind_ == Kind::String ? string_ : EmptyString;
}

const TJson::Array& TJson::Items() const {
    return kind_ == Kind::Array ? array_ : EmptyArray;
}

const TJson::Object& TJson::Members() const {
    return kind_ == Kind::Object ? object_ : EmptyObject;
}

const TJson& TJson::operator[](std::string_view key) const {
    if (kind_ != Kind::Object) return NullValue;
    auto it = object_.find(key);
    return it == object_.end() ? NullValue : it->second;
}

TJson& TJson::Set(std::string_view key, TJson value) {
    if (kind_ != Kind::Object) *this = TJson(Object{});
    object_.insert_or_assign(std::string(key), std::move(value));
    return *this;
}

TJson& TJson::Push(TJson value) {
    if (kind_ != Kind::Array) *this = TJson(Array{});
    array_.push_back(std::move(value));
    return *this;
}

std::string TJson::Write() const {
    std::string out;
    WriteTo(out);
    return out;
}

void TJson::WriteTo(std::string& out) const {
    switch (kind_) {
    case Kind::Null: out += "null"; break;
    case Kind::Bool: out += number_ != 0 ? "true" : "false"; break;
    case Kind::Number: {
        char text[32];
        if (number_ == std::floor(number_) && std::fabs(number_) < 9.007199254740992e15)
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number_));
        else
            std::snprintf(text, sizeof text, "%.17g", number_);
        out += text;
    } break;
    case Kind::String: WriteString(out, string_); break;
    case Kind::Array: {
        out += '[';
        for (size_t i = 0; i < array_.size(); ++i) {
            if (i) out += ',';
            array_[i].WriteTo(out);
        }
        out += ']';
    } break;
    case Kind::Object: {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : object_) {
            if (!first) out += ',';
            first = false;
            WriteString(out, key);
            out += ':';
            value.WriteTo(out);
        }
        out += '}';
    } break;
    }
}

bool ParseJson(std::string_view text, TJson& value, std::string& error) {
    TJsonParser parser(text);
    TJson parsed;
    if (!parser.Parse(parsed, error)) return false;
    value = std::move(parsed);
    return true;
}

} // namespace tessel
