// Scenarios: what the player does, as a list of commands, one per line (the format is described in
// docs/demo.md, "Scenario files"). The built-in session is itself a scenario.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace demo {

struct Command {
    int line; // 1-based line in the scenario text
    std::string name;
    std::vector<std::string> args; // words after the name
    std::string rest;              // the rest of the line after the name (captions)
};

struct Scenario {
    std::vector<Command> commands;
};

// Parses and checks a scenario: every command known, the right number of arguments, numbers where
// numbers belong. On failure returns false with "line N: ..." in `error`.
bool ParseScenario(const std::string& text, Scenario& out, std::string& error);

// Frames the scenario runs (for progress), at the frame times its `step` commands set.
int CountFrames(const Scenario& s);

// The session `make demo` runs when no scenario file is given.
const char* BuiltInScenario();

// Runs a parsed scenario: sets the host's inputs command by command and calls `frame` for every
// host frame to run (the callback runs the frame and records it).
struct ScenarioHooks {
    std::function<void(uint32_t stepMs)> frame;
};
void RunScenario(const Scenario& s, const ScenarioHooks& hooks);

// The caption the scenario shows now ("" before the first caption command).
const std::string& CurrentCaption();

} // namespace demo
