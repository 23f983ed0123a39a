/*
 * Moves the writing of settings onto one thread that takes value maps from a queue and passes them
 * to the wrapped store. The queue, the flags and the collected log lines are shared under one
 * mutex: handedOver wakes the writer, and written wakes callers waiting for room or for the queue
 * to run empty. What the writer logs is gathered there and replayed by the calling thread.
 */
#include "host/BackgroundSettingsBackend.h"

#include <utility>

BackgroundSettingsBackend::BackgroundSettingsBackend(std::unique_ptr<engine::SettingsBackend> kept,
                                                     Waiting waitingPolicy)
    : store(std::move(kept)), policy(waitingPolicy) {
    // Idle until the first save: a new thread that starts on a save at once often runs on its
    // creator's core, holding up the frame that saved.
    if (store != nullptr) {
        // Without a store no thread starts: save() then returns false and waitForSaves() finds
        // nothing to wait for.
        writer = std::thread([this] { write(); });
    }
}

BackgroundSettingsBackend::~BackgroundSettingsBackend() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock, so that the writer cannot test its condition, miss the notification
        // and sleep on while join() waits.
        stopping = true;
    }
    handedOver.notify_one();
    if (writer.joinable()) {
        writer.join();
    }
    engine::LogCapture::replay(takeLines());
}

std::map<std::string, int> BackgroundSettingsBackend::load() {
    waitForSaves();
    return store != nullptr ? store->load() : std::map<std::string, int>{};
}

bool BackgroundSettingsBackend::save(const std::map<std::string, int>& values) {
    if (store == nullptr) {
        return false;
    }
    std::vector<engine::LogCapture::Line> lines;
    bool saved = true;
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (policy == Waiting::NewestOnly) {
            // The map being written has already left the queue, so this drops only one that was
            // not started.
            waiting.clear();
        } else {
            // Room appears as soon as the writer takes a map off the queue, before that map is
            // written.
            written.wait(lock, [this] { return waiting.size() < MOST_WAITING; });
        }
        waiting.push_back(values);
        lines = takeLines();
        saved = lastSaved;
    }
    handedOver.notify_one();
    // Replayed with the lock released, so that logging does not hold up the writer.
    engine::LogCapture::replay(lines);
    return saved;
}

bool BackgroundSettingsBackend::isSavingDisabled() const {
    return store != nullptr && store->isSavingDisabled();
}

void BackgroundSettingsBackend::waitForSaves() {
    std::vector<engine::LogCapture::Line> lines;
    {
        std::unique_lock<std::mutex> lock(mutex);
        written.wait(lock, [this] { return waiting.empty() && !writing; });
        lines = takeLines();
    }
    engine::LogCapture::replay(lines);
}

void BackgroundSettingsBackend::write() {
    engine::LogCapture capture;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        handedOver.wait(lock, [this] { return !waiting.empty() || stopping; });
        if (waiting.empty()) {
            return; // stopping, and everything is written
        }
        const std::map<std::string, int> values = std::move(waiting.front());
        waiting.pop_front();
        writing = true;
        lock.unlock();
        written.notify_all(); // room for one more waiting
        const bool saved = store->save(values);
        std::vector<engine::LogCapture::Line> lines = capture.take();
        lock.lock();
        writing = false;
        // Only the latest result is kept: a failure followed by a success shows up in the logged
        // lines alone.
        lastSaved = saved;
        writerLines.insert(writerLines.end(), lines.begin(), lines.end());
        written.notify_all();
    }
}

std::vector<engine::LogCapture::Line> BackgroundSettingsBackend::takeLines() {
    return std::exchange(writerLines, {});
}
