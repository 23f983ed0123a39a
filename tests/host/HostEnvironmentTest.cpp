/*
 * Checks how the interface language and the data folder follow from environment variables. The
 * fixture clears those variables first, and each test then adds or changes them step by step, so
 * an expectation depends on all the settings above it. The environment is shared by the whole
 * process, which is why the old values are put back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/HostEnvironment.h"

namespace {

// Sets the locale and data variables for one test and puts them back afterwards.
class HostEnvironmentTest : public ::testing::Test {
protected:
    static constexpr const char* NAMES[] = {"LC_ALL", "LC_MESSAGES", "LANG", "XDG_DATA_HOME",
                                            "HOME"};

    void SetUp() override {
        for (const char* name : NAMES) {
            const char* value = std::getenv(name);
            // An unset variable must stay distinct from an empty one, hence the optional. The text
            // is copied before unsetenv, which may invalidate the pointer from getenv.
            saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (saved[i]) {
                ::setenv(NAMES[i], saved[i]->c_str(), 1);
            } else {
                ::unsetenv(NAMES[i]);
            }
        }
    }

    // Entry i belongs to NAMES[i]; TearDown relies on that order.
    std::vector<std::optional<std::string>> saved;
};

TEST_F(HostEnvironmentTest, LanguageComesFromTheFirstLocaleVariableSet) {
    EXPECT_EQ(HostEnvironment::localeLanguage(), "");
    ::setenv("LANG", "es_ES.UTF-8", 1);
    EXPECT_EQ(HostEnvironment::localeLanguage(), "es");
    ::setenv("LC_MESSAGES", "nl_BE@euro", 1);
    EXPECT_EQ(HostEnvironment::localeLanguage(), "nl");
    ::setenv("LC_ALL", "", 1); // empty counts as not set
    EXPECT_EQ(HostEnvironment::localeLanguage(), "nl");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // LC_ALL now wins over the Dutch LC_MESSAGES, and the C locale, which names no language, gives
    // English.
    EXPECT_EQ(HostEnvironment::localeLanguage(), "en");
}

TEST_F(HostEnvironmentTest, DataFolderFollowsTheXdgRules) {
    // With neither variable set there is no folder to offer, and the result is empty.
    EXPECT_EQ(HostEnvironment::defaultDataDir(), "");
    ::setenv("HOME", "/home/kind", 1);
    EXPECT_EQ(HostEnvironment::defaultDataDir(), "/home/kind/.local/share/rekeneiland");
    ::setenv("XDG_DATA_HOME", "relative/data", 1); // ignored: not absolute
    EXPECT_EQ(HostEnvironment::defaultDataDir(), "/home/kind/.local/share/rekeneiland");
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(HostEnvironment::defaultDataDir(), "/data/rekeneiland");
}

} // namespace
