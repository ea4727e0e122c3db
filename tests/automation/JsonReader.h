// A small JSON reader so tests can check the scene dump by structure rather than by text.
#pragma once
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace testjson {

// One parsed value. The type says which of the other fields carries the data; the rest keep their
// defaults, so a test has to look at type to tell a null from a 0 or an empty string.
struct Value {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;  // in document order

    bool has(const std::string& key) const {
        for (const auto& m : members)
            if (m.first == key) return true;
        return false;
    }
    // Throws on a missing key, and so on a value that is no object, since its member list is
    // empty. A repeated key gives its first value. The reference points into this Value and lives
    // no longer than it does.
    const Value& operator[](const std::string& key) const {
        for (const auto& m : members)
            if (m.first == key) return m.second;
        throw std::runtime_error("no key " + key);
    }
    const Value& operator[](size_t i) const { return items.at(i); }
    // An item that is not a number counts as 0: [1, "a"] gives {1, 0}.
    std::vector<double> numbers() const {
        std::vector<double> out;
        for (const Value& v : items) out.push_back(v.number);
        return out;
    }
};

class Reader {
public:
    // Only a reference to the text is kept, so the string must outlive the Reader.
    explicit Reader(const std::string& text) : s_(text) {}

    // Throws std::runtime_error on anything that is not one well-formed JSON value.
    Value document() {
        Value v = value();
        blank();
        // One value is the whole document: for "1 2" reading stops at offset 2 and this throws.
        if (i_ != s_.size()) fail("trailing text");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error(what + " at offset " + std::to_string(i_));
    }
    void blank() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }
    // Skips blanks before it looks, so the position may move even when the answer is false.
    bool eat(char c) {
        blank();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!eat(c)) fail(std::string("expected ") + c);
    }
    // Compares a prefix only: "truex" reads as true and leaves the x, which the caller then
    // rejects as trailing text or a missing bracket.
    bool word(const char* w) {
        std::string k(w);
        if (s_.compare(i_, k.size(), k) != 0) return false;
        i_ += k.size();
        return true;
    }

    // Picks the kind by the first character that is not blank and calls itself for nested values,
    // one level of recursion per level of nesting.
    Value value() {
        blank();
        if (i_ >= s_.size()) fail("unexpected end");
        Value v;
        char c = s_[i_];
        if (c == '{') {
            v.type = Value::Type::Object;
            ++i_;
            // The empty object is handled first because the loop demands a key each time round;
            // for the same reason {"a":1,} fails at the closing brace.
            if (eat('}')) return v;
            do {
                blank();
                std::string key = string();
                expect(':');
                v.members.emplace_back(key, value());
            } while (eat(','));
            expect('}');
        } else if (c == '[') {
            v.type = Value::Type::Array;
            ++i_;
            if (eat(']')) return v;
            do v.items.push_back(value());
            while (eat(','));
            expect(']');
        } else if (c == '"') {
            v.type = Value::Type::String;
            v.text = string();
        } else if (word("true")) {
            v.type = Value::Type::Bool;
            v.boolean = true;
        } else if (word("false")) {
            v.type = Value::Type::Bool;
        } else if (word("null")) {
        } else {
            v.type = Value::Type::Number;
            const char* start = s_.c_str() + i_;
            char* end = nullptr;
            v.number = strtod(start, &end);
            // strtod leaves end at start when it could read no number at all.
            if (end == start) fail("bad value");
            i_ += static_cast<size_t>(end - start);
        }
        return v;
    }

    // Expects the position on the opening quote, without skipping blanks itself, and leaves it
    // just past the closing one. Bytes from 0x80 up are copied as they are.
    std::string string() {
        if (i_ >= s_.size() || s_[i_] != '"') fail("expected a string");
        ++i_;
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            // Unsigned, so that a UTF-8 byte such as 0xE5 does not turn negative and count as a
            // control character below.
            unsigned char c = static_cast<unsigned char>(s_[i_++]);
            if (c < 0x20) fail("raw control character in a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (i_ >= s_.size()) fail("bad escape");
            char e = s_[i_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    if (i_ + 4 > s_.size()) fail("bad \\u escape");
                    unsigned code = static_cast<unsigned>(std::stoul(s_.substr(i_, 4), nullptr, 16));
                    i_ += 4;
                    // A code below 0x80 fits in one byte; a larger one would have to be encoded as
                    // several.
                    if (code >= 0x80) fail("only ASCII \\u escapes are expected here");
                    out += static_cast<char>(code);
                    break;
                }
                default:
                    fail("bad escape");
            }
        }
        if (i_ >= s_.size()) fail("unterminated string");
        ++i_;
        return out;
    }

    const std::string& s_;
    size_t i_ = 0;
};

inline Value parse(const std::string& text) {
    return Reader(text).document();
}

}  // namespace testjson
