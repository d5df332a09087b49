#include "app/Recorder/RecorderWindows.h"

#include "app/Common/PlainTextAlert.h"
#include "app/Common/PrintableText.h"
#include "app/Common/RevealFile.h"
#include "app/Common/TerminalLine.h"
#include "app/Common/WindowModalDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace App {

QCoro::Task<std::optional<AreaChoice>> RecorderWindows::chooseArea() { co_return std::nullopt; }

QCoro::Task<bool> RecorderWindows::countDown(uint32_t, int) { co_return true; }

void RecorderWindows::openEditor(const EditorOpenRequest&, std::function<void()>) {}

QCoro::Task<int> RecorderWindows::runAlert(RecorderAlert alert) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        TerminalLine::print("pallimor: " + printableText(alert.title) + ": " + printableText(alert.message));
        co_return 0;
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, QString::fromStdString(alert.title), QString::fromStdString(alert.title));
    box->setInformativeText(QString::fromStdString(alert.message));
    showAsPlainText(*box);
    std::vector<QPushButton*> buttons;
    QPushButton* cancel = nullptr;
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        const bool cancels = i > 0 && alert.buttons[i] == "Cancel";
        auto role = cancels                                ? QMessageBox::RejectRole
                    : (i == 0 && alert.firstIsDestructive) ? QMessageBox::DestructiveRole
                                                           : QMessageBox::AcceptRole;
        buttons.push_back(box->addButton(QString::fromStdString(alert.buttons[i]), role));
        if (cancels && cancel == nullptr) cancel = buttons.back();
    }
    // A destructive first choice is never what Enter does: the default keeps what the user has.
    if (alert.firstIsDestructive && cancel != nullptr)
        box->setDefaultButton(cancel);
    else if (!buttons.empty())
        box->setDefaultButton(buttons.front());
    // Without a parent, modal to the whole application as a running alert was, but shown: no loop runs here.
    QPointer<QMessageBox> shown(box);
    auto answering = WindowModalDialog::answer(box);
    co_await std::move(answering);
    int answer = int(buttons.size());
    for (size_t i = 0; shown && i < buttons.size(); ++i)
        if (shown->clickedButton() == buttons[i]) answer = int(i);
    co_return answer;
}

void RecorderWindows::revealFolder(const std::filesystem::path& folder) { App::revealFolder(folder); }

QCoro::Task<void> showAlert(std::shared_ptr<RecorderWindows> surfaces, RecorderAlert alert) {
    auto answering = surfaces->runAlert(std::move(alert));
    co_await std::move(answering);
}

} // namespace App
