// The window's stored BMP files, built into the plug-in (window_pictures.S). Each is a complete file
// starting with "BM"; the end symbol follows its last byte.
#pragma once

#include <cstddef>
#include <cstdint>

#define VT_PICTURE(name) extern const uint8_t vt_picture_##name[], vt_picture_##name##_end[];
extern "C" {
VT_PICTURE(badge)
VT_PICTURE(badge_mask)
VT_PICTURE(font_a)
VT_PICTURE(font_b)
VT_PICTURE(box)
VT_PICTURE(box_mask)
VT_PICTURE(tick)
VT_PICTURE(tick_mask)
VT_PICTURE(knob)
VT_PICTURE(knob_highlight)
VT_PICTURE(knob_mask)
VT_PICTURE(track)
VT_PICTURE(track_mask)
VT_PICTURE(cursor)
VT_PICTURE(cursor_mask)
}
#undef VT_PICTURE

namespace vt {

struct StoredPicture {
    const char* name; // the file's name in assets/
    const uint8_t* begin;
    const uint8_t* end;
    [[nodiscard]] size_t Size() const { return static_cast<size_t>(end - begin); }
};

#define VT_STORED(name)                                                                                      \
    StoredPicture {                                                                                          \
#name ".bmp", vt_picture_##name, vt_picture_##name##_end                                             \
    }
// Every stored file once, in the order of the assets folder's notes.
inline const StoredPicture kStoredPictures[] = {
    VT_STORED(badge),      VT_STORED(badge_mask),     VT_STORED(font_a),      VT_STORED(font_b),
    VT_STORED(box),        VT_STORED(box_mask),       VT_STORED(tick),        VT_STORED(tick_mask),
    VT_STORED(knob),       VT_STORED(knob_highlight), VT_STORED(knob_mask),   VT_STORED(track),
    VT_STORED(track_mask), VT_STORED(cursor),         VT_STORED(cursor_mask),
};
#undef VT_STORED

} // namespace vt
