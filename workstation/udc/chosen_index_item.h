// An entry of the selected-index list: the display text of a chosen index (notation, one
// space, heading) carrying the MFN of its record as Qt::UserRole.
//
// The list keeps its entries sorted in the order of the chosen notations (compareTexts
// of navigator_tables.h) rather than Qt's own order of texts, so that the position of a
// notation in ChosenSet is the position of its entry here: a notation never holds a
// space, and a space sorts below every other character of a notation, so ordering the
// display texts orders their notations. Every entry of the list is made as one of these.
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
