// The classification as the web server reads it: the working directory's databases
// opened once through the shared core (base/, search/, classification/), and the
// questions that the pages and the API ask of them. Every text in and out is UTF-8; the
// core's window text (code page 1251) is converted here and nowhere else.
//
// Threads: the database library keeps its applications, spaces, record shelves and term
// positions in plain process-wide tables without a lock, and the format library works on
// those shelves, so one thread at a time may use them. Every call that reaches them
// holds coreLock_. A search run itself reads the inverted file through its own term
// readers on its own worker threads, so the lock is let go while it runs.
//
// Rebuilt databases: the version is taken from the sizes, modification times and inodes
// of the database files, looked at no more often than kVersionCheckInterval. When it has
// changed, the databases are closed and opened anew, so a database replaced while the
// server runs is served in its new state within that interval.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classification/class_table.h"
#include "classification/notation_analysis.h"

namespace veskoweb {

struct ClassItem {
    std::string notation;
    std::string heading;  // fields 2, 4 and 5 joined and cleaned, as the navigator shows it
    bool hasChildren = false;
};

struct Reference {
    std::string notation;
    std::string text;  // the reference's own texts, or the referenced class's heading
};

struct ClassView {
    ClassItem self;
    std::vector<ClassItem> path;      // from the top class down to the parent
    std::vector<ClassItem> children;  // the page asked for, in the navigator's order
    std::size_t childCount = 0;       // subordinates in all pages
    std::vector<Reference> see, synonyms;
    std::vector<std::string> contents;  // lines of the display format's output
};

// A class as its SKOS is written: the fields that the mapping reads (UTF-8, subfields
// marked as stored), the notations of every class that names it in field 12, and
// whether the root names it.
struct ClassRecord {
    std::vector<std::pair<int, std::string>> fields;
    std::vector<std::string> superiors;
    bool top = false;
};

enum class SearchType { Keyword, Notation, Query };

struct SearchOutcome {
    // TooBroad: a right-truncated term stands for more terms than the search allows.
    enum class Status { Done, Malformed, Stopped, TooBroad };
    Status status = Status::Done;
    std::size_t total = 0;
    std::vector<ClassItem> hits;  // the page asked for
};

struct TermEntry {
    std::string term;  // without the search type's prefix
    int32_t count = 0;
};

// A compound number read against the classes of the classification. The analysis
// points into table, which the answer holds for as long as it is read.
struct Explained {
    std::shared_ptr<const vesko::classification::ClassTable> table;
    vesko::classification::NotationAnalysis analysis;
};

struct ChosenLine {
    std::string line;                // the navigator's line of chosen notations
    std::vector<ClassItem> chosen;   // the chosen classes in the line's order
    std::vector<std::string> unknown;  // notations that name no class
};

class Catalogue {
public:
    // workingDirectory: holds veskor0.ini (ends with "/" or not).
    explicit Catalogue(std::string workingDirectory);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Opens the databases; an empty text when they opened, else why not.
    std::string open();
    // How long a version of the files is trusted before the files are looked at again.
    static constexpr std::chrono::milliseconds kVersionCheckInterval{500};

    // The version of the database files (a hex digest of their sizes, times and inodes);
    // when kVersionCheckInterval has passed since the files were last looked at, looks
    // again, and opens the databases anew when the files have changed. Takes the core's
    // lock only then: between two looks it is an atomic read.
    std::string version();

    // The classification database's name ("UDC").
    std::string name();
    std::vector<ClassItem> topClasses();
    std::optional<ClassItem> classItem(const std::string& notation);
    // nullopt when notation names no class. The children from childOffset, at most
    // childLimit of them.
    std::optional<ClassView> classView(const std::string& notation, std::size_t childOffset, std::size_t childLimit);
    // The subordinates of a class (all when limit is 0), nullopt for no class.
    std::optional<std::vector<ClassItem>> children(const std::string& notation, std::size_t offset, std::size_t limit,
                                                   std::size_t* total);
    // nullopt when notation names no class.
    std::optional<ClassRecord> classRecord(const std::string& notation);
    // From the top class down to the class itself; nullopt for no class.
    std::optional<std::vector<ClassItem>> ancestors(const std::string& notation);

    // What a search may cost: a run longer than time is stopped, and a right-truncated
    // term ("$") standing for more than expansions terms of the dictionary is refused
    // before anything runs.
    struct SearchBounds {
        std::chrono::milliseconds time;
        std::size_t expansions;
    };
    // Runs a search; stillWanted is asked while it runs (a client gone away gives false).
    SearchOutcome search(const std::string& text, SearchType type, std::size_t offset, std::size_t limit,
                         const std::function<bool()>& stillWanted, SearchBounds bounds);
    // The dictionary of a search type's prefix ("K=" keywords, "U=" notations) from a key:
    // the terms with postings after skipping skip of them, at most limit; *more tells
    // whether terms follow.
    std::vector<TermEntry> terms(const std::string& prefix, const std::string& from, std::size_t skip,
                                 std::size_t limit, bool* more);
    // The chosen indexes' line for the notations, by the navigator's rules.
    ChosenLine line(const std::vector<std::string>& notations);
    // A compound number (UTF-8) read into its parts, each with the class it names. The
    // classes are read from the classification database into a table on the first
    // number after each opening.
    Explained explain(const std::string& number);

private:
    struct State;
    // Holds checkLock_ and coreLock_.
    std::string openLocked();
    // The files whose sizes, times and inodes make the version: the catalogue, and the
    // parameter and database files of its first two databases.
    std::vector<std::string> watchedFiles() const;
    static uint64_t versionOf(const std::vector<std::string>& files);

    // Taken before coreLock_ by whoever looks at the files or opens the databases.
    std::mutex checkLock_;
    std::vector<std::string> watched_;         // found at the last opening (checkLock_)
    std::atomic<uint64_t> version_{0};         // of the files as last opened
    std::atomic<int64_t> nextCheck_{0};        // steady clock's count: when to look again

    std::mutex coreLock_;
    std::unique_ptr<State> state_;

    // Taken before coreLock_: the classes for explain(), of the files' version tableVersion_.
    std::mutex tableLock_;
    std::shared_ptr<const vesko::classification::ClassTable> table_;
    std::string tableVersion_;
};

}  // namespace veskoweb
