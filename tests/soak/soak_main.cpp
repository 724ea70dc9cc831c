// A long randomised host session with the plug-in loaded as the host loads it: vantorel.so through
// dlopen (build/linux32/vantorel-soak) or Vantorel.asi through LoadLibraryA under Windows
// (build/win32/vantorel-soak.exe, on the launcher of the Windows simulator, run under Wine by
// tests/soak_wine.sh). Every frame the host's camera is zoomed, switched to special modes and taken
// over, the mode byte set, the player put into and out of vehicles, weapons switched, fired and
// reloaded, the mouse, the pad and the window chord used, now and then the settings file rewritten
// (whole or cut short) or removed by "another program", a file obstacle put up or taken away
// (file_obstacles.h: the file made read-only, a folder at the new file's name, the file held open by
// another program with and without sharing), the other character processed inside the player's
// steps, the host's clock put back (a saved game loaded), another plug-in (sim/neighbour/)
// loaded at a random frame, which then now and then hooks one of three places of first-person mode's
// (an instruction of the patch set, a float's instruction, and, while the mode is on, the mode's own
// jump) with a hook of its own in a random form (a relative jump or call, a short jump, an absolute
// indirect jump or call, a push and return), leading into its file, into memory it allocated or into
// a cave of its own in the game's module, and unhooks it, and at another random frame a second copy of the
// plug-in (its file copied as "Vantorel (1)"), in or out of first-person mode.
//
// Checked all along:
// - after every leave of first-person mode (the camera skip site holds the host's bytes again),
//   every byte of the host's code and constant data equals what it was right after start-up:
//   the patched instructions, both patched floats, the address operand, the weapon table and the
//   punch words; and both camera floats hold the host's values;
// - once the other plug-in is loaded: in every frame its code has run exactly as often as the host's
//   code passed its places (two field-of-view call sites, one of them calling its code in the game's
//   module, and an entity-test call site, which the host's code passes every frame here, and the
//   character processing entry), and every byte it wrote is as it wrote it; first-person mode never
//   comes on while it hooks a place; the code checks above take its bytes as the host's, and the
//   places it hooks are checked on their own: its jump while held, else the host's bytes, also
//   where it gave back bytes it had taken while the mode was on (the mode's), which are the host's
//   again in the same frame;
// - the second copy installs nothing: loading it changes no byte of the host's code, and the checks
//   above hold on against the code as it was before it loaded; it adds one line to the log, naming
//   both files, and keeps every line before it;
// - after every character step, the weapon table and punch words hold the host's values, and so do
//   the player's head object flags and scaled model value;
// - after every frame that could write the settings file, the file holds what it must from outside
//   the plug-in (tests/settings_expected.h): what this session wrote into it as another program, or
//   the defaults after it removed it, and what the window may have changed; and in first-person mode
//   the host receives the field of view of that record: the field of view it was handed moves from
//   where it was towards the record's at 200 degrees a second, reaching it when it is nearer than
//   that, while the player does not aim. A frame that could not write (the file read-only, or held by
//   another program that lets no one else write it) leaves the file exactly as it was (bytes, last
//   write, attributes);
// - the plug-in's heap stays flat and its files are closed: its own allocations and file opens are
//   counted through its imports of the C runtime (sim/host/plugin_imports.h), which holds alike for both
//   loaders and C runtimes, where the process's heap would count the simulator's and the C runtime's
//   own buffers too. Its only heap memory is set up by the host's animation set-up and graphics
//   start, so the count is exact and leaves no slack: from a tenth of the session on, the bytes it
//   holds after a frame never exceed what it held then; no file it opened is open after a frame;
//   after the host's shutdown it holds nothing it allocated since it was loaded;
// - the session reached every path: the clock put back, nested steps, every obstacle, a change of
//   the record held back by a file that could not take it, the other plug-in hooking a place while
//   the mode was on and while it was off, in every form, giving back the mode's bytes with the mode
//   off, and the mode coming on after it gave a place back. A run too short for that fails.
//
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kit/host_call.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/layout.h"
#include "sim/host/neighbour_loader.h"
#include "sim/host/plugin_chord.h"
#include "sim/host/plugin_copy.h"
#include "sim/host/plugin_imports.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"
#include "sim/programs/arguments.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/field_of_view.h"
#include "sim/world/input.h"
#include "sim/world/models.h"
#include "sim/world/vehicle.h"
#include "sim/world/weapons.h"
#include "tests/settings_expected.h"
#include "tests/settings_file_bytes.h"
#include "tests/soak/file_obstacles.h"

