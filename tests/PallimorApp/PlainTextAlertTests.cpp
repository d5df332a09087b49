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

// An alert opened before it has anything to explain (an editor alert whose message is still empty) gets its
// informative label only with the first message: that new label shows its text plain too.
TEST(PlainTextAlert, AnInformativeTextGivenAfterAnEmptyOneStaysPlain) {
    const QString markup = QStringLiteral("<a href=\"https://evil.invalid\">Click</a><img src=\"file:///etc/passwd\">");
    QMessageBox alert(QMessageBox::NoIcon, QString(), QStringLiteral("That couldn't be added"));
    alert.setInformativeText(QString());
    App::showAsPlainText(alert);
    for (const QString& text : {markup, QString(), markup + QStringLiteral(" again")}) {
        alert.setInformativeText(text);
        alert.show(); // polishes the labels, as opening the alert does
        QLabel* informative = nullptr;
        for (QLabel* label : alert.findChildren<QLabel*>())
            if (label->text() == text && !text.isEmpty()) informative = label;
        if (text.isEmpty()) continue;
        ASSERT_NE(informative, nullptr) << text.toStdString();
        EXPECT_EQ(informative->textFormat(), Qt::PlainText) << text.toStdString();
    }
}
