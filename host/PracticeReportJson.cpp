// The report as the page reads it (the names are documented in docs/history.md).
#include <cmath>
#include <cstdio>

#include "engine/core/SceneDump.h"
#include "game/LevelCatalogue.h"
#include "host/PracticeReport.h"

namespace {

// Any operation other than the three named here gets the colon, division included, so an
// unexpected number raises no error.
const char* symbolOf(int operation) {
    switch (operation) {
    case LevelCatalogue::Addition:
        return "+";
    case LevelCatalogue::Subtraction:
        return "-";
    case LevelCatalogue::Multiplication:
        return "x";
    default:
        return ":";
    }
}

// Builds one JSON text; the values are numbers and texts of our own (dates, names).
class Json {
public:
    // The separator comes first, since the bracket may follow a sibling value. Setting fresh
    // afterwards keeps a comma from appearing before the first thing inside: open('['), value(1),
    // value(2) gives [1,2 with no comma after the bracket.
    Json& open(char bracket) {
        comma();
        text += bracket;
        fresh = true;
        return *this;
    }
    // Writes no comma before the bracket, so an empty list comes out as []. Clearing fresh makes
    // whatever follows the closed object or list start with a comma. The bracket is not checked
    // against the one opened, so callers must pair them.
    Json& close(char bracket) {
        text += bracket;
        fresh = false;
        return *this;
    }
    // Setting fresh after the colon stops the value that follows from putting a comma between
    // itself and its name. The name is copied without escaping, so it must hold no quotes or
    // backslashes.
    Json& key(const char* name) {
        comma();
        text += '"';
        text += name;
        text += "\":";
        fresh = true;
        return *this;
    }
    Json& value(long long number) {
        comma();
        text += std::to_string(number);
        return *this;
    }
    // JSON has no notation for NaN or infinity, so such a number is written as 0.00. Others are
    // rounded to two decimals: 2.456 becomes 2.46.
    Json& value(double number) {
        comma();
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", std::isfinite(number) ? number : 0.0);
        text += buffer;
        return *this;
    }
    Json& value(const std::string& word) {
        comma();
        engine::SceneDump::appendString(text, word);
        return *this;
    }
    // The type of v selects the value() overload, which decides whether a whole number, a decimal
    // or a quoted text is written.
    template <typename T> Json& field(const char* name, T v) {
        key(name);
        return value(v);
    }
    // An int converts equally well to long long and to double, so without this overload the call
    // to value() would be ambiguous and not compile.
    Json& field(const char* name, int v) { return field(name, static_cast<long long>(v)); }
    Json& field(const char* name, const char* v) { return field(name, std::string(v)); }
    Json& numbers(const char* name, const std::vector<int>& values) {
        key(name).open('[');
        for (int v : values) {
            value(static_cast<long long>(v));
        }
        return close(']');
    }
    std::string text;

private:
    // Every write except close() passes through here. fresh is true only at the start, after an
    // opening bracket and after a key; in those places no comma may stand. The call uses it up, so
    // the next sibling is separated.
    void comma() {
        if (!fresh && !text.empty()) {
            text += ',';
        }
        fresh = false;
    }
    bool fresh = true;
};

void writeLevels(Json& j, const std::vector<PracticeReport::Level>& levels) {
    j.key("levels").open('[');
    for (const auto& l : levels) {
        j.open('{')
            .field("level", l.level)
            .field("stars", l.stars)
            .field("highScore", l.highScore)
            .field("plays", l.plays)
            .field("answers", l.answers)
            .field("right", l.right)
            .close('}');
    }
    j.close(']');
}

// Only answered facts appear under "cells"; "rows" and "columns" give the full axes, so a reader
// can place the gaps.
void writeGrids(Json& j, const std::vector<PracticeReport::Grid>& grids) {
    j.key("grids").open('[');
    for (const auto& g : grids) {
        j.open('{')
            .field("operation", LevelCatalogue::operationName(g.operation))
            .field("symbol", symbolOf(g.operation))
            .numbers("rows", g.rows)
            .numbers("columns", g.columns)
            .key("cells")
            .open('[');
        for (const auto& c : g.cells) {
            j.open('{')
                .field("row", c.row)
                .field("column", c.column)
                .field("attempts", c.attempts)
                .field("right", c.right)
                .field("median", c.medianSeconds)
                .field("box", c.box)
                .close('}');
        }
        // Two levels are still open after the loop: the cell list and then the grid object, closed
        // in that order.
        j.close(']').close('}');
    }
    j.close(']');
}

// The fields every listed fact starts with, in an object just opened.
template <typename F> Json& factFields(Json& j, const F& f) {
    // Returns the writer with the object still open, so the caller can chain its own fields and
    // must close it.
    return j.field("operation", LevelCatalogue::operationName(f.operation))
        .field("symbol", symbolOf(f.operation))
        .field("first", f.first)
        .field("second", f.second)
        .field("result", f.correctResult);
}

void writeFacts(Json& j, const std::vector<PracticeReport::Fact>& facts) {
    j.key("toPractise").open('[');
    for (const auto& f : facts) {
        factFields(j.open('{'), f)
            .field("attempts", f.attempts)
            .field("wrong", f.wrong)
            .field("median", f.medianSeconds)
            .close('}');
    }
    j.close(']');
}

void writeDays(Json& j, const std::vector<PracticeReport::Day>& days) {
    j.key("days").open('[');
    for (const auto& d : days) {
        j.open('{')
            .field("date", d.date)
            .field("answers", d.answers)
            .field("minutes", d.minutes)
            .field("practiceRounds", d.practiceRounds)
            .close('}');
    }
    j.close(']');
}

// Both members share one object: the count of learnt facts and the list of facts that moved up,
// which is written as [] when nothing moved.
void writePractice(Json& j, const std::vector<PracticeReport::MovedUp>& moved, int learnt) {
    j.key("practice").open('{').field("learntFacts", learnt).key("movedUp").open('[');
    for (const auto& m : moved) {
        factFields(j.open('{'), m).field("from", m.fromBox).field("to", m.toBox).close('}');
    }
    j.close(']').close('}');
}

} // namespace

// Formats the fields as they stand and computes nothing. Each writer adds one named member to the
// outer object, so all of them must run between its opening and closing brackets.
std::string PracticeReport::toJson() const {
    Json j;
    j.open('{').field("generated", generatedDate);
    j.key("totals")
        .open('{')
        .field("answers", totalAnswers)
        .field("right", totalRight)
        .field("minutes", totalMinutes)
        .field("exitsEarly", exitsEarly)
        .field("firstDate", firstDate)
        .field("lastDate", lastDate)
        .close('}');
    writeLevels(j, levels);
    writeGrids(j, grids);
    writeFacts(j, toPractise);
    writeDays(j, days);
    writePractice(j, movedUp, learntFacts);
    j.close('}');
    return j.text;
}
