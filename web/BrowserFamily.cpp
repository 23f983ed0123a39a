/*
 * Turns the page's list of children into numbers and names, and those numbers into the places and
 * storage prefixes under which each child's data is kept. open fills the list that names, placeOf
 * and board read, so it has to come first; until then they see a browser without children. The
 * stores themselves are made anew on each request.
 */
#include "web/BrowserFamily.h"

#include <cstdlib>

#include "host/ChildName.h"
#include "web/DurableSettingsBackend.h"
#include "web/LocalStorageSettingsBackend.h"

extern "C" {
char* rekenChildrenList();
}

namespace {

const char* const CHILD_PREFIX = "rekeneiland-child-";
const char* const SERVICES_PREFIX = "rekeneiland-services-child-";

} // namespace

// Reads lines such as "3<TAB>Anna" into number 3 and name "Anna"; the last line needs no line
// break. A malformed line is skipped and the others still count.
std::vector<BrowserFamily::Child> BrowserFamily::parse(const std::string& lines) {
    std::vector<Child> list;
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) {
            end = lines.size();
        }
        const std::string line = lines.substr(start, end - start);
        start = end + 1;
        const std::size_t tab = line.find('\t');
        char* after = nullptr;
        const long id = tab == std::string::npos ? -1 : std::strtol(line.c_str(), &after, 10);
        // The number must end exactly at the tab, so "3x<TAB>Anna" is dropped, as are a negative
        // number, a line without a tab and one with nothing after it.
        if (id < 0 || after != line.c_str() + tab || tab + 1 >= line.size()) {
            continue;
        }
        list.push_back({static_cast<int>(id), line.substr(tab + 1)});
    }
    return list;
}

// Null means failure and leaves the current list alone; an empty text is a valid list without
// children. The block belongs to this method, which frees it after parsing.
bool BrowserFamily::open(std::string& error) {
    char* lines = rekenChildrenList();
    if (lines == nullptr) {
        error = "the list of children cannot be read";
        return false;
    }
    children = parse(lines);
    std::free(lines);
    return true;
}

std::vector<std::string> BrowserFamily::names() const {
    std::vector<std::string> list;
    for (const Child& child : children) {
        list.push_back(child.name);
    }
    return list;
}

// An empty name is accepted while there is no doubt who is meant: no children gives place "0", a
// single child gives its own number, and more than one is an error.
bool BrowserFamily::placeOf(const std::string& name, std::string& place, std::string& error) const {
    if (name.empty()) {
        if (children.size() > 1) {
            error = "several children: choose one";
            return false;
        }
        place = children.empty() ? "0" : std::to_string(children.front().id);
        return true;
    }
    for (const Child& child : children) {
        if (ChildName::sameChild(child.name, name)) {
            place = std::to_string(child.id);
            return true;
        }
    }
    error = "there is no child named " + name;
    return false;
}

// Place "0" keeps the prefix without a number; place "2" gives "rekeneiland-child-2.". The closing
// dot keeps child 1's prefix from also matching the keys of child 12.
std::string BrowserFamily::settingsPrefixOf(const std::string& place) {
    return place == "0" ? "rekeneiland." : CHILD_PREFIX + place + ".";
}

std::string BrowserFamily::servicesPrefixOf(const std::string& place) {
    return SERVICES_PREFIX + place + ".";
}

// Both stores get the same prefix, so a child's services have the same item key in each.
std::unique_ptr<engine::SettingsBackend> BrowserFamily::servicesAt(const std::string& place) const {
    const std::string prefix = servicesPrefixOf(place);
    return std::make_unique<DurableSettingsBackend>(
        prefix, std::make_unique<LocalStorageSettingsBackend>(prefix));
}

// Loads every child's services from storage on each call, and ranks the entries once all are in.
std::vector<LocalGameServices::BoardEntry> BrowserFamily::board() const {
    std::vector<LocalGameServices::BoardEntry> board;
    for (const Child& child : children) {
        const std::string place = std::to_string(child.id);
        board.push_back(LocalGameServices::entryOf(child.name, servicesAt(place)->load()));
    }
    LocalGameServices::rank(board);
    return board;
}