namespace {

constexpr uint32_t kCodeBegin = 0x401000;
constexpr uint32_t kCodeEnd = 0x6FA000;
constexpr uint32_t kSkipSite = 0x459A6B;
constexpr uint8_t kSkipHostBytes[5] = {0x89, 0xD9, 0xFF, 0x74, 0x24};

std::vector<uint8_t> g_baseline;
uint32_t g_tableBaseline[sim::kWeaponTypes * 21];
long g_faults = 0;

void Fault(const char* what, uint32_t frame, const char* under = nullptr) {
    if (++g_faults > 10) return;
    if (under != nullptr)
        std::fprintf(stderr, "frame %u (%s): %s\n", frame, under, what);
    else
        std::fprintf(stderr, "frame %u: %s\n", frame, what);
}

// First-person mode as the host sees it: the camera skip jump is in place and the camera float is
// held at 0.5. Either one gone means the mode was left, and then everything else must be back too.
bool ModeOn() {
    return std::memcmp(sim::At<uint8_t>(kSkipSite), kSkipHostBytes, 5) != 0 && sim::CameraFloatA() == 0.5f;
}

void CheckWeaponTable() {
    if (std::memcmp(sim::At<uint8_t>(sim::kWeaponInfoTable), g_tableBaseline, sizeof g_tableBaseline) != 0)
        Fault("weapon table differs from the host's after a character step", sim::Frames.frame);
    if (sim::GetU32(sim::kRightPunchAnim()) != 45 || sim::GetU32(sim::kLeftPunchAnim()) != 70)
        Fault("punch words differ from the host's after a character step", sim::Frames.frame);
}
SIM_STAGE(Weapons, 100, CheckWeaponTable);

void CheckCharacterValues() {
    if (sim::GetU8(sim::Models.player.headFlags) != sim::kStartHeadFlags)
        Fault("head object flags differ from the host's after a character step", sim::Frames.frame);
    if (sim::GetF32(sim::Models.player.scaledValue) != sim::kStartScaledValue)
        Fault("scaled model value differs from the host's after a character step", sim::Frames.frame);
}
SIM_STAGE(Weapons, 100, CheckCharacterValues);

// The paths a session must have reached, by name, with how often it did.
struct Reached {
    const char* what;
    long times;
};

// The bytes the other plug-in wrote at `p` are there (nothing written: nothing to look at).
bool Holds(const sim::NeighbourPlace& p) {
    return p.count == 0 || std::memcmp(sim::At<uint8_t>(p.address), p.bytes, p.count) == 0;
}

// The other plug-in beside Vantorel, loaded at a random frame: what the host's code passed of its
// places since, and the places of first-person mode's it hooks now and then.
class OtherPlugin {
  public:
    [[nodiscard]] bool Loaded() const { return other_.Loaded(); }
    [[nodiscard]] bool Holding() const {
        if (!Loaded()) return false;
        for (const sim::NeighbourHook& h : other_.State().held)
            if (h.holding) return true;
        return false;
    }

    // Loads it while the mode is off; the code it changed becomes the code the checks expect.
    bool Load() {
        if (!other_.Load()) {
            std::fprintf(stderr, "could not load the other plug-in: %s\n", other_.Error());
            return false;
        }
        if (other_.State().cave.count == 0) {
            std::fprintf(stderr, "the other plug-in found no room for its code in the game's module\n");
            return false;
        }
        characterStart_ = sim::Routines.characterProcess.count;
        g_baseline.assign(sim::At<uint8_t>(kCodeBegin), sim::At<uint8_t>(kCodeEnd));
        return true;
    }

