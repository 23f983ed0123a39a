// The family page: one row per child with its own figures and link, in the device language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/FamilyReport.h"

namespace {

// The accuracy comes from the totals: 30 right out of 40 answers is 75%. The minutes are halved
// over two days, so Anna's 3.5 has to be added up again from 1.75 and 1.75.
FamilyReport::Child child(const std::string& name, const std::string& link, int level, int answers,
                          int right, double minutes) {
    FamilyReport::Child entry{name, link, level, {}};
    entry.report.totalAnswers = answers;
    entry.report.totalRight = right;
    entry.report.days = {{"2026-12-24", answers / 2, minutes / 2},
                         {"2026-12-25", answers, minutes / 2}};
    return entry;
}

TEST(FamilyReportTest, EachChildHasARowWithItsFiguresAndLinkInTheDeviceLanguage) {
    // The second child has no answers, which leaves nothing to divide by for the accuracy, and a
    // name with markup characters and an accented letter.
    const std::vector<FamilyReport::Child> family = {
        child("Anna", "report-child-1.html", 5, 40, 30, 3.5),
        child("Bram <José>", "report-child-2.html", 2, 0, 0, 0),
    };
    // The code is what the device reports, lang is what the page must declare. nl-BE loses its
    // region and fr falls back to English. Dutch and Spanish write 3,5 and English 3.5.
    const struct {
        std::string code, lang, heading, annaRow, bramAccuracy;
    } cases[] = {
        {"nl-BE", "nl", "<h1>Rekeneiland: het gezin</h1>",
         "<td>5</td><td>75%</td><td>3,5</td><td><a href=\"report-child-1.html\">eigen verslag</a>",
         "nog niets beantwoord"},
        {"es", "es", "<h1>Rekeneiland: la familia</h1>",
         "<td>5</td><td>75%</td><td>3,5</td><td><a href=\"report-child-1.html\">su informe</a>",
         "a\xC3\xBAn sin respuestas"},
        {"fr", "en", "<h1>Rekeneiland: the family</h1>",
         "<td>5</td><td>75%</td><td>3.5</td><td><a href=\"report-child-1.html\">own report</a>",
         "nothing answered yet"},
    };
    for (const auto& c : cases) {
        const std::string page = FamilyReport::html(family, c.code);
        EXPECT_NE(page.find("<html lang=\"" + c.lang + "\">"), std::string::npos) << c.code;
        EXPECT_NE(page.find(c.heading), std::string::npos) << c.code;
        // Joining the name cell to the other cells in one search string also checks their order
        // and that nothing stands between them.
        EXPECT_NE(page.find("<th scope=\"row\">Anna</th>" + c.annaRow), std::string::npos)
            << c.code << "\n"
            << page;
        EXPECT_NE(page.find("Bram &lt;Jos\xC3\xA9&gt;</th><td>2</td><td>" + c.bramAccuracy),
                  std::string::npos)
            << c.code;
    }
}

} // namespace
