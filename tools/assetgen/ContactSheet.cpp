/*
 * Composes one large picture: a row of six mock game screens above a captioned catalogue of the
 * PNG files in a folder. write creates the sheet and its context, and the drawing methods work on
 * that context, so they need write to have set it up. Screens use game coordinates, in units from
 * the bottom left with y up, which sprite and text turn into Cairo's y down. Images pass through a
 * cache that lives until the destructor, so screens and catalogue share one loaded copy.
 */
#include "ContactSheet.h"

#include "BitmapFontMaker.h"
#include "Colour.h"
#include "FontFace.h"
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {
// The width holds exactly six screens of 320 or eight catalogue cells of 240; changing it affects
// both layouts.
constexpr int sheetWidth = 1920;
constexpr int screenTop = 50;
constexpr int cellWidth = 240;
constexpr int cellHeight = 200;
// The source images and font pages have two pixels per unit, while the sheet shows one pixel per
// unit.
constexpr double hdPixelsPerUnit = 2.0;
} // namespace

// BitmapFontMaker cannot be copied, so both fonts are held by reference and must outlive this
// object.
ContactSheet::ContactSheet(std::filesystem::path hdFolder, const BitmapFontMaker& big,
                           const BitmapFontMaker& small, const FontFace& labelFont)
    : hdFolder_(std::move(hdFolder)), big_(big), small_(small), labelFont_(labelFont) {}

ContactSheet::~ContactSheet() {
    for (auto& entry : images_)
        cairo_surface_destroy(entry.second);
    if (cr_)
        cairo_destroy(cr_);
    if (sheet_)
        cairo_surface_destroy(sheet_);
}

// Returns a surface that the cache owns; callers must not destroy it. A failed load is cached too,
// so its message is printed once per name.
cairo_surface_t* ContactSheet::image(const std::string& name) {
    auto found = images_.find(name);
    if (found != images_.end())
        return found->second;
    cairo_surface_t* surface = cairo_image_surface_create_from_png((hdFolder_ / name).c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "Contact sheet cannot read %s\n", name.c_str());
    }
    images_[name] = surface;
    return surface;
}

