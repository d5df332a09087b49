#pragma once

// The file dialog in which a person names a file to save. Qt's own dialog answers Save on a name longer than its
// folder holds by doing nothing at all, and counts the name in characters where a folder counts bytes: a long name of
// plain letters stayed in the dialog unexplained while one of fewer, wider letters went on. This one lets every name
// that no file can have go on to its caller, who refuses it saying why (`Platform::NameFromWords::nameRefusal`).
//
// GUI thread only.

#include <QFileDialog>

namespace App {

class SavePanel : public QFileDialog {
    Q_OBJECT

public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override;
};

} // namespace App
