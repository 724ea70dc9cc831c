#include "tests/coexist/coexist_session.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "kit/host_call.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/neighbour_loader.h"
#include "sim/host/os.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/field_of_view.h"
#include "tests/hook_lines.h"

namespace coexist {

const Case kCases[5] = {{"OtherFirst10", "the other plug-in first, 1.0", Order::OtherFirst, sim::kEdition10},
                        {"OtherFirst11", "the other plug-in first, 1.1", Order::OtherFirst, sim::kEdition11},
                        {"VantorelFirst10", "Vantorel first, 1.0", Order::VantorelFirst, sim::kEdition10},
                        {"VantorelFirst11", "Vantorel first, 1.1", Order::VantorelFirst, sim::kEdition11},
                        {"OtherFirstFarAway10",
                         "the other plug-in first, from a path past 260 characters, 1.0", Order::OtherFirst,
                         sim::kEdition10, true}};

namespace {

constexpr uint8_t kSkipHostBytes[5] = {0x89, 0xD9, 0xFF, 0x74, 0x24};
// What the host hands its field-of-view routine at the other plug-in's sites, and what Vantorel hands
// it there in first-person mode (the settings file's default field of view, reached at once).
constexpr float kHostFov = 33.0f;
constexpr float kModeFov = 100.0f;

using sim::kHoldModeJump;
using sim::kHoldPatchEntry;
using sim::kHoldValue;

class Session;
void HoldPlace(Session& session, sim::NeighbourHold which, bool hold);
void SetZoom(float zoom);

// What a step of the session does before its frames: the player zooms, the other plug-in hooks or
// unhooks one of its places.
void Nothing(Session&) {}
void ZoomOut(Session&) {
    SetZoom(4.0f);
}
void ZoomIn(Session&) {
    SetZoom(1.0f);
}
template <sim::NeighbourHold Which, bool Hold> void Hook(Session& s) {
    HoldPlace(s, Which, Hold);
}
template <sim::NeighbourHold Which, bool Hold> void HookAndZoomOut(Session& s) {
    HoldPlace(s, Which, Hold);
    SetZoom(4.0f);
}

// Where the other plug-in is loaded from: its file of the build, or for a far-away case a copy in a
// folder below the working folder whose path passes 260 characters (two folder names of 150).
std::string NeighbourPath(const Case& c) {
    if (!c.farAway) return sim::DefaultNeighbourPath();
#if defined(_WIN32)
    // The build's Neighbour.asi is beside the program, where the loader looks first.
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const std::filesystem::path source =
        std::filesystem::path(program).parent_path() / sim::DefaultNeighbourPath();
#else
    const std::filesystem::path source = std::filesystem::absolute(sim::DefaultNeighbourPath());
#endif
    const std::filesystem::path folder =
        std::filesystem::absolute("plug-ins") / std::string(150, 'd') / std::string(150, 'e');
#if defined(_WIN32)
    // Windows reaches so long a path only in its long-path form.
    const std::filesystem::path reach = L"\\\\?\\" + folder.wstring();
#else
    const std::filesystem::path& reach = folder;
#endif
    // A copy left by an earlier run is removed first: under Wine a copy over it in the long-path form
    // may fail and leave the old file in place. A copy that fails gives no path (Run says so).
    std::error_code error;
    std::filesystem::create_directories(reach, error);
    std::filesystem::remove(reach / source.filename(), error);
    if (!std::filesystem::copy_file(source, reach / source.filename(), error)) return "";
    return (folder / source.filename()).string();
}

class Session {
  public:
    explicit Session(const Case& c) : case_(c), path_(NeighbourPath(c)), other_(path_.c_str()) {}

    std::vector<std::string> Run();
    // The other plug-in hooks one of its places, each time in another form and leading elsewhere, as
    // the case's turn gives them, or unhooks it.
    void Hold(sim::NeighbourHold which, bool hold);

  private:
    struct Step {
        const char* what;
        int frames;
        void (*setUp)(Session&);
        bool modeOn;
        bool gameBytesBack = false; // after it, every place the other plug-in holds on request is the game's
    };
    // A place the other plug-in holds on request, and the game's own bytes of the instruction there.
    struct HeldPlace {
        uint32_t at;
        uint32_t count;
        uint8_t game[8];
    };

