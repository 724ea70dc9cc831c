/*
 * Lays a host, loads the plug-in into it, and judges the start-up from outside by page
 * protections, host bytes and the log. Run takes its reference values after the host is laid and
 * any guard page is set, but before the load, so a later difference comes from loading. Faults are
 * gathered as text, and most do not stop the run; a failed load ends it early.
 */
#include "tests/pages/page_checks.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/os.h"
#include "sim/host/session.h"
#include "sim/host/winapi.h"
#include "sim/world/animation.h"

namespace pages {

const Check kChecks[2] = {{"ExecuteReadCode", "execute-read code", false},
                          {"AGuardPage", "a guard page", true}};

namespace {

constexpr uint32_t kPage = 0x1000;
constexpr uint32_t kExecuteRead = 0x20, kGuard = 0x100;
// The page of the first two patch-set places and the first field-of-view call site of 1.0, all of
// which recognition reads.
constexpr uint32_t kGuardPage = 0x46E000;

// The pages of the image but the guard page, which a read would end or fault on.
std::vector<uint8_t> ReadableImage() {
    const uint32_t size = sim::kImageEnd - sim::kImageBegin, guard = kGuardPage - sim::kImageBegin;
    std::vector<uint8_t> bytes(size - kPage);
    // Unsigned wrap makes one comparison enough: i = guard - 1 gives 0xFFFFFFFF and is kept, guard
    // to guard + 0xFFF give 0 to 0xFFF and are skipped, guard + 0x1000 is kept again.
    for (uint32_t i = 0, to = 0; i < size; ++i)
        if (i - guard >= kPage) bytes[to++] = sim::GetU8(sim::kImageBegin + i);
    return bytes;
}

// A missing log reads as an empty string, so the searches in Run report it as a fault.
std::string ReadLog() {
    std::ifstream in("Vantorel.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CheckSections(std::vector<std::string>& faults, const char* when) {
    // Only the first and last page of each section are sampled.
    for (const sim::Section& s : sim::kSections)
        for (uint32_t page : {s.begin, s.end - kPage}) {
            if (page == kGuardPage) continue;
            const uint32_t p = sim::PageProtection(page);
            char text[200];
            std::snprintf(text, sizeof text, "%s: the page 0x%06X (%s) has the protection 0x%02X", when,
                          static_cast<unsigned>(page), s.what, static_cast<unsigned>(p));
            if (p != s.protection) faults.push_back(text);
        }
}

} // namespace

std::vector<std::string> Run(const Check& check) {
    std::vector<std::string> faults;
    // A log left by an earlier run could satisfy the text searches below.
    std::remove("Vantorel.log");
    sim::WriteTestAnimationFile();
    sim::LayHostImage(sim::kEdition10);
    CheckSections(faults, "laid");
    if (check.guardPage && !sim::ProtectPages(kGuardPage, kPage, kExecuteRead | kGuard))
        faults.push_back("the guard page could not be made");
    const std::vector<uint8_t> before = ReadableImage();
    // The call's operand starts one byte in, after the opcode.
    const uint32_t cameraCall = sim::GetU32(sim::map::kCameraProcessSite() + 1);

    void* plugin = sim::LoadPlugin(sim::DefaultPluginPath());
    if (plugin == nullptr) {
        faults.push_back(std::string("the plug-in did not load: ") + sim::LoaderError());
        return faults;
    }
    const std::string log = ReadLog();
    if (check.guardPage) {
        // A touched guard page loses its guard bit, so 0x120 would read back as 0x20.
        if (sim::PageProtection(kGuardPage) != (kExecuteRead | kGuard))
            faults.push_back("the guard page is no longer one: something touched it");
        if (ReadableImage() != before) faults.push_back("start-up changed the host's bytes");
        // The address stops before its last three digits, so any place within the page matches.
        if (log.find("game edition not recognised") == std::string::npos ||
            log.find("  not 1.0: nothing can be read at 0x0046E") == std::string::npos)
            faults.push_back("the log does not say the page could not be read:\n" + log);
    } else {
        if (log.find("game edition 1.0 recognised") == std::string::npos)
            faults.push_back("the log does not say the edition was recognised:\n" + log);
        if (sim::GetU32(sim::map::kCameraProcessSite() + 1) == cameraCall)
            faults.push_back("start-up did not hook the camera event's call");
        CheckSections(faults, "after start-up");
    }
    sim::UnloadPlugin(plugin);
    // A library still loaded would not run its start-up again at the next load.
    if (sim::PluginStillLoaded(sim::DefaultPluginPath())) faults.push_back("the plug-in stayed loaded");
    sim::RestoreHostProtections();
    return faults;
}

} // namespace pages
