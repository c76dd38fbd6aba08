#pragma once
// Pictures: PNG files loaded once by resource path and shared, and textures whose pixels code writes.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/types.h"

namespace eng {

class Log;
class Resources;

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

class Texture {
public:
    // A texture of w x h pixels made at run time, filled with `fill`.
    static std::shared_ptr<Texture> create(int w, int h, Color fill = Color::clear());
    // From RGBA bytes (4 per pixel, rows from the top, as image files store them).
    static std::shared_ptr<Texture> fromRgba(int w, int h, std::vector<uint8_t> rgba);
    // Decodes PNG (or any format SDL2_image reads) bytes, for downloaded pictures. Null when broken.
    static std::shared_ptr<Texture> fromImageBytes(const std::vector<uint8_t>& bytes, std::string name = {});
    // One pixel wide and one pixel per colour high, pixel k (from the bottom) holding colour k; clamped
    // and bilinear, so that it stretches into a smooth vertical gradient. `horizontal` lays it out
    // left to right instead.
    static std::shared_ptr<Texture> gradient(const std::vector<Color>& colors, bool horizontal = false);
    // The picture at a resource path (without extension), loaded once per engine and shared while in
    // use. Missing or broken: a warning and null.
    static std::shared_ptr<Texture> load(Engine& engine, std::string_view path);
    // An image file at a full path; null when missing, unreadable or refused by its header. A PNG is
    // decoded when its pixels are first needed; one that then fails to decode is logged to `log` and
    // stays clear. Its pixels are dropped after upload and read back from the file when code asks.
    static std::shared_ptr<Texture> loadFile(const std::string& file, std::string name = {}, Log* log = nullptr);
    // A 1x1 white texture (for plain coloured shapes).
    static const std::shared_ptr<Texture>& white();

    Texture(int w, int h);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return w_; }
    int height() const { return h_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    FilterMode filter() const { return filter_; }
    void setFilter(FilterMode f);
    WrapMode wrap() const { return wrap_; }
    void setWrap(WrapMode w) {
        if (w != wrap_) ++version_;
        wrap_ = w;
    }

    // Pixel access; y counts from the bottom row. Loaded pictures are read back from their file on the
    // first access. Out-of-range reads give clear, writes are ignored.
    Color getPixel(int x, int y) const;
    void setPixel(int x, int y, Color c);
    // Whether the pixels are in memory now (a loaded picture before its first use is not).
    bool decoded() const { return havePixels_; }
    // Bilinear read at u, v in 0..1 (v from the bottom), clamped.
    Color sample(float u, float v) const;
    void fill(Color c);
    // All pixels, rows from the bottom (w*h entries); a short list is ignored with no change.
    void setPixels(const std::vector<Color>& pixels);
    // Raw RGBA bytes, rows from the top; writers call markDirty with the changed area afterwards
    // (which also tells the drawing module that frames showing it changed).
    std::vector<uint8_t>& rgba();
    const std::vector<uint8_t>& rgba() const;
    // The changed area in pixels from the top-left (x, y, w, h); the whole texture without arguments.
    void markDirty();
    void markDirty(int x, int y, int w, int h);
    // Gives fully transparent pixels the colour of their visible neighbours, so that filtering at the
    // edges of a picture does not darken them.
    void bleedEdges();
    // Uploads changes before the next draw (pixels written since are uploaded then as well).
    void apply() { markDirty(); }

    // Unique for the program's run (an address may be reused), and a count that every change of the
    // pixels, filter or wrap raises: what the drawing module compares to find changed frames.
    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }

    // Every pixel fully opaque (known after the first upload); drawn without blending then.
    bool opaque() const;

