#pragma once

#include <string>
#include <vector>

#include "host/PracticeReport.h"

// The family page of a device with several children: each child's levels reached, accuracy
// and minutes practised in the last 30 days, linking each child's own report. In the device
// language by the game's rule (Dutch, Spanish, else English), its <html lang> to match.
class FamilyReport {
public:
    struct Child {
        std::string name;
        std::string reportLink; // relative to the family page
        int levelReached = 1;
        PracticeReport report;
    };

    static std::string html(const std::vector<Child>& children, const std::string& languageCode);
    // "nl", "es" or "en".
    static std::string languageOf(const std::string& languageCode);
    static double recentMinutes(const PracticeReport& report);
};
