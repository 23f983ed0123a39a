#pragma once

#include <string>

namespace engine {

class Node;

// The running scene as JSON, for tests and bots: every node with its type, tag, position, world
// bounding box, z, visibility and what it shows, nested as in the scene graph.
class SceneDump {
public:
    static std::string dumpRunningScene();
    // Writes the running scene's dump whole to a file ("-": standard output); a reader never
    // sees half a dump. False with a message on failure.
    static bool writeRunningScene(const std::string& path, std::string& error);
    static std::string dumpNode(const Node& node);
    static void appendNode(std::string& out, const Node& node);
    static void appendString(std::string& out, const std::string& text);
    static void appendNumber(std::string& out, double value);
};

} // namespace engine
