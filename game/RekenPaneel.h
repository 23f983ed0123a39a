#pragma once

#include <string>
#include <vector>

#include "engine/scene/ColorLayer.h"

namespace engine {
class KeyEvent;
class Touch;
} // namespace engine

// A panel over the running screen: a title, rows of text (each with a smaller line under it), and
// a close button. While it shows it takes every touch and key; its close button, Escape and the
// back key close it.
class RekenPaneel : public engine::ColorLayer {
public:
    struct Row {
        std::string text;
        std::string detail;
        bool greyed = false;
    };

    // Far from the game's own tags, so that the running scene can be asked for its panel.
    static constexpr int TAG = 2026122501;
    static constexpr int MAX_ROWS = 7;
    static constexpr int TAG_TITLE = 1;
    // Row i's text has the tag TAG_FIRST_ROW + 2 i, its detail the next one.
    static constexpr int TAG_FIRST_ROW = 10;

    // Shows a panel over the running scene in place of one already there; null (logged) when
    // there is no running scene or the panel cannot be made. Rows past MAX_ROWS are left out.
    static RekenPaneel* show(const std::string& title, const std::vector<Row>& rows);
    static RekenPaneel* create(const std::string& title, const std::vector<Row>& rows);
    // The panel over the running scene, or null.
    static RekenPaneel* shown();

    using engine::ColorLayer::init;
    bool init(const std::string& title, const std::vector<Row>& rows);
    const char* getTypeName() const override { return "RekenPaneel"; }
    void close();

private:
    void addCard();
    void addTitle(const std::string& title);
    void addRow(int index, const Row& row);
    void addCloseButton();
    void listenToEverything();
    bool keyDown(const engine::KeyEvent& key);
};
