/*
 * Checks the JSON writers against tables of input and exact output: jsonQuote makes a quoted
 * literal from a string, jsonNumber a short number from a double.
 */
#include "base/Json.h"

#include <gtest/gtest.h>

#include <cmath>

#include "JsonReader.h"

using stage::jsonNumber;
using stage::jsonQuote;

TEST(JsonQuote, EscapesWhatJsonNeedsAndPassesUtf8Through) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"line\nnext\r\ttab", "\"line\\nnext\\r\\ttab\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
        {"听力 2013年12月", "\"听力 2013年12月\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonQuote(c.in), c.out);
        // The escapes must also decode to the very same bytes, embedded NUL included.
        EXPECT_EQ(testjson::parse(jsonQuote(c.in)).text, c.in) << c.out;
    }
}

TEST(JsonNumber, RoundsToTwoDecimalsWithoutTrailingZeros) {
    struct Case {
        double in;
        const char* out;
    };
    // What rounds to zero loses its minus sign, and NaN and infinity, which JSON cannot express,
    // become null.
    const Case cases[] = {
        {0, "0"},          {640, "640"},       {-3, "-3"},         {1137.7777, "1137.78"},
        {232.5, "232.5"},  {0.1 + 0.2, "0.3"}, {-0.001, "0"},      {-0.004999, "0"},
        {1e7, "10000000"}, {NAN, "null"},      {INFINITY, "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonNumber(c.in), c.out) << c.in;
}
