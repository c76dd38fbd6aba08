#include "engine/render/texture.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/renderer.h"
#include "engine/services/image_check.h"

namespace eng {

namespace {

uint8_t toByte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

// Converts any surface to RGBA bytes, rows from the top.
bool surfaceToRgba(SDL_Surface* s, int& w, int& h, std::vector<uint8_t>& out) {
    // Straight into the bytes where SDL can (not for palettes): one copy instead of two.
    if (!s->format->palette && s->w > 0 && s->h > 0) {
        std::vector<uint8_t> px(size_t(s->w) * size_t(s->h) * 4);
        SDL_LockSurface(s);
        int r = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32, px.data(),
                                  s->w * 4);
        SDL_UnlockSurface(s);
        if (r == 0) {
            w = s->w;
            h = s->h;
            out = std::move(px);
            return true;
        }
    }
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!conv) return false;
    w = conv->w;
    h = conv->h;
    out.resize(size_t(w) * size_t(h) * 4);
    SDL_LockSurface(conv);
    for (int y = 0; y < h; ++y)
        std::copy_n(static_cast<const uint8_t*>(conv->pixels) + size_t(y) * size_t(conv->pitch), size_t(w) * 4,
                    out.data() + size_t(y) * size_t(w) * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return true;
}

// Resource pictures are checked as downloaded ones are, with bounds that fit the game's own art,
// before decoding: a header that claims 100000x100000 pixels would otherwise ask for 40 GB.
constexpr ImageLimits kResourceLimits{64u << 20, 8192, 8192};

// Decodes image bytes already read from `file` (PNGs checked by checkPngHeader first).
bool decodeBytes(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint8_t>& out) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return false;
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return false;
    bool ok = surfaceToRgba(s, w, h, out);
    SDL_FreeSurface(s);
    return ok;
}

// The file's bytes and, for a PNG, the size its header gives (0 x 0 for other formats, which are
// decoded at once). False, with SDL's error set, for a missing file or a refused header.
bool readChecked(const std::string& file, std::vector<uint8_t>& bytes, int& w, int& h) {
    auto read = Resources::readFile(file);
    if (!read) {
        SDL_SetError("cannot read %s", file.c_str());
        return false;
    }
    bytes = std::move(*read);
    w = h = 0;
    if (looksLikePng(bytes)) {
        ImageCheck check = checkPngHeader(bytes, kResourceLimits);
        if (!check.ok) {
            SDL_SetError("%s", check.reason.c_str());
            return false;
        }
        w = check.width;
        h = check.height;
    }
    return true;
}

// Gives fully transparent pixels the mean colour of their visible neighbours. In place: only the
// colour of clear pixels changes, and only visible pixels are read.
bool bleed(std::vector<uint8_t>& px, int w, int h) {
    bool clearPixel = false;
    for (size_t i = 3; i < px.size() && !clearPixel; i += 4) clearPixel = px[i] == 0;
    if (!clearPixel) return false;
    const size_t stride = size_t(w) * 4;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = px.data() + size_t(y) * stride;
        for (int x = 0; x < w; ++x) {
            uint8_t* p = row + size_t(x) * 4;
            if (p[3] != 0) continue;
            int sum[3] = {0, 0, 0}, n = 0;
            for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy) {
                const uint8_t* r = px.data() + size_t(yy) * stride;
                for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx) {
                    const uint8_t* q = r + size_t(xx) * 4;
                    if (q[3] == 0) continue;
                    sum[0] += q[0], sum[1] += q[1], sum[2] += q[2];
                    ++n;
                }
            }
            if (n > 0)
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(sum[c] / n);
        }
    }
    return true;
}

}  // namespace

namespace {
uint64_t nextTextureId() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}
}  // namespace

Texture::Texture(int w, int h) : w_(std::max(1, w)), h_(std::max(1, h)), id_(nextTextureId()) {
    px_.assign(size_t(w_) * size_t(h_) * 4, 0);
    markDirty();
}

Texture::~Texture() {
    if (tex_ && texLife_ && texLife_->alive) SDL_DestroyTexture(tex_);
}

TexturePtr Texture::create(int w, int h, Color fill) {
    auto t = std::make_shared<Texture>(w, h);
    if (fill != Color::clear()) t->fill(fill);
    return t;
}

