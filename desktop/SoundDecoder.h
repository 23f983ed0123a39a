#pragma once

#include <SDL_mixer.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Decodes sound files into SDL_mixer chunks on a thread of its own, a whole folder at a time
// from the first file asked for, so that the game's thread never waits for a decoder. The chunks
// stay decoded until the decoder goes. Logs nothing itself (the log is the main thread's): what
// went wrong is handed over by takeReports().
class SoundDecoder {
public:
    struct Report {
        bool failed = false;
        std::string text; // the file and SDL's reason; or the folder's decode time
    };
    // Called on the decoding thread when a file is done (chunk null when it failed).
    using Decoded = std::function<void(const std::string& path, Mix_Chunk* chunk)>;

    explicit SoundDecoder(Decoded onDecoded);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // The chunk when decoded; otherwise its decode goes first, with the rest of its folder after.
    // found is false while the file is still coming.
    Mix_Chunk* find(const std::string& path, bool& found);
    // Waits for this file's decode (starting it if need be).
    Mix_Chunk* wait(const std::string& path);
    std::vector<Report> takeReports();
    // Ends the decoding thread after the file it is on; nothing is decoded after.
    void stop();
    // Every chunk, for freeing once nothing plays them.
    std::vector<Mix_Chunk*> chunks();

private:
    void queueFolderOf(const std::string& path);
    void run();
    void decodeQueued();

    Decoded onDecoded;
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::string, Mix_Chunk*> decoded;
    std::deque<std::string> queue;
    std::vector<std::string> folders;
    std::vector<Report> reports;
    bool stopping = false;
    std::thread worker; // last: it starts once everything above exists
};
