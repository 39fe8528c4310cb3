// JSON as the Debug Adapter Protocol carries it: a small value type, a parser for text from
// outside (bounded in size, depth and element count; anything else is refused with a message)
// and a writer.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

constexpr size_t JsonMaxBytes = 1u << 20; // one message
constexpr int JsonMaxDepth = 32;
constexpr size_t JsonMaxElements = 65536; // values in one text

class TJson {
  public:
    enum class Kind : uint8_t { Null, Bool, Number, String, Array, Object };
    using Array = std::vector<TJson>;
    using Object = std::map<std::string, TJson, std::less<>>;

    TJson() = default;
    TJson(std::nullptr_t) {}
    TJson(bool value) : kind_(Kind::Bool), number_(value) {}
    TJson(int value) : kind_(Kind::Number), number_(value) {}
    TJson(int64_t value) : kind_(Kind::Number), number_(static_cast<double>(value)) {}
    TJson(uint32_t value) : kind_(Kind::Number), number_(value) {}
    TJson(double value) : kind_(Kind::Number), number_(value) {}
    TJson(const char* value) : kind_(Kind::String), string_(value) {}
    TJson(std::string value) : kind_(Kind::String), string_(std::move(value)) {}
    TJson(Array value) : kind_(Kind::Array), array_(std::move(value)) {}
    TJson(Object value) : kind_(Kind::Object), object_(std::move(value)) {}

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    // The value, or `otherwise` when it is of another kind.
    bool Bool(bool otherwise = false) const { return kind_ == Kind::Bool ? number_ != 0 : otherwise; }
    double Number(double otherwise = 0) const { return kind_ == Kind::Number ? number_ : otherwise; }
    // A whole number in [low, high], or `otherwise`.
    int64_t Integer(int64_t low, int64_t high, int64_t otherwise) const;
    const std::string& String() const;
    const Array& Items() const;
    const Object& Members() const;

    // A member of an object; a null value for a missing member or a value of another kind.
    const TJson& operator[](std::string_view key) const;
    // Sets a member, making this an object if it was null.
    TJson& Set(std::string_view key, TJson value);
    // Appends to an array, making this an array if it was null.
    TJson& Push(TJson value);

    std::string Write() const;

  private:
    void WriteTo(std::string& out) const;

    Kind kind_ = Kind::Null;
    double number_ = 0;
    std::string string_;
    Array array_;
    Object object_;
};

// One JSON text; false with `error` saying what and where (the byte offset).
bool ParseJson(std::string_view text, TJson& value, std::string& error);

} // namespace tessel