    // The GPU (or software) texture on this renderer, uploading pending changes. Null on failure.
    SDL_Texture* sdlTexture(SDL_Renderer* r, const std::shared_ptr<Lifetime>& rendererLife);

private:
    // A PNG of w x h pixels (the size its header gives) whose bytes are in memory, decoded when
    // first needed. The bytes may be shared with a read-ahead.
    static std::shared_ptr<Texture> fromPngFile(const std::string& file, std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                int w, int h, std::string name, Log* log);
    bool ensurePixels() const;
    void upload(SDL_Renderer* r);
    int w_, h_;
    uint64_t id_;
    uint64_t version_ = 0;
    std::string name_;
    friend class TextureCache;
    mutable std::string file_;  // loaded from here; pixels are dropped after upload and read back on demand
    FilterMode filter_ = FilterMode::Bilinear;
    WrapMode wrap_ = WrapMode::Clamp;
    mutable std::vector<uint8_t> px_;
    mutable std::shared_ptr<const std::vector<uint8_t>> encoded_;  // the file's bytes until the first decode
    Log* log_ = nullptr;
    mutable bool havePixels_ = true;
    bool dropAfterUpload_ = false;
    SDL_Texture* tex_ = nullptr;
    SDL_Renderer* texRenderer_ = nullptr;
    std::shared_ptr<Lifetime> texLife_;
    int upscale_ = 1;  // tiny bilinear textures are stored enlarged, so that every renderer blends them
    bool dirty_ = true;
    int dx0_ = 0, dy0_ = 0, dx1_ = 0, dy1_ = 0;  // dirty area, top-left origin, exclusive max
    bool streaming_ = false;
    int uploads_ = 0;
    mutable bool opaque_ = false, opaqueKnown_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

// Picture files read ahead on the picture cache's worker thread (TextureCache::readAhead). While this
// lives, their compressed bytes stay in memory, and loading one of them reads no file on the game
// thread, also again after the cache let its pixels go. Pixels are still decoded at first draw.
class PictureReadAhead {
public:
    explicit PictureReadAhead(size_t count) : entries_(count) {}
    PictureReadAhead(const PictureReadAhead&) = delete;
    PictureReadAhead& operator=(const PictureReadAhead&) = delete;
    // How many have been read so far (found or not), and the compressed bytes held.
    size_t readCount() const;
    size_t bytes() const;

private:
    friend class TextureCache;
    struct Entry {
        std::string path;
        // Written by the worker before `ready`, read by the game thread after it.
        std::string file;
        std::shared_ptr<const std::vector<uint8_t>> bytes;  // null: not found, unreadable or not a PNG
        int w = 0, h = 0;
        std::atomic<bool> ready{false};
    };
    std::vector<Entry> entries_;
};

class PictureWorker;

// Pictures by resource path: one texture per path while anything uses it, and the most recently
// asked-for ones kept between scenes up to a budget of decoded bytes (8 MB) (width x height x 4, counted
// whether decoded yet or not), so that a scene visited again, or a picture two scenes share, is
// not decoded again. Missing or broken pictures are logged once per path. The pixels of a picture let
// go are freed on the cache's worker thread: returning half a megabyte to the system takes longer
// than a frame's whole simulation.
class TextureCache {
public:
    static constexpr size_t kDefaultBudget = size_t(8) << 20;

    TextureCache(Log& log, const Resources& resources);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    TexturePtr load(std::string_view path);
    // Starts reading these pictures' files on the worker thread (see PictureReadAhead); the files
    // stay read while the returned handle lives. A picture loaded before its file is read is read
    // on the spot, as without a read-ahead.
    std::shared_ptr<PictureReadAhead> readAhead(const std::vector<std::string>& paths);
    void setBudget(size_t bytes);
    size_t budget() const { return budget_; }
    // Bytes of the pictures kept beyond their use.
    size_t keptBytes() const { return keptBytes_; }
    size_t keptCount() const { return kept_.size(); }

private:
    void keep(const TexturePtr& t);
    void trim();
    TexturePtr fromReadAhead(const std::string& key);
    PictureWorker& worker();
    Log& log_;
    const Resources& resources_;
    size_t budget_ = kDefaultBudget;
    size_t keptBytes_ = 0;
    std::unordered_map<std::string, std::weak_ptr<Texture>> byPath_;
    std::unordered_set<std::string> warned_;
    std::vector<TexturePtr> kept_;  // least recently asked for first
    // Path -> the read-ahead that holds its file, and the entry's index there.
    std::unordered_map<std::string, std::pair<std::weak_ptr<PictureReadAhead>, size_t>> ahead_;
    // Reads files ahead and frees the pixels of pictures let go, beside the game thread.
    std::unique_ptr<PictureWorker> worker_;
};

}  // namespace eng
