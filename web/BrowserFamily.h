#pragma once

#include <string>
#include <vector>

#include "host/FamilyStore.h"

// The children of this browser (web/children-store.js keeps their list in local storage). A
// child's place is its number: 0 for the one who played before there were names, whose data
// stays where it was; the others' progress, history and game services carry the number in
// their names.
class BrowserFamily : public FamilyStore {
public:
    struct Child {
        int id = 0;
        std::string name;
    };

    bool open(std::string& error) override;
    std::vector<std::string> names() const override;
    bool placeOf(const std::string& name, std::string& place, std::string& error) const override;
    std::unique_ptr<engine::SettingsBackend> servicesAt(const std::string& place) const override;
    std::vector<LocalGameServices::BoardEntry> board() const override;

    // The local storage prefix of a child's progress, and of its game services.
    static std::string settingsPrefixOf(const std::string& place);
    static std::string servicesPrefixOf(const std::string& place);
    // "id<TAB>name" lines as the page gives them.
    static std::vector<Child> parse(const std::string& lines);

private:
    std::vector<Child> children;
};
