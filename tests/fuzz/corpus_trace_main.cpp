// Replays fuzz cases through the plug-in loaded as the host loads it (vantorel.so through dlopen,
// Vantorel.asi through LoadLibraryA under Windows), each case in a freshly laid host with a freshly
// loaded plug-in, and writes what another program and the host could see after every frame into a
// trace that tests/corpus_wine.sh compares between the two builds:
// - the settings file: its size and a digest, and all its bytes whenever they changed;
// - the record, read from the plug-in's memory (sim/host/plugin_symbols.h): "the file's" when it is
//   byte for byte the file, else all its bytes;
// - every line of the plug-in's log as it appears, with its line end.
// What differs between the builds by nature stays out of the trace, so it is compared byte for byte:
// where the loader put the plug-in and what it allocated (neither the file nor the record holds an
// address), the files' time stamps, the framebuffer (no pixels are drawn), the date and time of the
// start that the log's first line gives (masked, its form kept). The log's lines are the plug-in's
// own text; the C runtime's error texts in them (glibc's, msvcrt's) appear only when a save
// fails, which no case of the corpus makes happen (a case is a settings file and frame input).
// After every frame the settings file must also hold what it must from outside the plug-in
// (tests/settings_expected.h: the case's file over the defaults, and what the window changed): a frame
// that breaks it is marked in the trace ("broken:") and the program ends with status 1.
//
//   vantorel-corpus-trace TRACE_FILE CASE_OR_FOLDER...    (cases in name order, in the working folder)
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_case.h"
#include "kit/host_call.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/plugin_symbols.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"
#include "sim/world/animation.h"
#include "tests/settings_expected.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr size_t kRecordSize = 884;
constexpr const char* kSettingsFile = "Vantorel.cfg";
constexpr const char* kLogFile = "Vantorel.log";

Bytes ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint64_t Fnv(const Bytes& b) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t c : b)
        h = (h ^ c) * 0x100000001B3ull;
    return h;
}

void WriteHex(FILE* out, const char* label, const uint8_t* p, size_t n) {
    std::fprintf(out, "  %s:", label);
    for (size_t i = 0; i < n; ++i)
        std::fprintf(out, "%s%02X", i % 4 == 0 ? " " : "", p[i]);
    std::fputc('\n', out);
}

// The log's first line gives the local date and time of the start, which differ between any two runs:
// a line of that form is written with them masked, any other as it is (and then differs).
std::string MaskStart(const std::string& line) {
    const std::string shape = "started ####-##-## ##:##:## (local time)";
    if (line.size() != shape.size()) return line;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '#' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
            return line;
    return "started DATE TIME (local time)";
}

// The log's lines from line `from` on, each with how it ends; returns how many lines there are.
size_t WriteLogLines(FILE* out, size_t from) {
    const Bytes log = ReadFile(kLogFile);
    size_t line = 0;
    for (size_t begin = 0; begin < log.size(); ++line) {
        size_t end = begin;
        while (end < log.size() && log[end] != '\n')
            ++end;
        if (line >= from) {
            const bool crlf = end < log.size() && end > begin && log[end - 1] == '\r';
            std::string text(log.begin() + static_cast<long>(begin),
                             log.begin() + static_cast<long>(crlf ? end - 1 : end));
            if (line == 0) text = MaskStart(text);
            std::fprintf(out, "  log: %s%s\n", text.c_str(),
                         crlf               ? ""
                         : end < log.size() ? " [LF]"
                                            : " [no end]");
        }
        begin = end + 1;
    }
    return line;
}

// One case; returns the number of frames that broke the settings file's invariant.
int Replay(FILE* out, const fs::path& path) {
    const Bytes data = ReadFile(path.string().c_str());
    const FuzzCase c = SplitFuzzCase(data.data(), data.size());
    std::fprintf(out, "input %s: %zu bytes, a settings file of %zu bytes, %d frames\n",
                 path.filename().string().c_str(), data.size(), c.fileLength, c.FrameCount());
    std::error_code ignored;
    fs::remove(kLogFile, ignored);
    {
        std::ofstream file(kSettingsFile, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(c.file), static_cast<std::streamsize>(c.fileLength));
    }
    sim::ReleaseAllKeys();
    sim::Session session(sim::kEdition10);
    if (!session.Loaded()) {
        std::fprintf(stderr, "could not load the plug-in: %s\n", session.Error());
        std::exit(2);
    }
    const auto* record =
        reinterpret_cast<const uint8_t*>(sim::PluginVariable(session.Handle(), sim::kSettingsRecordSymbol));
    if (record == nullptr) {
        std::fprintf(stderr, "the plug-in's file keeps no symbol of its settings record\n");
        std::exit(2);
    }
    vt::CallCdecl<void>(sim::Pieces.animSetup); // the host's animation set-up, at its start
    sim::ReadyGraphics();
    size_t logLines = WriteLogLines(out, 0);
    Bytes previous;
    int broken = 0;
    settings_expected::ExpectedFile expected;
    expected.Wrote(c.file, c.fileLength);
    for (int i = 0; i < c.FrameCount(); ++i) {
        int32_t keys[2]; // the chord the record holds
        std::memcpy(keys, expected.Record().data(), sizeof keys);
        sim::RunFrame(ApplyFuzzFrame(c, i, keys[0], keys[1]));
        const Bytes file = ReadFile(kSettingsFile);
        const bool same = file.size() == kRecordSize && std::memcmp(file.data(), record, kRecordSize) == 0;
        std::fprintf(out, "frame %d: file %zu bytes %016llX, record %s\n", i + 1, file.size(),
                     static_cast<unsigned long long>(Fnv(file)), same ? "the file's" : "not the file's");
        if (file != previous) WriteHex(out, "file", file.data(), file.size());
        if (!same) WriteHex(out, "record", record, kRecordSize);
        logLines = WriteLogLines(out, logLines);
        if (const char* wrong = expected.AfterFrame(file, true, settings_expected::WindowDrawn(),
                                                    settings_expected::VehicleModel())) {
            std::fprintf(out, "broken: %s after frame %d of %s\n", wrong, i + 1,
                         path.filename().string().c_str());
            ++broken;
        }
        previous = file;
    }
    sim::DestroyGroupTable(); // the host's shutdown: its group table first
    sim::ShutDownHost();
    WriteLogLines(out, logLines);
    return broken;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0); // a crash loses no line
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TRACE_FILE CASE_OR_FOLDER...\n",
                     argc > 0 ? argv[0] : "vantorel-corpus-trace");
        return 2;
    }
    std::vector<fs::path> cases;
    for (int i = 2; i < argc; ++i) {
        const fs::path p = fs::absolute(argv[i]);
        if (fs::is_directory(p)) {
            for (const auto& e : fs::directory_iterator(p))
                if (e.is_regular_file()) cases.push_back(e.path());
        } else {
            cases.push_back(p);
        }
    }
    std::sort(cases.begin(), cases.end());
    FILE* out = std::fopen(argv[1], "wb"); // binary: the same bytes from both builds
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 2;
    }
    sim::SetPixelDrawing(false);
    sim::WriteTestAnimationFile();
    int broken = 0;
    for (const fs::path& c : cases)
        broken += Replay(out, c);
    std::fprintf(out, "end: %zu inputs\n", cases.size());
    std::fclose(out);
    std::printf("%zu inputs replayed, %d frames broke the settings file\n", cases.size(), broken);
    return cases.empty() || broken != 0 ? 1 : 0;
}