TexturePtr Texture::fromRgba(int w, int h, std::vector<uint8_t> rgba) {
    if (w < 1 || h < 1 || rgba.size() != size_t(w) * size_t(h) * 4) return std::make_shared<Texture>(w, h);
    // Takes the pixels as they are, without clearing a buffer of that size first.
    auto t = std::make_shared<Texture>(1, 1);
    t->w_ = w;
    t->h_ = h;
    t->px_ = std::move(rgba);
    t->markDirty();
    return t;
}

TexturePtr Texture::fromImageBytes(const std::vector<uint8_t>& bytes, std::string name) {
    if (bytes.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return nullptr;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    bool ok = surfaceToRgba(s, w, h, px);
    SDL_FreeSurface(s);
    if (!ok) return nullptr;
    auto t = fromRgba(w, h, std::move(px));
    t->setName(std::move(name));
    return t;
}

TexturePtr Texture::gradient(const std::vector<Color>& colors, bool horizontal) {
    int n = std::max<int>(1, int(colors.size()));
    auto t = horizontal ? std::make_shared<Texture>(n, 1) : std::make_shared<Texture>(1, n);
    for (int k = 0; k < int(colors.size()); ++k) {
        if (horizontal) t->setPixel(k, 0, colors[size_t(k)]);
        else t->setPixel(0, k, colors[size_t(k)]);
    }
    if (colors.empty()) t->fill(Color::white());
    t->setWrap(WrapMode::Clamp);
    t->setFilter(FilterMode::Bilinear);
    t->setName("gradient");
    return t;
}

TexturePtr Texture::load(Engine& engine, std::string_view path) { return engine.system<Renderer>().loadTexture(path); }

const TexturePtr& Texture::white() {
    static const TexturePtr w = [] {
        auto t = Texture::create(1, 1, Color::white());
        t->setName("white");
        t->setFilter(FilterMode::Point);
        return t;
    }();
    return w;
}

void Texture::setFilter(FilterMode f) {
    if (f == filter_) return;
    filter_ = f;
    if (tex_ && texLife_ && texLife_->alive) SDL_DestroyTexture(tex_);
    tex_ = nullptr;
    markDirty();
}

bool Texture::ensurePixels() const {
    if (havePixels_) return true;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::shared_ptr<const std::vector<uint8_t>> encoded = std::move(encoded_);
    encoded_ = nullptr;
    std::vector<uint8_t> read;
    bool ok = !file_.empty() && (encoded || readChecked(file_, read, w, h)) &&
              decodeBytes(encoded ? *encoded : read, w, h, px) && w == w_ && h == h_;
    if (!ok) {
        // Drawn as clear pixels of its size from now on, with one line saying why.
        if (log_)
            log_->warning("Picture cannot be read: " + name_ + " (" + (w && (w != w_ || h != h_) ? "its size changed" : SDL_GetError()) +
                          ")");
        px.assign(size_t(w_) * size_t(h_) * 4, 0);
        file_.clear();
    } else {
        bleed(px, w_, h_);
    }
    px_ = std::move(px);
    havePixels_ = true;
    return ok;
}

std::vector<uint8_t>& Texture::rgba() {
    ensurePixels();
    dropAfterUpload_ = false;  // code now owns the pixels
    ++version_;                // and may change them
    return px_;
}

const std::vector<uint8_t>& Texture::rgba() const {
    ensurePixels();
    return px_;
}

Color Texture::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || !ensurePixels()) return Color::clear();
    const uint8_t* p = &px_[(size_t(h_ - 1 - y) * size_t(w_) + size_t(x)) * 4];
    return Color::rgba8(p[0], p[1], p[2], p[3]);
}

void Texture::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    auto& px = rgba();
    int row = h_ - 1 - y;
    uint8_t* p = &px[(size_t(row) * size_t(w_) + size_t(x)) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
    markDirty(x, row, 1, 1);
}

Color Texture::sample(float u, float v) const {
    if (!ensurePixels()) return Color::clear();
    float fx = clamp01(u) * float(w_) - 0.5f, fy = clamp01(v) * float(h_) - 0.5f;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    auto at = [&](int x, int y) { return getPixel(std::clamp(x, 0, w_ - 1), std::clamp(y, 0, h_ - 1)); };
    Color a = Color::lerp(at(x0, y0), at(x0 + 1, y0), tx);
    Color b = Color::lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Color::lerp(a, b, ty);
}

