// The record-content window: records of the classification shown in full, as the
// database's display format makes them, one line per paragraph.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace veskoudc {

class Workstation;

class TFormUdcMsg : public QDialog {
    Q_OBJECT
public:
    static constexpr int initialWidth = 417;
    static constexpr int initialHeight = 300;

    TFormUdcMsg(Workstation& workstation, QWidget* parent);

    QPlainTextEdit* RichEditUDC;

private:
    Workstation& workstation_;
};

}  // namespace veskoudc
