/*
 * Builds one JSON document about the running program: visible area, music, settings, frame
 * counters and the scene tree. Driver::dump appends the sections to a single string in a fixed
 * order and hands the running scene to writeNode, which recurses through the children and writes
 * its own commas and indentation. The small helpers turn one value into JSON text and leave the
 * punctuation between values to their callers, apart from field, which brings its own leading
 * comma.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "automation/Driver.h"
#include "base/Json.h"
#include "platform/AudioEngine.h"
#include "platform/SettingsStore.h"
#include "render/Text.h"
#include "scene/Director.h"
#include "scene/Node.h"

namespace stage::automation {
namespace {

std::string numbers(std::initializer_list<double> values) {
    std::string out = "[";
    for (double v : values) {
        // The size is 1 while just the bracket is there, so the first value gets no comma and an
        // empty list comes out as [].
        if (out.size() > 1) out += ", ";
        out += jsonNumber(v);
    }
    return out + "]";
}

// Texts come from content and settings that may hold any bytes; invalid UTF-8 would make the whole
// dump unreadable as JSON, so it is shown as U+FFFD.
std::string quoteText(const std::string& text) {
    return jsonQuote(utf8Sanitize(text));
}

std::string boolean(bool on) {
    return on ? "true" : "false";
}

// Settings hold ints and booleans as text; anything else stays a string.
std::string settingValue(const std::string& raw) {
    if (raw == "true" || raw == "false") return raw;
    if (!raw.empty()) {
        char* end = nullptr;
        // strtoll reports overflow through errno and does not clear it on success, so a stale
        // value would turn a good number into a string.
        errno = 0;
        long long n = strtoll(raw.c_str(), &end, 10);
        // The parse must reach the terminator, so "12px" stays a string. strtoll would skip a
        // leading blank and take a plus sign, hence the search that keeps " 5" and "+5" as
        // strings. Printing the parsed number turns "007" into 7, as JSON allows no leading zeros.
        if (errno == 0 && *end == '\0' && raw.find_first_of(" \t+") == std::string::npos)
            return std::to_string(n);
    }
    return quoteText(raw);
}

const char* stateName(MusicState state) {
    switch (state) {
        case MusicState::Playing:
            return "playing";
        case MusicState::Paused:
            return "paused";
        // Leaves the switch instead of returning, so a value outside the enum ends up as "stopped"
        // too.
        case MusicState::Stopped:
            break;
    }
    return "stopped";
}

// Begins with a comma, so some member must already stand in the object; writeNode writes "type" by
// hand for that reason. The json argument goes in unquoted and must be finished JSON.
void field(std::string& out, const char* key, const std::string& json) {
    out += ", ";
    out += jsonQuote(key);
    out += ": ";
    out += json;
}

// One node per line, children indented below it, in drawing order. The caller indents the first line.
void writeNode(std::string& out, const Node* node, int depth) {
    out += "{\"type\": " + jsonQuote(node->typeName());
    field(out, "tag", std::to_string(node->getTag()));
    field(out, "z", std::to_string(node->getLocalZOrder()));
    field(out, "visible", boolean(node->isVisible()));
    Rect r = node->worldBounds();
    field(out, "rect", numbers({r.origin.x, r.origin.y, r.size.width, r.size.height}));

    NodeInfo info;
    node->describe(info);
    // An optional that describe left unset drops its key from the output; it is not written as
    // null.
    if (info.text) field(out, "text", quoteText(*info.text));
    if (info.image) field(out, "image", quoteText(*info.image));
    if (info.color)
        field(out, "color", numbers({double(info.color->r), double(info.color->g), double(info.color->b)}));
    if (info.enabled) field(out, "enabled", boolean(*info.enabled));
    if (info.selected) field(out, "selected", boolean(*info.selected));
    // The values in extra are inserted as they are, so describe has to supply valid JSON text,
    // with quotes around strings.
    for (const auto& [key, raw] : info.extra) field(out, key.c_str(), raw);

    bool any = false;
    node->forEachDumpedChild([&](const Node& child) {
        // The first child opens the array, since whether there are children is not known until the
        // callback runs. Later ones end the previous line with a comma.
        out += any ? ",\n" : ", \"children\": [\n";
        any = true;
        // Two spaces a level: children of the scene at depth 0 get 2, their children 4.
        out.append(static_cast<size_t>(depth + 1) * 2, ' ');
        writeNode(out, &child, depth + 1);
    });
    if (!any) {
        out += ", \"children\": []}";
        return;
    }
    out += "\n";
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += "]}";
}

}  // namespace

std::string Driver::dump() const {
    Director* director = Director::getInstance();
    Size size = director->getVisibleSize();
    Vec2 origin = director->getVisibleOrigin();
    AudioEngine& audio = *AudioEngine::getInstance();

    std::string out = "{\n";
    out += "\"visibleSize\": " + numbers({size.width, size.height}) + ",\n";
    out += "\"visibleOrigin\": " + numbers({origin.x, origin.y}) + ",\n";
    const std::string& music = audio.musicName();
    out += "\"audio\": {\"music\": " + (music.empty() ? std::string("null") : quoteText(music)) +
           ", \"state\": " + jsonQuote(stateName(audio.musicState()));
    char timing[64];
    // Fixed decimals: a position of 12.3456 is written as 12.346 and a speed of 1 as 1.00.
    std::snprintf(timing, sizeof timing, ", \"position\": %.3f, \"speed\": %.2f", audio.musicPosition(),
                  static_cast<double>(audio.musicSpeed()));
    out += timing;
    // The audio object is still open here, so this member can be added at its end when there is
    // one and left out otherwise.
    if (!audio.unplayableMusic().empty())
        out += ", \"unplayable\": {\"music\": " + quoteText(audio.unplayableMusic()) +
               ", \"reason\": " + quoteText(audio.unplayableReason()) + "}";
    out += "},\n";

    out += "\"settings\": {";
    bool first = true;
    for (const auto& [key, raw] : SettingsStore::getInstance()->entries()) {
        if (!first) out += ", ";
        first = false;
        out += quoteText(key) + ": " + settingValue(raw);
    }
    out += "},\n";
    out += "\"frames\": {\"ticked\": " + std::to_string(director->frameCount()) +
           ", \"drawn\": " + std::to_string(director->drawnCount()) +
           ", \"lastDrawCalls\": " + std::to_string(director->lastDrawCalls()) + "},\n";

    out += "\"scene\": ";
    if (const Node* scene = director->getRunningScene()) {
        // Rows a list makes only for the dump come and go within it; they owe the screen nothing.
        const Director::Owed owed = director->owed();
        writeNode(out, scene, 0);
        director->restoreOwed(owed);
        out += "\n";
    } else {
        out += "null\n";
    }
    out += "}\n";
    return out;
}

}  // namespace stage::automation
