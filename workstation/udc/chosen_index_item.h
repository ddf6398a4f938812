// An entry of the selected-index list: the display text of a chosen index (notation, one
// space, heading) carrying the MFN of its record as Qt::UserRole.
//
// The list keeps its entries sorted in the order of the chosen indexes' entries
// (compareTexts of navigator_tables.h) rather than Qt's own order of texts, so that an
// entry's position here is its position among the chosen entries. Every entry of the
// list is made as one of these.
#pragma once

#include <QListWidgetItem>
#include <cstdint>
#include <string>

namespace veskoudc {

class ChosenIndexItem : public QListWidgetItem {
public:
    static constexpr int Type = QListWidgetItem::UserType + 1;

    ChosenIndexItem(const std::string& displayText, int32_t mfn);
    bool operator<(const QListWidgetItem& other) const override;

private:
    std::string text_;  // the display text as window text
};

}  // namespace veskoudc