void Texture::fill(Color c) {
    auto& px = rgba();
    uint8_t b[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    for (size_t i = 0; i < px.size(); i += 4) std::copy_n(b, 4, &px[i]);
    markDirty();
}

void Texture::setPixels(const std::vector<Color>& pixels) {
    if (pixels.size() < size_t(w_) * size_t(h_)) return;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const Color& c = pixels[size_t(y) * size_t(w_) + size_t(x)];
            uint8_t* p = &rgba()[(size_t(h_ - 1 - y) * size_t(w_) + size_t(x)) * 4];
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
            p[3] = toByte(c.a);
        }
    markDirty();
}

void Texture::bleedEdges() {
    // Opaque pictures (backgrounds) have no edge to bleed and stay unchanged.
    if (bleed(rgba(), w_, h_)) markDirty();
}

bool Texture::opaque() const {
    if (opaqueKnown_) return opaque_;
    if (!ensurePixels()) return false;
    opaque_ = true;
    for (size_t i = 3; i < px_.size(); i += 4)
        if (px_[i] != 255) {
            opaque_ = false;
            break;
        }
    opaqueKnown_ = true;
    return opaque_;
}

void Texture::markDirty() { markDirty(0, 0, w_, h_); }

void Texture::markDirty(int x, int y, int w, int h) {
    ++version_;
    int x1 = std::min(w_, x + w), y1 = std::min(h_, y + h);
    x = std::max(0, x);
    y = std::max(0, y);
    if (x1 <= x || y1 <= y) return;
    opaqueKnown_ = false;
    if (!dirty_) {
        dx0_ = x, dy0_ = y, dx1_ = x1, dy1_ = y1;
    } else {
        dx0_ = std::min(dx0_, x), dy0_ = std::min(dy0_, y), dx1_ = std::max(dx1_, x1), dy1_ = std::max(dy1_, y1);
    }
    dirty_ = true;
}

void Texture::upload(SDL_Renderer* r) {
    // Tiny bilinear textures (gradients) are stored enlarged with the blend computed here: the
    // software renderer samples triangles by nearest pixel.
    int want = (filter_ == FilterMode::Bilinear && (w_ < 16 || h_ < 16) && w_ * h_ <= 4096) ? 64 : 1;
    if (!tex_ || want != upscale_) {
        if (tex_ && texLife_ && texLife_->alive) SDL_DestroyTexture(tex_);
        upscale_ = want;
        // Textures that change after their first upload stream.
        streaming_ = uploads_ > 0;
        tex_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32,
                                 streaming_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w_ * upscale_,
                                 h_ * upscale_);
        if (!tex_) return;
        SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex_, filter_ == FilterMode::Bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        dx0_ = 0, dy0_ = 0, dx1_ = w_, dy1_ = h_;
    }
    if (!ensurePixels()) return;
    opaque();
    if (upscale_ > 1) {
        int W = w_ * upscale_, H = h_ * upscale_;
        std::vector<uint8_t> big(size_t(W) * size_t(H) * 4);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float fx = (float(x) + 0.5f) / float(upscale_) - 0.5f, fy = (float(y) + 0.5f) / float(upscale_) - 0.5f;
                int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
                float tx = fx - float(x0), ty = fy - float(y0);
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int xx, int yy) {
                        xx = std::clamp(xx, 0, w_ - 1);
                        yy = std::clamp(yy, 0, h_ - 1);
                        return float(px_[(size_t(yy) * size_t(w_) + size_t(xx)) * 4 + size_t(c)]);
                    };
                    float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
                    float bot = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
                    big[(size_t(y) * size_t(W) + size_t(x)) * 4 + size_t(c)] = uint8_t(std::lround(top + (bot - top) * ty));
                }
            }
        SDL_UpdateTexture(tex_, nullptr, big.data(), W * 4);
    } else {
        SDL_Rect area{dx0_, dy0_, dx1_ - dx0_, dy1_ - dy0_};
        SDL_UpdateTexture(tex_, &area, px_.data() + (size_t(dy0_) * size_t(w_) + size_t(dx0_)) * 4, w_ * 4);
    }
    ++uploads_;
    dirty_ = false;
    if (dropAfterUpload_ && !file_.empty()) {
        px_.clear();
        px_.shrink_to_fit();
        havePixels_ = false;
    }
}

