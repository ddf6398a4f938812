// The record-content window: records of the classification shown in full, as the
// database's display format makes them (RecordContents), one line per paragraph.
#pragma once

#include <QDialog>

#include "classification/record_contents.h"

class QPlainTextEdit;

namespace veskoudc {

class Workstation;

class TFormUdcMsg : public QDialog {
    Q_OBJECT
public:
    static constexpr int initialWidth = 417;
    static constexpr int initialHeight = 300;
    // The last line of a text that was cut: which records were left out.
    static constexpr int kCutMessage = 713;

    TFormUdcMsg(Workstation& workstation, QWidget* parent);

    // Replaces the whole text by lines (window text), with the caret at its start and the
    // window's caption set to caption; a cut text ends with the line that says so. Does not
    // show the window.
    void setContents(const QString& caption, const RecordContents::Text& text);

    QPlainTextEdit* RichEditUDC;

private:
    Workstation& workstation_;
};

}  // namespace veskoudc
