#include "udc/fixed_row_height.h"

#include <QStyledItemDelegate>
#include <QTreeView>

namespace veskoudc {

namespace {
class FixedRowHeightDelegate : public QStyledItemDelegate {
public:
    FixedRowHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height_);
    }

private:
    int height_;
};
}  // namespace

void setFixedRowHeight(QAbstractItemView* view, int height) {
    view->setItemDelegate(new FixedRowHeightDelegate(height, view));
    // Only the heights are uniform: a list's entries keep their own widths, so that the
    // longest one sets how far the list scrolls sideways.
    if (auto* tree = qobject_cast<QTreeView*>(view)) tree->setUniformRowHeights(true);
}

}  // namespace veskoudc
