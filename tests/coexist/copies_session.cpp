/*
 * Loads copies of one plug-in file under several paths into a simulated host and collects each
 * departure from the expected behaviour as a line of text. Session loads a running copy and an
 * idle one, compares the host's image and the log around the second load, plays a few frames, then
 * loads each file alone; MarkSession prepares a misleading mark first and expects the copy loaded
 * next to run. The camera, mouse, printed text and Vantorel.log are state shared by the whole
 * process, so each check has to read them before the next frame or load changes them. An empty
 * result means that nothing departed.
 */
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

// In each row the two whole lines follow from the load order: the file loaded first is the one
// that runs, and the second is the one that does nothing. Swapping `first` and `second` therefore
// means rewriting both lines.
const Case kCases[4] = {
    {"ScriptsAfterGameFolder10", "scripts/ loaded after the game's folder, 1.0", "Vantorel",
     "scripts/Vantorel", sim::kEdition10, true,
     "Vantorel is loaded twice: Vantorel.so runs and scripts/Vantorel.so does nothing; remove one of the two "
     "files",
     "Vantorel is installed twice: scripts/Vantorel.so does nothing, keep only one copy"},
    {"GameFolderAfterScripts11", "the game's folder loaded after scripts/, 1.1", "scripts/Vantorel",
     "Vantorel", sim::kEdition11, true,
     "Vantorel is loaded twice: scripts/Vantorel.so runs and Vantorel.so does nothing; remove one of the two "
     "files",
     "Vantorel is installed twice: Vantorel.so does nothing, keep only one copy"},
    {"SecondDownloadAfter11", "Vantorel (1) loaded after Vantorel, 1.1", "Vantorel", "Vantorel (1)",
     sim::kEdition11, true,
     "Vantorel is loaded twice: Vantorel.so runs and Vantorel (1).so does nothing; remove one of the two "
     "files",
     "Vantorel is installed twice: Vantorel (1).so does nothing, keep only one copy"},
    {"SecondDownloadFirst10", "Vantorel (1) loaded before Vantorel, 1.0", "Vantorel (1)", "Vantorel",
     sim::kEdition10, true,
     "Vantorel is loaded twice: Vantorel (1).so runs and Vantorel.so does nothing; remove one of the two "
     "files",
     "Vantorel is installed twice: Vantorel.so does nothing, keep only one copy"},
};

