#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/services/SettingsStore.h"
#include "host/LocalGameServices.h"

// Where a device keeps its children and their game services: folders on the native hosts
// (FolderFamily), the browser's storage in the browser. A child's place is where its own
// progress, history and game services are kept: a folder, or a prefix of storage names.
class FamilyStore {
public:
    virtual ~FamilyStore() = default;

    // Reads the list of children (tidying what an interrupted change left, where it can).
    virtual bool open(std::string& error) = 0;
    // In the order they were added.
    virtual std::vector<std::string> names() const = 0;
    // The named child's place, or with no name the only child's. False with a line otherwise.
    virtual bool placeOf(const std::string& name, std::string& place, std::string& error) const = 0;
    virtual std::unique_ptr<engine::SettingsBackend> servicesAt(const std::string& place) const = 0;
    // Every child's bests, best first.
    virtual std::vector<LocalGameServices::BoardEntry> board() const = 0;
};
