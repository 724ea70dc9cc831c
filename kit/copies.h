// One copy of the plug-in per game. A player's game folder can hold it twice (one in the game's folder
// and one in scripts\, or a second download named "Vantorel (1).asi"), and the plug-in loader loads
// both. Two copies that both installed would turn the view twice as fast, enlarge the character twice
// and lose the camera values the mode saves, so the first copy to recognise the game leaves a mark that
// this process alone sees, and a copy that finds it installs nothing and says so in the log. A copy
// that recognises no edition leaves none: a later one (a newer file, perhaps) that does runs.
//
// The mark is a variable of the process's environment whose name holds the process's id (a program
// the game starts inherits the environment but has another id) and whose value is the address of the
// running copy's record. A later copy takes it only when that address lies in a loaded module other
// than its own and holds such a record, in memory that can be written: a copy that was loaded and
// unloaded again (as test programs do, session after session) leaves a mark that names no module, or
// names the module that now loads in its place, so the next copy installs as usual. Nothing is done at
// unload: the plug-in removes nothing it installed, and the mark it leaves behind is told from a live
// one as above.
#pragma once

namespace vt {

// Called first at start-up, before anything else. True when another copy of the plug-in already runs
// in this process: this copy has then left its own file's name with the running copy (IdleCopyName),
// appended one line to the running copy's log naming both files, and must install nothing and start
// no log. False when no copy runs yet; nothing has then been written anywhere.
[[nodiscard]] bool AnotherCopyRuns();

// Leaves the mark later copies find, making this copy the one that runs: called once start-up has
// recognised the game's edition, before it installs anything.
void MarkThisCopyRunning();

// In the copy that runs: the file of the last copy that found it running and so installed nothing, as
// a player finds it (the path from the game's folder where it lies there, else the whole path), whole;
// null while no copy did.
[[nodiscard]] const char* IdleCopyName();
// This copy's own file, named the same way: what the idle copy's name is told apart from.
[[nodiscard]] const char* RunningCopyName();

// Whether two characters of paths are the same: Windows paths do not tell upper from lower case.
[[nodiscard]] bool SameInPaths(char a, char b);

} // namespace vt
