#include "engine/assets/AssetBundle.h"

#include <zip.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetMakers.h"
#include "engine/assets/EngineSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/ThreadPool.h"
#include "engine/util/WholeFile.h"

#include "engine/util/TextCompare.h"

namespace Engine {

namespace {

bool IEquals(std::string_view a, std::string_view b) { return EqualsIgnoreCase(a, b); }

// Deflate turns one compressed byte into at most 1032 bytes (258-byte matches at two bits each).
constexpr uint64_t kMaxDeflateRatio = 1032;

// Why the sizes an entry declares cannot be true or are too large to read; empty when they pass.
// `archiveSize` bounds the compressed size: the whole archive is in memory.
std::string SizeProblem(const zip_stat_t& st, size_t archiveSize) {
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE) || !(st.valid & ZIP_STAT_COMP_METHOD))
        return "its sizes are unknown";
    auto declared = [&] { return "declares " + std::to_string(st.size) + " bytes"; };  // only on failure
    if (st.size > Settings::MaxBundleEntrySize)
        return declared() + ", more than the limit of " + std::to_string(Settings::MaxBundleEntrySize);
    if (st.comp_size > archiveSize)
        return "declares " + std::to_string(st.comp_size) + " compressed bytes in an archive of " +
               std::to_string(archiveSize);
    if (st.comp_method == ZIP_CM_STORE && st.size != st.comp_size)
        return declared() + " but stores " + std::to_string(st.comp_size);
    if (st.comp_method == ZIP_CM_DEFLATE && st.size / kMaxDeflateRatio > st.comp_size)
        return declared() + ", more than its " + std::to_string(st.comp_size) + " compressed bytes can hold";
    return {};
}

bool ReadBundleFile(const std::string& path, std::string& out) {
    auto bytes = ReadWholeFile<std::string>(path);
    if (!bytes) return false;
    out = std::move(*bytes);
    return true;
}

// Never destroyed: bundles held by other static owners close after these would be gone.
std::vector<AssetBundle*>& Loaded() {
    static auto* bundles = new std::vector<AssetBundle*>();
    return *bundles;
}

// Objects of bundles unloaded without their objects: they stay alive for their users.
std::vector<std::shared_ptr<Asset>>& Kept() {
    static auto* kept = new std::vector<std::shared_ptr<Asset>>();
    return *kept;
}

// Scenes of open bundles can be loaded by name or path; hook the bundles into each new runtime's
// scene manager the first time a bundle opens under it.
void EnsureSceneSource() {
    static uint64_t generation = 0;
    if (!Runtime::Exists() || Runtime::Current().generation() == generation) return;
    generation = Runtime::Current().generation();
    Runtime::Current().scenes().AddSource([](const std::string& nameOrPath) -> std::optional<nlohmann::json> {
        for (AssetBundle* b : Loaded())
            if (auto scene = b->ReadScene(nameOrPath)) return scene;
        return std::nullopt;
    });
}

}  // namespace

struct AssetBundleCreateRequest::Pending {
    std::mutex mutex;
    std::condition_variable cv;
    bool finished = false;
    bool ok = false;
    std::shared_ptr<std::string> bytes = std::make_shared<std::string>();
};

AssetBundle::AssetBundle(std::string path, std::shared_ptr<std::string> bytes, zip* archive)
    : Object(path), path_(std::move(path)), bytes_(std::move(bytes)), archive_(archive) {
    zip_int64_t n = zip_get_num_entries(archive_, 0);
    entries_.reserve(n > 0 ? size_t(n) : 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(archive_, i, 0);
        if (!name) continue;
        std::string entryPath(name);
        if (entryPath.empty() || entryPath.back() == '/') continue;  // folders
        AssetKind kind = KindOfEntry(entryPath);
        if (kind == AssetKind::None) continue;
        if (kind == AssetKind::Scene) scenePaths_.push_back(entryPath);
        entries_.push_back(Entry{std::move(entryPath), kind, i, {}, false});
    }
    IndexAssetNames();
    Loaded().push_back(this);
    if (!scenePaths_.empty()) EnsureSceneSource();
}

