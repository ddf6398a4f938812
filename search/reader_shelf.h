// The readers of an inverted file kept open between runs: opening one costs more than
// searching a rare term (six files, a lock, the control records, the work areas), so a
// reader that a worker is done with goes back on its database's shelf for the next.
//
// A shelf holds the readers of the files as they were when it was made. of() looks at the
// control file first (its device, inode, size and times of change): when a rebuild has
// renamed new files over the old ones (the .cnt file always among them), the shelf is
// made anew and the old one, with its readers, goes once the last reader taken from it
// comes back.
//
// The readers take the key as given (the window upper-cases the line), keep the blanks
// that pad the terms, and report nothing: as the workers read.
//
// Threads: of() and take() may be called from any thread; a reader taken belongs to its
// taker until it goes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shared_file.h"

namespace vesko {
class TermReader;
}

namespace veskoudc {

class ReaderShelf : public std::enable_shared_from_this<ReaderShelf> {
public:
    // At most this many readers wait on a shelf, and this many databases keep a shelf.
    static constexpr std::size_t kReadersKept = 8;
    static constexpr std::size_t kShelvesKept = 8;

    // Gives the reader back to its shelf (or closes it when the shelf is full).
    struct GiveBack {
        std::shared_ptr<ReaderShelf> shelf;
        void operator()(vesko::TermReader* reader) const;
    };
    using Reader = std::unique_ptr<vesko::TermReader, GiveBack>;

    // The shelf of the database at pathStem (its path without extension), as its files are
    // now.
    static std::shared_ptr<ReaderShelf> of(const std::string& pathStem);

    // A reader kept, or one opened now; null when the files do not open, with *opened set
    // as TermReader::open sets it.
    Reader take(int* opened);

    const std::string& pathStem() const { return pathStem_; }
    // Readers opened for the shelf since it was made.
    int readersOpened();

    // What of() compares: the control file's device, inode, size and times of change.
    using Identity = vesko::FileIdentity;
    explicit ReaderShelf(std::string pathStem, Identity identity)
        : pathStem_(std::move(pathStem)), identity_(std::move(identity)) {}
    ~ReaderShelf();

private:
    void giveBack(vesko::TermReader* reader);

    const std::string pathStem_;
    const Identity identity_;
    std::mutex mutex_;
    std::vector<vesko::TermReader*> kept_;
    int opened_ = 0;
};

}  // namespace veskoudc
