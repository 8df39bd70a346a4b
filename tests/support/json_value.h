/*
 * Turns JSON text into a tree of values that tests can query by key. Parse starts one recursive
 * descent over the text, and the private helpers all share a single position by reference, each
 * leaving it just past what it consumed. Nested arrays and objects come from value calling itself,
 * with skip stepping over white space between tokens. Errors surface as std::runtime_error, so no
 * partly built tree reaches the caller.
 */
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quelmar::test {

// A strict reader of JSON text (RFC 8259) for the tests: a fault in the text throws, so a
// report that is no valid JSON fails the test that reads it. \u escapes below 256 give their
// byte, which is how the reports write the data files' bytes above 127.
struct JsonValue {
    // T says which of the fields below was filled; the others keep their defaults. A reader should
    // check T first, since a B of false or an N of 0 may just mean another type.
    enum class Type { Null, Bool, Number, String, Array, Object } T = Type::Null;
    bool B = false;
    double N = 0;
    std::string S;
    std::vector<JsonValue> A;
    // Sorted by key, so the order of members in the text is lost.
    std::map<std::string, JsonValue> O;

    bool Has(const std::string& key) const { return O.count(key) > 0; }
    // Throws on a missing key instead of adding an empty member. O is empty for anything but an
    // object, so indexing another type throws too. The reference lives only as long as this value.
    const JsonValue& operator[](const std::string& key) const
    {
        auto it = O.find(key);
        if (it == O.end())
            throw std::runtime_error("no member " + key);
        return it->second;
    }

    static JsonValue Parse(std::string_view text)
    {
        std::size_t pos = 0;
        JsonValue v = value(text, pos);
        skip(text, pos);
        // value stops after one complete value, so "1 2" gets this far with the position on the 2
        // and is refused here.
        if (pos != text.size())
            fail("text after the value", pos);
        return v;
    }

private:
    [[noreturn]] static void fail(const std::string& what, std::size_t pos)
    {
        throw std::runtime_error("JSON: " + what + " at " + std::to_string(pos));
    }
    static void skip(std::string_view t, std::size_t& p)
    {
        while (p < t.size() && (t[p] == ' ' || t[p] == '\n' || t[p] == '\r' || t[p] == '\t'))
            ++p;
    }
    static void expect(std::string_view t, std::size_t& p, std::string_view word)
    {
        // At the end of the text substr gives an empty view, so a missing token fails here like a
        // wrong one.
        if (t.substr(p, word.size()) != word)
            fail("expected " + std::string(word), p);
        p += word.size();
    }
    static std::string string(std::string_view t, std::size_t& p)
    {
        expect(t, p, "\"");
        std::string out;
        while (true) {
            if (p >= t.size())
                fail("open string", p);
            // Unsigned, because where char is signed a byte above 127 would be negative and be
            // taken for a control character below.
            const auto c = static_cast<unsigned char>(t[p++]);
            if (c == '"')
                return out;
            if (c < 0x20)
                fail("control character in a string", p);
            if (c >= 0x80)
                fail("byte above 127 (the reports escape them)", p);
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (p >= t.size())
                fail("open escape", p);
            const char e = t[p++];
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (p + 4 > t.size())
                    fail("short \\u", p);
                const std::string hex(t.substr(p, 4));
                // Checked first because strtol alone would accept a sign, leading blanks or "0x",
                // and would stop quietly at a bad digit.
                if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                    fail("bad \\u", p);
                const long code = std::strtol(hex.c_str(), nullptr, 16);
                if (code > 255)
                    fail("\\u above 255 (not written by the reports)", p);
                out += static_cast<char>(code);
                p += 4;
                break;
            }
            default:
                fail("bad escape", p);
            }
        }
    }
    // Chooses the type from the first character after white space; what matches nothing else is
    // tried as a number.
    static JsonValue value(std::string_view t, std::size_t& p)
    {
        skip(t, p);
        if (p >= t.size())
            fail("missing value", p);
        JsonValue v;
        const char c = t[p];
        if (c == '{') {
            v.T = Type::Object;
            ++p;
            skip(t, p);
            if (p < t.size() && t[p] == '}') {
                ++p;
                return v;
            }
            while (true) {
                skip(t, p);
                std::string key = string(t, p);
                skip(t, p);
                expect(t, p, ":");
                // Tested before the assignment below, which would otherwise silently replace the
                // earlier member.
                if (v.O.count(key))
                    fail("duplicate key " + key, p);
                v.O[key] = value(t, p);
                skip(t, p);
                if (p < t.size() && t[p] == ',') {
                    ++p;
                    continue;
                }
                expect(t, p, "}");
                return v;
            }
        }
        if (c == '[') {
            v.T = Type::Array;
            ++p;
            skip(t, p);
            if (p < t.size() && t[p] == ']') {
                ++p;
                return v;
            }
            while (true) {
                // A trailing comma, as in [1,], brings value to the bracket, which fails as a bad
                // value.
                v.A.push_back(value(t, p));
                skip(t, p);
                if (p < t.size() && t[p] == ',') {
                    ++p;
                    continue;
                }
                expect(t, p, "]");
                return v;
            }
        }
        if (c == '"') {
            v.T = Type::String;
            v.S = string(t, p);
            return v;
        }
        if (t.substr(p, 4) == "true" || t.substr(p, 5) == "false") {
            v.T = Type::Bool;
            v.B = t[p] == 't';
            p += v.B ? 4 : 5;
            return v;
        }
        if (t.substr(p, 4) == "null") {
            p += 4;
            // T is already Null by default.
            return v;
        }
        const std::size_t start = p;
        if (p < t.size() && t[p] == '-')
            ++p;
        if (p >= t.size() || t[p] < '0' || t[p] > '9')
            fail("bad value", p);
        // Refuses 01 but lets 0, 0.5 and -0 through.
        if (t[p] == '0' && p + 1 < t.size() && t[p + 1] >= '0' && t[p + 1] <= '9')
            fail("leading zero", p);
        while (p < t.size() && ((t[p] >= '0' && t[p] <= '9') || t[p] == '.' || t[p] == 'e' || t[p] == 'E' ||
                                t[p] == '+' || t[p] == '-'))
            ++p;
        v.T = Type::Number;
        // The copy supplies the terminating zero that strtod needs and a string_view lacks. For
        // "-12.5e3," the scan stops at the comma and N becomes -12500.
        v.N = std::strtod(std::string(t.substr(start, p - start)).c_str(), nullptr);
        return v;
    }
};

} // namespace quelmar::test