void AssetBundle::IndexAssetNames() {
    size_t slots = 16;
    while (slots < 4 * entries_.size()) slots *= 2;  // up to two keys an entry, at most half full
    assetIndex_.assign(slots, NameKey{{}, kNoEntry});
    const size_t mask = slots - 1;
    auto insert = [&](std::string_view name, uint32_t entry) {
        size_t i = HashIgnoreCase(name) & mask;
        while (assetIndex_[i].entry != kNoEntry) i = (i + 1) & mask;
        assetIndex_[i] = NameKey{name, entry};
    };
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.kind == AssetKind::Scene) continue;
        insert(e.path, i);
        std::string_view stem = EntryStem(e.path);
        if (!IEquals(stem, e.path)) insert(stem, i);
    }
}

template <class Visit>
bool AssetBundle::ForEachAssetMatch(std::string_view name, Visit&& visit) const {
    if (assetIndex_.empty()) return false;
    const size_t mask = assetIndex_.size() - 1;
    for (size_t i = HashIgnoreCase(name) & mask; assetIndex_[i].entry != kNoEntry; i = (i + 1) & mask)
        if (IEquals(assetIndex_[i].name, name) && visit(assetIndex_[i].entry)) return true;
    return false;
}

AssetBundle::~AssetBundle() {
    // A bundle dropped without an explicit unload takes its objects with it.
    if (archive_) Unload(true);
}

std::shared_ptr<AssetBundle> AssetBundle::FromBytes(const std::string& path, std::shared_ptr<std::string> bytes) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &err);
    zip_t* archive = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
    if (!archive) {
        if (src) zip_source_free(src);
        Log::Error("Unable to open bundle file " + path + ": " + zip_error_strerror(&err));
        zip_error_fini(&err);
        return nullptr;
    }
    zip_error_fini(&err);
    return std::shared_ptr<AssetBundle>(new AssetBundle(path, std::move(bytes), archive));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    auto bytes = std::make_shared<std::string>();
    if (!ReadBundleFile(path, *bytes)) {
        Log::Error("Unable to open bundle file " + path);
        return nullptr;
    }
    return FromBytes(path, std::move(bytes));
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    auto req = std::shared_ptr<AssetBundleCreateRequest>(new AssetBundleCreateRequest());
    req->path_ = path;
    req->pending_ = std::make_shared<AssetBundleCreateRequest::Pending>();
    // The read holds the shared state, not the request, so a dropped request is harmless.
    ThreadPool::Shared().Enqueue([pending = req->pending_, path] {
        bool ok = ReadBundleFile(path, *pending->bytes);
        {
            std::lock_guard lock(pending->mutex);
            pending->ok = ok;
            pending->finished = true;
        }
        pending->cv.notify_all();
    });
    AsyncOperation::Start(req);
    return req;
}

