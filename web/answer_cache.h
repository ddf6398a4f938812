// Answers already rendered, kept for the next request that asks the same of the same
// version of the database files. A class page or a branch of the tree is the same for
// every reader until the files change; rendering it again (a lock on the outside
// library, records read and formatted, subordinates sorted) costs far more than a look-up.
// A kept answer holds its whole HTTP message as well, made once and shared by every
// reader, so that answering from the cache copies nothing. A changed version of the files
// makes every kept answer stale at once.
//
// Searches are not kept: they are bounded by their time limit, and their figures in the
// benchmarks are the search's own.
#pragma once

#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "web/site.h"

namespace veskoweb {

struct KeptAnswer {
    Response response;    // a 200 with every header, its ETag among them
    std::string etag;     // as in the headers
    std::string message;  // the answer's HTTP message on a kept-alive connection
};

class AnswerCache {
public:
    // Bounds of what is kept: beyond either, everything kept is let go and the cache
    // fills anew from the answers asked for next.
    static constexpr std::size_t kMaxAnswers = 4096;
    static constexpr std::size_t kMaxBytes = 64u << 20;

    // The answer kept for key under version, or null.
    std::shared_ptr<const KeptAnswer> find(const std::string& key, const std::string& version) const;
    // Keeps a 200 answer (with its ETag header) and gives it back as kept.
    std::shared_ptr<const KeptAnswer> keep(const std::string& key, const std::string& version, Response response);

private:
    mutable std::shared_mutex lock_;
    std::string version_;  // of every answer kept
    std::unordered_map<std::string, std::shared_ptr<const KeptAnswer>> answers_;
    std::size_t bytes_ = 0;
};

}  // namespace veskoweb
