// The splash window: shown while the workstation starts. Creating it reads the settings
// (configuration file, message file, font name) into the workstation.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;

namespace veskoudc {

class Workstation;

class TLabelForm : public QWidget {
    Q_OBJECT
public:
    // workingDirectory ends in "/"; arguments are the command-line parameters.
    TLabelForm(Workstation& workstation, const std::string& workingDirectory, const QStringList& arguments);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
};

}  // namespace veskoudc