    void Fault(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Frame();
    void PassFov(int site, int& passes);
    void CheckPlaces();
    void CheckGameBytes();
    void CheckLog();
    [[nodiscard]] static bool ModeOn() {
        return std::memcmp(sim::At<uint8_t>(sim::map::kCameraSkipSite), kSkipHostBytes, 5) != 0;
    }
    [[nodiscard]] bool InPlugin(uint32_t address) const {
        return address >= pluginBegin_ && address < pluginEnd_;
    }
    void NoteGameBytes();

    const Case& case_;
    const std::string path_;
    sim::Neighbour other_;
    std::optional<sim::Session> session_;
    uint32_t pluginBegin_ = 0, pluginEnd_ = 0;
    const char* step_ = "start-up";
    int fovPasses_ = 0, cavePasses_ = 0, entityPasses_ = 0;
    bool setBuilt_ = false;
    HeldPlace places_[sim::kHoldCount] = {};
    // The first hook over each place, which is what the log says (once for each place), and how many
    // hooks it has placed.
    sim::NeighbourHook first_[sim::kHoldCount] = {};
    int holds_ = 0;
    std::vector<std::string> faults_;
};

void HoldPlace(Session& session, sim::NeighbourHold which, bool hold) {
    session.Hold(which, hold);
}

void SetZoom(float zoom) {
    sim::CameraNext.zoom = zoom;
}

void Session::Hold(sim::NeighbourHold which, bool hold) {
    if (!hold) {
        other_.Hold(which, false);
        return;
    }
    int index = 0;
    while (index < 4 && std::strcmp(kCases[index].id, case_.id) != 0) // the case's place in kCases
        ++index;
    const int turn = holds_++ + index;
    const auto form = static_cast<sim::NeighbourForm>(turn % sim::kFormCount);
    const auto lead = static_cast<sim::NeighbourLead>((turn + turn / sim::kFormCount) % sim::kLeadCount);
    if (!other_.Hold(which, true, form, lead)) Fault("the other plug-in could not hook its place %d", which);
    if (!first_[which].holding) first_[which] = other_.State().held[which];
}

void Session::Fault(const char* format, ...) {
    char text[400];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    faults_.push_back(std::string(case_.name) + ", " + step_ + ": " + text);
}

// The instructions the other plug-in hooks on request, whole: the patch set's short conditional jump
// (with the byte before it, where its jump starts), the float's instruction and the six-byte
// conditional jump first-person mode turns into a no-op and a jump.
void Session::NoteGameBytes() {
    const sim::NeighbourState& s = other_.State();
    places_[kHoldPatchEntry] = {s.held[kHoldPatchEntry].jump.address + 1, 2, {}};
    places_[kHoldValue] = {s.held[kHoldValue].jump.address, 6, {}};
    places_[kHoldModeJump] = {s.held[kHoldModeJump].jump.address - 1, 6, {}};
    for (HeldPlace& p : places_)
        std::memcpy(p.game, sim::At<uint8_t>(p.at), p.count);
}

void Session::CheckGameBytes() {
    for (const HeldPlace& p : places_)
        if (std::memcmp(sim::At<uint8_t>(p.at), p.game, p.count) != 0)
            Fault("the game's code at 0x%08X is not the game's", static_cast<unsigned>(p.at));
}

// The bytes the other plug-in wrote that Vantorel leaves as they are: all of them when it loaded
// after Vantorel; when it loaded first, the group table's size operand, its code in the game's module
// and the return it turned a host routine off with (its calls and table entry Vantorel keeps in the
// chain, leading through Vantorel's own code on to the other plug-in's); and its jumps while it holds
// their places.
void Session::CheckPlaces() {
    const sim::NeighbourState& s = other_.State();
    auto holds = [](const sim::NeighbourPlace& p) {
        return p.count == 0 || std::memcmp(sim::At<uint8_t>(p.address), p.bytes, p.count) == 0;
    };
    std::vector<const sim::NeighbourPlace*> kept = {&s.sizeOperand, &s.cave, &s.routineOff};
    if (case_.order == Order::VantorelFirst) {
        kept.insert(kept.end(), {&s.fovSite, &s.entitySite, &s.tableEntry, &s.caveSite});
    } else {
        for (const sim::NeighbourPlace* p : {&s.fovSite, &s.entitySite, &s.caveSite})
            if (!InPlugin(p->address + 5 + sim::GetU32(p->address + 1)))
                Fault("the call at 0x%08X does not lead into Vantorel", static_cast<unsigned>(p->address));
        if (!InPlugin(sim::GetU32(s.tableEntry.address)))
            Fault("the table entry does not lead into Vantorel");
    }
    for (const sim::NeighbourHook& h : s.held)
        if (h.holding) kept.insert(kept.end(), {&h.jump, &h.cave});
    for (const sim::NeighbourPlace* p : kept)
        if (!holds(*p)) Fault("its bytes at 0x%08X were changed", static_cast<unsigned>(p->address));
}

void Session::PassFov(int site, int& passes) {
    vt::CallCdecl<float>(sim::Pieces.fov[site], kHostFov);
    ++passes;
    const float received = sim::FovRoutineSeen().lastReceived;
    if (received != (ModeOn() ? kModeFov : kHostFov))
        Fault("the field-of-view routine received %g at field-of-view site %d", static_cast<double>(received),
              site);
}

// One host frame; then the host's code passes the other plug-in's two field-of-view sites (its call,
// its code in the game's module) once each and its entity-test site with the player and with the
// other character.
void Session::Frame() {
    sim::RunFrame(16);
    const bool on = ModeOn();
    PassFov(1, fovPasses_);
    PassFov(2, cavePasses_);
    const bool player = vt::CallCdecl<bool>(sim::Pieces.entityTest[1], sim::World.player);
    const bool other = vt::CallCdecl<bool>(sim::Pieces.entityTest[1], sim::World.other);
    entityPasses_ += 2;
    if (player != !on || !other)
        Fault("the entity test answered %d for the player, %d for the other", player, other);

    const sim::NeighbourState& s = other_.State();
    if (s.fovCalls != fovPasses_ || s.caveCalls != cavePasses_ || s.entityCalls != entityPasses_ ||
        s.characterCalls != sim::Routines.characterProcess.count)
        Fault("the other plug-in's code ran %d, %d, %d and %d times for %d, %d, %d and %d passes", s.fovCalls,
              s.caveCalls, s.entityCalls, s.characterCalls, fovPasses_, cavePasses_, entityPasses_,
              sim::Routines.characterProcess.count);
    CheckPlaces();
}

// The log, but for its first lines (the time and version) and the edition, which other tests read.
void Session::CheckLog() {
    std::ifstream in("Vantorel.log", std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    std::istringstream text(log);
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    const sim::NeighbourState& s = other_.State();
    // A module whose path does not fit a Windows path is not named.
    const std::string name = case_.farAway ? "another module" : other_.FileName();
    auto line = [](const char* format, auto... values) {
        char l[300];
        std::snprintf(l, sizeof l, format, values...);
        return std::string(l);
    };
    // The other plug-in's first hook over one of its places, over the place it covers (the same when it
    // starts there), then what Vantorel does about it.
    auto jumpLine = [&](sim::NeighbourHold which, uint32_t place, const char* consequence) {
        return hook_lines::Line(first_[which], place, name, consequence);
    };
    constexpr const char* kLeft = "left as it is on leaving first-person mode";
    constexpr const char* kRefused =
        "first-person mode stays off while it is there (the game's camera stays)";
    std::vector<std::string> expected;
    if (case_.order == Order::OtherFirst) {
        const std::string kept = ": kept, Vantorel calls on to it";
        expected = {line("at 0x%08X another plug-in's entry leads into %s", unsigned(s.tableEntry.address),
                         name.c_str()) +
                        kept,
                    line("at 0x%08X another plug-in's call leads into code outside any module",
                         unsigned(s.entitySite.address)) +
                        kept,
                    line("at 0x00403911 the game's code has %02X %02X 00 00 where D0 00 00 00 was, changed "
                         "by another plug-in: "
                         "left alone, so the first-person animations are not loaded",
                         sim::kNeighbourGroupTableSize & 0xFF, sim::kNeighbourGroupTableSize >> 8),
                    line("at 0x%08X another plug-in's call leads into %s", unsigned(s.fovSite.address),
                         name.c_str()) +
                        kept,
                    line("at 0x%08X the game's call leads to 0x%08X, where the game's own leads to 0x%08X "
                         "(changed in the game's executable or by another plug-in)",
                         unsigned(s.caveSite.address), unsigned(s.cave.address), unsigned(s.caveNext)) +
                        kept,
                    "first-person animations not loaded: another plug-in changed the game's animation "
                    "tables; the game's "
                    "own animations will play"};
    } else {
        expected = {"first-person animations: all 32 loaded from ANIM\\FPS.IFP"};
    }
    expected.push_back(jumpLine(kHoldPatchEntry, places_[kHoldPatchEntry].at, kLeft));
    expected.push_back(jumpLine(kHoldPatchEntry, places_[kHoldPatchEntry].at, kRefused));
    expected.push_back(jumpLine(kHoldValue, places_[kHoldValue].at, kRefused));
    expected.push_back(jumpLine(kHoldModeJump, places_[kHoldModeJump].at, kLeft));
    expected.push_back(jumpLine(kHoldModeJump, places_[kHoldModeJump].at, kRefused));
    constexpr size_t kHead = 3; // started, version, edition
    const std::vector<std::string> got(lines.size() > kHead ? lines.begin() + kHead : lines.end(),
                                       lines.end());
    if (got != expected) {
        std::string all;
        for (const std::string& l : got)
            all += "\n    " + l;
        Fault("the log after its first lines is:%s", all.c_str());
    }
}

std::vector<std::string> Session::Run() {
    if (case_.farAway && path_.empty()) {
        Fault("the other plug-in could not be copied into a folder whose path passes 260 characters");
        return faults_;
    }
    if (case_.farAway && path_.size() <= 260)
        Fault("the other plug-in's path has only %u characters", static_cast<unsigned>(path_.size()));
    sim::WriteTestAnimationFile();
    if (case_.order == Order::OtherFirst) {
        session_.emplace(case_.edition, other_);
    } else {
        session_.emplace(case_.edition);
        other_.Load();
    }
    if (!session_->Loaded()) Fault("Vantorel did not load: %s", session_->Error());
    if (!other_.Loaded()) Fault("the other plug-in did not load: %s", other_.Error());
    if (!faults_.empty()) return faults_;
    if (other_.State().edition != case_.edition)
        Fault("the other plug-in took edition %d", other_.State().edition);
    if (other_.State().cave.count == 0) Fault("the other plug-in found no room for its code");
    if (!sim::PluginRange(session_->Handle(), pluginBegin_, pluginEnd_))
        Fault("Vantorel's range is not known");
    if (!faults_.empty()) return faults_;
    NoteGameBytes();

    const Step kSteps[] = {
        {"start", 2, Nothing, false},
        {"the host's animation set-up", 1, [](Session&) { vt::CallCdecl<void>(sim::Pieces.animSetup); },
         false},
        {"zoom all the way out", 1, ZoomOut, false},
        {"and back in: first-person mode", 3, ZoomIn, true},
        {"it holds the patch-set place while the mode is on", 2, Hook<kHoldPatchEntry, true>, true},
        {"zoom out: the mode goes off, its jump stays", 1, ZoomOut, false},
        {"zoom out again while it holds the place", 1, ZoomOut, false},
        {"and in: the mode stays off", 3, ZoomIn, false},
        {"it gives the place back: the mode comes on", 2, Hook<kHoldPatchEntry, false>, true},
        {"zoom out: the mode goes off", 1, ZoomOut, false},
        {"it holds the place while the mode is off, zoom out", 1, HookAndZoomOut<kHoldPatchEntry, true>,
         false},
        {"and in: the mode stays off", 3, ZoomIn, false},
        {"it gives the place back: the mode comes on", 2, Hook<kHoldPatchEntry, false>, true},
        {"zoom out: the mode goes off", 1, ZoomOut, false},
        {"it hooks a float's instruction while the mode is off, zoom out", 1,
         HookAndZoomOut<kHoldValue, true>, false},
        {"and in: the mode stays off", 3, ZoomIn, false},
        {"it unhooks the instruction: the mode comes on", 2, Hook<kHoldValue, false>, true},
        {"it hooks the mode's own jump while the mode is on", 2, Hook<kHoldModeJump, true>, true},
        {"zoom out: the mode goes off, its jump stays", 1, ZoomOut, false},
        {"zoom out again while it holds the place", 1, ZoomOut, false},
        {"and in: the mode stays off", 3, ZoomIn, false},
        {"it unhooks, giving back the mode's bytes with the mode off, zoom out: the game's bytes are back", 1,
         HookAndZoomOut<kHoldModeJump, false>, false, true},
        {"and in: the mode comes on", 2, ZoomIn, true},
        {"it hooks the patch-set place while the mode is on", 1, Hook<kHoldPatchEntry, true>, true},
        {"zoom out: the mode goes off", 1, ZoomOut, false},
        {"it unhooks, giving back the mode's bytes with the mode off, zoom out: the game's bytes are back", 1,
         HookAndZoomOut<kHoldPatchEntry, false>, false, true},
        {"and in: the mode comes on", 2, ZoomIn, true},
        {"zoom out: the mode goes off", 1, ZoomOut, false},
    };
    for (const Step& step : kSteps) {
        step_ = step.what;
        step.setUp(*this);
        for (int i = 0; i < step.frames; ++i)
            Frame();
        if (ModeOn() != step.modeOn) Fault("first-person mode is %s", ModeOn() ? "on" : "off");
        if (step.gameBytesBack) CheckGameBytes();
    }
    step_ = "the end";
    setBuilt_ = sim::GroupTableCount() > 25 && sim::GetU32(sim::GroupTable() + 8 * 25) != 0;
    if (setBuilt_ != (case_.order == Order::VantorelFirst))
        Fault("the first-person animations are %s", setBuilt_ ? "built" : "not built");
    CheckGameBytes();
    CheckLog();
    sim::DestroyGroupTable(); // the host's shutdown
    return faults_;
}

} // namespace

std::vector<std::string> RunSession(const Case& c) {
    Session session(c);
    return session.Run();
}

} // namespace coexist
