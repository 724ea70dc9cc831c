// What the settings file must hold after a frame, known from outside the plug-in: the record as it
// stood, what another program wrote into the file (or that it removed it) before the frame, and what
// the settings window may have changed in the frame. The long runs (the soak, the fuzzing) keep one
// beside the plug-in and hold the file against it after every frame, so a plug-in that dropped an
// edit, or wrote back a record of its own, shows.
//
// The rules, from the file's side:
// - the next frame reads what another program left: a file that is not there gives the defaults (the
//   two padding bytes kept), a file of fewer than 884 bytes replaces that many leading bytes, and a
//   float in it that is no finite number becomes the field's default (0 for an offset);
// - the window, in a frame in which it is drawn, changes the field of at most one control, to a value
//   its control can give (a slider's within its range, a box -1 or 1, a vehicle offset only of the
//   vehicle the player sits in), and sets both aiming fields of view 15 and 30 below the field of
//   view; the key codes and the padding it never changes;
// - a frame that could write leaves the file holding the record whole. One that could not (the file
//   locked or held) shows nothing: what the window changed meanwhile shows in the first frame that
//   writes, bound by the rules above but for how many controls it changed.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "sim/draw/render.h"
#include "sim/host/image.h"
#include "sim/world/character.h"
#include "sim/world/models.h"
#include "sim/world/vehicle.h"
#include "tests/settings_file_bytes.h"

namespace settings_expected {

using settings_bytes::Bytes;
using settings_bytes::kRecordSize;

// The window's controls: the byte offset of each field in the record and what it may be set to.
struct Control {
    uint32_t at;
    enum Kind : uint8_t { Box, Slider } kind;
    float min, max; // a slider's range
};
constexpr Control kControls[] = {
    {28, Control::Box, 0, 0},
    {29, Control::Box, 0, 0},
    {20, Control::Slider, 0.1f, 5.0f},
    {24, Control::Slider, 0.1f, 2.0f},
    {8, Control::Slider, 70.0f, 120.0f},
    {32, Control::Slider, -0.2f, 0.2f},
    {36, Control::Slider, -0.2f, 0.2f},
    {40, Control::Slider, -0.2f, 0.2f},
};
constexpr uint32_t kFieldOfView = 8, kAimA = 12, kAimB = 16;
constexpr uint32_t kVehicleOffsets = 44;
constexpr int kFirstVehicleModel = 90, kLastVehicleModel = 159;

inline float F32(const uint8_t* record, uint32_t at) {
    float f;
    std::memcpy(&f, record + at, 4);
    return f;
}

class ExpectedFile {
  public:
    ExpectedFile() : record_(settings_bytes::Defaults()) {}

    // Another program writes `length` bytes as the whole file, or removes it, before the next frame.
    void Wrote(const uint8_t* bytes, size_t length) {
        left_ = Bytes(bytes, bytes + length);
        edited_ = true;
    }
    void Removed() {
        left_ = std::nullopt;
        edited_ = true;
    }

    // After a frame. `file` is the file now (nullopt: there is none); `couldWrite` whether the frame
    // could write it; `windowDrawn` whether the window was drawn in it; `vehicleModel` the model of
    // the vehicle the player sits in, 0 on foot. nullptr when the file is as it must be, else what is
    // wrong; either way the record is known from then on as the file holds it.
    const char* AfterFrame(const std::optional<Bytes>& file, bool couldWrite, bool windowDrawn,
                           int vehicleModel) {
        if (edited_) Take();
        edited_ = false;
        if (windowDrawn) windowFrames_++;
        if (windowDrawn && vehicleModel >= kFirstVehicleModel && vehicleModel <= kLastVehicleModel)
            vehicles_.push_back(vehicleModel);
        if (!couldWrite) return nullptr;
        const long windowFrames = windowFrames_;
        windowFrames_ = 0;
        const std::vector<int> vehicles = std::move(vehicles_);
        vehicles_.clear();
        if (!file) return "there is no settings file after a frame that could write it";
        if (file->size() != kRecordSize) return "the settings file is not a whole record after a frame";
        const char* wrong = windowFrames == 0 ? (*file == record_ ? nullptr
                                                                  : "the settings file does not hold what "
                                                                    "another program wrote and the record "
                                                                    "held before")
                                              : WindowChange(*file, windowFrames, vehicles);
        record_ = *file;
        return wrong;
    }

