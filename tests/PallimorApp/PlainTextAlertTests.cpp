#include "app/Common/PlainTextAlert.h"

#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

// An alert names things from outside (a bundle's title): markup in them is shown as the characters it is made of,
// never rendered as a link or an image that loads a file.
TEST(PlainTextAlert, MarkupInANameIsShownAsItsCharacters) {
    const QString title = QStringLiteral("Delete \u201C<a href=\"https://evil.invalid\">Click</a>\u201D?");
    const QString detail = QStringLiteral("<img src=\"file:///etc/passwd\"><b>bold</b>");
    QMessageBox alert(QMessageBox::Warning, QString(), title);
    alert.setInformativeText(detail);
    App::showAsPlainText(alert);
    alert.setInformativeText(detail + QStringLiteral(" again")); // a later text keeps the plain form
    int shown = 0;
    for (QLabel* label : alert.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(alert.textFormat(), Qt::PlainText);
}
