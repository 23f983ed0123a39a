// The watch over a host's saves: the exit status follows the latest save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "host/SaveWatch.h"

namespace {

class SwitchableBackend : public engine::SettingsBackend {
public:
    explicit SwitchableBackend(const bool& works) : works(works) {}
    std::map<std::string, int> load() override { return {}; }
    bool save(const std::map<std::string, int>&) override { return works; }

private:
    const bool& works;
};

// A folder deleted mid-run fails a save; the next save makes it again and keeps everything,
// so the progress is kept. One warning per time the saves start failing.
TEST(SaveWatchTest, TheProgressIsKeptWhenTheLatestSaveWorked) {
    std::vector<std::string> warnings;
    const engine::LogSink previous =
        engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
            if (level <= engine::LogLevel::Warning) {
                warnings.push_back(line);
            }
        });
    SaveWatch::resetCount();
    bool works = true;
    SaveWatch watch(std::make_unique<SwitchableBackend>(works));
    EXPECT_TRUE(SaveWatch::progressKept()) << "no save yet";
    const std::pair<bool, bool> steps[] = {{true, true}, {false, false}, {false, false},
                                           {true, true}, {false, false}, {true, true}};
    for (const auto& [saveWorks, kept] : steps) {
        works = saveWorks;
        EXPECT_EQ(watch.save({{"unlocklevel", 2}}), saveWorks);
        EXPECT_EQ(SaveWatch::progressKept(), kept);
    }
    EXPECT_EQ(warnings.size(), 2u);
    works = false;
    watch.save({});
    EXPECT_FALSE(SaveWatch::progressKept()) << "a last save that failed";
    SaveWatch::resetCount();
    engine::setLogSink(previous);
}

} // namespace
