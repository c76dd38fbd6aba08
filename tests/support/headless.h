#pragma once
// A headless engine for tests: fixed frame time, scripted touches and keys, captured log and
// trace, a temporary data folder, the built resources.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/display.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace testkit {

struct HeadlessOptions {
    int fps = 60;
    int width = 1280, height = 720;
    // Tests run on a fixed seed so that they stay exact; empty: from the system, as a launch.
    std::optional<uint32_t> seed = 1;
    std::string lang = "en";
    std::string resourcesDir = PLAYDESK_RESOURCES_DIR;
    std::string dataDir;  // empty: a fresh temporary folder
    bool echoLog = false;
};

// A fresh temporary folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A whole file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

class Headless {
public:
    explicit Headless(HeadlessOptions options = {});
    ~Headless();

    eng::Engine& engine() { return *engine_; }
    eng::Input& input() { return engine_->system<eng::Input>(); }
    eng::Display& display() { return engine_->system<eng::Display>(); }
    eng::Log& log() { return engine_->log(); }
    eng::Trace& trace() { return engine_->trace(); }
    const std::string& dataDir() const { return dataDir_; }

    void frames(int n) { engine_->stepFrames(n); }
    void seconds(double s) { engine_->stepSeconds(s); }
    // Tears the engine down and starts a new one on the same data folder, as a relaunch would.
    void restart();

    // Screen fractions from the top left, as in automation input files.
    eng::Vec2 screenPoint(float fx, float fy) const;
    void touchDown(int finger, float fx, float fy);
    void touchMove(int finger, float fx, float fy);
    void touchUp(int finger, float fx, float fy);
    // Down, one frame, up, one frame.
    void tap(float fx, float fy, int finger = 0);
    void key(const std::string& name);

    // Errors in the log so far, one per line, for assertion messages.
    std::string errors() const;

private:
    void boot();
    HeadlessOptions options_;
    std::unique_ptr<TempDir> temp_;
    std::string dataDir_;
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace testkit