    // Hooks one of its places or unhooks it (`pick` chooses which, and the form of the hook and where it
    // leads): the mode's own jump only while the mode is on, the only time it is there.
    void Toggle(bool modeOn, uint32_t pick) {
        auto which = static_cast<sim::NeighbourHold>(pick % sim::kHoldCount);
        const sim::NeighbourHook& h = other_.State().held[which];
        if (which == sim::kHoldModeJump && !h.holding && !modeOn) return;
        const bool hold = !h.holding;
        // The forms in turn, so that a short session meets every one; where its hook leads at random.
        const auto form = static_cast<sim::NeighbourForm>(hold ? formTurn_++ % sim::kFormCount : 0);
        const auto lead = static_cast<sim::NeighbourLead>((pick >> 2) % sim::kLeadCount);
        if (!other_.Hold(which, hold, form, lead)) {
            if (hold) Fault("the other plug-in could not hook a place of the mode's", sim::Frames.frame);
            return;
        }
        if (hold) {
            ++(modeOn ? heldWhileOn_ : heldWhileOff_);
            ++formsHeld_[h.form];
            return;
        }
        givenBack_ = true;
        // Bytes it took for the game's while the mode was on, given back with the mode off: the mode's.
        const uint32_t at = h.jump.address;
        if (!modeOn && std::memcmp(h.over, g_baseline.data() + (at - kCodeBegin), h.jump.count) != 0)
            ++modeBytesGivenBack_;
    }

    // The host's code passes its three call sites, each with a few values, in every frame.
    void PassSites() {
        if (!Loaded()) return;
        vt::CallCdecl<float>(sim::Pieces.fov[1], 70.0f);
        vt::CallCdecl<float>(sim::Pieces.fov[2], 70.0f);
        vt::CallCdecl<bool>(sim::Pieces.entityTest[1], sim::World.player);
        vt::CallCdecl<bool>(sim::Pieces.entityTest[1], sim::World.other);
        ++fovPasses_;
        entityPasses_ += 2;
    }

    // After every frame. `entered`: the mode came on in this frame.
    void Check(bool entered) {
        if (!Loaded()) return;
        const sim::NeighbourState& s = other_.State();
        if (s.fovCalls != fovPasses_ || s.caveCalls != fovPasses_ || s.entityCalls != entityPasses_ ||
            s.characterCalls != sim::Routines.characterProcess.count - characterStart_)
            Fault("the other plug-in's code did not run every time the host passed its places",
                  sim::Frames.frame);
        for (const sim::NeighbourPlace* p :
             {&s.fovSite, &s.entitySite, &s.tableEntry, &s.sizeOperand, &s.caveSite, &s.cave, &s.routineOff})
            if (!Holds(*p)) Fault("a byte the other plug-in wrote was changed", sim::Frames.frame);
        for (const sim::NeighbourHook& h : s.held)
            if (h.holding && (!Holds(h.jump) || !Holds(h.cave)))
                Fault("the other plug-in's hook over a place of the mode's was changed", sim::Frames.frame);
        if (entered && Holding())
            Fault("first-person mode came on while the other plug-in hooks a place of it", sim::Frames.frame);
        if (entered) {
            if (givenBack_) ++onAfterGiveBack_;
            givenBack_ = false;
        }
    }

    // The code range as `baseline`, but for the jumps it holds, checked on their own: bytes of the
    // mode's it gave back with the mode off are the game's again in the same frame.
    [[nodiscard]] bool CodeAsExpected(const std::vector<uint8_t>& baseline) const {
        const uint8_t* code = sim::At<uint8_t>(kCodeBegin);
        for (size_t i = 0; i < baseline.size(); ++i)
            if (code[i] != baseline[i] && !UnderAHeldJump(kCodeBegin + static_cast<uint32_t>(i)))
                return false;
        return true;
    }

    void Report(std::vector<Reached>& reached) const;

  private:
    // Under one of its hooks or in the code it put near one, or in the rest of an instruction of the
    // mode's that one of its hooks covers in part (the simulator's own layout of the instructions): the
    // mode's bytes there, which leaving the mode left with it.
    [[nodiscard]] bool UnderAHeldJump(uint32_t a) const {
        if (!Loaded()) return false;
        for (const sim::NeighbourHook& h : other_.State().held) {
            if (!h.holding) continue;
            const uint32_t begin = h.jump.address, end = h.jump.address + h.jump.count;
            if (a >= begin && a < end) return true;
            if (a >= h.cave.address && a < h.cave.address + h.cave.count) return true;
            for (const sim::LaidInstruction& i : laid_)
                if (i.at < end && begin < i.at + i.length && a >= i.at && a < i.at + i.length) return true;
        }
        return false;
    }

