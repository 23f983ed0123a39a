/*
 * Decodes sound files on one worker thread and keeps the results in a map that other threads read
 * under the same lock. A request for a file not yet decoded queues its whole folder and moves that
 * file to the front; the worker takes paths off the queue, loads them without the lock, stores the
 * chunk and then calls the callback. An empty string in the queue marks the end of a folder and
 * becomes a timing report. The condition variable serves both ways: it wakes the worker for new
 * paths or a stop, and wakes wait() when a file is done.
 */
#include "desktop/SoundDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

// The case of the extension does not matter: "A.OGG" passes as ".ogg". The lambda takes unsigned
// char because tolower is undefined for negative char values.
bool isSoundFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mp3" || extension == ".wav" || extension == ".ogg" ||
           extension == ".flac";
}

// "sounds/a.ogg" gives "sounds"; a bare "a.ogg" gives "." so that the current folder can be
// listed.
std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The file is closed here: SDL_mixer 2.6 leaves it open when it cannot decode it.
Mix_Chunk* load(const std::string& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
    SDL_RWclose(file);
    return chunk;
}

} // namespace

SoundDecoder::SoundDecoder(Decoded callback)
    : onDecoded(std::move(callback)), worker([this] { run(); }) {}

SoundDecoder::~SoundDecoder() {
    stop();
}

// May be called again, as the destructor does: the second call finds nothing to join. It must not
// be called from the callback, since the worker would then join itself.
void SoundDecoder::stop() {
    {
        // Set under the lock, so the worker cannot check the flag, miss the change and then sleep
        // through the notification.
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable()) {
        worker.join();
    }
}

Mix_Chunk* SoundDecoder::find(const std::string& path, bool& found) {
    std::lock_guard<std::mutex> guard(lock);
    if (auto done = decoded.find(path); done != decoded.end()) {
        found = true;
        return done->second;
    }
    found = false;
    queueFolderOf(path);
    // This one first.
    queue.erase(std::remove(queue.begin(), queue.end(), path), queue.end());
    queue.push_front(path);
    changed.notify_all();
    return nullptr;
}

// Null means that the file failed or that the decoder was stopped first. Called on the decoding
// thread it would wait for itself.
Mix_Chunk* SoundDecoder::wait(const std::string& path) {
    bool found = false;
    Mix_Chunk* chunk = find(path, found);
    if (found) {
        return chunk;
    }
    std::unique_lock<std::mutex> guard(lock);
    // The lock was free between find() and here; testing the map before sleeping catches a decode
    // that finished in that gap.
    changed.wait(guard, [&] { return stopping || decoded.count(path) != 0; });
    const auto done = decoded.find(path);
    return done == decoded.end() ? nullptr : done->second;
}

// The swap empties the member, so each report is handed over once.
std::vector<SoundDecoder::Report> SoundDecoder::takeReports() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<Report> taken;
    taken.swap(reports);
    return taken;
}

// Failed files are kept as null and left out. The map keeps its pointers, so find() and wait()
// must not be used once the caller has freed the chunks.
std::vector<Mix_Chunk*> SoundDecoder::chunks() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<Mix_Chunk*> all;
    for (const auto& [path, chunk] : decoded) {
        if (chunk != nullptr) {
            all.push_back(chunk);
        }
    }
    return all;
}

// Under the lock.
void SoundDecoder::queueFolderOf(const std::string& path) {
    // A folder is listed once. A later request for another of its files still gets to the front,
    // because find() moves it there itself.
    const std::string folder = folderOf(path);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) {
        return;
    }
    folders.push_back(folder);
    std::error_code error;
    // Queued names become the map's keys, so they must be spelled as callers spell them: "a.ogg"
    // stays "a.ogg", not "./a.ogg".
    const bool bare = path.find('/') == std::string::npos;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && isSoundFile(entry.path())) {
            const std::string name = entry.path().filename().string();
            queue.push_back(bare ? name : folder + "/" + name);
        }
    }
    // The file asked for, also when the folder does not list it (it then fails as it is).
    if (std::find(queue.begin(), queue.end(), path) == queue.end()) {
        queue.push_back(path);
    }
    queue.push_back(std::string()); // the folder's end, for its report
}

void SoundDecoder::run() {
    decodeQueued();
    // SDL keeps its error text per thread; a thread SDL did not make frees it itself.
    SDL_TLSCleanup();
}

void SoundDecoder::decodeQueued() {
    Uint64 folderStarted = 0;
    std::size_t inFolder = 0;
    std::unique_lock<std::mutex> guard(lock);
    while (true) {
        changed.wait(guard, [this] { return stopping || !queue.empty(); });
        if (stopping) {
            return;
        }
        const std::string path = queue.front();
        queue.pop_front();
        if (path.empty()) {
            const double milliseconds =
                static_cast<double>(SDL_GetPerformanceCounter() - folderStarted) * 1000.0 /
                static_cast<double>(SDL_GetPerformanceFrequency());
            char text[128];
            std::snprintf(text, sizeof text, "decoded %zu sounds in %.1f ms", inFolder,
                          milliseconds);
            reports.push_back({false, text});
            folderStarted = 0;
            inFolder = 0;
            continue;
        }
        // find() can queue a path again while the worker is loading it; this skips the second
        // copy.
        if (decoded.count(path) != 0) {
            continue;
        }
        if (folderStarted == 0) {
            folderStarted = SDL_GetPerformanceCounter();
        }
        // Loading is the slow part, so the lock is released and find() need not wait for it.
        guard.unlock();
        Mix_Chunk* chunk = load(path);
        // Read on this thread right after the load, before another SDL call can replace the text.
        const std::string failure = chunk == nullptr ? Mix_GetError() : "";
        guard.lock();
        // A failure is stored as null, so it counts as found and is not tried again.
        decoded[path] = chunk;
        ++inFolder;
        if (chunk == nullptr) {
            reports.push_back({true, path + " (" + failure + ")"});
        }
        changed.notify_all();
        // Found by everyone from now on; whoever asked before hears of it here.
        guard.unlock();
        // Called without the lock, so the callback may itself call find().
        onDecoded(path, chunk);
        guard.lock();
    }
}
