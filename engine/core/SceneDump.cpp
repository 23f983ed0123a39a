/*
 * Turns a node tree into JSON text by appending to one string, so a nested dump costs no joining
 * of partial results. A node writes its own fields and then recurses into its children, with
 * strings and numbers going through two helpers that keep the output valid JSON. The running
 * scene's dump wraps that tree with the frame count and a transition flag, and can be sent to
 * standard output or put in a file.
 */
#include "engine/core/SceneDump.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/core/SceneManager.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

void SceneDump::appendString(std::string& out, const std::string& text) {
    out += '"';
    // Bytes are read unsigned so that those of UTF-8 sequences, 0x80 and up, pass through
    // unchanged; as negative chars they would fall under the control-character test below.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void SceneDump::appendNumber(std::string& out, double value) {
    // JSON has no NaN or infinity, so null stands in for them.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Rounded to 1/1000 of a unit, so dumps compare stably.
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", value);
    std::string number = text;
    // Trailing zeros go first, then a bare point: 12.500 becomes 12.5 and 100.000 becomes 100. The
    // point stops the loop, which keeps the zeros of 100.
    while (!number.empty() && number.back() == '0') {
        number.pop_back();
    }
    if (!number.empty() && number.back() == '.') {
        number.pop_back();
    }
    // A tiny negative such as -0.0004 prints as -0.000 and is trimmed to -0, which would differ
    // from a plain 0 in a comparison.
    if (number == "-0") {
        number = "0";
    }
    out += number;
}

void SceneDump::appendNode(std::string& out, const Node& node) {
    out += "{\"type\":";
    appendString(out, node.getTypeName());
    out += ",\"tag\":";
    if (node.getTag() == Node::INVALID_TAG) {
        out += "null";
    } else {
        out += std::to_string(node.getTag());
    }
    out += ",\"position\":[";
    appendNumber(out, node.getPosition().x);
    out += ',';
    appendNumber(out, node.getPosition().y);
    const Size size = node.getContentSize();
    // The node's own rectangle, from its origin to its content size, carried into world space;
    // children that stick out do not widen it.
    const Rect box = node.getNodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
    out += "],\"box\":[";
    appendNumber(out, box.origin.x);
    out += ',';
    appendNumber(out, box.origin.y);
    out += ',';
    appendNumber(out, box.size.width);
    out += ',';
    appendNumber(out, box.size.height);
    out += "],\"z\":" + std::to_string(node.getLocalZOrder());
    out += node.isVisible() ? ",\"visible\":true" : ",\"visible\":false";
    // The object is still open here, so whatever the node adds has to begin with a comma and leave
    // no trailing one.
    node.appendDumpFields(out);
    out += ",\"children\":[";
    bool first = true;
    for (const Node* child : node.getChildren()) {
        if (!first) {
            out += ',';
        }
        first = false;
        appendNode(out, *child);
    }
    out += "]}";
}

std::string SceneDump::dumpNode(const Node& node) {
    std::string out;
    appendNode(out, node);
    return out;
}

std::string SceneDump::dumpRunningScene() {
    const SceneManager& manager = SceneManager::getInstance();
    const Scene* running = manager.getRunningScene();
    std::string out = "{\"frame\":" + std::to_string(manager.getFrameCount());
    // A pending replacement counts as a transition too, although the scene written below is still
    // the outgoing one.
    const bool transition =
        manager.getPendingScene() != nullptr || (running != nullptr && running->isTransition());
    out += transition ? ",\"transition\":true" : ",\"transition\":false";
    out += ",\"scene\":";
    if (running == nullptr) {
        out += "null";
    } else {
        appendNode(out, *running);
    }
    out += "}";
    return out;
}

bool SceneDump::writeRunningScene(const std::string& path, std::string& error) {
    const std::string json = dumpRunningScene();
    if (path == "-") {
        std::fwrite(json.data(), 1, json.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return true;
    }
    // The dump goes to a neighbouring file first and takes the real name when complete. The inner
    // block closes the stream, which flushes it, before the rename.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << json << '\n';
        if (!out.good()) {
            error = "cannot write " + path;
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace engine
