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
#include "sim/host/neighbour.h"
#include "sim/host/os.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/field_of_view.h"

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
// The patch-set entry the other plug-in's jump covers: a short conditional jump of the host, which
// first-person mode turns into two no-ops.
constexpr uint8_t kEntryHostBytes[2] = {0x74, 0x05};
// What the host hands its field-of-view routine at the other plug-in's site, and what Vantorel hands
// it there in first-person mode (the settings file's default field of view, reached at once).
constexpr float kHostFov = 33.0f;
constexpr float kModeFov = 100.0f;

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
    std::error_code error;
    std::filesystem::create_directories(reach, error);
    std::filesystem::copy_file(source, reach / source.filename(),
                               std::filesystem::copy_options::overwrite_existing, error);
    return (folder / source.filename()).string();
}

class Session {
  public:
    explicit Session(const Case& c) : case_(c), path_(NeighbourPath(c)), other_(path_.c_str()) {}

    std::vector<std::string> Run();

  private:
    struct Step {
        const char* what;
        int frames;
        void (*setUp)(sim::Neighbour&);
        bool modeOn;
    };

    void Fault(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Frame();
    void CheckPlaces();
    void CheckLog();
    [[nodiscard]] static bool ModeOn() {
        return std::memcmp(sim::At<uint8_t>(sim::map::kCameraSkipSite), kSkipHostBytes, 5) != 0;
    }
    [[nodiscard]] bool InPlugin(uint32_t address) const {
        return address >= pluginBegin_ && address < pluginEnd_;
    }
    [[nodiscard]] uint32_t PatchEntry() const { return other_.State().held.address + 1; }

    const Case& case_;
    const std::string path_;
    sim::Neighbour other_;
    std::optional<sim::Session> session_;
    uint32_t pluginBegin_ = 0, pluginEnd_ = 0;
    const char* step_ = "start-up";
    int fovPasses_ = 0, entityPasses_ = 0;
    bool setBuilt_ = false;
    std::vector<std::string> faults_;
};

void Session::Fault(const char* format, ...) {
    char text[400];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    faults_.push_back(std::string(case_.name) + ", " + step_ + ": " + text);
}

// The bytes the other plug-in wrote that Vantorel leaves as they are: all of them when it loaded
// after Vantorel; when it loaded first, the group table's size operand (its calls and table entry
// Vantorel keeps in the chain, leading through Vantorel's own code on to the other plug-in's); and
// its jump while it holds the patch-set place.
void Session::CheckPlaces() {
    const sim::NeighbourState& s = other_.State();
    auto holds = [](const sim::NeighbourPlace& p) {
        return std::memcmp(sim::At<uint8_t>(p.address), p.bytes, p.count) == 0;
    };
    std::vector<const sim::NeighbourPlace*> kept = {&s.sizeOperand};
    if (case_.order == Order::VantorelFirst) {
        kept.insert(kept.end(), {&s.fovSite, &s.entitySite, &s.tableEntry});
    } else {
        for (const sim::NeighbourPlace* p : {&s.fovSite, &s.entitySite})
            if (!InPlugin(p->address + 5 + sim::GetU32(p->address + 1)))
                Fault("the call at 0x%08X does not lead into Vantorel", static_cast<unsigned>(p->address));
        if (!InPlugin(sim::GetU32(s.tableEntry.address)))
            Fault("the table entry does not lead into Vantorel");
    }
    if (s.holding) kept.push_back(&s.held);
    for (const sim::NeighbourPlace* p : kept)
        if (!holds(*p)) Fault("its bytes at 0x%08X were changed", static_cast<unsigned>(p->address));
}

// One host frame; then the host's code passes the other plug-in's field-of-view site once and its
// entity-test site with the player and with the other character.
void Session::Frame() {
    sim::RunFrame(16);
    const bool on = ModeOn();
    vt::CallCdecl<float>(sim::Pieces.fov[1], kHostFov);
    ++fovPasses_;
    const float received = sim::FovRoutineSeen().lastReceived;
    if (received != (on ? kModeFov : kHostFov))
        Fault("the field-of-view routine received %g at the other plug-in's site",
              static_cast<double>(received));
    const bool player = vt::CallCdecl<bool>(sim::Pieces.entityTest[1], sim::World.player);
    const bool other = vt::CallCdecl<bool>(sim::Pieces.entityTest[1], sim::World.other);
    entityPasses_ += 2;
    if (player != !on || !other)
        Fault("the entity test answered %d for the player, %d for the other", player, other);

    const sim::NeighbourState& s = other_.State();
    if (s.fovCalls != fovPasses_ || s.entityCalls != entityPasses_ ||
        s.characterCalls != sim::Routines.characterProcess.count)
        Fault("the other plug-in's handlers ran %d, %d and %d times for %d, %d and %d passes", s.fovCalls,
              s.entityCalls, s.characterCalls, fovPasses_, entityPasses_,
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
    char jump[32];
    std::snprintf(jump, sizeof jump, "%02X %02X %02X %02X %02X", s.held.bytes[0], s.held.bytes[1],
                  s.held.bytes[2], s.held.bytes[3], s.held.bytes[4]);
    auto line = [](const char* format, auto... values) {
        char l[300];
        std::snprintf(l, sizeof l, format, values...);
        return std::string(l);
    };
    const unsigned jumpAt = s.held.address, entry = jumpAt + 1;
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
                    "first-person animations not loaded: another plug-in changed the game's animation "
                    "tables; the game's "
                    "own animations will play"};
    } else {
        expected = {"first-person animations: all 32 loaded from ANIM\\FPS.IFP"};
    }
    expected.push_back(
        line("at 0x%08X another plug-in's jump (%s) over 0x%08X leads into %s: left as it is on "
             "leaving first-person mode",
             jumpAt, jump, entry, name.c_str()));
    expected.push_back(
        line("at 0x%08X another plug-in's jump (%s) over 0x%08X leads into %s: first-person mode stays "
             "off while it is there (the game's camera stays)",
             jumpAt, jump, entry, name.c_str()));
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
    if (!sim::PluginRange(session_->Handle(), pluginBegin_, pluginEnd_))
        Fault("Vantorel's range is not known");
    if (!faults_.empty()) return faults_;

