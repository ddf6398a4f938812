#include "udc/chosen_index_item.h"

#include "shell/window_text.h"
#include "classification/navigator_tables.h"

namespace veskoudc {

ChosenIndexItem::ChosenIndexItem(const std::string& displayText, int32_t mfn)
    : QListWidgetItem(fromWindowText(displayText), nullptr, Type), text_(displayText) {
    setData(Qt::UserRole, mfn);
}

bool ChosenIndexItem::operator<(const QListWidgetItem& other) const {
    // Entries that another window put into the list compare by their shown texts.
    if (other.type() == Type) {
        return compareTexts(text_, static_cast<const ChosenIndexItem&>(other).text_) < 0;
    }
    return compareTexts(text_, toWindowText(other.text())) < 0;
}

}  // namespace veskoudc
