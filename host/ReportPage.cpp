/*
 * Makes the report page by placing data inside an HTML template that is compiled into the program.
 * html() copies the template, sets its language and inserts the output of dataJson() right after
 * the opening tag of the data element. Both the report and the CSV have '<' escaped on the way, so
 * neither can end that element early.
 */
#include "host/ReportPage.h"

#include "host/FamilyReport.h"
#include "host/PracticeReport.h"

// Generated at build time from report/report.html.
extern const char REKEN_REPORT_PAGE[];

namespace {

// Must match the tag in the template character for character, because html() finds the insertion
// point by searching for it.
const char* const DATA_ELEMENT = "<script id=\"reken-report-data\" type=\"application/json\">";

// A JSON string literal; '<' is escaped so the text can never close the script element.
std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    quoted.reserve(text.size() + text.size() / 8 + 2);
    for (char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '<':
            quoted += "\\u003c";
            break;
        default:
            // Other control characters, tabs included, are dropped. The cast keeps UTF-8 bytes
            // from 0x80 up, which would be negative where char is signed.
            if (static_cast<unsigned char>(c) >= 0x20) {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

std::string withoutTagOpeners(std::string json) {
    // In JSON a '<' can only occur inside a string, where the escape reads back as the same
    // character.
    for (std::size_t at = json.find('<'); at != std::string::npos; at = json.find('<', at)) {
        json.replace(at, 1, "\\u003c");
    }
    return json;
}

} // namespace

const char* ReportPage::emptyPage() {
    return REKEN_REPORT_PAGE;
}

std::string ReportPage::html(const PracticeReport& report, const std::string& csv,
                             const std::string& languageCode) {
    std::string page = REKEN_REPORT_PAGE;
    const std::string english = "<html lang=\"en\">";
    if (const std::size_t html = page.find(english); html != std::string::npos) {
        page.replace(html, english.size(),
                     "<html lang=\"" + FamilyReport::languageOf(languageCode) + "\">");
    }
    const std::size_t at = page.find(DATA_ELEMENT);
    // Without the data element the page is returned with no data in it.
    if (at == std::string::npos) {
        return page;
    }
    page.insert(at + std::char_traits<char>::length(DATA_ELEMENT),
                dataJson(report, csv, languageCode));
    return page;
}

std::string ReportPage::dataJson(const PracticeReport& report, const std::string& csv,
                                 const std::string& languageCode) {
    return "{\"report\":" + withoutTagOpeners(report.toJson()) + ",\"csv\":" + jsonString(csv) +
           ",\"language\":" + jsonString(FamilyReport::languageOf(languageCode)) + "}";
}
