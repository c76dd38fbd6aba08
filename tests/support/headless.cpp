#include "support/headless.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace testkit {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TempDir::TempDir() {
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        fs::path p = fs::temp_directory_path() / ("playdesk-test-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = p.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

Headless::Headless(HeadlessOptions options) : options_(std::move(options)) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    if (options_.dataDir.empty()) {
        temp_ = std::make_unique<TempDir>();
        dataDir_ = temp_->path();
    } else {
        dataDir_ = options_.dataDir;
    }
    boot();
}

Headless::~Headless() { engine_.reset(); }

void Headless::boot() {
    eng::EngineConfig c;
    c.headless = true;
    c.fps = options_.fps;
    c.width = options_.width;
    c.height = options_.height;
    c.seed = options_.seed;
    c.lang = options_.lang;
    c.resourcesDir = options_.resourcesDir;
    c.dataDir = dataDir_;
    c.echoLog = options_.echoLog;
    engine_ = std::make_unique<eng::Engine>(c);
    engine_->trace().keepInMemory(true);
    engine_->system<eng::Display>().open("test");
    engine_->system<eng::Input>();
}

void Headless::restart() {
    engine_.reset();
    boot();
}

eng::Vec2 Headless::screenPoint(float fx, float fy) const {
    return {fx * float(engine_->screenWidth()), (1.0f - fy) * float(engine_->screenHeight())};
}

void Headless::touchDown(int finger, float fx, float fy) { input().touchDown(1000 + finger, screenPoint(fx, fy), finger); }
void Headless::touchMove(int finger, float fx, float fy) { input().touchMove(1000 + finger, screenPoint(fx, fy)); }
void Headless::touchUp(int finger, float fx, float fy) { input().touchUp(1000 + finger, screenPoint(fx, fy)); }

void Headless::tap(float fx, float fy, int finger) {
    touchDown(finger, fx, fy);
    frames(1);
    touchUp(finger, fx, fy);
    frames(1);
}

void Headless::key(const std::string& name) { input().keyTap(name); }

std::string Headless::errors() const {
    std::string out;
    for (auto& e : engine_->log().entries())
        if (e.level == eng::LogLevel::Error) out += e.text + "\n";
    return out;
}

}  // namespace testkit