// Places an image so that its anchor, a fraction of its size counted from the bottom left, lands
// on x, y. A 200 by 44 unit image at 160, 270 with anchors of 0.5 gets left 60 and top 480 - 270 -
// 22 = 188.
void ContactSheet::sprite(const std::string& name, double x, double y, double anchorX,
                          double anchorY, double scale) {
    cairo_surface_t* s = image(name);
    const double w = cairo_image_surface_get_width(s) / hdPixelsPerUnit * scale;
    const double h = cairo_image_surface_get_height(s) / hdPixelsPerUnit * scale;
    const double left = x - anchorX * w;
    const double top = (480 - y) - (1 - anchorY) * h;
    cairo_save(cr_);
    cairo_translate(cr_, left, top);
    // The image is painted in its own pixels, so this scale also brings those down to units.
    cairo_scale(cr_, scale / hdPixelsPerUnit, scale / hdPixelsPerUnit);
    cairo_set_source_surface(cr_, s, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

// Lays out text from the bitmap font's own metrics, so the sheet shows its real spacing. A first
// pass measures the lines in font pixels to place the block by its anchor; a second draws the
// glyphs.
void ContactSheet::text(bool big, const std::string& str, double x, double y, double scale,
                        double anchorX, double anchorY) {
    const BitmapFontMaker& font = big ? big_ : small_;
    std::vector<std::string> lines;
    std::stringstream in(str);
    // An empty string gives no lines and draws nothing, and a final newline adds no blank line.
    for (std::string line; std::getline(in, line, '\n');)
        lines.push_back(line);
    auto lineWidth = [&font](const std::string& line) {
        int width = 0;
        for (char c : line) {
            // Characters without a glyph add no width here and are skipped when drawing, so both
            // passes agree.
            if (const BitmapFontMaker::Glyph* g = font.glyph(c))
                width += g->xadvance;
        }
        return width;
    };
    int widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, lineWidth(line));
    const double unit = scale / hdPixelsPerUnit;
    const double w = widest * unit;
    const double h = font.lineHeight() * static_cast<double>(lines.size()) * unit;
    const double left = x - anchorX * w;
    const double top = (480 - y) - (1 - anchorY) * h;
    cairo_save(cr_);
    cairo_translate(cr_, left, top);
    cairo_scale(cr_, unit, unit);
    for (size_t row = 0; row < lines.size(); ++row) {
        // Shorter lines are centred within the widest one: with widths of 200 and 140, the second
        // starts at 30.
        double pen = (widest - lineWidth(lines[row])) / 2.0; // centred lines
        const double lineTop = static_cast<double>(row) * font.lineHeight();
        for (char c : lines[row]) {
            const BitmapFontMaker::Glyph* g = font.glyph(c);
            if (!g)
                continue;
            // A glyph of zero width draws nothing but still moves the pen.
            if (g->width > 0) {
                const double dx = pen + g->xoffset;
                const double dy = lineTop + g->yoffset;
                // Shifts the whole page so that this glyph's cell lands on the pen position; the
                // rectangle then lets only that cell through. A cell at page x 300 drawn at 40
                // puts the page's origin at -260.
                cairo_set_source_surface(cr_, font.page(g->page), dx - g->x, dy - g->y);
                cairo_rectangle(cr_, dx, dy, g->width, g->height);
                cairo_fill(cr_);
            }
            pen += g->xadvance;
        }
    }
    cairo_restore(cr_);
}

void ContactSheet::tile(int level, double x, double y, bool unlocked, int stars, int score) {
    sprite(unlocked ? "levelschild.png" : "levelschildzwart.png", x, y);
    // The tile is 100 units square around x, y, and its parts are placed from its bottom left
    // corner.
    const double left = x - 50, bottom = y - 50;
    const double starPlaces[3][2] = {{25, 57}, {50, 53}, {75, 57}};
    for (int i = 0; i < 3; ++i) {
        const double sx = left + starPlaces[i][0], sy = bottom + starPlaces[i][1];
        // Stars light up from the left, so a count of 2 lights the first two. A locked tile shows
        // empty places whatever its count.
        if (unlocked && stars > i) {
            // The glow must come before the star, or it would cover it.
            sprite("sterglow50.png", sx, sy, 0.5, 0.5, 1.1);
            sprite("ster50.png", sx, sy);
        } else {
            sprite("sterleeg50.png", sx, sy);
        }
    }
    if (!unlocked) {
        sprite("lock150.png", left + 50, bottom + 50);
        return;
    }
    text(true, std::to_string(level), left + 50, bottom + 75, 0.7);
    text(false, std::to_string(score), left + 50, bottom + 25, 1.2);
}

// Must be paired with endScreen, which undoes the offset and clip; otherwise the next screen would
// be shifted and cut by this one.
void ContactSheet::beginScreen(int index) {
    cairo_save(cr_);
    cairo_translate(cr_, index * 320, screenTop);
    cairo_rectangle(cr_, 0, 0, 320, 480);
    // Cuts off art that overhangs the screen, as a phone's edge would.
    cairo_clip(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_paint(cr_);
}

void ContactSheet::endScreen() {
    cairo_restore(cr_);
}

void ContactSheet::drawScreens() {
    const char* captions[] = {"Title",      "Play, keypad",    "Play, answer buttons",
                              "Level done", "Level selection", "Results"};
    // The captions lie above the screens, so they are drawn while no screen clip is active.
    for (int i = 0; i < 6; ++i) {
        Painter::useFont(cr_, labelFont_, 18);
        Painter::setColour(cr_, palette::navy);
        cairo_move_to(cr_, i * 320 + 10, screenTop - 14);
        cairo_show_text(cr_, captions[i]);
    }

    beginScreen(0);
    cairo_set_source_rgb(cr_, 10 / 255.0, 10 / 255.0, 10 / 255.0);
    cairo_paint(cr_);
    sprite("backeiland.png", 0, 0, 0, 0);
    sprite("androidsignin.png", 190, 450);
    sprite("androidleaderboard.png", 290, 450);
    sprite("androidachievement.png", 240, 450);
    sprite("titel_nl.png", 160, 400);
    sprite("palmboom.png", 160, 150, 0.5, 0);
    sprite("startselectlevel.png", 240, 240);
    endScreen();

    // The part that all three play screens share; it draws at the current offset, so beginScreen
    // has to come first.
    auto playScreen = [this](const std::string& question) {
        sprite("backeiland.png", 160, 240);
        sprite("scoreback.png", 320, 480, 1, 1);
        text(false, "4", 57, 457);
        text(false, "120", 230, 457);
        text(false, "00:07", 310, 410, 0.8, 1, 0);
        text(true, "3/10", 160, 412, 0.5);
        text(true, question, 160, 336);
        sprite("exit1.png", 288, 383, 0.5, 0.5, 0.85);
    };
    beginScreen(1);
    playScreen("7 x 3 = ?");
    sprite("keyboardback.png", 0, 0, 0, 0);
    sprite("keynumber.png", 160, 270);
    text(true, "21", 160, 270);
    const char* keys[4][3] = {{"key1", "key2", "key3"},
                              {"key4", "key5", "key6"},
                              {"key7", "key8", "key9"},
                              {"keycancel", "key0", "keyok"}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Keys step by 50 units, columns from 110 to 210 and rows down from 220 to 70, which
            // leaves gaps of 4 between keys of 46.
            sprite(std::string(keys[row][column]) + ".png", 110 + 50 * column, 220 - 50 * row);
        }
    }
    endScreen();

    auto choiceScreen = [this, &playScreen]() {
        playScreen("7 + 5 = ?");
        const char* answers[] = {"12", "13", "10"};
        for (int i = 0; i < 3; ++i) {
            sprite("keynumber.png", 160, 240 - 48 * i);
            text(true, answers[i], 160, 240 - 48 * i);
        }
    };
    beginScreen(2);
    choiceScreen();
    endScreen();

    beginScreen(3);
    // The finished-level screen is an overlay, so the play screen is drawn again beneath it.
    choiceScreen();
    sprite("score.png", 160, 240, 0.5, 0.5, 1.1);
    sprite("result_en.png", 160, 384);
    text(true, "Right: 10", 160, 288);
    text(true, "Wrong: 0", 160, 240);
    text(true, "Level: 5\nUnlocked", 160, 120);
    const double stars[][2] = {{130, 150}, {190, 175}, {100, 60}, {240, 110}, {60, 200}};
    for (const auto& s : stars)
        sprite("ster.png", s[0], s[1], 0.5, 0.5, 1.2);
    endScreen();

    beginScreen(4);
    sprite("levelback.png", 160, 240);
    const int starsOf[] = {3, 2, 1, 0};
    const int scores[] = {284, 240, 170, 0};
    for (int slot = 0; slot < 9; ++slot) {
        // Slots fill row by row: slot 5 is the third of the second row, at 260, 250.
        const double x = 60 + 100 * (slot % 3);
        const double y = 350 - 100 * (slot / 3);
        const bool unlocked = slot < 4;
        // The sample arrays hold four entries, so they are read only for the unlocked slots 0 to
        // 3.
        tile(slot + 1, x, y, unlocked, unlocked ? starsOf[slot] : 0, unlocked ? scores[slot] : 0);
    }
    // The arrows are placed on the screen's edges, so the clip leaves half of each.
    sprite("vorigepagina.png", 0, 240);
    sprite("volgendepagina.png", 320, 240);
    for (int j = 0; j < 10; ++j)
        sprite(j == 0 ? "pagina.png" : "paginazwart.png", 110 + 15 * j, 410);
    sprite("titel_en.png", 190, 440);
    sprite("menu.png", 25, 455, 0.5, 0.5, 0.5);
    sprite("ster50.png", 110, 90);
    text(true, "6/270", 180, 90, 0.5);
    text(true, "Total: 694", 160, 67, 0.5);
    endScreen();

    beginScreen(5);
    const char* rows[][3] = {{"7 x 3 = 21", "21", "goed.png"}, {"6 x 4 = 24", "24", "goed.png"},
                             {"9 x 3 = 27", "26", "fout.png"}, {"5 x 5 = 25", "25", "goed.png"},
                             {"8 x 2 = 16", "16", "goed.png"}, {"4 x 7 = 28", "1000", "fout.png"},
                             {"3 x 9 = 27", "27", "goed.png"}};
    for (int i = 0; i < 7; ++i) {
        const double bottom = 440 - 62 * (i + 1);
        // Stops before a row that would reach less than 60 units up. The seventh row has its top
        // at 68 and is still drawn; an eighth would have it at 6.
        if (bottom + 62 < 60)
            break;
        sprite("resultback.png", 0, bottom, 0, 0);
        text(false, rows[i][0], 10, bottom + 25, 1, 0, 0);
        // Anchored at its right edge, so answers of different lengths end at 310.
        text(true, rows[i][1], 310, bottom + 10, 1, 1, 0);
        sprite(rows[i][2], 160, bottom, 0, 0);
    }
    sprite("startselectlevel.png", 290, 450, 0.5, 0.5, 0.5);
    endScreen();
}

void ContactSheet::drawCatalogue(double top) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(hdFolder_)) {
        const std::string name = entry.path().filename().string();
        // Has to accept the same files that write counts, because the sheet's height comes from
        // that count. A file called just ".png" is left out by both.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            names.push_back(name);
    }
    // Directory order is unspecified; sorting keeps the catalogue's order repeatable.
    std::sort(names.begin(), names.end());
    const int columns = sheetWidth / cellWidth;
    for (size_t i = 0; i < names.size(); ++i) {
        const double cellX = static_cast<double>(i % columns) * cellWidth;
        const double cellY = top + static_cast<double>(i / columns) * cellHeight;
        // A checkerboard shows transparency and white art alike.
        for (int cy = 0; cy < 160; cy += 10) {
            for (int cx = 0; cx < cellWidth - 10; cx += 10) {
                const bool light = ((cx + cy) / 10) % 2 == 0;
                cairo_rectangle(cr_, cellX + 5 + cx, cellY + 5 + cy, 10, 10);
                cairo_set_source_rgb(cr_, light ? 0.86 : 0.74, light ? 0.86 : 0.74,
                                     light ? 0.88 : 0.76);
                cairo_fill(cr_);
            }
        }
        cairo_surface_t* s = image(names[i]);
        const double w = cairo_image_surface_get_width(s);
        const double h = cairo_image_surface_get_height(s);
        // Large images shrink to fit 220 by 150 and none is enlarged here: 600 by 300 gets 0.367,
        // limited by its width.
        double scale = std::min({1.0, (cellWidth - 20) / w, 150 / h});
        // Images under 60 pixels on both sides are doubled to make their details visible; a 24
        // pixel dot shows at 48.
        if (std::max(w, h) < 60)
            scale = 2;
        cairo_save(cr_);
        cairo_translate(cr_, cellX + 5 + (cellWidth - 10 - w * scale) / 2,
                        cellY + 5 + (160 - h * scale) / 2);
        cairo_scale(cr_, scale, scale);
        cairo_set_source_surface(cr_, s, 0, 0);
        cairo_paint(cr_);
        cairo_restore(cr_);
        Painter::useFont(cr_, labelFont_, 15);
        Painter::setColour(cr_, palette::navy);
        char caption[160];
        // The caption gives the file's real pixel size, not the size shown. snprintf cuts an
        // overlong name instead of overrunning the buffer.
        std::snprintf(caption, sizeof caption, "%s  %dx%d", names[i].c_str(), static_cast<int>(w),
                      static_cast<int>(h));
        cairo_move_to(cr_, cellX + 8, cellY + 184);
        cairo_show_text(cr_, caption);
    }
}

// Returns false, after a message, if the PNG cannot be written.
bool ContactSheet::write(const std::string& path) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(hdFolder_)) {
        if (entry.path().extension() == ".png")
            ++count;
    }
    const int columns = sheetWidth / cellWidth;
    // Rounds up so that a partly filled last row gets its space: 50 files in 8 columns need 7
    // rows.
    const int rows = static_cast<int>((count + columns - 1) / columns);
    const int catalogueTop = screenTop + 480 + 30;
    sheet_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheetWidth,
                                        catalogueTop + rows * cellHeight);
    cr_ = cairo_create(sheet_);
    cairo_set_font_options(cr_, FontFace::plainOptions());
    cairo_set_source_rgb(cr_, 0.97, 0.96, 0.92);
    cairo_paint(cr_);
    drawScreens();
    drawCatalogue(catalogueTop);
    cairo_surface_flush(sheet_);
    if (cairo_surface_write_to_png(sheet_, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "Cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("Contact sheet written to %s\n", path.c_str());
    return true;
}