SDL_Texture* Texture::sdlTexture(SDL_Renderer* r, const std::shared_ptr<Lifetime>& life) {
    if (!r) return nullptr;
    if (tex_ && (texRenderer_ != r || !texLife_ || !texLife_->alive)) {
        // Made on another (or a closed) renderer.
        if (texLife_ && texLife_->alive) SDL_DestroyTexture(tex_);
        tex_ = nullptr;
    }
    if (!tex_) {
        texRenderer_ = r;
        texLife_ = life;
        dirty_ = true;
        upload(r);
        return tex_;
    }
    if (dirty_) {
        // A static texture written again becomes a streaming one.
        if (!streaming_) {
            SDL_DestroyTexture(tex_);
            tex_ = nullptr;
        }
        upload(r);
    }
    return tex_;
}

TexturePtr Texture::loadFile(const std::string& file, std::string name, Log* log) {
    int w = 0, h = 0;
    std::vector<uint8_t> bytes;
    if (!readChecked(file, bytes, w, h)) return nullptr;
    // A PNG is decoded when its pixels are first needed (drawn, uploaded or read): a scene holds
    // many pictures that are never shown (hidden keyboards, pressed faces, other pages).
    if (w > 0 && h > 0)
        return fromPngFile(file, std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), w, h, std::move(name), log);
    std::vector<uint8_t> px;
    if (!decodeBytes(bytes, w, h, px)) return nullptr;
    TexturePtr t = fromRgba(w, h, std::move(px));
    bleed(t->px_, w, h);
    t->setName(std::move(name));
    t->file_ = file;
    t->log_ = log;
    t->dropAfterUpload_ = true;
    return t;
}

TexturePtr Texture::fromPngFile(const std::string& file, std::shared_ptr<const std::vector<uint8_t>> bytes, int w,
                                int h, std::string name, Log* log) {
    auto t = std::make_shared<Texture>(1, 1);
    t->w_ = w;
    t->h_ = h;
    t->px_ = {};
    t->havePixels_ = false;
    t->encoded_ = std::move(bytes);
    t->markDirty();
    t->setName(std::move(name));
    t->file_ = file;
    t->log_ = log;
    t->dropAfterUpload_ = true;
    return t;
}

// ---- worker ----

// One thread that runs jobs in the order given. Jobs left when it is destroyed are dropped unrun
// (what they hold is freed all the same).
class PictureWorker {
public:
    PictureWorker() : thread_([this] { run(); }) {}
    ~PictureWorker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) break;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // what it held is freed here, off the game thread
            lock.lock();
        }
        std::deque<std::function<void()>> left = std::move(jobs_);
        lock.unlock();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false;
    std::thread thread_;  // last: started once the rest is made
};

size_t PictureReadAhead::readCount() const {
    size_t n = 0;
    for (const Entry& e : entries_) n += e.ready.load(std::memory_order_acquire) ? 1 : 0;
    return n;
}

size_t PictureReadAhead::bytes() const {
    size_t n = 0;
    for (const Entry& e : entries_)
        if (e.ready.load(std::memory_order_acquire) && e.bytes) n += e.bytes->size();
    return n;
}

// ---- cache ----

namespace {
size_t pictureBytes(const Texture& t) { return size_t(t.width()) * size_t(t.height()) * 4; }
}  // namespace

TextureCache::TextureCache(Log& log, const Resources& resources) : log_(log), resources_(resources) {}

TextureCache::~TextureCache() {
    // Pictures can outlive the engine (held by code); they stop logging to it.
    for (auto& [path, weak] : byPath_)
        if (auto t = weak.lock()) t->log_ = nullptr;
    worker_.reset();  // before the rest: its jobs may still be freeing pictures
}

PictureWorker& TextureCache::worker() {
    if (!worker_) worker_ = std::make_unique<PictureWorker>();
    return *worker_;
}

