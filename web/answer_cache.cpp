#include "web/answer_cache.h"

namespace veskoweb {

std::optional<Response> AnswerCache::find(const std::string& key, const std::string& version) {
    std::lock_guard guard(lock_);
    if (version != version_) return std::nullopt;
    const auto kept = answers_.find(key);
    if (kept == answers_.end()) return std::nullopt;
    return kept->second;
}

void AnswerCache::keep(const std::string& key, const std::string& version, const Response& response) {
    std::lock_guard guard(lock_);
    const std::size_t size = key.size() + response.body.size();
    if (version != version_ || answers_.size() >= kMaxAnswers || bytes_ + size > kMaxBytes) {
        answers_.clear();
        bytes_ = 0;
        version_ = version;
    }
    if (size > kMaxBytes) return;
    if (answers_.emplace(key, response).second) bytes_ += size;
}

}  // namespace veskoweb
