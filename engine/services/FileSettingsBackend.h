#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

#include "engine/services/SettingsStore.h"

namespace engine {

// Keeps the settings in "settings.txt" in a data folder: one "key=value" line per key in key
// order, then a last line "#checksum=<16 hex digits>" holding the FNV-1a 64 hash of every byte
// before it. Every save replaces the file crash-safely and keeps the generation it replaces as
// "settings.txt.bak", except one of exactly what the file this backend wrote or read still holds,
// which touches nothing. A file that fails its checksum, does not parse or is larger than any real
// settings file is kept aside as "<its name>.damaged-N" and the other generation is used; with
// neither good the store is empty. A file that cannot be read (no permission, an I/O error) is
// not damaged: it stays where it is and nothing is saved over it for the rest of the run.
class FileSettingsBackend : public SettingsBackend {
public:
    // The real file is about 3 KB; anything this large did not come from the game.
    static constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;

    // The calls that touch the disk, POSIX by default; tests replace them to inject faults.
    struct FileOperations {
        std::function<int(const char* path, int flags, mode_t mode)> open;
        std::function<ssize_t(int fd, void* buffer, std::size_t size)> read;
        std::function<ssize_t(int fd, const void* bytes, std::size_t size)> write;
        std::function<int(int fd)> fsync;
        std::function<int(int fd)> close;
        std::function<int(const char* path, mode_t mode)> mkdir;
        std::function<int(const char* from, const char* to)> link;
        std::function<int(const char* from, const char* to)> rename;
        std::function<int(const char* path)> unlink;

        static FileOperations posix();
    };

    static constexpr const char* DEFAULT_FILE_NAME = "settings.txt";

    // Other stores of whole numbers by key use the same file format under a name of their own.
    explicit FileSettingsBackend(std::string dataFolder,
                                 const std::string& fileName = DEFAULT_FILE_NAME);

    std::map<std::string, int> load() override;
    // Creates the data folder when it is missing. A failure logs one line and returns false;
    // the previous generation is never lost.
    bool save(const std::map<std::string, int>& values) override;
    // True once load() met a settings file it could not read.
    bool isSavingDisabled() const override { return savingDisabled; }

    // Called once the new generation is written and synced to the temporary file, just before
    // it replaces the settings file. Returning false stops the save right there, as a crash
    // would: the temporary file stays behind and the save reports failure.
    using ReplaceHook = std::function<bool()>;
    void setBeforeReplaceHook(ReplaceHook hook) { beforeReplace = std::move(hook); }
    void setFileOperations(FileOperations operations) { files = std::move(operations); }

    const std::string& settingsPath() const { return mainPath; }
    const std::string& backupPath() const { return backPath; }

    // The bytes of a settings file, and back; nothing when the bytes are damaged.
    static std::string serialize(const std::map<std::string, int>& values);
    static std::optional<std::map<std::string, int>> parse(const std::string& bytes);

private:
    enum class ReadResult { Read, Missing, Unreadable, TooLarge };

    // Which file a path names and how it last changed: equal identities are the same bytes.
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedSeconds = 0, modifiedNanoseconds = 0;
        long long changedSeconds = 0, changedNanoseconds = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> identityOf(const std::string& path);
    // The settings file is still the one this backend wrote or read whole, so it need not be
    // read and parsed again before it becomes the backup.
    bool isKnownGood() const;

    std::optional<std::map<std::string, int>> loadGeneration(const std::string& path,
                                                             std::string& bytes);
    bool backUpCurrentGeneration(std::string& failure);
    bool linkAsBackup(std::string& failure);
    bool replaceWithTemporary(std::string& failure);

    ReadResult readSettingsFile(const std::string& path, std::string& bytes);
    bool writeDurably(const std::string& path, const std::string& bytes, std::string& failure);
    bool makeFolders(const std::string& path, std::string& failure);
    bool syncFolder(const std::string& path, std::string& failure);
    bool removeIfPresent(const std::string& path, std::string& failure);
    bool keepAside(const std::string& path, std::string& newPath);
    void keepDamagedAside(const std::string& path);

    std::string folder;
    std::string folderPath;
    std::string mainPath;
    std::string backPath;
    std::string tempPath;
    std::string backTempPath;
    ReplaceHook beforeReplace;
    FileOperations files = FileOperations::posix();
    bool savingDisabled = false;
    std::optional<FileIdentity> knownGood;
    std::string knownBytes; // what the known-good file holds
};

} // namespace engine
