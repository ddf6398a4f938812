// The full display of a dictionary term without its widgets: one line for each record that
// carries the term, read through the database library and, when the search type names a
// format, formatted by the format library; otherwise the text of the field that holds the
// posting.
//
// Texts: the term, the format name and the lines are window text (code page 1251); the
// database text is converted by the conversion switch of the settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/library_records.h"

namespace veskoudc {

struct TermRecordsRequest {
    int32_t space = 0;              // the database library's space of the dictionary
    std::string term;               // the whole term: the search type's prefix and the row's text
    std::string databaseDirectory;  // where the format file is sought, with its final separator
    // The search type's format ("ItemF8For"): a file name without ".pft" in the database
    // directory, or "*" for the field texts.
    std::string formatName;
    int maxRecords = 5;   // "MaxCont": postings listed at most
    bool convert = true;  // the conversion switch
    // Put with the error's code after the line of a record whose format stopped with an error.
    std::string formatErrorText;
};

// The line of the box that stands for the postings left out.
inline constexpr const char* kMoreRecordsLine = "...";

class TermRecordsDisplay {
public:
    // The record lines of request's term: for its postings in order, up to maxRecords of
    // them, the first line of the record formatted (format mode) or the posting's field
    // with its subfield marks shown as "; " (field mode); a line equal to the one before
    // is left out, and so is an empty first line. When the term has more postings, the
    // last line is "...". A term that the dictionary no longer holds gives no lines; a
    // posting whose record cannot be read gives none either.
    // The format is loaded from its file only when it is not the one loaded last (the
    // database directory and the name tell), so a changed file is read at the next other
    // format.
    std::vector<std::string> lines(const TermRecordsRequest& request);

private:
    // Loads the format of request unless it is the one loaded last. False for field mode:
    // the name "*", or no format file, or one that does not open.
    bool prepareFormat(const TermRecordsRequest& request);
    std::string formattedLine(const TermRecordsRequest& request, int tag);
    std::string fieldLine(const TermRecordsRequest& request, int tag, int occurrence);

    // The format loaded, kept between calls as the window keeps it.
    std::string loadedName_;  // the database directory and the name of the format loaded
    library::Format format_;
    // The format as loaded, from which it is made afresh for each record: every "***"
    // becomes the tag of the posting shown.
    std::string formatTemplate_;
    bool tagMarks_ = false;
};

}  // namespace veskoudc