    // The record as it must stand after the last frame (what the camera of the next frame uses), and
    // whether it is known whole: not while the window has been drawn since a frame last could write.
    [[nodiscard]] const Bytes& Record() const { return record_; }
    [[nodiscard]] bool Known() const { return windowFrames_ == 0; }

  private:
    // The file another program left, as the next frame reads it.
    void Take() {
        if (!left_) {
            Bytes defaults = settings_bytes::Defaults();
            defaults[30] = record_[30];
            defaults[31] = record_[31];
            record_ = defaults;
            return;
        }
        if (!left_->empty()) std::memcpy(record_.data(), left_->data(), std::min(left_->size(), kRecordSize));
        const float defaults[5] = {100.0f, 85.0f, 70.0f, 1.0f, 1.0f};
        for (uint32_t at = 8; at < kRecordSize; at += 4) {
            if (at == 28) continue; // the invert bytes and the padding
            if (std::isfinite(F32(record_.data(), at))) continue;
            const float d = at < 28 ? defaults[(at - 8) / 4] : 0.0f;
            std::memcpy(record_.data() + at, &d, 4);
        }
    }

    // What the window may have made of the record in `frames` frames drawn (one, when 1).
    const char* WindowChange(const Bytes& file, long frames, const std::vector<int>& vehicles) const {
        const uint8_t* now = file.data();
        const uint8_t* was = record_.data();
        if (std::memcmp(now, was, 8) != 0) return "the window changed the chord";
        if (now[30] != was[30] || now[31] != was[31]) return "the window changed the padding";
        if (F32(now, kAimA) != F32(now, kFieldOfView) - 15.0f ||
            F32(now, kAimB) != F32(now, kFieldOfView) - 30.0f)
            return "the aiming fields of view do not follow the field of view after a frame with the window";
        int changed = 0;
        for (const Control& c : kControls) {
            if (std::memcmp(now + c.at, was + c.at, c.kind == Control::Box ? 1 : 4) == 0) continue;
            ++changed;
            if (c.kind == Control::Box && now[c.at] != 0x01 && now[c.at] != 0xFF)
                return "the window set an invert byte to neither -1 nor 1";
            if (c.kind == Control::Slider && !(F32(now, c.at) >= c.min && F32(now, c.at) <= c.max))
                return "the window set a value outside its slider's range";
        }
        for (int k = 0; k <= kLastVehicleModel - kFirstVehicleModel; ++k)
            for (uint32_t axis = 0; axis < 3; ++axis) {
                const uint32_t at = kVehicleOffsets + 12 * static_cast<uint32_t>(k) + 4 * axis;
                if (std::memcmp(now + at, was + at, 4) == 0) continue;
                ++changed;
                bool seated = false;
                for (int model : vehicles)
                    seated = seated || model == kFirstVehicleModel + k;
                if (!seated) return "the window changed the offset of a vehicle the player did not sit in";
                if (!(F32(now, at) >= -0.2f && F32(now, at) <= 0.2f))
                    return "the window set a vehicle offset outside its slider's range";
            }
        if (frames == 1 && changed > 1) return "the window changed more than one control in one frame";
        return nullptr;
    }

    Bytes record_;
    std::optional<Bytes> left_; // what another program left, when edited_
    bool edited_ = false;
    long windowFrames_ = 0;     // frames with the window drawn since the file last could be written
    std::vector<int> vehicles_; // the vehicles sat in during those frames
};

// Whether the frame just run drew the window: its heading was among the host's texts.
inline bool WindowDrawn() {
    for (const sim::PrintedText& p : sim::Render.printed)
        if (p.text == "first person settings") return true;
    return false;
}

// The model of the vehicle the player sits in, as the window finds it; 0 on foot.
inline int VehicleModel() {
    const uint32_t player = sim::World.player;
    if (sim::GetU8(player + sim::kCharacterInVehicle) == 0) return 0;
    const uint32_t vehicle = sim::GetU32(player + sim::kCharacterVehicle);
    return vehicle == 0 ? 0 : static_cast<int16_t>(sim::GetU16(vehicle + sim::kVehicleModelIndex));
}

} // namespace settings_expected
