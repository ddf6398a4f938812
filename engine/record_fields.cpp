// Fields of the record in the handle: look-up by tag and occurrence, subfield
// selection, editing in memory, the reference record, and the tagged dump.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "codepage.h"
#include "mst_layout.h"

namespace vesko {
namespace {

// A record as it lies in one of the handle's areas: leader, directory, field data.
struct RecordView {
    unsigned char* leader;
    char* data;
    int dataLength;

    int fieldCount() const { return getI16(leader + kLeaderFieldCount); }
    unsigned char* entry(int index) const { return leader + kLeaderSize + (index - 1) * kEntrySize; }
    int tag(int index) const { return getI16(entry(index) + kEntryTag); }

    // The text of entry index, clamped to the field data that exists.
    std::string_view text(int index) const {
        int pos = getI16(entry(index) + kEntryPos), len = getI16(entry(index) + kEntryLen);
        if (pos < 0 || len < 0 || pos > dataLength) return {};
        return {data + pos, static_cast<std::size_t>(std::min(len, dataLength - pos))};
    }

    int find(int tagWanted, int occurrence) const {
        if (occurrence < 1) return 0;
        int seen = 0;
        for (int i = 1; i <= fieldCount(); ++i)
            if (tag(i) == tagWanted && ++seen == occurrence) return i;
        return 0;
    }
};

RecordView currentRecord(MstHandle* h) { return {h->record_area, h->field_data, h->field_data_length}; }

RecordView referenceRecord(MstHandle* h) {
    unsigned char* leader = h->reference_area;
    int base = getI16(leader + kLeaderBase), length = getI16(leader + kLeaderRecordLength);
    if (base < kLeaderSize || length < base) return {leader, reinterpret_cast<char*>(leader), 0};
    return {leader, reinterpret_cast<char*>(leader) + base, length - base};
}

// Copies the chosen subfields of text into the field output area (which holds the
// whole text of any field; repeated codes stop at its end) and returns it.
//   empty codes: the whole text; "*": the text before its first "^" when cutAtStar,
//   else the whole text; otherwise, per code, the first "^" + code (upper-cased, then
//   lower-cased by the 1251 rules) and its value up to the next "^".
char* selectSubfields(MstHandle* h, std::string_view text, const char* codes, bool cutAtStar) {
    char* out = h->field_output;
    const std::size_t room = VESKO_FIELD_OUTPUT_SIZE - 1;
    std::size_t used = 0;
    auto append = [&](std::string_view part) {
        std::size_t n = std::min(part.size(), room - used);
        std::memcpy(out + used, part.data(), n);
        used += n;
    };
    std::string_view wanted = codes ? codes : "";
    if (wanted.empty() || wanted == "*") {
        if (wanted == "*" && cutAtStar) text = text.substr(0, text.find('^'));
        append(text);
    } else {
        for (unsigned char code : wanted) {
            // Codes fold by the 1251 rules, in the code page the text is held in.
            unsigned char win = h->keep_code_page ? dosToWin(code) : code;
            unsigned char upper = upper1251(win), lower = lower1251(win);
            if (h->keep_code_page) upper = winToDos(upper), lower = winToDos(lower);
            for (unsigned char form : {upper, lower}) {
                const char mark[2] = {'^', static_cast<char>(form)};
                std::size_t at = text.find(std::string_view(mark, 2));
                if (at == std::string_view::npos) continue;
                std::string_view value = text.substr(at + 2);
                append(value.substr(0, value.find('^')));
                break;
            }
        }
    }
    out[used] = '\0';
    return out;
}

}  // namespace
}  // namespace vesko

using namespace vesko;

