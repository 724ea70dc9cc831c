#include "sim/host/plugin_copy.h"

#include "sim/host/os.h"
#include "sim/host/session.h"

namespace sim {

namespace fs = std::filesystem;

std::filesystem::path PluginFile() {
    const fs::path plugin = DefaultPluginPath();
    return plugin.is_absolute() ? plugin : fs::path(ProgramFile()).parent_path() / plugin;
}

bool CopyPlugin(const fs::path& to) {
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    return fs::copy_file(PluginFile(), to, fs::copy_options::overwrite_existing, error) && !error;
}

std::string NamedInLog(const fs::path& path) {
    const fs::path file = fs::absolute(path).lexically_normal();
    const fs::path game = fs::path(GameFile()).parent_path();
    const fs::path inGame = file.lexically_relative(game);
    const bool inside = !inGame.empty() && *inGame.begin() != "..";
    fs::path named = inside ? inGame : file;
    return named.make_preferred().string();
}

} // namespace sim