namespace {

namespace fs = std::filesystem;

// TwoCopies expects this once at the end of the log. It is compared as it stands, backslash
// included, without passing through OnThisSystem.
constexpr const char* kBuilt = "first-person animations: all 32 loaded from ANIM\\FPS.IFP";
constexpr float kDegrees = 57.295776f;

// Binary mode keeps the CR LF pairs that the comparisons count on. A log that cannot be opened
// reads as an empty string.
std::string ReadLog() {
    std::ifstream in("Vantorel.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A snapshot by value, so two of them can be compared after the host has changed. Byte i is the
// one at address kLaidBegin + i, which is how TwoCopies reports a difference.
std::vector<uint8_t> Image() {
    const uint8_t* p = sim::At<uint8_t>(sim::kLaidBegin);
    return {p, p + (sim::kImageEnd - sim::kLaidBegin)};
}

// 0xE9 is the x86 opcode of a near jump: the mode counts as on while the host's code at this site
// starts with one.
bool ModeOn() {
    return sim::GetU8(sim::map::kCameraSkipSite) == 0xE9;
}

// The writes are replaced on every call, so a plain Frame() runs with the default ones and does
// not repeat the zoom of the call before.
void Frame(const sim::CameraWrites& writes = {}) {
    sim::CameraNext = writes;
    sim::RunFrame(16);
}

// A line of a case, written as on Linux, as this build's plug-in writes it: under Windows with the
// system's separator and the DLL's extension.
std::string OnThisSystem(const char* line) {
    std::string s = line;
#if defined(_WIN32)
    // Ends because ".asi" holds no ".so": each pass leaves one fewer to find.
    // "scripts/Vantorel.so" becomes "scripts/Vantorel.asi" here and gets its backslash below.
    for (size_t at; (at = s.find(".so")) != std::string::npos;)
        s.replace(at, 3, ".asi");
    std::replace(s.begin(), s.end(), '/', '\\');
#endif
    return s;
}

// Whether the host was given, in the frame just run, the line that says a second copy does nothing:
// `whole` exactly, or else one naming a file that ends as `file` does.
bool PrintedNotice(const std::string& whole, const std::string& file) {
    const std::string begin = "Vantorel is installed twice: ", end = " does nothing, keep only one copy";
    // At most the last 6 characters, and fewer for a shorter name. "scripts/Vantorel.so" gives
    // "rel.so" and "Vantorel (1).so" gives "(1).so", which still tells a second download from the
    // plain name.
    const std::string fileEnd = file.substr(file.size() - std::min<size_t>(file.size(), 6));
    for (const sim::PrintedText& p : sim::Render.printed) {
        const std::string& t = p.text;
        if (!whole.empty()) {
            // With a whole line given, a text that only has the right ends does not count.
            if (t == whole) return true;
            continue;
        }
        // The length test comes first because the subtractions below are unsigned. A text longer
        // than both ends has more than the 29 characters of `begin` before `end`, so taking off
        // the 6 or fewer of `fileEnd` cannot wrap below zero.
        if (t.size() > begin.size() + end.size() && t.rfind(begin, 0) == 0 &&
            t.compare(t.size() - end.size(), end.size(), end) == 0 &&
            t.compare(t.size() - end.size() - fileEnd.size(), fileEnd.size(), fileEnd) == 0)
            return true;
    }
    return false;
}

// The host keeps the heading in radians; the tests reckon in degrees.
float HeadingDegrees() {
    return sim::GetF32(sim::World.player + sim::kCharacterHeadingA) * kDegrees;
}

// The faults a session finds, each headed by its case's name.
class Faults {
  protected:
    explicit Faults(const char* name) : name_(name) {}
    // The attribute lets the compiler check the arguments against the format. The numbers are 2
    // and 3 because a member function's hidden `this` counts as 1.
    void Fault(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::vector<std::string> faults_;

  private:
    // Only the pointer is kept, so the name has to outlive the session; the tables of cases hold
    // string literals, which do.
    const char* name_;
};

// Text beyond 599 characters is cut off, so a fault that quotes two long logs may show only the
// beginning.
void Faults::Fault(const char* format, ...) {
    char text[600];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    faults_.push_back(std::string(name_) + ": " + text);
}

class Session : Faults {
  public:
    explicit Session(const Case& c) : Faults(c.name), case_(c) {}
    std::vector<std::string> Run();

  private:
    void TwoCopies();
    void PlayAsWithOneCopy();
    void Alone(const std::string& path);

    // A reference, not a copy: the case must live as long as the session.
    const Case& case_;
    // Full paths with the extension, in load order. Run sets them before TwoCopies and Alone use
    // them.
    std::string first_, second_;
};

// The mode on and off twice, with a turn and a character step while it is on: what a second copy
// that runs too would double or lose.
void Session::PlayAsWithOneCopy() {
    // The second round shows that switching off left the host in a state from which the mode can
    // come on again. The notice on the screen is asked for in round 1 only.
    for (int round = 1; round <= 2; ++round) {
        // Zoom 1 brings the mode on and zoom 4 takes it off, so each round starts from the off
        // side.
        Frame({.zoom = 4.0f});
        Frame({.zoom = 1.0f});
        if (!ModeOn()) {
            Fault("round %d: first-person mode did not come on", round);
            return;
        }
        // The player is told on the screen, on the frame the mode first comes on, with the idle copy's
        // file (shortened in its middle when the line would not fit the screen, so its end is kept).
        const std::string screen = case_.screenLine != nullptr ? OnThisSystem(case_.screenLine) : "";
        // Has to be looked at before the next Frame(), because the printed texts are those of the
        // frame just run. A case without a screen line leaves `screen` empty, which makes
        // PrintedNotice compare the ends instead.
        if (round == 1 && !PrintedNotice(screen, sim::NamedInLog(second_)))
            Fault("the frame the mode came on drew no line naming %s, the copy that does nothing%s%s",
                  sim::NamedInLog(second_).c_str(), screen.empty() ? "" : ": ", screen.c_str());
        const float before = HeadingDegrees();
        // Movement is given for one frame only and cleared after it, or the later frames would go
        // on turning the view.
        sim::Mouse.dx = -50.0f;
        Frame();
        sim::Mouse.dx = 0.0f;
        const float turn = HeadingDegrees() - before;
        // A step is 0.1 degrees and a negative dx raises the heading, so -50 gives +5. Two copies
        // both turning the view would give 10.
        if (std::fabs(turn - 5.0f) > 1e-3f)
            Fault("round %d: 50 mouse steps turned the view %g degrees, not 5", round,
                  static_cast<double>(turn));
        // Compared exactly, since both sides are the same product of floats. An enlargement
        // applied twice would be 1.8 * 1.8 = 3.24 times the start value.
        if (sim::ScaleMethodSeen.playerScaledValue != sim::kStartScaledValue * 1.8f)
            Fault("round %d: the host saw the character's scale %g, not %g", round,
                  static_cast<double>(sim::ScaleMethodSeen.playerScaledValue),
                  static_cast<double>(sim::kStartScaledValue * 1.8f));
        Frame({.zoom = 4.0f});
        if (ModeOn()) Fault("round %d: first-person mode did not go off", round);
        // A copy that saved these values after another had changed them would put the changed ones
        // back here.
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
    // Both snapshots lie between the two loads, so whatever differs afterwards came with the
    // second copy.
    const std::string logBefore = ReadLog();
    const std::vector<uint8_t> image = Image();
    void* idle = sim::LoadPlugin(second_.c_str());
    if (idle == nullptr) {
        Fault("the second copy did not load: %s", sim::LoaderError());
        return;
    }
    // A loader asked for a file it already holds can hand back the same handle without running the
    // start-up code again, and then the checks below would say nothing about a second copy.
    if (idle == session.Handle()) Fault("the loader took the second copy for the first");

    const std::vector<uint8_t> after = Image();
    for (size_t i = 0; i < image.size(); ++i)
        if (image[i] != after[i]) {
            Fault("loading the second copy changed the game's byte at 0x%08X",
                  static_cast<unsigned>(sim::kLaidBegin + i));
            // The first differing byte is enough; a changed stretch of code would otherwise give a
            // fault for each byte.
            break;
        }
    const std::string line =
        (case_.logLine != nullptr
             ? OnThisSystem(case_.logLine)
             : "Vantorel is loaded twice: " + sim::NamedInLog(first_) + " runs and " +
                   sim::NamedInLog(second_) + " does nothing; remove one of the two files") +
        "\r\n";
    const std::string logAfter = ReadLog();
    // The whole log is compared, not just its end, so a second copy that started the log afresh or
    // wrote an extra line is found too.
    if (logAfter != logBefore + line)
        Fault("after the second copy loaded the log is\n%s\nnot\n%s", logAfter.c_str(),
              (logBefore + line).c_str());

    using IdleCopyNameFn = const char* (*)();
    // Looked up through the first copy's handle: it is the running copy that must know the idle
    // one's file, not the idle copy itself.
    const auto idleCopyName =
        reinterpret_cast<IdleCopyNameFn>(sim::PluginVariable(session.Handle(), sim::kIdleCopyNameSymbol));
    const char* named = idleCopyName != nullptr ? idleCopyName() : nullptr;
    if (idleCopyName == nullptr)
        Fault("the running copy's file keeps no symbol of its idle copy's name");
    else if (named == nullptr || sim::NamedInLog(second_) != named)
        Fault("the running copy names its idle copy %s", named != nullptr ? named : "(none)");

    // Comes after the log comparison above, which allows for the second copy's line alone; from
    // here on the log is expected to gain kBuilt as well.
    vt::CallCdecl<void>(sim::Pieces.animSetup);
    PlayAsWithOneCopy();
    const std::string logEnd = ReadLog();
    const std::string expected = logBefore + line + kBuilt + "\r\n";
    if (logEnd != expected) Fault("at the end the log is\n%s\nnot\n%s", logEnd.c_str(), expected.c_str());

    // The idle copy goes first, while the running one is still loaded and `session` is still in
    // scope.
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
    // TwoCopies left these words in the same Vantorel.log, so this also requires that the log was
    // started anew since.
    if (log.find("loaded twice") != std::string::npos)
        Fault("%s loaded alone afterwards took itself for a second copy:\n%s", path.c_str(), log.c_str());
    // Takes the mode off before the session ends, so the copy is not left holding the host's view.
    Frame({.zoom = 4.0f});
}

// The folder the case's files go into: the game's, where the Linux simulator puts the game's
// executable (the working folder), or else the launcher's folder; otherwise the working folder.
fs::path FolderOf(const Case& c) {
    const fs::path here = fs::current_path();
    if (!c.inGameFolder) return here;
    if (sim::PlaceGame((here / "Game.exe").string().c_str())) return here;
    return fs::path(sim::GameFile()).parent_path();
}

std::vector<std::string> Session::Run() {
    sim::WriteTestAnimationFile();
    settings_bytes::WriteFile("Vantorel.cfg", settings_bytes::Defaults()); // sensitivity 1: 50 steps, 5°
    const std::string extension = sim::PluginFile().extension().string();
    const fs::path folder = FolderOf(case_);
    // make_preferred gives the slash in "scripts/Vantorel" the system's own form, so the path
    // reads as the loader and the log lines expect.
    first_ = (folder / (std::string(case_.first) + extension)).make_preferred().string();
    second_ = (folder / (std::string(case_.second) + extension)).make_preferred().string();
    // Files copied into a folder other than the working one (the launcher's), removed at the end.
    std::vector<fs::path> made;
    for (const std::string& file : {first_, second_}) {
        std::error_code ignored;
        // When nothing is at `file` yet, equivalent gives false and the copy goes ahead. A file
        // skipped here never enters `made`, so the clean-up cannot delete the plug-in under test.
        if (fs::equivalent(file, sim::PluginFile(), ignored)) continue; // the plug-in's own file is there
        if (!sim::CopyPlugin(file))
            Fault("cannot copy %s to %s", sim::PluginFile().string().c_str(), file.c_str());
        else if (folder != fs::current_path())
            made.push_back(file);
    }
    // Without both files the loads could only add faults that follow from the failed copy.
    if (faults_.empty()) {
        TwoCopies();
        Alone(second_);
        Alone(first_);
    }
    for (const fs::path& file : made) {
        std::error_code ignored;
        fs::remove(file, ignored);
        // The comparison keeps the launcher's own folder out of this; remove deletes a folder only
        // when it is empty, and its error is ignored otherwise.
        if (file.parent_path() != folder) fs::remove(file.parent_path(), ignored); // scripts\, when empty
    }
    // Pairs with the PlaceGame call in FolderOf, and is reached whether or not faults were found,
    // as nothing above returns early.
    sim::PlaceGame(nullptr);
    return faults_;
}

} // namespace

std::vector<std::string> RunSession(const Case& c) {
    Session session(c);
    return session.Run();
}

const MarkCase kMarkCases[2] = {
    {"MarkOfAReadOnlyIdentity10", "a mark naming a running copy's identity in a read-only page, 1.0",
     Mark::ReadOnlyIdentity, sim::kEdition10},
    {"FirstCopyRecognisedNothing11", "a first copy that recognised no edition, 1.1",
     Mark::FirstCopyRecognisedNothing, sim::kEdition11},
};

namespace {

// A running copy's record as a copy keeps it (its identity, then room for an idle copy's name), here
// in a read-only page of this program.
extern const char kReadOnlyRecord[32 + 260];
// The text has 27 characters; the rest of the 292 bytes are zero, so the room for an idle copy's
// name is empty.
const char kReadOnlyRecord[32 + 260] = "Vantorel's running copy, v2";

// The log's lines, without their CR LF.
std::vector<std::string> LogLines() {
    const std::string text = ReadLog();
    std::vector<std::string> lines;
    // "a\r\nb\r\n" gives "a" from 0 to 1, then "b" from 3 to 4. Text after the last CR LF is left
    // out, and an empty log gives no lines.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

class MarkSession : Faults {
  public:
    explicit MarkSession(const MarkCase& c) : Faults(c.name), case_(c) {}
    std::vector<std::string> Run();

  private:
    void RunsAlone(const char* edition);

    const MarkCase& case_;
    // Three roles: first_ is loaded only in the case of the copy that recognises nothing, second_
    // is the one that must run, and third_ must find it running and stay idle.
    std::string first_, second_, third_;
};

// The copy just loaded (second_) runs as the only one: its own log, the mode on and off, and a copy
// loaded after it (third_) finds it running.
void MarkSession::RunsAlone(const char* edition) {
    const std::vector<std::string> lines = LogLines();
    const std::string recognised = std::string("game edition ") + edition + " recognised";
    // The size is tested first so that lines[2] exists.
    if (lines.size() < 3 || lines[0].rfind("started ", 0) != 0 || lines[2] != recognised)
        Fault("the copy that should run started no log of its own saying \"%s\":\n%s", recognised.c_str(),
              ReadLog().c_str());
    for (const std::string& line : lines)
        if (line.find("loaded twice") != std::string::npos)
            Fault("it took itself for a second copy: %s", line.c_str());
    Frame({.zoom = 4.0f});
    Frame({.zoom = 1.0f});
    if (!ModeOn()) Fault("first-person mode did not come on");
    Frame({.zoom = 4.0f});
    if (ModeOn()) Fault("first-person mode did not go off");

    // Read with the mode already off again, so that the third copy's line is the only addition
    // expected.
    const std::string logBefore = ReadLog();
    void* later = sim::LoadPlugin(third_.c_str());
    if (later == nullptr) {
        Fault("a third copy did not load: %s", sim::LoaderError());
        return;
    }
    const std::string line = "Vantorel is loaded twice: " + sim::NamedInLog(second_) + " runs and " +
                             sim::NamedInLog(third_) + " does nothing; remove one of the two files\r\n";
    if (ReadLog() != logBefore + line)
        Fault("after a copy loaded later the log is\n%s\nnot\n%s", ReadLog().c_str(),
              (logBefore + line).c_str());
    sim::UnloadPlugin(later);
}

std::vector<std::string> MarkSession::Run() {
    settings_bytes::WriteFile("Vantorel.cfg", settings_bytes::Defaults());
    const std::string extension = sim::PluginFile().extension().string();
    first_ = fs::absolute("Vantorel" + extension).make_preferred().string();
    second_ = fs::absolute("scripts/Vantorel" + extension).make_preferred().string();
    third_ = fs::absolute("Vantorel (1)" + extension).make_preferred().string();
    for (const std::string& file : {first_, second_, third_})
        if (!sim::CopyPlugin(file))
            Fault("cannot copy %s to %s", sim::PluginFile().string().c_str(), file.c_str());
    if (!faults_.empty()) return faults_;
    const char* edition = case_.edition == sim::kEdition10 ? "1.0" : "1.1";

    sim::LayHostImage(case_.edition);
    void* first = nullptr;
    std::vector<uint8_t> record;
    const uint32_t skip = sim::map::kCameraSkipSite;
    // Taken from the freshly laid image, before any copy is loaded, so that the true byte can be
    // put back later.
    const uint8_t skipByte = sim::GetU8(skip);
    if (case_.mark == Mark::ReadOnlyIdentity) {
        // The mark is a variable of this process, named by its id, whose value is an address in
        // eight hex digits: 0x0804A040 would be written "0804A040". It has to be set before
        // second_ is loaded.
        char name[40], value[16];
        std::snprintf(name, sizeof name, "VANTOREL_RUNNING_COPY_%lu", sim::ProcessId());
        std::snprintf(value, sizeof value, "%08lX", static_cast<unsigned long>(sim::Addr(kReadOnlyRecord)));
        if (!sim::SetProcessVariable(name, value)) Fault("cannot set %s", name);
        record.assign(kReadOnlyRecord, kReadOnlyRecord + sizeof kReadOnlyRecord);
    } else {
        // The same file ran before in this process and was unloaded: its mark names where it was, and
        // where it is loaded again.
        if (void* before = sim::LoadPlugin(first_.c_str()); before != nullptr)
            sim::UnloadPlugin(before);
        else
            Fault("the first copy did not load the first time: %s", sim::LoaderError());
        // The earlier load met an image it could recognise, so the image is laid again to begin
        // from untouched code.
        sim::LayHostImage(case_.edition);
        sim::PutU8(skip, 0xCC);
        // Taken after the byte was altered, so that the alteration is not counted as the copy's
        // doing.
        const std::vector<uint8_t> image = Image();
        first = sim::LoadPlugin(first_.c_str());
        if (first == nullptr) {
            Fault("the first copy did not load: %s", sim::LoaderError());
            return faults_;
        }
        const std::vector<std::string> lines = LogLines();
        if (lines.size() < 3 || lines[2].rfind("game edition not recognised", 0) != 0)
            Fault("the first copy's log does not say it recognised no edition:\n%s", ReadLog().c_str());
        if (Image() != image) Fault("the first copy, which recognised no edition, changed the game's code");
        // Must happen before second_ is loaded, which is expected to recognise the edition. ModeOn
        // reads this same byte.
        sim::PutU8(skip, skipByte);
    }

    void* second = sim::LoadPlugin(second_.c_str());
    if (second == nullptr) {
        Fault("the copy that should run did not load: %s", sim::LoaderError());
    } else {
        // Compared right after loading, before RunsAlone brings in a third copy, so a difference
        // points to second_.
        if (case_.mark == Mark::ReadOnlyIdentity &&
            !std::equal(record.begin(), record.end(), kReadOnlyRecord))
            Fault("the memory the mark named was written into");
        RunsAlone(edition);
        sim::UnloadPlugin(second);
    }
    // Stays loaded until now so that second_ ran beside it; it is null in the read-only case,
    // where no first copy is loaded.
    if (first != nullptr) sim::UnloadPlugin(first);
    return faults_;
}

} // namespace

std::vector<std::string> RunMarkSession(const MarkCase& c) {
    MarkSession session(c);
    return session.Run();
}

} // namespace copies