extern "C" {

int32_t isisfieldn(MstHandle* h, int32_t tag, int32_t occ) { return currentRecord(h).find(tag, occ); }

char* isisfield(MstHandle* h, int32_t index, const char* subfields) {
    RecordView record = currentRecord(h);
    if (index < 1 || index > record.fieldCount()) {
        h->field_output[0] = '\0';
        return h->field_output;
    }
    return selectSubfields(h, record.text(index), subfields, true);
}

int32_t isisnfields(MstHandle* h) { return currentRecord(h).fieldCount(); }

int32_t isisnocc(MstHandle* h, int32_t tag) {
    RecordView record = currentRecord(h);
    int count = 0;
    for (int i = 1; i <= record.fieldCount(); ++i) count += record.tag(i) == tag;
    return count;
}

int32_t isisfldtag(MstHandle* h, int32_t index) {
    RecordView record = currentRecord(h);
    return index >= 1 && index <= record.fieldCount() ? record.tag(index) : 0;
}

int32_t isisfldadd(MstHandle* h, int32_t tag, int32_t index, const char* text) {
    RecordView record = currentRecord(h);
    const int count = record.fieldCount();
    const std::size_t length = std::strlen(text);
    if ((count + 1) * kEntrySize + kLeaderSize > VESKO_DIRECTORY_ROOM) return 1;
    if (static_cast<std::size_t>(h->field_data_length) + length > VESKO_FIELD_DATA_ROOM) return 1;

    int place = (index >= 1 && index <= count) ? index : count + 1;
    unsigned char* entry = record.entry(place);
    std::memmove(entry + kEntrySize, entry, static_cast<std::size_t>(count + 1 - place) * kEntrySize);
    putI16(entry + kEntryTag, tag);
    putI16(entry + kEntryPos, h->field_data_length);
    putI16(entry + kEntryLen, static_cast<int>(length));
    putI16(h->record_area + kLeaderFieldCount, count + 1);
    std::memcpy(h->field_data + h->field_data_length, text, length);
    h->field_data_length += static_cast<int>(length);
    h->field_data[h->field_data_length] = '\0';
    return 0;
}

int32_t isisfldrep(MstHandle* h, int32_t index, const char* text) {
    RecordView record = currentRecord(h);
    if (index < 1 || index > record.fieldCount()) return 2;
    unsigned char* entry = record.entry(index);
    const std::string_view old = record.text(index);
    const int oldPos = static_cast<int>(old.data() - h->field_data);
    const int oldLength = static_cast<int>(old.size());
    const int newLength = static_cast<int>(std::strlen(text));
    if (newLength == oldLength) {
        std::memcpy(h->field_data + oldPos, text, static_cast<std::size_t>(newLength));
        return 0;
    }
    if (h->field_data_length - oldLength + newLength > VESKO_FIELD_DATA_ROOM) return 1;

    const int oldEnd = oldPos + oldLength;
    std::memmove(h->field_data + oldPos, h->field_data + oldEnd, static_cast<std::size_t>(h->field_data_length - oldEnd));
    h->field_data_length -= oldLength;
    for (int i = 1; i <= record.fieldCount(); ++i) {
        unsigned char* other = record.entry(i);
        int pos = getI16(other + kEntryPos);
        if (pos >= oldEnd) putI16(other + kEntryPos, pos - oldLength);
    }
    putI16(entry + kEntryPos, h->field_data_length);
    putI16(entry + kEntryLen, newLength);
    std::memcpy(h->field_data + h->field_data_length, text, static_cast<std::size_t>(newLength));
    h->field_data_length += newLength;
    h->field_data[h->field_data_length] = '\0';
    return 0;
}

void isisnewrec(MstHandle* h, int32_t mfn) {
    unsigned char* leader = h->record_area;
    putI32(leader + kLeaderMfn, mfn);
    putI16(leader + kLeaderRecordLength, kLeaderSize);
    putI16(leader + kLeaderBase, kLeaderSize);
    putI16(leader + kLeaderFieldCount, 0);
    putI16(leader + kLeaderStatus, 0);
    h->field_data[0] = '\0';
    h->field_data_length = 0;
    h->record_from_file = 0;
}

void changemfn(MstHandle* h, int32_t mfn) { putI32(h->record_area + kLeaderMfn, mfn); }

char* reffield(MstHandle* h, int32_t tag, int32_t occ, const char* subfields) {
    RecordView record = referenceRecord(h);
    int index = record.find(tag, occ);
    if (index == 0) {
        h->field_output[0] = '\0';
        return h->field_output;
    }
    return selectSubfields(h, record.text(index), subfields, false);
}

void isisrecdump(MstHandle* h, char* out) {
    // Fields that share their bytes (possible only in a damaged record) could make the
    // dump longer than the caller's buffer: lines that would pass it are left out.
    RecordView record = currentRecord(h);
    const std::size_t room = VESKO_DUMP_SIZE - 1;
    std::size_t used = static_cast<std::size_t>(std::sprintf(out, "<1000>%d</1000>\r\n", static_cast<int>(isismfn(h))));
    for (int i = 1; i <= record.fieldCount(); ++i) {
        if (getI16(record.entry(i) + kEntryLen) == 0) continue;
        std::string_view text = record.text(i);
        char open[16], close[16];
        int openLength = std::snprintf(open, sizeof open, "<%d>", record.tag(i));
        int closeLength = std::snprintf(close, sizeof close, "</%d>\r\n", record.tag(i));
        std::size_t line = static_cast<std::size_t>(openLength + closeLength) + text.size();
        if (used + line > room) break;
        std::memcpy(out + used, open, static_cast<std::size_t>(openLength));
        std::memcpy(out + used + openLength, text.data(), text.size());
        std::memcpy(out + used + openLength + text.size(), close, static_cast<std::size_t>(closeLength));
        used += line;
    }
    out[used] = '\0';
}

}  // extern "C"
