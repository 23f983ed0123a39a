#include "FontFace.h"

#include <cairo-ft.h>

#include <cstdio>

namespace {
cairo_user_data_key_t ftFaceKey;

void doneFace(void* face) {
    FT_Done_Face(static_cast<FT_Face>(face));
}
} // namespace

FontFace::~FontFace() {
    // Cairo may keep its face in its caches after this; it closes its FreeType face itself when it
    // lets go, so the FreeType library stays open until the process ends.
    if (cairoFace_)
        cairo_font_face_destroy(cairoFace_);
    if (face_)
        FT_Done_Face(face_);
}

bool FontFace::open(const std::string& path) {
    if (FT_Init_FreeType(&library_) != 0) {
        std::fprintf(stderr, "FreeType does not start\n");
        return false;
    }
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0 ||
        FT_New_Face(library_, path.c_str(), 0, &cairoFtFace_) != 0) {
        std::fprintf(stderr, "Cannot open font %s\n", path.c_str());
        return false;
    }
    cairoFace_ = cairo_ft_font_face_create_for_ft_face(cairoFtFace_, FT_LOAD_NO_HINTING);
    if (cairo_font_face_set_user_data(cairoFace_, &ftFaceKey, cairoFtFace_, doneFace) !=
        CAIRO_STATUS_SUCCESS) {
        FT_Done_Face(cairoFtFace_);
        return false;
    }
    return cairo_font_face_status(cairoFace_) == CAIRO_STATUS_SUCCESS;
}

cairo_font_options_t* FontFace::plainOptions() {
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        return o;
    }();
    return options;
}
