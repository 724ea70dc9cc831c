#include "tests/coexist/copies_session.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kit/host_call.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/os.h"
#include "sim/host/plugin_copy.h"
#include "sim/host/plugin_symbols.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "sim/world/models.h"
#include "sim/world/skeleton.h"
#include "tests/settings_file_bytes.h"

namespace copies {

const Case kCases[4] = {
    {"ScriptsAfterGameFolder10", "scripts/ loaded after the game's folder, 1.0", "Vantorel",
     "scripts/Vantorel", sim::kEdition10},
    {"GameFolderAfterScripts11", "the game's folder loaded after scripts/, 1.1", "scripts/Vantorel",
     "Vantorel", sim::kEdition11},
    {"SecondDownloadAfter11", "Vantorel (1) loaded after Vantorel, 1.1", "Vantorel", "Vantorel (1)",
     sim::kEdition11},
    {"SecondDownloadFirst10", "Vantorel (1) loaded before Vantorel, 1.0", "Vantorel (1)", "Vantorel",
     sim::kEdition10},
};

namespace {

namespace fs = std::filesystem;

constexpr const char* kBuilt = "first-person animations: all 32 loaded from ANIM\\FPS.IFP";
constexpr float kDegrees = 57.295776f;

std::string ReadLog() {
    std::ifstream in("Vantorel.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Image() {
    const uint8_t* p = sim::At<uint8_t>(sim::kLaidBegin);
    return {p, p + (sim::kImageEnd - sim::kLaidBegin)};
}

bool ModeOn() {
    return sim::GetU8(sim::map::kCameraSkipSite) == 0xE9;
}

void Frame(const sim::CameraWrites& writes = {}) {
    sim::CameraNext = writes;
    sim::RunFrame(16);
}

// Whether the host was given, in the frame just run, the line that says a second copy does nothing,
// naming a file that ends as `file` does.
bool PrintedNotice(const std::string& file) {
    const std::string begin = "Vantorel is installed twice: ", end = " does nothing, keep only one copy";
    const std::string fileEnd = file.substr(file.size() - std::min<size_t>(file.size(), 6));
    for (const sim::PrintedText& p : sim::Render.printed) {
        const std::string& t = p.text;
        if (t.size() > begin.size() + end.size() && t.rfind(begin, 0) == 0 &&
            t.compare(t.size() - end.size(), end.size(), end) == 0 &&
            t.compare(t.size() - end.size() - fileEnd.size(), fileEnd.size(), fileEnd) == 0)
            return true;
    }
    return false;
}

float HeadingDegrees() {
    return sim::GetF32(sim::World.player + sim::kCharacterHeadingA) * kDegrees;
}

class Session {
  public:
    explicit Session(const Case& c) : case_(c) {}
    std::vector<std::string> Run();

  private:
    void Fault(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void TwoCopies();
    void PlayAsWithOneCopy();
    void Alone(const std::string& path);

    const Case& case_;
    std::string first_, second_;
    std::vector<std::string> faults_;
};

void Session::Fault(const char* format, ...) {
    char text[600];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    faults_.push_back(std::string(case_.name) + ": " + text);
}

// The mode on and off twice, with a turn and a character step while it is on: what a second copy
// that runs too would double or lose.
void Session::PlayAsWithOneCopy() {
    for (int round = 1; round <= 2; ++round) {
        Frame({.zoom = 4.0f});
        Frame({.zoom = 1.0f});
        if (!ModeOn()) {
            Fault("round %d: first-person mode did not come on", round);
            return;
        }
        // The player is told on the screen, on the frame the mode first comes on, with the idle copy's
        // file (shortened in its middle when the line would not fit the screen, so its end is kept).
        if (round == 1 && !PrintedNotice(sim::NamedInLog(second_)))
            Fault("the frame the mode came on drew no line naming %s, the copy that does nothing",
                  sim::NamedInLog(second_).c_str());
        const float before = HeadingDegrees();
        sim::Mouse.dx = -50.0f;
        Frame();
        sim::Mouse.dx = 0.0f;
        const float turn = HeadingDegrees() - before;
        if (std::fabs(turn - 5.0f) > 1e-3f)
            Fault("round %d: 50 mouse steps turned the view %g degrees, not 5", round,
                  static_cast<double>(turn));
        if (sim::ScaleMethodSeen.playerScaledValue != sim::kStartScaledValue * 1.8f)
            Fault("round %d: the host saw the character's scale %g, not %g", round,
                  static_cast<double>(sim::ScaleMethodSeen.playerScaledValue),
                  static_cast<double>(sim::kStartScaledValue * 1.8f));
        Frame({.zoom = 4.0f});
        if (ModeOn()) Fault("round %d: first-person mode did not go off", round);
        if (sim::CameraFloatA() != sim::kStartFloatA || sim::CameraFloatB() != sim::kStartFloatB)
            Fault("round %d: with the mode off the camera's values are %g and %g, not the host's %g and %g",
                  round, static_cast<double>(sim::CameraFloatA()), static_cast<double>(sim::CameraFloatB()),
                  static_cast<double>(sim::kStartFloatA), static_cast<double>(sim::kStartFloatB));
    }
}

void Session::TwoCopies() {
    sim::Session session(case_.edition, first_.c_str());
    if (!session.Loaded()) {
        Fault("the first copy did not load: %s", session.Error());
        return;
    }
    const std::string logBefore = ReadLog();
    const std::vector<uint8_t> image = Image();
    void* idle = sim::LoadPlugin(second_.c_str());
    if (idle == nullptr) {
        Fault("the second copy did not load: %s", sim::LoaderError());
        return;
    }
    if (idle == session.Handle()) Fault("the loader took the second copy for the first");

    const std::vector<uint8_t> after = Image();
    for (size_t i = 0; i < image.size(); ++i)
        if (image[i] != after[i]) {
            Fault("loading the second copy changed the game's byte at 0x%08X",
                  static_cast<unsigned>(sim::kLaidBegin + i));
            break;
        }
    const std::string line = "Vantorel is loaded twice: " + sim::NamedInLog(first_) + " runs and " +
                             sim::NamedInLog(second_) + " does nothing; remove one of the two files\r\n";
    const std::string logAfter = ReadLog();
    if (logAfter != logBefore + line)
        Fault("after the second copy loaded the log is\n%s\nnot\n%s", logAfter.c_str(),
              (logBefore + line).c_str());

    using IdleCopyNameFn = const char* (*)();
    const auto idleCopyName =
        reinterpret_cast<IdleCopyNameFn>(sim::PluginVariable(session.Handle(), sim::kIdleCopyNameSymbol));
    const char* named = idleCopyName != nullptr ? idleCopyName() : nullptr;
    if (idleCopyName == nullptr)
        Fault("the running copy's file keeps no symbol of its idle copy's name");
    else if (named == nullptr || sim::NamedInLog(second_) != named)
        Fault("the running copy names its idle copy %s", named != nullptr ? named : "(none)");

    vt::CallCdecl<void>(sim::Pieces.animSetup);
    PlayAsWithOneCopy();
    const std::string logEnd = ReadLog();
    const std::string expected = logBefore + line + kBuilt + "\r\n";
    if (logEnd != expected) Fault("at the end the log is\n%s\nnot\n%s", logEnd.c_str(), expected.c_str());

    sim::UnloadPlugin(idle);
    sim::DestroyGroupTable(); // the host's shutdown
}

// One copy in a game of its own, loaded after both copies were unloaded: it installs as usual.
void Session::Alone(const std::string& path) {
    sim::Session session(case_.edition, path.c_str());
    if (!session.Loaded()) {
        Fault("%s alone did not load: %s", path.c_str(), session.Error());
        return;
    }
    Frame({.zoom = 4.0f});
    Frame({.zoom = 1.0f});
    if (!ModeOn()) Fault("%s loaded alone afterwards: first-person mode did not come on", path.c_str());
    const std::string log = ReadLog();
    if (log.find("loaded twice") != std::string::npos)
        Fault("%s loaded alone afterwards took itself for a second copy:\n%s", path.c_str(), log.c_str());
    Frame({.zoom = 4.0f});
}

std::vector<std::string> Session::Run() {
    sim::WriteTestAnimationFile();
    settings_bytes::WriteFile("Vantorel.cfg", settings_bytes::Defaults()); // sensitivity 1: 50 steps, 5°
    const std::string extension = sim::PluginFile().extension().string();
    first_ = fs::absolute(std::string(case_.first) + extension).make_preferred().string();
    second_ = fs::absolute(std::string(case_.second) + extension).make_preferred().string();
    for (const std::string& file : {first_, second_})
        if (!sim::CopyPlugin(file))
            Fault("cannot copy %s to %s", sim::PluginFile().string().c_str(), file.c_str());
    if (!faults_.empty()) return faults_;
    TwoCopies();
    Alone(second_);
    Alone(first_);
    return faults_;
}

} // namespace

std::vector<std::string> RunSession(const Case& c) {
    Session session(c);
    return session.Run();
}

} // namespace copies