    const Step kSteps[] = {
        {"start", 2, [](sim::Neighbour&) {}, false},
        {"the host's animation set-up", 1,
         [](sim::Neighbour&) { vt::CallCdecl<void>(sim::Pieces.animSetup); }, false},
        {"zoom all the way out", 1, [](sim::Neighbour&) { sim::CameraNext.zoom = 4.0f; }, false},
        {"and back in: first-person mode", 3, [](sim::Neighbour&) { sim::CameraNext.zoom = 1.0f; }, true},
        {"it holds the patch-set place while the mode is on", 2, [](sim::Neighbour& n) { n.Hold(true); },
         true},
        {"zoom out: the mode goes off, its jump stays", 1,
         [](sim::Neighbour&) { sim::CameraNext.zoom = 4.0f; }, false},
        {"zoom out again while it holds the place", 1, [](sim::Neighbour&) { sim::CameraNext.zoom = 4.0f; },
         false},
        {"and in: the mode stays off", 3, [](sim::Neighbour&) { sim::CameraNext.zoom = 1.0f; }, false},
        {"it gives the place back: the mode comes on", 2, [](sim::Neighbour& n) { n.Hold(false); }, true},
        {"zoom out: the mode goes off", 1, [](sim::Neighbour&) { sim::CameraNext.zoom = 4.0f; }, false},
        {"it holds the place while the mode is off, zoom out", 1,
         [](sim::Neighbour& n) {
             n.Hold(true);
             sim::CameraNext.zoom = 4.0f;
         },
         false},
        {"and in: the mode stays off", 3, [](sim::Neighbour&) { sim::CameraNext.zoom = 1.0f; }, false},
        {"it gives the place back: the mode comes on", 2, [](sim::Neighbour& n) { n.Hold(false); }, true},
        {"zoom out: the mode goes off", 1, [](sim::Neighbour&) { sim::CameraNext.zoom = 4.0f; }, false},
    };
    for (const Step& step : kSteps) {
        step_ = step.what;
        step.setUp(other_);
        for (int i = 0; i < step.frames; ++i)
            Frame();
        if (ModeOn() != step.modeOn) Fault("first-person mode is %s", ModeOn() ? "on" : "off");
    }
    step_ = "the end";
    setBuilt_ = sim::GroupTableCount() > 25 && sim::GetU32(sim::GroupTable() + 8 * 25) != 0;
    if (setBuilt_ != (case_.order == Order::VantorelFirst))
        Fault("the first-person animations are %s", setBuilt_ ? "built" : "not built");
    if (std::memcmp(sim::At<uint8_t>(PatchEntry()), kEntryHostBytes, 2) != 0)
        Fault("the patch-set place does not hold the game's bytes after the last leave");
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
