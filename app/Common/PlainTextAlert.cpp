#include "app/Common/PlainTextAlert.h"

#include <QLabel>
#include <QMessageBox>

namespace App {

void showAsPlainText(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

} // namespace App