void AssetBundleCreateRequest::Step() {
    {
        // Normally long finished; waiting here keeps completion at the first step after the start.
        std::unique_lock lock(pending_->mutex);
        pending_->cv.wait(lock, [&] { return pending_->finished; });
    }
    if (pending_->ok)
        bundle_ = AssetBundle::FromBytes(path_, pending_->bytes);
    else
        Log::Error("Unable to open bundle file " + path_);
    pending_.reset();
    Complete();
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() { return Loaded(); }

size_t AssetBundle::UnloadUnusedAssets() {
    // Every Ref to an object shares its liveness token, so a token held by the object alone means
    // no Ref is left (scripts hold one per object they see, components one per asset they use).
    auto unused = [](const std::shared_ptr<Asset>& a) { return a.use_count() == 1 && a->liveness().use_count() == 1; };
    auto& kept = Kept();
    size_t freed = 0;
    // Back to front: an entry's later objects refer to its earlier ones (a sprite to its texture),
    // so freeing them first frees what only they referred to in the same pass. Links between
    // entries may point either way: passes repeat while one frees something.
    for (size_t pass = 1; pass != 0;) {
        pass = 0;
        for (size_t i = kept.size(); i-- > 0;)
            if (unused(kept[i])) {
                kept[i].reset();
                ++pass;
            }
        kept.erase(std::remove(kept.begin(), kept.end(), nullptr), kept.end());
        freed += pass;
    }
    return freed;
}

const std::vector<std::string>& AssetBundle::GetAllAssetNames() const {
    // Listed on first use: a bundle opened only to load from copies none of its names.
    if (assetNames_.empty())
        for (const Entry& e : entries_)
            if (e.kind != AssetKind::Scene) assetNames_.push_back(e.path);
    return assetNames_;
}

bool AssetBundle::Matches(const Entry& e, std::string_view name) const {
    return IEquals(e.path, name) || IEquals(EntryStem(e.path), name);
}

bool AssetBundle::Contains(std::string_view name) const {
    if (!archive_) return false;
    return ForEachAssetMatch(name, [](uint32_t) { return true; });
}

bool AssetBundle::ReadEntry(const Entry& e, std::string& out, std::string& error) {
    // The message is built only on failure: a large bundle reads thousands of entries.
    auto fail = [&](std::string_view why) {
        error = "cannot read entry " + e.path + " of bundle " + path_;
        if (!why.empty()) error.append(": ").append(why);
        out.clear();
        return false;
    };
    zip_stat_t st;
    if (zip_stat_index(archive_, e.index, 0, &st) != 0) return fail({});
    if (std::string why = SizeProblem(st, bytes_->size()); !why.empty()) return fail(why);
    zip_file_t* f = zip_fopen_index(archive_, e.index, 0);
    if (!f) return fail({});
    // The declared size has been bounded above, so the string is sized to it once (no spare
    // capacity rides along into the asset); one probe byte past it catches an entry that holds more.
    out.resize(static_cast<size_t>(st.size));
    size_t have = 0;
    zip_int64_t got = 1;
    while (have < out.size() && (got = zip_fread(f, out.data() + have, out.size() - have)) > 0)
        have += static_cast<size_t>(got);
    char probe;
    if (got > 0 && (got = zip_fread(f, &probe, 1)) > 0) ++have;
    std::string readError = got < 0 ? zip_error_strerror(zip_file_get_error(f)) : "";
    zip_fclose(f);
    if (got < 0) return fail(readError);
    if (have != st.size)
        return fail((have > st.size ? "holds more than the " : "holds " + std::to_string(have) + " bytes, not the ") +
                    std::to_string(st.size) + " it declares");
    return true;
}

const std::vector<std::shared_ptr<Asset>>& AssetBundle::ObjectsOf(Entry& e) {
    if (!e.objects.empty() || e.failed) return e.objects;
    std::string bytes, error;
    if (ReadEntry(e, bytes, error)) {
        error.clear();
        e.objects = MakeAssets(e.path, e.kind, std::move(bytes), error);
    }
    if (e.objects.empty()) {
        e.failed = true;
        Log::Error(error.empty() ? "entry " + e.path + " holds no asset" : error);
    }
    return e.objects;
}

Ref<Asset> AssetBundle::LoadAsset(std::string_view name, const AssetType& type) {
    if (!archive_) return {};
    Ref<Asset> found;
    ForEachAssetMatch(name, [&](uint32_t entry) {
        for (auto& obj : ObjectsOf(entries_[entry]))
            if (obj->assetType().Is(type)) {
                found = Ref<Asset>(obj.get());
                return true;
            }
        return false;
    });
    return found;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name, const AssetType& type) {
    auto req = std::shared_ptr<AssetBundleRequest>(new AssetBundleRequest());
    req->bundle_ = Ref<AssetBundle>(this);
    req->name_ = std::string(name);
    req->type_ = &type;
    AsyncOperation::Start(req);
    return req;
}

void AssetBundleRequest::Step() {
    if (auto* b = bundle_.get()) asset_ = b->LoadAsset(name_, *type_);
    Complete();
}

std::optional<nlohmann::json> AssetBundle::ReadScene(std::string_view name, std::string* scenePath) {
    if (!archive_) return std::nullopt;
    for (auto& e : entries_) {
        if (e.kind != AssetKind::Scene || !Matches(e, name)) continue;
        std::string bytes, error;
        if (!ReadEntry(e, bytes, error)) {
            Log::Error(error);
            return std::nullopt;
        }
        auto j = nlohmann::json::parse(bytes, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Log::Error("invalid scene " + e.path + " in bundle " + path_);
            return std::nullopt;
        }
        if (scenePath) *scenePath = e.path;
        return j;
    }
    return std::nullopt;
}

void AssetBundle::Close() {
    if (archive_) {
        zip_discard(archive_);
        archive_ = nullptr;
    }
    bytes_.reset();
    auto& loaded = Loaded();
    loaded.erase(std::remove(loaded.begin(), loaded.end(), this), loaded.end());
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (!archive_) return;
    for (auto& e : entries_) {
        for (auto& obj : e.objects) {
            if (unloadAllLoadedObjects)
                obj->Destroy();
            else
                Kept().push_back(std::move(obj));
        }
        e.objects.clear();
    }
    assetIndex_.clear();
    entries_.clear();
    assetNames_.clear();
    scenePaths_.clear();
    Close();
    MarkDestroyed();
}

}  // namespace Engine