    sim::Neighbour other_;
    const std::vector<sim::LaidInstruction> laid_ = sim::PatchedInstructions();
    long fovPasses_ = 0, entityPasses_ = 0;
    int characterStart_ = 0;
    long heldWhileOn_ = 0, heldWhileOff_ = 0, onAfterGiveBack_ = 0, modeBytesGivenBack_ = 0;
    long formsHeld_[sim::kFormCount] = {};
    int formTurn_ = 0;
    bool givenBack_ = false;
};

// A second copy of the plug-in, loaded at a random frame as a second download beside the first.
class SecondCopy {
  public:
    SecondCopy() = default;
    ~SecondCopy() {
        if (handle_ != nullptr) sim::UnloadPlugin(handle_);
    }
    SecondCopy(const SecondCopy&) = delete;
    SecondCopy& operator=(const SecondCopy&) = delete;

    [[nodiscard]] bool Loaded() const { return handle_ != nullptr; }

    // Copies the plug-in's file into the working folder and loads the copy; checks what that changed.
    bool Load() {
        const std::filesystem::path file =
            std::filesystem::absolute("Vantorel (1)" + sim::PluginFile().extension().string());
        path_ = file.string();
        if (!sim::CopyPlugin(file)) {
            std::fprintf(stderr, "could not copy the plug-in to %s\n", path_.c_str());
            return false;
        }
        const std::string logBefore = Log();
        const std::vector<uint8_t> code(sim::At<uint8_t>(kCodeBegin), sim::At<uint8_t>(kCodeEnd));
        handle_ = sim::LoadPlugin(path_.c_str());
        if (handle_ == nullptr) {
            std::fprintf(stderr, "could not load the second copy: %s\n", sim::LoaderError());
            return false;
        }
        if (std::memcmp(code.data(), sim::At<uint8_t>(kCodeBegin), code.size()) != 0)
            Fault("loading a second copy of the plug-in changed the host's code", sim::Frames.frame);
        const std::string log = Log();
        const std::string begins =
            "Vantorel is loaded twice: " + sim::NamedInLog(sim::PluginFile()) + " runs and ";
        const std::string ends = " does nothing; remove one of the two files\r\n";
        const std::string added =
            log.compare(0, logBefore.size(), logBefore) == 0 ? log.substr(logBefore.size()) : "";
        if (added.size() < begins.size() + ends.size() || added.compare(0, begins.size(), begins) != 0 ||
            added.compare(added.size() - ends.size(), ends.size(), ends) != 0 ||
            added.find('\n') != added.size() - 1)
            Fault("loading a second copy did not add its one line to the log", sim::Frames.frame);
        return true;
    }

