// A simulated host process with the plug-in loaded: the image is laid for an edition, then the
// plug-in is loaded as the host's loader would, so its start-up runs against the laid image.
#pragma once

namespace sim {

class Neighbour;

// Path of the plug-in the simulator loads by default (the build's vantorel.so).
const char* DefaultPluginPath();

class Session {
  public:
    // Lays the image for `edition` and loads the plug-in; check Loaded().
    explicit Session(int edition, const char* pluginPath = DefaultPluginPath());
    // The same with the other plug-in loaded into the image first (check its Loaded() too).
    Session(int edition, Neighbour& loadedFirst, const char* pluginPath = DefaultPluginPath());
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    [[nodiscard]] bool Loaded() const { return handle_ != nullptr; }
    [[nodiscard]] const char* Error() const { return error_; }
    // The loader's handle of the plug-in.
    [[nodiscard]] void* Handle() const { return handle_; }

  private:
    void LoadPlugin(const char* pluginPath);
    void* handle_ = nullptr;
    const char* error_ = nullptr;
};

} // namespace sim
