#pragma once

namespace engine {
class KeyEvent;
class Node;
} // namespace engine
class RekenSelectLevel;

// The keys of the level selection: the arrow keys move the focus over the open tiles of the page
// on show (Left and Right turn the page at its edges), Page Up and Page Down turn the page, and
// Enter starts the focused level. The first key on a page shows the focus on its highest open
// level. Tiles and arrows are tapped where they are drawn now, as a finger would tap them.
class LevelSelectionKeys {
public:
    explicit LevelSelectionKeys(RekenSelectLevel& levelSelection) : selection(levelSelection) {}

    // True when the key did something.
    bool keyDown(const engine::KeyEvent& key);

private:
    enum class Move { Up, Down, Left, Right };

    bool moveOverLevels(Move move, int level);
    bool turnPage(bool forward);
    bool tapArrow(bool forward);
    bool tap(engine::Node* node, int expectedIndex);
    engine::Node* tile(int level) const;
    // The focused level when it is on the page on show, else 0.
    int focusedLevel() const;
    void focus(int level);

    RekenSelectLevel& selection;
};