std::shared_ptr<PictureReadAhead> TextureCache::readAhead(const std::vector<std::string>& paths) {
    auto ahead = std::make_shared<PictureReadAhead>(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        ahead->entries_[i].path = paths[i];
        ahead_[paths[i]] = {ahead, i};
    }
    std::erase_if(ahead_, [](auto& kv) { return kv.second.first.expired(); });
    // The worker holds the read-ahead only while it reads one file: one let go meanwhile (its
    // scene left) stops the reading.
    worker().post([weak = std::weak_ptr<PictureReadAhead>(ahead), count = paths.size(), resources = resources_] {
        for (size_t i = 0; i < count; ++i) {
            auto held = weak.lock();
            if (!held) return;
            PictureReadAhead::Entry& e = held->entries_[i];
            std::vector<uint8_t> bytes;
            int w = 0, h = 0;
            if (auto file = resources.find(e.path, {".png", ".jpg", ".bmp", ""})) {
                // Anything else than a good PNG is left to load() on the game thread, which logs.
                if (readChecked(*file, bytes, w, h) && w > 0 && h > 0) {
                    e.file = *file;
                    e.w = w;
                    e.h = h;
                    e.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
                }
            }
            e.ready.store(true, std::memory_order_release);
        }
    });
    return ahead;
}

TexturePtr TextureCache::fromReadAhead(const std::string& key) {
    auto it = ahead_.find(key);
    if (it == ahead_.end()) return nullptr;
    auto ahead = it->second.first.lock();
    if (!ahead) {
        ahead_.erase(it);
        return nullptr;
    }
    const PictureReadAhead::Entry& e = ahead->entries_[it->second.second];
    if (!e.ready.load(std::memory_order_acquire) || !e.bytes) return nullptr;
    return Texture::fromPngFile(e.file, e.bytes, e.w, e.h, key, &log_);
}

TexturePtr TextureCache::load(std::string_view path) {
    std::string key(path);
    auto it = byPath_.find(key);
    if (it != byPath_.end())
        if (auto t = it->second.lock()) {
            keep(t);
            return t;
        }
    // A picture that is missing or broken is asked for again at every visit of its scene: it is
    // logged the first time only.
    auto warnOnce = [&](const std::string& text) {
        if (warned_.insert(key).second) log_.warning(text);
    };
    if (!Resources::isSafePath(path)) {
        warnOnce("Picture path refused: " + key);
        return nullptr;
    }
    if (auto t = fromReadAhead(key)) {
        byPath_[key] = t;
        keep(t);
        return t;
    }
    auto file = resources_.find(path, {".png", ".jpg", ".bmp", ""});
    if (!file) {
        warnOnce("Picture not found: " + key);
        return nullptr;
    }
    auto t = Texture::loadFile(*file, key, &log_);
    if (!t) {
        warnOnce("Picture cannot be read: " + key + " (" + SDL_GetError() + ")");
        return nullptr;
    }
    byPath_[key] = t;
    keep(t);
    return t;
}

void TextureCache::keep(const TexturePtr& t) {
    auto it = std::find(kept_.begin(), kept_.end(), t);
    if (it != kept_.end()) {
        kept_.erase(it);
    } else {
        keptBytes_ += pictureBytes(*t);
    }
    kept_.push_back(t);
    trim();
}

void TextureCache::trim() {
    size_t drop = 0;
    while (drop < kept_.size() && keptBytes_ > budget_) keptBytes_ -= pictureBytes(*kept_[drop++]);
    if (drop == 0) return;
    // Pictures nothing else holds are destroyed on the worker, once their SDL texture (which
    // belongs to this thread) is gone; they leave the path index now, so that none comes back.
    std::vector<TexturePtr> letGo;
    for (size_t i = 0; i < drop; ++i)
        if (kept_[i].use_count() == 1) {
            Texture& t = *kept_[i];
            if (t.tex_ && t.texLife_ && t.texLife_->alive) SDL_DestroyTexture(t.tex_);
            t.tex_ = nullptr;
            letGo.push_back(std::move(kept_[i]));
        }
    kept_.erase(kept_.begin(), kept_.begin() + long(drop));
    std::erase_if(byPath_, [&letGo](auto& kv) {
        if (kv.second.expired()) return true;
        const Texture* t = kv.second.lock().get();
        return std::any_of(letGo.begin(), letGo.end(), [t](const TexturePtr& p) { return p.get() == t; });
    });
    if (!letGo.empty()) worker().post([pictures = std::move(letGo)] {});
}

void TextureCache::setBudget(size_t bytes) {
    budget_ = bytes;
    trim();
}

}  // namespace eng
