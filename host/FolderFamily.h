#pragma once

#include "host/FamilyStore.h"

// The children of a native data folder (host/Children), each in a folder of its own.
class FolderFamily : public FamilyStore {
public:
    explicit FolderFamily(std::string dataDir) : root(std::move(dataDir)) {}

    bool open(std::string& error) override;
    std::vector<std::string> names() const override;
    // Also makes a missing folder, so the game can save there.
    bool placeOf(const std::string& name, std::string& place, std::string& error) const override;
    std::unique_ptr<engine::SettingsBackend> servicesAt(const std::string& place) const override;
    std::vector<LocalGameServices::BoardEntry> board() const override;

private:
    std::string root;
};
