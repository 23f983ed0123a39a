#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Layer.h"
#include "engine/scene/TableViewDataSource.h"
#include "engine/scene/TableViewDelegate.h"
#include "game/Som.h"

namespace engine {
class KeyEvent;
class Ref;
class Scene;
class TableView;
class TableViewCell;
} // namespace engine

// The results list after a level: one row per exercise with the given answer and a mark.
class RekenResult : public engine::Layer,
                    public engine::TableViewDataSource,
                    public engine::TableViewDelegate {
public:
    static constexpr int TAG_TABLE = 2015012101;
    static constexpr int TAG_EXERCISE = 2015012102;
    static constexpr int TAG_ANSWER = 2015012201;
    static constexpr int TAG_MARK = 2015012202;
    // Where the button back to the level selection comes to rest.
    static constexpr engine::Vec2 SELECT_LEVEL_BUTTON_POSITION{290, 450};
    // The place of the menu holding that button, which slides in inside it.
    static constexpr engine::Vec2 SELECT_LEVEL_MENU_POSITION{0, 0};

    static RekenResult* create();
    RekenResult();
    ~RekenResult() override;
    bool init() override;
    const char* getTypeName() const override { return "RekenResult"; }

    virtual void setSommen(engine::RefVector<Som> lijst);
    virtual void menuStartCallback(engine::Ref* sender);

    void scrollViewDidScroll(engine::TableView* table) override;
    void scrollViewDidZoom(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t index) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    const engine::RefVector<Som>& getSommen() const { return sommen; }

private:
    bool scrollWithKey(const engine::KeyEvent& key);

    engine::RefVector<Som> sommen;
};
