// Lists whose entries all have one fixed height, whatever their font and pictures.
#pragma once

class QAbstractItemView;

namespace veskoudc {

// Every row of view becomes height pixels high (the width stays what the entry needs),
// through a delegate that view owns. A tree's rows are declared uniform as well.
void setFixedRowHeight(QAbstractItemView* view, int height);

}  // namespace veskoudc
