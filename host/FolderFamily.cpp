/*
 * Adapts the folder-based list of children to the store interface; it keeps only the root path, so
 * names and placeOf reread the list through a fresh Children on each call.
 */
#include "host/FolderFamily.h"

#include <filesystem>

#include "engine/services/FileSettingsBackend.h"
#include "host/BackgroundSettingsBackend.h"
#include "host/Children.h"

bool FolderFamily::open(std::string& error) {
    return Children(root).load(error);
}

std::vector<std::string> FolderFamily::names() const {
    Children children(root);
    std::string error;
    std::vector<std::string> list;
    // A list that cannot be read gives no names, and its message is dropped.
    if (children.read(error)) {
        for (const Children::Child& child : children.list()) {
            list.push_back(child.name);
        }
    }
    return list;
}

bool FolderFamily::placeOf(const std::string& name, std::string& place, std::string& error) const {
    Children children(root);
    if (!children.read(error) || !children.folderToPlay(name, place, error)) {
        return false;
    }
    // A folder that cannot be made is not reported: true means that the child was found.
    std::error_code ignored;
    std::filesystem::create_directories(place, ignored);
    return true;
}

std::unique_ptr<engine::SettingsBackend> FolderFamily::servicesAt(const std::string& place) const {
    // Written beside the game: a level's scores never wait for the disk.
    return std::make_unique<BackgroundSettingsBackend>(
        std::make_unique<engine::FileSettingsBackend>(place, LocalGameServices::FILE_NAME));
}

std::vector<LocalGameServices::BoardEntry> FolderFamily::board() const {
    return LocalGameServices::familyBoard(root);
}
