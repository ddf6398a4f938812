/*
 * Keeps rendered answers by key under one version of the files: look-ups share the lock, keeping
 * takes it alone. Keeping under another version, or past either bound, empties the whole map
 * first.
 */
#include "web/answer_cache.h"

#include <mutex>

#include "web/http_message.h"

namespace veskoweb {

std::shared_ptr<const KeptAnswer> AnswerCache::find(const std::string& key, const std::string& version) const {
    std::shared_lock guard(lock_);
    // A key kept under an older version is not found, even before a keep clears it.
    if (version != version_) return nullptr;
    const auto kept = answers_.find(key);
    return kept == answers_.end() ? nullptr : kept->second;
}

std::shared_ptr<const KeptAnswer> AnswerCache::keep(const std::string& key, const std::string& version, Response response) {
    auto kept = std::make_shared<KeptAnswer>();
    for (const auto& [name, value] : response.headers)
        if (name == "ETag") kept->etag = value;
    kept->message = httpMessage(response, true, false);
    kept->response = std::move(response);
    const std::size_t size = key.size() + kept->response.body.size() + kept->message.size();
    std::lock_guard guard(lock_);
    if (version != version_ || answers_.size() >= kMaxAnswers || bytes_ + size > kMaxBytes) {
        answers_.clear();
        bytes_ = 0;
        version_ = version;
    }
    // An answer bigger than kMaxBytes is handed back but never stored.
    if (size > kMaxBytes) return kept;
    // A key already kept stays as it was, and its bytes are not counted twice; the caller still
    // gets the new answer.
    if (answers_.emplace(key, kept).second) bytes_ += size;
    return kept;
}

}  // namespace veskoweb
