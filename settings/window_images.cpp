// The window's pictures, turned into host textures by the host's own image reader straight from the
// plug-in's static data.
#include "settings/window_images.h"

#include <cstdlib>
#include <iterator>

#include "kit/host_call.h"
#include "kit/host_images.h"
#include "kit/log.h"
#include "kit/place.h"
#include "kit/place_log.h"
#include "kit/place_registry.h"
#include "settings/window.h"
#include "settings/window_pictures.h"

namespace vt {

namespace {

struct WindowImage {
    HostSprite* SettingsWindowStateBlock::*field;
    const uint8_t* picture;
    const uint8_t* mask;
};

// In the order they are made.
const WindowImage kWindowImages[] = {
    {&SettingsWindowStateBlock::badgeImage, vt_picture_badge, vt_picture_badge_mask},
    {&SettingsWindowStateBlock::fontAtlasA, vt_picture_font_a, vt_picture_font_a},
    {&SettingsWindowStateBlock::fontAtlasB, vt_picture_font_b, vt_picture_font_b},
    {&SettingsWindowStateBlock::boxImage, vt_picture_box, vt_picture_box_mask},
    {&SettingsWindowStateBlock::tickImage, vt_picture_tick, vt_picture_tick_mask},
    {&SettingsWindowStateBlock::knobImage, vt_picture_knob, vt_picture_knob_mask},
    {&SettingsWindowStateBlock::knobHighlightImage, vt_picture_knob_highlight, vt_picture_knob_mask},
    {&SettingsWindowStateBlock::trackImage, vt_picture_track, vt_picture_track_mask},
    {&SettingsWindowStateBlock::cursorImage, vt_picture_cursor, vt_picture_cursor_mask},
};

} // namespace

constinit const PlaceDeclaration kStreamKindPlace = [] {
    PlaceDeclaration p;
    p.site = kReaderStreamKind;
    p.kind = PlaceKind::Value;
    p.length = 1;
    p.hostCount = 1;
    p.host[0] = kStreamKindFile;
    p.apply = ApplyKind::Bytes;
    p.applyCount = 1;
    p.bytes[0] = kStreamKindMemory;
    return p;
}();

void* ReadBmpFromMemory(const MemoryStream* stream) {
    // A reader that still takes its stream for a file is never handed a memory block; one whose byte
    // another plug-in changed is not changed further.
    Place* kind = PlaceFor(kStreamKindPlace);
    if (kind == nullptr) return nullptr;
    // A byte left to another plug-in by an earlier read that holds the game's value again is the
    // game's again.
    if (kind->state == PlaceState::Left) (void)GiveBack(*kind);
    Status s = kind->state == PlaceState::Reverted && Judge(*kind).verdict == PlaceVerdict::Holds
                   ? ApplyPlace(*kind)
                   : Status::Changed;
    if (s != Status::Ok) {
        LogLine("the settings window's pictures were not read: %s", StatusText(s));
        return nullptr;
    }
    void* image = CallCdecl<void*>(kHostImageReadBmp.Address(), stream);
    s = RevertPlace(*kind, "left as it is, so the game's image reader may go on reading memory");
    if (s != Status::Ok) LogLine("the game's image reader was left reading memory: %s", StatusText(s));
    return image;
}

void* TextureFromBmpPair(const uint8_t* picture, const uint8_t* mask) {
    const MemoryStream pictureStream{picture, kMemoryStreamLength};
    const MemoryStream maskStream{mask, kMemoryStreamLength};
    void* pictureImage = ReadBmpFromMemory(&pictureStream);
    void* maskImage = ReadBmpFromMemory(&maskStream);
    CallCdecl<void>(kHostImageMakeMask.Address(), maskImage);
    CallCdecl<void>(kHostImageApplyMask.Address(), pictureImage, maskImage);
    int32_t width = 0, height = 0, depth = 0, format = 0;
    CallCdecl<void>(kHostImageRasterFormat.Address(), pictureImage, int32_t(4), &width, &height, &depth,
                    &format);
    void* raster = CallCdecl<void*>(kHostRasterCreate.Address(), width, height, depth, format);
    CallCdecl<void>(kHostRasterSetImage.Address(), raster, pictureImage);
    CallCdecl<void>(kHostImageDestroy.Address(), pictureImage);
    CallCdecl<void>(kHostImageDestroy.Address(), maskImage);
    return CallCdecl<void*>(kHostTextureCreate.Address(), raster);
}

void CreateWindowImages() {
    SettingsWindowStateBlock& s = SettingsWindowState;
    s.mouseCopy = static_cast<MouseCopy*>(std::calloc(1, sizeof(MouseCopy)));
    // The reader's stream kind as another plug-in may have left it: then no picture is made (the
    // window draws dark fills and the host's fonts in their place), and the log says so once.
    if (Place* kind = PlaceFor(kStreamKindPlace); kind != nullptr) {
        if (const PlaceJudgement& judgement = Judge(*kind); judgement.verdict != PlaceVerdict::Holds) {
            LogRefusedPlace(*kind, judgement, "left alone, so the settings window has no pictures");
            return;
        }
    }
    // Each holder is published, with no texture yet, before its pictures are read. A holder that could
    // not be allocated leaves its field empty: that image does not exist, and the window is drawn
    // without it.
    int missing = 0;
    for (const WindowImage& w : kWindowImages) {
        HostSprite* holder = static_cast<HostSprite*>(std::calloc(1, sizeof(HostSprite)));
        s.*w.field = holder;
        if (holder == nullptr) {
            ++missing;
            continue;
        }
        holder->texture = TextureFromBmpPair(w.picture, w.mask);
    }
    if (missing > 0)
        LogLine("the settings window is drawn without %d of its %d pictures: not enough memory", missing,
                static_cast<int>(std::size(kWindowImages)));
}

void ReleaseWindowImages() {
    SettingsWindowStateBlock& s = SettingsWindowState;
    std::free(s.mouseCopy);
    s.mouseCopy = nullptr;
    for (const WindowImage& w : kWindowImages) {
        std::free(s.*w.field);
        s.*w.field = nullptr;
    }
}

} // namespace vt
