#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/LogCapture.h"
#include "engine/services/SettingsStore.h"

// Another backend's saves made on a thread of its own, so that a save (a file written and
// synced) never holds up a frame: save() hands the values over and returns. The lines the
// writing logs, and a failure, reach the caller's thread at its next save() or waitForSaves().
// The destructor writes what is still waiting.
class BackgroundSettingsBackend : public engine::SettingsBackend {
public:
    // Which of the values handed over while a save is being written are written after it.
    enum class Waiting {
        NewestOnly,   // only the newest: each save holds every value
        EveryInOrder, // all of them, in the order handed over
    };
    // EveryInOrder: a save() finding this many waiting waits for room, so that a kill can lose
    // no more than these.
    static constexpr std::size_t MOST_WAITING = 8;

    explicit BackgroundSettingsBackend(std::unique_ptr<engine::SettingsBackend> store,
                                       Waiting waiting = Waiting::NewestOnly);
    ~BackgroundSettingsBackend() override;
    BackgroundSettingsBackend(const BackgroundSettingsBackend&) = delete;
    BackgroundSettingsBackend& operator=(const BackgroundSettingsBackend&) = delete;

    // Read on the caller's thread once every save is written.
    std::map<std::string, int> load() override;
    // False when the last save written before this call failed (and was logged so).
    bool save(const std::map<std::string, int>& values) override;
    bool isSavingDisabled() const override;
    void waitForSaves() override;

private:
    void write();
    // Under the lock: the lines the writer logged, handed to the caller to log.
    std::vector<engine::LogCapture::Line> takeLines();

    std::unique_ptr<engine::SettingsBackend> store;
    const Waiting policy;
    std::mutex mutex;
    std::condition_variable handedOver, written;
    std::deque<std::map<std::string, int>> waiting;
    bool writing = false;
    bool stopping = false;
    bool lastSaved = true;
    std::vector<engine::LogCapture::Line> writerLines;
    std::thread writer; // started with the backend
};