  private:
    static std::string Log() {
        std::ifstream in("Vantorel.log", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void* handle_ = nullptr;
    std::string path_;
};

// Another program writes the settings file: a record of values in the window's ranges, now and then
// cut short.
void WriteSettings(std::mt19937& rng, soak::SettingsFileWatch& watch,
                   settings_expected::ExpectedFile& expected) {
    using namespace settings_bytes;
    Bytes record = Defaults();
    PutF32(record, 8, 70.0f + float(rng() % 51));
    PutF32(record, 20, 0.1f * float(1 + rng() % 50));
    PutF32(record, 24, 0.1f * float(1 + rng() % 20));
    record[28] = (rng() & 1) ? 0x01 : 0xFF;
    record[29] = (rng() & 1) ? 0x01 : 0xFF;
    for (size_t i = 0; i < 213; ++i)
        PutF32(record, 32 + 4 * i, (float(rng() % 41) - 20.0f) / 100.0f);
    const size_t length = (rng() % 8 == 0) ? rng() % kRecordSize : kRecordSize; // sometimes a short file
    if (watch.Write(record.data(), length)) expected.Wrote(record.data(), length);
}

// The settings file after a frame, as another program reads it; none when it is not there.
std::optional<std::vector<uint8_t>> SettingsFileNow() {
    std::ifstream in("Vantorel.cfg", std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The field of view the host receives in first-person mode, frame by frame, against the record's.
class FieldOfViewWatch {
  public:
    // After a frame of `deltaMs` (0 for one with the clock put back). `on`: the mode is on after it;
    // `aimed`: the player held aim in it; `fovKnown` and `fov`: the record's field of view that the
    // frame's camera had, when it is known.
    const char* After(bool on, uint32_t deltaMs, bool aimed, bool fovKnown, float fov) {
        const bool wasOn = wasOn_;
        wasOn_ = on;
        if (!on) return nullptr;
        // The host's routine keeps what it receives as the host's field of view, among the constant
        // data the code checks hold against the host's: put back as it was.
        const float hostFov = sim::HostFov();
        vt::CallCdecl<float>(sim::Pieces.fov[0], 70.0f);
        const float received = sim::FovRoutineSeen().lastReceived;
        sim::SetHostFov(hostFov);
        // The mode takes the record's field of view as it comes on.
        const float from = wasOn ? last_ : fov;
        last_ = received;
        if (aimed || !fovKnown) return nullptr;
        ++checked_;
        const float step = static_cast<float>(deltaMs) * 200.0f / 1000.0f;
        const float expected = std::fabs(from - fov) <= step ? fov : from < fov ? from + step : from - step;
        if (std::fabs(received - expected) > 1e-3f)
            return "the host did not receive the field of view of the record";
        return nullptr;
    }
    [[nodiscard]] long Checked() const { return checked_; }

  private:
    bool wasOn_ = false;
    float last_ = 0.0f;
    long checked_ = 0;
};

// A new working folder of this run's own: other soaks (another checkout's tests, say) may run at the
// same time, and each must see only its own settings file.
std::filesystem::path MakeOwnFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::error_code error;
    for (unsigned n = std::random_device{}() % 1000000, tries = 0; tries < 1000; ++n, ++tries) {
        const std::filesystem::path p = base / ("vantorel-soak-" + std::to_string(n));
        if (std::filesystem::create_directory(p, error)) return p;
    }
    return {};
}

void OtherPlugin::Report(std::vector<Reached>& reached) const {
    reached.push_back({"the other plug-in loaded", Loaded() ? 1 : 0});
    reached.push_back({"the other plug-in holding a place while the mode was on", heldWhileOn_});
    reached.push_back({"the other plug-in holding a place while the mode was off", heldWhileOff_});
    reached.push_back({"the mode on again after the other plug-in gave the place back", onAfterGiveBack_});
    reached.push_back(
        {"the other plug-in giving back the mode's bytes with the mode off", modeBytesGivenBack_});
    static const char* const kForms[sim::kFormCount] = {"the other plug-in hooking with a jump",
                                                        "the other plug-in hooking with a call",
                                                        "the other plug-in hooking with a short jump",
                                                        "the other plug-in hooking with an indirect jump",
                                                        "the other plug-in hooking with an indirect call",
                                                        "the other plug-in hooking with a push and return"};
    for (int f = 0; f < sim::kFormCount; ++f)
        reached.push_back({kForms[f], formsHeld_[f]});
}

// One session in the working folder; the process exit code.
int Soak(long frames, unsigned seed) {
    sim::WriteTestAnimationFile();
    sim::Session session(sim::kEdition10);
    if (!session.Loaded()) {
        std::fprintf(stderr, "could not load the plug-in: %s\n", session.Error());
        return 1;
    }
    sim::RestartPluginCounts();
    sim::SetPixelDrawing(false);
    vt::CallCdecl<void>(sim::Pieces.animSetup); // the host's animation set-up, at its start
    sim::ReadyGraphics();
    g_baseline.assign(sim::At<uint8_t>(kCodeBegin), sim::At<uint8_t>(kCodeEnd));
    std::memcpy(g_tableBaseline, sim::At<uint8_t>(sim::kWeaponInfoTable), sizeof g_tableBaseline);
    const float floatA = sim::CameraFloatA(), floatB = sim::CameraFloatB();

    OtherPlugin other;
    SecondCopy copy;
    soak::SettingsFileWatch watch;
    settings_expected::ExpectedFile expected;
    FieldOfViewWatch fov;
    std::mt19937 rng(seed);
    long enters = 0, leaves = 0, clockBacks = 0, nestedFrames = 0;
    bool wasOn = false;
    int64_t heapAtStart = 0, heapMax = 0;
    const long heapFrom = frames / 10;
    for (long f = 0; f < frames; ++f) {
        const uint32_t r = rng();
        bool clockBack = false;
        switch (r % 64) {
        case 0:
            sim::CameraNext.zoom = 4.0f;
            break;
        case 1:
        case 2:
            sim::CameraNext.zoom = 1.0f;
            break;
        case 3:
            sim::CameraNext.zoom = float(2 + rng() % 2);
            break;
        case 4:
            sim::CameraNext.mode = uint16_t((rng() & 1) ? 4 : (rng() & 1) ? 7 : 34);
            break;
        case 5:
            sim::CameraNext.usable = uint8_t(rng() & 1);
            break;
        case 6:
            sim::SetHostModeByte(rng() % 8 == 0 ? 1 : 0);
            break;
        case 7:
            sim::SetPlayerInVehicle((rng() & 1) != 0);
            break;
        case 8:
            sim::CameraNext.vehicleZoomWord = uint16_t((rng() & 1) ? 0 : 0x40A0);
            break;
        case 9:
            sim::SetWeapon(sim::World.player, 0, int32_t(rng() % 14));
            break;
        case 10:
            sim::ControlOf(sim::World.player).fire = true;
            break;
        case 11:
            sim::ControlOf(sim::World.player).reload = true;
            break;
        case 12:
            sim::ControlOf(sim::World.player).sprint = (rng() & 1) != 0;
            break;
        case 13:
            sim::SetCharacterState(sim::World.player, int32_t(rng() % 24));
            break;
        case 14:
            if (rng() % 16 == 0) WriteSettings(rng, watch, expected);
            break;
        case 15:
            sim::HoldChord(true);
            break;
        case 16:
            sim::ReleaseAllKeys();
            break;
        case 17:
            sim::Nesting =
                (rng() & 1) ? sim::NestedSteps{sim::World.player, sim::World.other} : sim::NestedSteps{};
            break;
        case 18:
            clockBack = rng() % 4 == 0;
            break;
        case 19: // an obstacle goes up now and then, and stays for some 64 frames
            if (watch.Now() != soak::Obstacle::None)
                watch.Put(soak::Obstacle::None);
            else if (rng() % 4 == 0)
                watch.Put(soak::Obstacle(1 + rng() % (int(soak::Obstacle::Count) - 1)));
            break;
        case 20:
            if (rng() % 4 == 0 && watch.Remove()) expected.Removed();
            break;
        case 21: // the other plug-in is loaded at some frame while the mode is off, then holds a place
            // (decided by the frame's own number, so the session's other inputs stay as they were)
            if (!other.Loaded()) {
                if ((r >> 6) % 8 == 0 && !ModeOn() && !other.Load()) return 1;
            } else if ((r >> 6) % 4 == 0) {
                other.Toggle(ModeOn(), r >> 8);
            }
            break;
        case 22: // a second copy of the plug-in is loaded at some frame, the mode on or off
            if (!copy.Loaded() && (r >> 6) % 8 == 0 && !copy.Load()) return 1;
            break;
        default:
            break;
        }
        sim::Mouse.dx = float(int(rng() % 21) - 10);
        sim::Mouse.dy = float(int(rng() % 21) - 10);
        sim::Mouse.leftButton = (rng() % 4) == 0;
        sim::Pad.lookLeftRight = static_cast<int16_t>(int32_t(rng() % 256) - 128);
        sim::Pad.lookUpDown = static_cast<int16_t>(int32_t(rng() % 256) - 128);
        sim::Pad.aim = (rng() % 3) == 0;
        sim::Pad.lookBehind = (rng() % 50) == 0;
        sim::Pad.lookLeft = (rng() % 60) == 0;
        sim::Pad.lookRight = (rng() % 60) == 0;
        if (sim::Nesting.outer != 0) ++nestedFrames;
        // What the frame's camera takes from the record: the record as the last frame left it.
        const bool fovKnown = expected.Known();
        const float recordFov = settings_expected::F32(expected.Record().data(), 8);
        uint32_t deltaMs = 0;
        if (clockBack) {
            ++clockBacks;
            sim::RunFrameBack(1 + rng() % 20000);
        } else {
            deltaMs = 8 + rng() % 40;
            sim::RunFrame(deltaMs);
        }
        other.PassSites();

        const bool on = ModeOn();
        other.Check(on && !wasOn);
        const bool leftNow = !on && wasOn;
        if (on && !wasOn) ++enters;
        if (leftNow) ++leaves;
        wasOn = on;
        // The whole code range after every leave (and now and then while the mode stays off).
        if (!on && (leftNow || f % 1000 == 0)) {
            if (!other.CodeAsExpected(g_baseline))
                Fault("host code differs from the host's while the mode is off", sim::Frames.frame);
            if (sim::CameraFloatA() != floatA || sim::CameraFloatB() != floatB)
                Fault("camera floats differ from the host's while the mode is off", sim::Frames.frame);
        }
        const soak::Obstacle obstacle = watch.Now();
        const bool couldWrite = watch.FrameMayWrite();
        if (const char* wrong =
                expected.AfterFrame(couldWrite ? SettingsFileNow() : std::nullopt, couldWrite,
                                    settings_expected::WindowDrawn(), settings_expected::VehicleModel()))
            Fault(wrong, sim::Frames.frame, soak::Name(obstacle));
        if (const char* wrong = watch.Check(expected.Record(), expected.Known()))
            Fault(wrong, sim::Frames.frame, soak::Name(obstacle));
        if (const char* wrong = fov.After(on, deltaMs, sim::Pad.aim, fovKnown, recordFov))
            Fault(wrong, sim::Frames.frame);
        const sim::PluginImportCounts heap = sim::PluginImports();
        if (heap.openStreams != 0)
            Fault("a file the plug-in opened is still open after a frame", sim::Frames.frame);
        if (f == heapFrom) heapAtStart = heap.liveBytes;
        if (f > heapFrom) heapMax = std::max(heapMax, heap.liveBytes);
        if (f % 100000 == 0 && f > 0) std::fprintf(stderr, "%ld frames\n", f);
    }
    if (const char* wrong = watch.Finish()) Fault(wrong, sim::Frames.frame);
    sim::DestroyGroupTable(); // the host's shutdown: its group table first, then the shutdown event
    sim::ShutDownHost();
    const sim::PluginImportCounts heap = sim::PluginImports();
    const int64_t growth = heapMax - heapAtStart;
    if (growth > 0) Fault("the plug-in's heap grew during the session", sim::Frames.frame);
    if (heap.liveBlocks != 0)
        Fault("the plug-in still holds memory after the host's shutdown", sim::Frames.frame);

    long heldBack = 0;
    std::vector<Reached> reached = {{"the clock put back", clockBacks},
                                    {"nested character steps", nestedFrames},
                                    {"the file removed", watch.Removals()},
                                    {"a short file", watch.ShortWrites()},
                                    {"the field of view checked in first-person mode", fov.Checked()}};
    for (int o = 1; o < int(soak::Obstacle::Count); ++o) {
        reached.push_back({soak::Name(soak::Obstacle(o)), watch.Frames(soak::Obstacle(o))});
        heldBack += watch.HeldBack(soak::Obstacle(o));
    }
    reached.push_back({"a change held back by a file that could not take it", heldBack});
    other.Report(reached);
    reached.push_back({"a second copy of the plug-in loaded", copy.Loaded() ? 1 : 0});
    for (const Reached& p : reached) {
        std::printf("  %-55s %ld\n", p.what, p.times);
        if (p.times == 0) {
            std::fprintf(stderr, "not reached: %s (the session is too short)\n", p.what);
            ++g_faults;
        }
    }
    std::printf("soak: %ld frames, %ld enters, %ld leaves, the plug-in's heap %lld bytes in %ld allocations "
                "(largest growth %lld), %ld faults\n",
                frames, enters, leaves, static_cast<long long>(heapAtStart), heap.allocations,
                static_cast<long long>(growth), g_faults);
    std::printf("%d passed, %d failed\n", g_faults == 0 ? 1 : 0, g_faults == 0 ? 0 : 1);
    return g_faults == 0 ? 0 : 1;
}

constexpr const char* kUsage =
    "usage: vantorel-soak [FRAMES [SEED]]\n"
    "  A randomised host session of FRAMES frames (1000000 by default) with the plug-in loaded, from\n"
    "  the random SEED (1 by default). It fails on a fault it finds (naming the first ten), and when it\n"
    "  is too short to reach every path it checks.\n";

} // namespace

int main(int argc, char** argv) {
    sim::Count frames{"frames", 1, 1000000}, seed{"seed", 0, 1};
    if (const int status = sim::ReadCounts(argc, argv, "vantorel-soak", kUsage, {&frames, &seed});
        status >= 0)
        return status;
    const std::filesystem::path dir = MakeOwnFolder();
    if (dir.empty()) {
        std::fprintf(stderr, "cannot make a working folder in %s\n",
                     std::filesystem::temp_directory_path().string().c_str());
        return 1;
    }
    std::filesystem::current_path(dir);
    const int status = Soak(frames.value, static_cast<unsigned>(seed.value));
    std::filesystem::current_path(dir.parent_path());
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return status;
}
